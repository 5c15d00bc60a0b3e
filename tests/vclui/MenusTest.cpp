// Menu bar built from a form file, command dispatch, item state and pictures.
#include "ControlsKit.h"

using namespace ctlkit;

namespace {

const char* const kMenuForm = R"(object MenuForm: TMenuForm
  Caption = 'Menu test'
  ClientWidth = 300
  ClientHeight = 120
  Menu = MainMenu
  object MainMenu: TMainMenu
    Images = MenuImageList
    object H1: TMenuItem
      Caption = 'ヘルプ(&H)'
      object HelpItem: TMenuItem
        Caption = 'Dusklatchヘルプ(&H)'
        ImageIndex = 0
        OnClick = HelpItemClick
      end
      object N2: TMenuItem
        Caption = '-'
      end
      object HomeItem: TMenuItem
        Caption = 'Orvalisホームページ(&O)'
        OnClick = HomeItemClick
      end
      object N1: TMenuItem
        Caption = '-'
      end
      object VersionItem: TMenuItem
        Caption = 'バージョン情報(&Z)'
        ShortCut = 16474
        OnClick = VersionItemClick
      end
    end
  end
  object MenuImageList: TImageList
  end
end
)";

class TMenuForm : public TForm {
    VCL_CLASS(TMenuForm, TForm)
public:
    explicit TMenuForm(TComponent* owner) : TForm(owner) {
        ReadFormText(kMenuForm);
        HandleNeeded();  // the tests drive the form's window from the start
    }
    TMainMenu* MainMenu = nullptr;
    TMenuItem* H1 = nullptr;
    TMenuItem* HelpItem = nullptr;
    TMenuItem* N2 = nullptr;
    TMenuItem* HomeItem = nullptr;
    TMenuItem* VersionItem = nullptr;
    TImageList* MenuImageList = nullptr;
    std::vector<std::wstring> clicks;

    void DefineBindings(TStreamBindings& b) override {
        b.Field(L"MainMenu", MainMenu);
        b.Field(L"H1", H1);
        b.Field(L"HelpItem", HelpItem);
        b.Field(L"N2", N2);
        b.Field(L"HomeItem", HomeItem);
        b.Field(L"VersionItem", VersionItem);
        b.Field(L"MenuImageList", MenuImageList);
        b.Method(L"HelpItemClick", this, &TMenuForm::HelpItemClick);
        b.Method(L"HomeItemClick", this, &TMenuForm::HomeItemClick);
        b.Method(L"VersionItemClick", this, &TMenuForm::VersionItemClick);
    }
    void HelpItemClick(TObject* sender) { clicks.push_back(L"help:" + static_cast<TMenuItem*>(sender)->Name().std()); }
    void HomeItemClick(TObject*) { clicks.push_back(L"home"); }
    void VersionItemClick(TObject*) { clicks.push_back(L"version"); }
};

const TClassInfo& TMenuForm::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TMenuForm, TForm>(L"TMenuForm", {});
    return info;
}

struct MenuTest : ::testing::Test {
    void SetUp() override { form = new TMenuForm(nullptr); }
    void TearDown() override {
        delete form;
        Pump();
    }
    HMENU Popup() const { return GetSubMenu(GetMenu(form->WindowHandle()), 0); }
    std::wstring ItemText(HMENU menu, int pos) const {
        wchar_t text[128] = {};
        GetMenuStringW(menu, pos, text, 128, MF_BYPOSITION);
        return text;
    }
    UINT ItemState(HMENU menu, int pos) const { return GetMenuState(menu, pos, MF_BYPOSITION); }
    void Command(UINT id) { SendMessageW(form->WindowHandle(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    TMenuForm* form = nullptr;
};

}  // namespace

TEST_F(MenuTest, TheFormFileBuildsTheBarWithItsNestedItems) {
    ASSERT_NE(form->MainMenu, nullptr);
    EXPECT_EQ(form->Menu(), form->MainMenu);
    HMENU bar = GetMenu(form->WindowHandle());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, form->MainMenu->Handle());
    ASSERT_EQ(GetMenuItemCount(bar), 1);
    EXPECT_EQ(ItemText(bar, 0), L"ヘルプ(&H)");
    HMENU popup = Popup();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(GetMenuItemCount(popup), 5);
    EXPECT_EQ(ItemText(popup, 0), L"Dusklatchヘルプ(&H)");
    EXPECT_TRUE(ItemState(popup, 1) & MF_SEPARATOR);
    EXPECT_TRUE(ItemState(popup, 3) & MF_SEPARATOR);
    EXPECT_EQ(ItemText(popup, 4), L"バージョン情報(&Z)\tCtrl+Z");
    EXPECT_EQ(form->H1->Count(), 5);
    EXPECT_EQ(form->HelpItem->Parent(), form->H1);
    EXPECT_EQ(form->H1->GetParentMenu(), form->MainMenu);
    EXPECT_EQ(form->HelpItem->GetParentComponent(), form->H1);
    EXPECT_EQ(form->H1->GetParentComponent(), form->MainMenu);
}

TEST_F(MenuTest, AMenuCommandRunsItsItemOnce) {
    Command(form->HomeItem->Command());
    EXPECT_EQ(form->clicks, (std::vector<std::wstring>{L"home"}));
    Command(form->HelpItem->Command());
    EXPECT_EQ(form->clicks.back(), L"help:HelpItem");
    Command(0xEFFE);  // nobody's
    EXPECT_EQ(form->clicks.size(), 2u);
    // A disabled item runs nothing, and the menu shows it greyed.
    form->HomeItem->SetEnabled(false);
    EXPECT_TRUE(ItemState(Popup(), 2) & MF_GRAYED);
    Command(form->HomeItem->Command());
    EXPECT_EQ(form->clicks.size(), 2u);
    // Shortcuts find their item through the menu.
    EXPECT_TRUE(form->MainMenu->IsShortCut('Z', ssCtrl));
    EXPECT_EQ(form->clicks.back(), L"version");
    EXPECT_FALSE(form->MainMenu->IsShortCut('Z', 0));
}

// Pressed on the form, a shortcut runs its item before the focused control sees the key;
// the same key without its modifier goes on to the control.
TEST_F(MenuTest, AShortCutPressedOnTheFormRunsItsItem) {
    auto press = [&](bool ctrl) {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_CONTROL] = ctrl ? 0x80 : 0;
        SetKeyboardState(keys);
        MSG msg{form->WindowHandle(), WM_KEYDOWN, 'Z', 1, 0, {}};
        const bool handled = form->PreTranslateMessage(msg);
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
        return handled;
    };
    EXPECT_FALSE(press(false));
    EXPECT_TRUE(form->clicks.empty());
    EXPECT_TRUE(press(true));
    EXPECT_EQ(form->clicks, (std::vector<std::wstring>{L"version"}));
    form->VersionItem->SetEnabled(false);
    EXPECT_FALSE(press(true));
    EXPECT_EQ(form->clicks.size(), 1u);
}

