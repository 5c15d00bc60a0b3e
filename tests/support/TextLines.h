// A text taken apart into lines and put back together, for tests that edit form texts.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace textlines {

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every line ends with a newline, the last one included.
inline std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

}  // namespace textlines
