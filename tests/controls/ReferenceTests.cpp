// The programmer's reference of the set, docs/controls-reference.md, against the classes it
// is made from: a change of a published property, its default, its values or an event
// that the document does not show fails here.
#include "Classes.h"
#include "ControlReference.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Two components made for the check: one whose constructor starts a property away from
// its declared default, and one that agrees with everything it declares.
class TDriftingDefault : public TComponent {
    VCL_CLASS(TDriftingDefault, TComponent)
public:
    explicit TDriftingDefault(TComponent* owner) : TComponent(owner) {}
    int Level() const { return level_; }
    void SetLevel(int v) { level_ = v; }
    bool Shown() const { return shown_; }
    void SetShown(bool v) { shown_ = v; }

private:
    int level_ = 2;  // declared 0
    bool shown_ = true;
};

class TKeptDefault : public TComponent {
    VCL_CLASS(TKeptDefault, TComponent)
public:
    explicit TKeptDefault(TComponent* owner) : TComponent(owner) {}
    int Level() const { return level_; }
    void SetLevel(int v) { level_ = v; }

private:
    int level_ = 0;
};

}  // namespace

const TClassInfo& TDriftingDefault::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TDriftingDefault, TComponent>(
        L"TDriftingDefault", {IntProp(L"Level", &TDriftingDefault::Level, &TDriftingDefault::SetLevel, 0),
                              BoolProp(L"Shown", &TDriftingDefault::Shown, &TDriftingDefault::SetShown, true)});
    return info;
}

const TClassInfo& TKeptDefault::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TKeptDefault, TComponent>(
        L"TKeptDefault", {IntProp(L"Level", &TKeptDefault::Level, &TKeptDefault::SetLevel, 0)});
    return info;
}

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

// The check itself reports a class whose constructor does not give a property its
// declared default, and only that property.
TEST(ControlReference, TheDefaultCheckNamesAConstructorThatDisagrees) {
    EXPECT_EQ(DefaultMismatches({&TDriftingDefault::StaticClassInfo(), &TKeptDefault::StaticClassInfo()}),
              std::vector<std::string>{"TDriftingDefault.Level: default 0, new 2"});
    EXPECT_EQ(DefaultMismatches({&TKeptDefault::StaticClassInfo()}), std::vector<std::string>{});
}

}  // namespace
