// A form read from a text form file, with a bit of everything the engine handles.
#pragma once

#include "UiKit.h"

namespace uikit {

extern const char* const kTestFormText;

class TTestForm : public TForm {
    VCL_CLASS(TTestForm, TForm)
public:
    // Most tests drive the form's window from the start; windowNow false leaves it to be
    // made when first needed. A text without all of the fields' components and handlers
    // reads with Unnamed bindings: the reader requires every name the form gives it.
    enum TBindings { Named, Unnamed };
    explicit TTestForm(TComponent* owner, const std::string& text = kTestFormText, bool windowNow = true,
                       TBindings bindings = Named)
        : TForm(owner), bindings_(bindings) {
        RegisterKitClasses();
        ReadFormText(text);
        if (windowNow) HandleNeeded();
    }

    TTestPanel* Panel1 = nullptr;
    TTestEdit* Edit1 = nullptr;
    TTestButton* OkBtn = nullptr;
    TTestLabel* Label1 = nullptr;
    TTestShape* Shape1 = nullptr;
    TTestGroup* Group1 = nullptr;
    TTestShape* Shape2 = nullptr;
    TTestLabel* Label2 = nullptr;

    int Shows = 0, Hides = 0, Closes = 0, Queries = 0, Resizes = 0, OkClicks = 0;
    bool AllowClose = true;
    TCloseAction CloseActionToSet = caHide;
    std::vector<wchar_t> Keys;        // what the form's OnKeyPress saw
    std::vector<TObject*> ShapeClicks;

    void DefineBindings(TStreamBindings& b) override {
        if (bindings_ == Unnamed) return;
        b.Field(L"Panel1", Panel1);
        b.Field(L"Edit1", Edit1);
        b.Field(L"OkBtn", OkBtn);
        b.Field(L"Label1", Label1);
        b.Field(L"Shape1", Shape1);
        b.Field(L"Group1", Group1);
        b.Field(L"Shape2", Shape2);
        b.Field(L"Label2", Label2);
        b.Method(L"FormShow", this, &TTestForm::FormShow);
        b.Method(L"FormHide", this, &TTestForm::FormHide);
        b.Method(L"FormClose", this, &TTestForm::FormClose);
        b.Method(L"FormCloseQuery", this, &TTestForm::FormCloseQuery);
        b.Method(L"FormResize", this, &TTestForm::FormResize);
        b.Method(L"FormKeyPress", this, &TTestForm::FormKeyPress);
        b.Method(L"OkBtnClick", this, &TTestForm::OkBtnClick);
        b.Method(L"ShapeClick", this, &TTestForm::ShapeClick);
    }

    void FormShow(TObject*) { ++Shows; }
    void FormHide(TObject*) { ++Hides; }
    void FormClose(TObject*, TCloseAction& action) {
        ++Closes;
        action = CloseActionToSet;
    }
    void FormCloseQuery(TObject*, bool& canClose) {
        ++Queries;
        canClose = AllowClose;
    }
    void FormResize(TObject*) { ++Resizes; }
    void FormKeyPress(TObject*, wchar_t& key) { Keys.push_back(key); }
    void OkBtnClick(TObject*) { ++OkClicks; }
    void ShapeClick(TObject* sender) { ShapeClicks.push_back(sender); }

private:
    TBindings bindings_;
};

// Window children of a window in Z order (the dialog manager's Tab order).
std::vector<HWND> ChildWindows(HWND parent);

// A fixture holding a shown test form for the length of each test.
struct ShownFormTest : ::testing::Test {
    void SetUp() override {
        form = new TTestForm(nullptr);
        form->Show();
        Pump();
    }
    void TearDown() override {
        delete form;
        Pump();
    }
    TTestForm* form = nullptr;
};

}  // namespace uikit
