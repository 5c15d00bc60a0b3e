// The programmer's reference of the control set and of the class library's classes that
// form files hold (docs/controls-reference.md), made from the classes' own descriptions:
// each class's header, published properties with their types, defaults and values, and
// events, and the picture formats as the reader tells them. Only short introductions
// are written by hand.
#pragma once

#include <string>
#include <vector>

class TClassInfo;

// The whole document as Markdown, UTF-8. Registers the control set first.
std::string ControlReferenceText();

// Published properties whose declared default (the value a form file leaves out) is not
// the value a new object of the class has: "TBaseEdit.dx: default 0, new 2". A form file
// would lose such a value when written and read again. Of one class; of every class the
// document describes.
std::vector<std::string> DefaultMismatches(const TClassInfo& info);
std::vector<std::string> DefaultMismatches();
// The same for the given classes (those that cannot be made are passed over).
std::vector<std::string> DefaultMismatches(const std::vector<const TClassInfo*>& classes);
