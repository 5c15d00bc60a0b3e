/*
 * Builds a previewed form's title from its caption and two lists of names, each list bounded both
 * in the number of names and in their length.
 */
#include "PreviewTitle.h"

#include "SysUtils.h"

namespace {

constexpr size_t kNamesShown = 10;
constexpr int kNameLength = 40;  // longer names end in an ellipsis

UnicodeString Shortened(const UnicodeString& name) {
    // A long name keeps 39 characters plus the ellipsis, 40 characters in all.
    return name.Length() <= kNameLength ? name : name.SubString(1, kNameLength - 1) + L"\u2026";
}

UnicodeString NameList(const wchar_t* label, const std::vector<UnicodeString>& names) {
    UnicodeString list = label;
    for (size_t i = 0; i < names.size() && i < kNamesShown; ++i) list += (i ? L", " : L"") + Shortened(names[i]);
    // With 13 names, the first 10 are shown, followed by " and 3 more".
    if (names.size() > kNamesShown) list += L" and " + IntToStr(static_cast<int64_t>(names.size() - kNamesShown)) + L" more";
    return list;
}

}  // namespace

UnicodeString PreviewTitle(const UnicodeString& caption, const std::vector<UnicodeString>& handlers,
                           const std::vector<UnicodeString>& resources) {
    UnicodeString lists;
    if (!handlers.empty()) lists += NameList(L"handlers not bound: ", handlers);
    if (!resources.empty()) lists += (lists.IsEmpty() ? L"" : L"; ") + NameList(L"resources missing: ", resources);
    // When nothing was left out, the caption stays as it is.
    return lists.IsEmpty() ? caption : caption + L"  [" + lists + L"]";
}
