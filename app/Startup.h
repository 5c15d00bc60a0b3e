// The application object with the program's four windows, as start-up brings them up.
#pragma once

// Initialises the application object and creates the main window (which loads the
// settings), the process picker, the countdown dialog and the about box, in this order.
void CreateProgramWindows();
