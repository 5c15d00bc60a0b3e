/*
 * A panel that lets its user paint before and after the panel's own face, can draw an "active"
 * face instead of the normal one, and reports files dropped onto it. Paint runs OnPaint, then the
 * default face if DefaultPaint is set (the active face when Active is set), then OnPaintAfter, and
 * stops early if OnPaint freed the panel. WM_DROPFILES is taken out of the message dispatch: the
 * dropped names are read in full, folders and unreadable names are removed, and the rest reach
 * OnFileDrop in a string list. StartEx, EndEx, LayerEx and Zoom3D are only stored.
 */
#include "PaintPanel.h"

#include "SysUtils.h"

#include <shellapi.h>

namespace Paintpanel {

std::vector<UnicodeString> DroppedNames(HDROP drop) {
    std::vector<UnicodeString> names;
    // An index of 0xFFFFFFFF asks the shell for the number of dropped names instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    names.reserve(count);
    for (UINT i = 0; i < count; ++i) {
        // The length comes first, so no name is ever cut to a fixed buffer.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        // One extra character is allocated for the terminating NUL that the shell writes.
        std::wstring name(static_cast<size_t>(length) + 1, L'\0');
        const UINT got = DragQueryFileW(drop, i, name.data(), length + 1);
        // The result is never longer than the measured length, even if the second call reports
        // more.
        name.resize(got <= length ? got : length);
        names.emplace_back(std::move(name));
    }
    return names;
}

std::vector<UnicodeString> FilesOnly(const std::vector<UnicodeString>& names,
                                     const std::function<DWORD(const UnicodeString&)>& attributes) {
    std::vector<UnicodeString> files;
    for (const UnicodeString& name : names) {
        const DWORD attr = attributes(name);
        // INVALID_FILE_ATTRIBUTES has the directory bit set too.
        if (!(attr & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(name);
    }
    return files;
}

TPoint ActiveCaptionPos(int width, int height, TAlignment alignment, TSize text) {
    int x = 2;
    // A 2-pixel margin is kept at the left and at the right. Example: width 100 and a text 40 wide
    // start at 2 (left), 58 (right) or 30 (centred). The caption is always centred vertically.
    if (alignment == taRightJustify) x = width - text.cx - 2;
    else if (alignment == taCenter) x = (width - text.cx) / 2;
    return TPoint{x, (height - text.cy) / 2};
}

// Puts the panel's class on the "QVRN" component page.
void Register() { RegisterComponents(L"QVRN", {&TPaintPanel::StaticClassInfo()}); }

}  // namespace Paintpanel

const TClassInfo& TPaintPanel::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TPaintPanel, TPanel>(
        L"TPaintPanel",
        {
            BoolProp(L"DefaultPaint", &TPaintPanel::DefaultPaint, &TPaintPanel::SetDefaultPaint, true),
            EventProp(L"OnPaint", &TPaintPanel::OnPaint),
            EventProp(L"OnPaintAfter", &TPaintPanel::OnPaintAfter),
            EventProp(L"OnFileDrop", &TPaintPanel::OnFileDrop),
            IntProp(L"Left", &TPaintPanel::Left, &TPaintPanel::SetLeft, std::nullopt),
            EventProp(L"OnLeftChange", &TPaintPanel::OnLeftChange),
            EventProp(L"OnVisibleChanging", &TPaintPanel::OnVisibleChanging),
            IntProp(L"StartEx", &TPaintPanel::StartEx, &TPaintPanel::SetStartEx, 0),
            IntProp(L"EndEx", &TPaintPanel::EndEx, &TPaintPanel::SetEndEx, 0),
            IntProp(L"LayerEx", &TPaintPanel::LayerEx, &TPaintPanel::SetLayerEx, 0),
            BoolProp(L"Active", &TPaintPanel::Active, &TPaintPanel::SetActive, false),
            FloatProp(L"Zoom3D", &TPaintPanel::Zoom3D, &TPaintPanel::SetZoom3D, 1.0),
            ReadOnly(ObjectProp(L"Canvas", &TPaintPanel::Canvas)),
            Publish(L"DoubleBuffered"),
            Publish(L"OnMouseWheel"),
            Publish(L"OnKeyDown"),
        });
    return info;
}

TPaintPanel::TPaintPanel(TComponent* owner) : TPanel(owner) {}

TPaintPanel::~TPaintPanel() = default;

void TPaintPanel::SetDefaultPaint(bool v) {
    defaultPaint_ = v;
    Invalidate();
}

void TPaintPanel::SetActive(bool v) {
    active_ = v;
    Invalidate();
}

// The event fires after every write, even when the position does not change.
void TPaintPanel::SetLeft(int v) {
    TControl::SetLeft(v);
    if (OnLeftChange) OnLeftChange(this);
}

void TPaintPanel::VisibleChanging() {
    if (OnVisibleChanging) OnVisibleChanging(this);
}

void TPaintPanel::Paint() {
    // The guard tells whether the panel still exists after the user's handler has run.
    const THandlerGuard guard(this);  // OnPaint may free this panel
    if (OnPaint) OnPaint(this);
    // Once the panel is gone, none of its members may be touched, so neither the face nor
    // OnPaintAfter runs.
    if (!guard.Alive()) return;
    // With DefaultPaint off, only the two user events paint the panel.
    if (defaultPaint_) {
        if (active_) PaintActiveFace();
        else TPanel::Paint();
    }
    if (OnPaintAfter) OnPaintAfter(this);
}

void TPaintPanel::PaintActiveFace() {
    TCanvas* c = Canvas();
    const int w = Width(), h = Height();
    // The corners sit at w-1 and h-1, so the dotted outline lies on the panel's last pixel column
    // and row.
    const std::vector<TPoint> outline{{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
    // The caption is measured and drawn in the panel's own font.
    c->Font()->Assign(*Font());
    const UnicodeString caption = Caption();
    const TPoint at = Paintpanel::ActiveCaptionPos(w, h, Alignment(), c->TextExtent(caption));

    // OnPaint may have left a clear brush; the face, its outline and the caption's
    // background are filled all the same.
    const TColor brushColor = c->Brush()->Color();
    const TBrushStyle brushStyle = c->Brush()->Style();
    const TPenStyle penStyle = c->Pen()->Style();
    const TColor penColor = c->Pen()->Color();
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->Pen()->SetStyle(psDot);
    c->Pen()->SetColor(clWhite);
    // The face is filled 4 pixels in from each edge.
    c->FillRect(Rect(4, 4, w - 4, h - 4));
    c->Polygon(outline);
    // With the solid brush still set, the caption's cell is filled in the panel colour behind the
    // text.
    c->TextOut(at.X, at.Y, caption);
    c->Brush()->SetColor(brushColor);
    c->Brush()->SetStyle(brushStyle);
    c->Pen()->SetStyle(penStyle);
    c->Pen()->SetColor(penColor);
}

void TPaintPanel::Dispatch(TMessage& message) {
    // Dropped files are handled here alone and never reach the inherited dispatch.
    if (message.Msg == WM_DROPFILES) return WMDropFiles(message);
    inherited::Dispatch(message);
}

void TPaintPanel::WMDropFiles(TMessage& message) {
    // The drop handle goes back to the shell on every path, a throwing handler included.
    struct Finish {
        HDROP drop;
        // DragFinish runs when the function returns or when the handler throws.
        ~Finish() { DragFinish(drop); }
    } finish{reinterpret_cast<HDROP>(message.WParam)};
    message.Result = 0;
    // Without a handler the drop is still finished, by the destructor above.
    if (!OnFileDrop) return;
    const auto files = Paintpanel::FilesOnly(Paintpanel::DroppedNames(finish.drop), [](const UnicodeString& name) {
        return FileGetAttr(name);
    });
    // The event never fires for a drop made only of folders or unreadable names.
    if (files.empty()) return;
    TStringList list;
    for (const UnicodeString& f : files) list.Add(f);
    // The list is local and exists only during the call, so a handler must copy any name it keeps.
    OnFileDrop(this, &list);
}
