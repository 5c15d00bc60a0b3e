// The one place the class library includes the Windows headers. The A/W macros whose
// names collide with class-library members are removed here, so every unit sees the
// same member names; call the wide API functions by their W names instead.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#undef GetObject
#undef DrawText
#undef TextOut
#undef CreateFont
#undef LoadBitmap
#undef LoadIcon
#undef SendMessage
#undef PostMessage
#undef MessageBox
#undef GetClassName
#undef FindWindow
#undef CreateWindow
#undef SetProp
#undef GetProp
#undef RemoveProp
#undef Rectangle_
#undef DeleteFile
#undef GetCurrentTime
#undef FindResource
#undef LoadString
#undef CopyFile
#undef MoveFile
#undef GetMessage
#undef DispatchMessage
#undef PeekMessage
#undef DefWindowProc
#undef CallWindowProc
#undef RegisterClass
#undef UnregisterClass
#undef GetClassInfo

// Loads a DLL of Windows itself from the system folder only: never from the program's
// folder or the current one, where a planted copy of the same name would be found first.
// Null when it is not there; free it with FreeLibrary as any other.
HMODULE LoadSystemLibrary(const wchar_t* fileName);
