// The program's forms and their own form files agree: every handler a form binds is
// named by an event of its file, and every field it binds is a component there. The
// reader lets a handler that no event names pass (a program may bind it in code); this
// program binds every handler through its files, so a lost event line is a fault.
#include "AppFixture.h"

#include "Startup.h"

#include <algorithm>

namespace {

// The form file the class library reads for the form: a resource named after its class.
std::string FormFileOf(const TForm& form) {
    const UnicodeString name = form.ClassName().UpperCase();
    HRSRC found = FindResourceW(nullptr, name.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (!found) return std::string();
    HGLOBAL loaded = LoadResource(nullptr, found);
    return std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(nullptr, found));
}

bool Contains(const std::vector<UnicodeString>& names, const UnicodeString& name) {
    return std::any_of(names.begin(), names.end(), [&](const UnicodeString& n) { return SameText(n, name); });
}

using FormBindings = AppTest;

TEST_F(FormBindings, EveryHandlerAndFieldAFormBindsIsInItsOwnFormFile) {
    CreateProgramWindows();
    for (TForm* form : std::initializer_list<TForm*>{MainForm, RefProcessForm, ShutdownMesssageForm, AboutBox}) {
        ASSERT_NE(form, nullptr);
        const std::string formName = form->ClassName().ToUtf8();
        TStreamBindings bindings;
        static_cast<TComponent*>(form)->DefineBindings(bindings);
        ASSERT_FALSE(bindings.MethodNames().empty()) << formName;

        // What the file itself names, read as a previewer reads it: nothing bound.
        const std::string text = FormFileOf(*form);
        ASSERT_FALSE(text.empty()) << formName << ": no form file";
        TForm file(nullptr);
        TReadOptions preview;
        preview.Preview = true;
        const TReadResult read = ReadComponentText(&file, text, preview);

        for (const UnicodeString& handler : bindings.MethodNames())
            EXPECT_TRUE(Contains(read.UnboundHandlers, handler))
                << formName << " binds " << handler.ToUtf8() << ", which no event of its form file names";
        for (const UnicodeString& field : bindings.FieldNames())
            EXPECT_NE(file.FindComponent(field), nullptr)
                << formName << " binds the field " << field.ToUtf8() << ", which its form file does not make";
    }
}

}  // namespace
