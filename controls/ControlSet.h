// The control set as a whole: one call puts every control on the palette page "QVRN",
// after which form files may name them.
#pragma once

// Runs the Register function of every unit of the set (idempotent).
void RegisterControlSet();
