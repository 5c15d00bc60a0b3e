// Lets GoogleTest show UnicodeString values as UTF-8 in failure messages.
#pragma once

#include "System.h"

#include <ostream>

inline void PrintTo(const UnicodeString& s, std::ostream* os) { *os << '"' << s.ToUtf8() << '"'; }
