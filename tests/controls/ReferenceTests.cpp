// The programmer's reference of the set, docs/controls-reference.md, against the classes it
// is made from: a change of a published property, its default, its values or an event
// that the document does not show fails here.
#include "ControlReference.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kRegenerate = "bash scripts/reference.sh";

// The document as this build embedded it (tests/controls/ReferenceDoc.rc).
std::string CheckedInReference() {
    HRSRC found = FindResourceW(nullptr, L"CONTROLS_REFERENCE", MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (!found) return std::string();
    HGLOBAL loaded = LoadResource(nullptr, found);
    return std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(nullptr, found));
}

// Lines without their ends, so that a checkout with CR LF line ends compares equal.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST(ControlReference, TheCheckedInDocumentIsTheOneTheClassesMake) {
    const std::vector<std::string> file = Lines(CheckedInReference());
    ASSERT_FALSE(file.empty()) << "docs/controls-reference.md is missing or empty; make it with: " << kRegenerate;
    const std::vector<std::string> made = Lines(ControlReferenceText());
    for (size_t i = 0; i < std::max(file.size(), made.size()); ++i) {
        const std::string inFile = i < file.size() ? file[i] : "(end of file)";
        const std::string fromClasses = i < made.size() ? made[i] : "(end of text)";
        ASSERT_EQ(inFile, fromClasses) << "docs/controls-reference.md differs from the classes at line " << i + 1
                                       << "; write it again with: " << kRegenerate;
    }
}

TEST(ControlReference, NewControlsHaveTheDefaultsTheirClassesDeclare) {
    // A value equal to the declared default is left out of a form file, so a control
    // that starts elsewhere would change when its form is written and read again.
    const std::vector<std::string> mismatches = DefaultMismatches();
    std::string all;
    for (const std::string& m : mismatches) all += "\n  " + m;
    EXPECT_TRUE(mismatches.empty()) << "declared default and new value differ:" << all;
}

}  // namespace
