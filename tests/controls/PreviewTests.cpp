// Form files of other programs as the gallery previews them: the application's own form
// files, which name its icons, and the title listing what a preview leaves out.
#include "ControlSet.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "PreviewTitle.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TestPrint.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string AppFormText(const wchar_t* resource) {
    HRSRC found = FindResourceW(nullptr, resource, MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (!found) return std::string();
    HGLOBAL loaded = LoadResource(nullptr, found);
    return std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(nullptr, found));
}

std::vector<UnicodeString> Names(const wchar_t* prefix, int count, int length) {
    std::vector<UnicodeString> names;
    for (int i = 0; i < count; ++i) {
        const UnicodeString name = prefix + IntToStr(i);
        names.push_back(name + UnicodeString(std::wstring(static_cast<size_t>(std::max(length - name.Length(), 0)), L'x')));
    }
    return names;
}

}  // namespace

// The icons of the application's forms are its own resources: a preview shows them
// empty and names them, and reads everything else of the form.
TEST(AppFormPreview, EveryFormOfTheApplicationReadsWithTheIconsItLacksNamed) {
    RegisterControlSet();
    const struct {
        const wchar_t* resource;
        std::vector<UnicodeString> missing;
    } cases[] = {
        {L"APPFORM_MAINFRM", {L"MENU_HELP"}},
        {L"APPFORM_VERSIONINF", {L"MAINICON"}},
        {L"APPFORM_REFPROCESSFRM", {}},
        {L"APPFORM_SHUTDOWNMESSSAGEFRM", {}},
    };
    TReadOptions preview;
    preview.Preview = true;
    for (const auto& c : cases) {
        const std::string text = AppFormText(c.resource);
        ASSERT_FALSE(text.empty()) << UnicodeString(c.resource).ToUtf8();
        TForm form(nullptr);
        TReadResult read;
        try {
            read = ReadComponentText(&form, text, preview);
        } catch (const Exception& e) {
            ADD_FAILURE() << UnicodeString(c.resource).ToUtf8() << ": " << e.Message().ToUtf8();
            continue;
        }
        EXPECT_EQ(read.MissingResources, c.missing) << UnicodeString(c.resource).ToUtf8();
        EXPECT_FALSE(read.UnboundHandlers.empty()) << UnicodeString(c.resource).ToUtf8();
    }

    TForm main(nullptr);
    ReadComponentText(&main, AppFormText(L"APPFORM_MAINFRM"), preview);
    auto* images = dynamic_cast<TImageList*>(main.FindComponent(L"MenuImageList"));
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->Count(), 0);
    EXPECT_NE(main.FindComponent(L"DusklatchHelpMenu"), nullptr);  // the menu after the list

    TForm about(nullptr);
    ReadComponentText(&about, AppFormText(L"APPFORM_VERSIONINF"), preview);
    auto* icon = dynamic_cast<TImage*>(about.FindComponent(L"Image2"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Picture()->Graphic(), nullptr);
    EXPECT_TRUE(icon->AutoSize());
    auto* version = dynamic_cast<TLabel*>(about.FindComponent(L"Label3"));  // after the picture
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->Caption().Pos(L"Dusklatch"), 1);
}

TEST(PreviewTitle, NamesWhatThePreviewLeftOutWithinBounds) {
    const std::vector<UnicodeString> none;
    const UnicodeString long40 = Names(L"L", 1, 40)[0], long41 = Names(L"L", 1, 41)[0];
    const struct {
        std::vector<UnicodeString> handlers, resources;
        UnicodeString title;
    } cases[] = {
        {none, none, L"Price"},
        {{L"CalcClick", L"FormCreate"}, none, L"Price  [handlers not bound: CalcClick, FormCreate]"},
        {none, {L"MAINICON"}, L"Price  [resources missing: MAINICON]"},
        {{L"CalcClick"}, {L"MENU_HELP", L"MAINICON"},
         L"Price  [handlers not bound: CalcClick; resources missing: MENU_HELP, MAINICON]"},
        {Names(L"H", 10, 2), none, L"Price  [handlers not bound: H0, H1, H2, H3, H4, H5, H6, H7, H8, H9]"},
        {Names(L"H", 11, 2), none, L"Price  [handlers not bound: H0, H1, H2, H3, H4, H5, H6, H7, H8, H9 and 1 more]"},
        {none, Names(L"R", 10, 2), L"Price  [resources missing: R0, R1, R2, R3, R4, R5, R6, R7, R8, R9]"},
        {{long40}, {long41}, L"Price  [handlers not bound: " + long40 + L"; resources missing: " +
                                 long41.SubString(1, 39) + L"\u2026]"},
    };
    for (const auto& c : cases) EXPECT_EQ(PreviewTitle(L"Price", c.handlers, c.resources).ToUtf8(), c.title.ToUtf8());

    // Thousands of names of ten thousand characters each add a bounded list.
    const UnicodeString title = PreviewTitle(L"Price", Names(L"H", 5000, 10000), Names(L"R", 3000, 10000));
    EXPECT_LE(title.Length(), 5 + kMaxPreviewListLength);
    EXPECT_GT(title.Pos(L" and 4990 more; resources missing: R0"), 0) << title.ToUtf8();
    EXPECT_EQ(title.SubString(title.Length() - 14, 15), L" and 2990 more]");
}
