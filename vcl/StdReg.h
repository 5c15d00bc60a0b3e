// Registration of the standard control classes for form files.
#pragma once

// TEMPORARY SHIM: meant to be RegisterStandardClasses() itself, which Controls.cpp
// defines for now (TImageList and TForm only). Registers every creatable class of the
// library, the engine's included; idempotent. StdCtrls.cpp runs it at start-up.
void RegisterStandardControls();
