// Dusklatch: shuts the computer down, restarts, sleeps or ends programs once a watched
// condition is met.
#include "Forms.h"

#include "MainFrm.h"
#include "RefProcessFrm.h"
#include "ShutdownMesssageFrm.h"
#include "VersionInf.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // One instance per log-on. The handle stays open for the life of the process.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"_Dusklatch_Orvalis");
    if (WaitForSingleObject(mutex, 0) != WAIT_OBJECT_0) return 0;

    try {
        Application->Initialize();
        Application->SetMainFormOnTaskBar(true);
        Application->CreateForm(MainForm);
        Application->CreateForm(RefProcessForm);
        Application->CreateForm(ShutdownMesssageForm);
        Application->CreateForm(AboutBox);
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    } catch (...) {
        Application->ShowException(Exception(UnicodeString()));
    }
    return 0;
}
