#include "Startup.h"

#include "Forms.h"

#include "MainFrm.h"
#include "RefProcessFrm.h"
#include "ShutdownMesssageFrm.h"
#include "VersionInf.h"

void CreateProgramWindows() {
    Application->Initialize();
    Application->SetMainFormOnTaskBar(true);
    Application->CreateForm(MainForm);
    Application->CreateForm(RefProcessForm);
    Application->CreateForm(ShutdownMesssageForm);
    Application->CreateForm(AboutBox);
}
