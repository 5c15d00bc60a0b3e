// Dusklatch: shuts the computer down, restarts, sleeps or ends programs once a watched
// condition is met.
#include "Forms.h"

#include "Startup.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // One instance per log-on. The handle stays open for the life of the process.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"_Dusklatch_Orvalis");
    if (WaitForSingleObject(mutex, 0) != WAIT_OBJECT_0) return 0;

    try {
        CreateProgramWindows();
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    } catch (...) {
        Application->ShowException(Exception(UnicodeString()));
    }
    return 0;
}