TEST_F(MenuTest, ItemChangesReachTheWindowsMenu) {
    form->VersionItem->SetChecked(true);
    EXPECT_TRUE(ItemState(Popup(), 4) & MF_CHECKED);
    form->HomeItem->SetCaption(L"ホーム");
    EXPECT_EQ(ItemText(Popup(), 2), L"ホーム");
    form->HomeItem->SetVisible(false);
    EXPECT_EQ(GetMenuItemCount(Popup()), 4);
    EXPECT_EQ(ItemText(Popup(), 2), L"");  // the separator moved up
    form->HomeItem->SetVisible(true);
    EXPECT_EQ(GetMenuItemCount(Popup()), 5);

    auto* extra = new TMenuItem(form);
    extra->SetCaption(L"追加");
    form->H1->Add(extra);
    EXPECT_EQ(GetMenuItemCount(Popup()), 6);
    delete extra;
    EXPECT_EQ(GetMenuItemCount(Popup()), 5);
    delete form->N2;
    form->N2 = nullptr;
    EXPECT_EQ(GetMenuItemCount(Popup()), 4);
    EXPECT_EQ(form->H1->Count(), 4);
}

TEST_F(MenuTest, AnItemPictureIsAPremultipliedThirtyTwoBitBitmap) {
    auto icon = std::make_unique<TIcon>();
    icon->SetHandle(CopyIcon(LoadIconW(nullptr, IDI_APPLICATION)));
    ASSERT_EQ(form->MenuImageList->AddIcon(icon.get()), 0);
    // The list filled after the menu was built: the picture comes when the menu opens.
    SendMessageW(form->WindowHandle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(Popup()), 0);

    MENUITEMINFOW mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_BITMAP;
    ASSERT_TRUE(GetMenuItemInfoW(Popup(), 0, TRUE, &mii));
    ASSERT_NE(mii.hbmpItem, nullptr);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(mii.hbmpItem, sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(ds.dsBm.bmWidth, 16);
    EXPECT_EQ(ds.dsBm.bmHeight, 16);
    const auto* px = static_cast<const uint32_t*>(ds.dsBm.bmBits);
    ASSERT_NE(px, nullptr);
    int opaque = 0;
    for (int i = 0; i < 16 * 16; ++i) {
        const uint32_t a = px[i] >> 24, r = (px[i] >> 16) & 0xFF, g = (px[i] >> 8) & 0xFF, b = px[i] & 0xFF;
        EXPECT_LE(r, a);  // premultiplied: no channel above its alpha
        EXPECT_LE(g, a);
        EXPECT_LE(b, a);
        opaque += a == 255;
    }
    EXPECT_GT(opaque, 0);
    // Items without a picture have none.
    mii.hbmpItem = nullptr;
    GetMenuItemInfoW(Popup(), 2, TRUE, &mii);
    EXPECT_EQ(mii.hbmpItem, nullptr);
}

TEST_F(MenuTest, FreeingTheMenuTakesItOffTheForm) {
    HMENU bar = GetMenu(form->WindowHandle()), popup = Popup();
    delete form->MainMenu;
    form->MainMenu = nullptr;
    EXPECT_EQ(form->Menu(), nullptr);
    EXPECT_EQ(GetMenu(form->WindowHandle()), nullptr);
    EXPECT_FALSE(IsMenu(bar));
    EXPECT_FALSE(IsMenu(popup));
}

TEST_F(MenuTest, FreeingTheFormFreesTheMenuItOwnsOnce) {
    HMENU bar = GetMenu(form->WindowHandle()), popup = Popup();
    ASSERT_TRUE(IsMenu(popup));
    delete form;
    form = nullptr;
    EXPECT_FALSE(IsMenu(bar));
    EXPECT_FALSE(IsMenu(popup));
}

TEST_F(MenuTest, ANewWindowShowsTheSameBar) {
    HMENU bar = GetMenu(form->WindowHandle());
    form->SetBorderStyle(bsDialog);  // makes the window again
    EXPECT_EQ(GetMenu(form->WindowHandle()), bar);
    EXPECT_EQ(form->MainMenu->Handle(), bar);
    form->HomeItem->SetCaption(L"ホーム");
    EXPECT_EQ(ItemText(Popup(), 2), L"ホーム");
}

// A bar whose menu belongs to neither form: each side lets go of the other.
TEST(MenuOwnership, AFormLeavesAMenuItDoesNotOwnAndForgetsOneThatGoes) {
    auto* holder = new TComponent(nullptr);
    auto* menu = new TMainMenu(holder);
    auto* file = new TMenuItem(holder);
    file->SetCaption(L"ファイル(&F)");
    auto* quit = new TMenuItem(holder);
    quit->SetCaption(L"終了(&X)");
    int clicks = 0;
    quit->OnClick = [&](TObject*) { ++clicks; };
    menu->Items()->Add(file);
    file->Add(quit);

    auto* first = new TForm(nullptr);
    first->HandleNeeded();
    first->SetMenu(menu);
    HMENU bar = GetMenu(first->WindowHandle());
    ASSERT_EQ(bar, menu->Handle());
    HMENU popup = GetSubMenu(bar, 0);
    ASSERT_NE(popup, nullptr);
    delete first;
    EXPECT_TRUE(IsMenu(bar));
    EXPECT_TRUE(IsMenu(popup));

    TForm second(nullptr);
    second.HandleNeeded();
    second.SetMenu(menu);
    EXPECT_EQ(GetMenu(second.WindowHandle()), bar);
    SendMessageW(second.WindowHandle(), WM_COMMAND, MAKEWPARAM(quit->Command(), 0), 0);
    EXPECT_EQ(clicks, 1);
    const UINT command = quit->Command();
    delete holder;  // the menu and its items, while the form shows them
    EXPECT_EQ(second.Menu(), nullptr);
    EXPECT_EQ(GetMenu(second.WindowHandle()), nullptr);
    EXPECT_FALSE(IsMenu(bar));
    EXPECT_FALSE(IsMenu(popup));
    SendMessageW(second.WindowHandle(), WM_COMMAND, MAKEWPARAM(command, 0), 0);  // nobody's now
    EXPECT_EQ(clicks, 1);
}

TEST(ShortCutText, NamesModifiersAndKeys) {
    struct Case {
        TShortCut sc;
        const wchar_t* text;
    };
    const Case cases[] = {
        {ShortCut('S', ssCtrl), L"Ctrl+S"},
        {ShortCut(VK_F1, 0), L"F1"},
        {ShortCut('5', ssShift | ssCtrl), L"Ctrl+Shift+5"},
        {ShortCut(VK_F12, ssAlt), L"Alt+F12"},
        {0, L""},
    };
    for (const Case& c : cases) EXPECT_EQ(ShortCutToText(c.sc), c.text) << c.sc;
}

TEST(PopupMenuTest, TheChosenItemRunsWhenTheMenuCloses) {
    TForm form(nullptr);
    form.SetBounds(50, 50, 300, 200);
    form.Show();
    Pump();
    auto* popup = new TPopupMenu(&form);
    popup->SetPopupComponent(&form);
    std::vector<std::wstring> log;
    popup->OnPopup = [&](TObject*) { log.push_back(L"popup"); };
    for (const wchar_t* caption : {L"切り取り", L"コピー", L"貼り付け"}) {
        auto* item = new TMenuItem(&form);
        item->SetCaption(caption);
        item->OnClick = [&log, item](TObject*) { log.push_back(item->Caption().std()); };
        popup->Items()->Add(item);
    }
    // The menu's own loop reads the keyboard: down twice, then Enter.
    for (WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN}) {
        PostMessageW(form.WindowHandle(), WM_KEYDOWN, key, 0);
        PostMessageW(form.WindowHandle(), WM_KEYUP, key, 0xC0000000);
    }
    popup->Popup(100, 100);
    EXPECT_EQ(log, (std::vector<std::wstring>{L"popup", L"コピー"}));
}
