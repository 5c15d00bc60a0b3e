// The programmer's reference of the control set (docs/controls-reference.md), made from
// the classes' own descriptions: each control's header, published properties with their
// types, defaults and values, and events. Only short introductions are written by hand.
#pragma once

#include <string>
#include <vector>

// The whole document as Markdown, UTF-8. Registers the control set first.
std::string ControlReferenceText();

class TClassInfo;

// Published properties of the set's controls whose declared default (the value a form
// file leaves out) is not the value a new control has: "TBaseEdit.dx: default 0, new 2".
// A form file would lose such a value when written and read again.
std::vector<std::string> DefaultMismatches();
// The same for the given classes (those that cannot be made are passed over).
std::vector<std::string> DefaultMismatches(const std::vector<const TClassInfo*>& classes);
