// The gallery's form file, which the control-set tests embed as the gallery does.
#pragma once

#include <windows.h>

#include <string>

namespace galleryform {

// The form file's text; empty when the test program lacks the resource.
inline std::string Text() {
    HRSRC found = FindResourceW(nullptr, L"GALLERY", MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (!found) return std::string();
    return std::string(static_cast<const char*>(LockResource(LoadResource(nullptr, found))),
                       SizeofResource(nullptr, found));
}

}  // namespace galleryform
