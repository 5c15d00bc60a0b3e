// PriceExample: a program of its own built with the control set, the smallest complete
// one: a form class, its form file as a resource, and the start-up calls.
#include "ControlSet.h"
#include "Forms.h"
#include "PriceForm.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    try {
        Application->Initialize();
        // Before the first form loads: the form file names the set's classes.
        RegisterControlSet();
        Application->SetTitle(L"Price example");
        TPriceForm* priceForm = nullptr;
        Application->CreateForm(priceForm);
    } catch (const Exception& e) {
        MessageBoxW(nullptr, e.Message().c_str(), L"Price example", MB_OK | MB_ICONERROR);
        return 1;
    }
    Application->Run();
    return 0;
}
