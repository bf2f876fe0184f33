/*
 * Places a control in its parent, passes colour and font down to it, and turns presses and
 * releases into clicks. The position and size setters all end in SetBounds, which repaints the old
 * and new areas, records the anchor distances and has the parent realign, except while the parent
 * is itself laying out. Changes to the font come back through its OnChange into FontChanged, which
 * decides whether the control still follows its parent's font. Repainting and screen coordinates
 * depend on walking the FParent chain up to the form.
 */
#include "controls/Control.h"

#include <algorithm>

#include "controls/WinControl.h"
#include "core/PropInfo.h"
#include "forms/Form.h"

namespace {
// The order follows the values of TAlign, from 0 for alNone to 6 for alCustom, so a new alignment
// needs its name at the same place.
const std::vector<std::string> AlignNames{"alNone",  "alTop",    "alBottom", "alLeft",
                                          "alRight", "alClient", "alCustom"};
// One name for each bit of TAnchorKind, lowest bit first: akLeft is bit 0 and akBottom, with the
// value 8, is bit 3.
const std::vector<std::string> AnchorNames{"akLeft", "akTop", "akRight", "akBottom"};

TPropInfo AlwaysStored(TPropInfo P) {
    P.HasDefault = false;
    return P;
}

// The lambdas capture the member pointers by value, so the property stays usable after this call
// returns.
template <class Set> TPropInfo IntProp(const char* Name, int (TControl::*Get)() const, Set S) {
    return AlwaysStored(OrdProp<TControl>(
        Name, TPropKind::Integer, [Get](TControl* C) { return (C->*Get)(); },
        [S](TControl* C, int64_t V) { (C->*S)(static_cast<int>(V)); }));
}

// Sets a flag for the length of a scope and clears it on every way out, exceptions included. It
// does not restore an earlier value, so guards on the same flag must not be nested.
struct TFlagGuard {
    explicit TFlagGuard(bool& F) : Flag(F) { Flag = true; }
    ~TFlagGuard() { Flag = false; }
    bool& Flag;
};
} // namespace

// Built once, on first use. The defaults given here (alNone, akLeft with akTop, 1 for Visible and
// Enabled) repeat the initial values of the fields in the class, so the two must change together.
const TClassInfo& TControl::StaticClassInfo() {
    static const TClassInfo Info{
        "TControl",
        &TComponent::StaticClassInfo(),
        {IntProp("Left", &TControl::Left, &TControl::SetLeft),
         IntProp("Top", &TControl::Top, &TControl::SetTop),
         IntProp("Width", &TControl::Width, &TControl::SetWidth),
         IntProp("Height", &TControl::Height, &TControl::SetHeight),
         OrdProp<TControl>(
             "Align", TPropKind::Enum, [](TControl* C) { return C->Align(); },
             [](TControl* C, int64_t V) { C->SetAlign(static_cast<TAlign>(V)); }, alNone,
             &AlignNames),
         OrdProp<TControl>(
             "Anchors", TPropKind::Set, [](TControl* C) { return C->Anchors(); },
             [](TControl* C, int64_t V) { C->SetAnchors(static_cast<TAnchors>(V)); },
             akLeft | akTop, &AnchorNames),
         StrProp<TControl>(
             "Caption", [](TControl* C) { return C->Caption(); },
             [](TControl* C, const std::string& V) { C->SetCaption(V); }),
         AlwaysStored(OrdProp<TControl>(
             "Color", TPropKind::Color, [](TControl* C) { return C->Color(); },
             [](TControl* C, int64_t V) { C->SetColor(static_cast<TColor>(V)); })),
         OrdProp<TControl>(
             "Cursor", TPropKind::Integer, [](TControl* C) { return C->Cursor(); },
             [](TControl* C, int64_t V) { C->SetCursor(static_cast<TCursor>(V)); }),
         ClassProp<TControl>("Font", [](TControl* C) { return C->Font(); }),
         AlwaysStored(OrdProp<TControl>(
             "ParentColor", TPropKind::Bool, [](TControl* C) { return C->ParentColor(); },
             [](TControl* C, int64_t V) { C->SetParentColor(V != 0); })),
         AlwaysStored(OrdProp<TControl>(
             "ParentFont", TPropKind::Bool, [](TControl* C) { return C->ParentFont(); },
             [](TControl* C, int64_t V) { C->SetParentFont(V != 0); })),
         OrdProp<TControl>(
             "Visible", TPropKind::Bool, [](TControl* C) { return C->Visible(); },
             [](TControl* C, int64_t V) { C->SetVisible(V != 0); }, 1),
         OrdProp<TControl>(
             "Enabled", TPropKind::Bool, [](TControl* C) { return C->Enabled(); },
             [](TControl* C, int64_t V) { C->SetEnabled(V != 0); }, 1),
         EventProp<TControl>("OnClick",
                             [](TControl* C, TNotifyEvent E) { C->OnClick = std::move(E); }),
         EventProp<TControl>("OnDblClick",
                             [](TControl* C, TNotifyEvent E) { C->OnDblClick = std::move(E); })}};
    return Info;
}

// The callback holds a bare pointer to the control, which works because the control owns the font.
// Through it, a change made by way of Font() reaches the control as well.
TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
    FFont->OnChange = [this] { FontChanged(); };
}

TControl::~TControl() {
    if (FParent != nullptr) FParent->RemoveControl(this);
}

// FParent is not written here: the parent's InsertControl and RemoveControl do the work. Null on a
// control without a parent does nothing.
void TControl::SetParent(TWinControl* Value) {
    if (Value != nullptr)
        Value->InsertControl(this);
    else if (FParent != nullptr)
        FParent->RemoveControl(this);
}

// An object that is not a TWinControl, or null, leaves the present parent as it is.
void TControl::SetParentComponent(TComponent* Value) {
    if (auto* W = dynamic_cast<TWinControl*>(Value)) SetParent(W);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

// Measures the anchors again once the stored values are in, because the parent's size may have
// been read after this control's bounds.
void TControl::Loaded() {
    TComponent::Loaded();
    UpdateAnchorRules();
}

// The four setters go through the virtual SetBounds with the other three values unchanged, so an
// override there sees each of these changes.
void TControl::SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
void TControl::SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
void TControl::SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
void TControl::SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }

// True while the parent is moving its children. Such a move must neither replace the recorded
// anchor distances nor start another alignment.
bool TControl::LaidOutByParent() const { return FParent != nullptr && FParent->Aligning(); }

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    AWidth = std::max(0, AWidth);
    AHeight = std::max(0, AHeight);
    const bool Changed = ALeft != FLeft || ATop != FTop || AWidth != FWidth || AHeight != FHeight;
    // Marks the area being left; the second call, after the fields are set, marks the new one.
    // With only one of them, either the old picture would stay or the new one would not be drawn.
    if (Changed) Invalidate();
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    if (Changed) {
        Invalidate();
        BoundsChanged();
    }
    // Runs even when the bounds are unchanged, so that the distances are measured against the
    // parent's present size.
    if (FParent != nullptr && !LaidOutByParent()) {
        UpdateAnchorRules();
        if (FAlign != alNone && FAlign != alCustom) FParent->AlignControls();
    }
}

void TControl::SetAlign(TAlign Value) {
    FAlign = Value;
    if (FParent != nullptr) FParent->AlignControls();
}

void TControl::SetAnchors(TAnchors Value) {
    FAnchors = Value;
    if (!LaidOutByParent()) UpdateAnchorRules();
}

// Without a parent there is nothing to measure against, and ApplyAnchors then does nothing.
// Example: a control at Left 150 with Width 40 in a parent 200 wide gets FAnchorRight = 200 - 190
// = 10.
void TControl::UpdateAnchorRules() {
    if (FParent == nullptr) {
        FAnchorRulesSet = false;
        return;
    }
    const TRect Area = FParent->ClientArea();
    FAnchorLeft = FLeft;
    FAnchorTop = FTop;
    FAnchorRight = Area.Width() - (FLeft + FWidth);
    FAnchorBottom = Area.Height() - (FTop + FHeight);
    FAnchorWidth = Area.Width();
    FAnchorHeight = Area.Height();
    FAnchorRulesSet = true;
}

// Continuing that example with the parent grown to 300: both side anchors give Width 300 - 10 -
// 150 = 140, akRight alone gives Left 300 - 10 - 40 = 250, and neither gives Left 150 + 100 / 2 =
// 200. Controls aligned to an edge or to the client area are skipped, since the alignment places
// them.
void TControl::ApplyAnchors(int ParentWidth, int ParentHeight) {
    if (!FAnchorRulesSet || (FAlign != alNone && FAlign != alCustom)) return;
    int L = FLeft, T = FTop, W = FWidth, H = FHeight;
    if (FAnchors & akRight) {
        if (FAnchors & akLeft)
            W = ParentWidth - FAnchorRight - L;
        else
            L = ParentWidth - FAnchorRight - W;
    } else if (!(FAnchors & akLeft)) {
        // Anchored to neither side: the control keeps its place relative to the centre.
        L = FAnchorLeft + (ParentWidth - FAnchorWidth) / 2;
    }
    if (FAnchors & akBottom) {
        if (FAnchors & akTop)
            H = ParentHeight - FAnchorBottom - T;
        else
            T = ParentHeight - FAnchorBottom - H;
    } else if (!(FAnchors & akTop)) {
        // Starts from the recorded place, not the current one, so halves lost in the division do
        // not add up over several resizes within one recording.
        T = FAnchorTop + (ParentHeight - FAnchorHeight) / 2;
    }
    // A parent too small for both anchors gives a negative size, which SetBounds raises to 0.
    SetBounds(L, T, W, H);
}

void TControl::SetVisible(bool Value) {
    // Invalidate ignores a hidden control, so hiding needs this call before the flag changes and
    // showing needs the one after it.
    if (FVisible) Invalidate();
    FVisible = Value;
    Invalidate();
    if (!Value)
        if (TCustomForm* Form = ParentForm(); Form != nullptr && Form != this)
            Form->ForgetControl(this, true);
    // An aligned control takes up room among its siblings, so showing or hiding it moves them too.
    if (FParent != nullptr && FAlign != alNone && FAlign != alCustom) FParent->AlignControls();
}

void TControl::SetEnabled(bool Value) {
    FEnabled = Value;
    Invalidate();
    if (!Value)
        if (TCustomForm* Form = ParentForm(); Form != nullptr && Form != this)
            Form->ForgetControl(this, true);
}

// A colour of its own ends the link to the parent's colour.
void TControl::SetColor(TColor Value) {
    FColor = Value;
    FParentColor = false;
    ColorChanged();
}

void TControl::SetParentColor(bool Value) {
    FParentColor = Value;
    if (Value) AdoptParentColor();
}

// Without a parent the control keeps its colour and its flag, so it can still adopt a colour
// later.
void TControl::AdoptParentColor() {
    if (FParent == nullptr || !FParentColor) return;
    FColor = FParent->Color();
    ColorChanged();
}

void TControl::ColorChanged() { Invalidate(); }

// Copies into the existing font object, so pointers got from Font() stay good. Even null makes the
// font the control's own.
void TControl::SetFont(TFont* Value) {
    if (Value != nullptr) FFont->Assign(Value);
    FParentFont = false;
}

void TControl::SetParentFont(bool Value) {
    FParentFont = Value;
    if (Value) AdoptParentFont();
}

void TControl::AdoptParentFont() {
    if (FParent == nullptr || !FParentFont) return;
    // Assign may report a change through OnChange. The flag tells FontChanged that it comes from
    // the parent; otherwise adopting the font would clear FParentFont.
    TFlagGuard Guard(FAdoptingFont);
    FFont->Assign(FParent->Font());
}

void TControl::FontChanged() {
    // A change made to the font itself makes it the control's own.
    if (!FAdoptingFont) FParentFont = false;
    Invalidate();
}

void TControl::SetCaption(const std::string& Value) {
    FText = Value;
    TextChanged();
}

void TControl::TextChanged() { Invalidate(); }

void TControl::SetCursor(TCursor Value) { FCursor = Value; }

// Does nothing for a hidden control, for one that lies on no form, or for a top-level form itself.
void TControl::Invalidate() {
    if (!FVisible) return;
    TCustomForm* Form = ParentForm();
    if (Form == nullptr || Form == this) return;
    const TPoint Origin = ClientOrigin();
    Form->InvalidateRect(Bounds(Origin.X, Origin.Y, FWidth, FHeight));
}

void TControl::Repaint() {
    Invalidate();
    if (TCustomForm* Form = ParentForm(); Form != nullptr) Form->Update();
}

// Index 0 is the bottom of the z-order and the last index the top, as BringToFront uses it.
void TControl::SendToBack() {
    if (FParent == nullptr) return;
    FParent->SetChildOrder(this, 0);
}

void TControl::BringToFront() {
    if (FParent == nullptr) return;
    FParent->SetChildOrder(this, FParent->ControlCount() - 1);
}

// Climbs to the topmost control, which may be this one: a form without a parent gives itself. The
// result is null when the top is not a form.
TCustomForm* TControl::ParentForm() const {
    const TControl* C = this;
    while (C->FParent != nullptr) C = C->FParent;
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(C));
}

// Stops at the topmost control without adding its own position; ClientToScreen adds that for a
// form. A control at (10, 20) inside one at (5, 5) on a form has its origin at (15, 25).
TPoint TControl::ClientOrigin() const {
    TPoint P;
    for (const TControl* C = this; C->FParent != nullptr; C = C->FParent) {
        P.X += C->FLeft;
        P.Y += C->FTop;
    }
    return P;
}

TPoint TControl::ClientToScreen(TPoint P) const {
    const TPoint Origin = ClientOrigin();
    P.X += Origin.X;
    P.Y += Origin.Y;
    if (const TCustomForm* Form = ParentForm()) {
        P.X += Form->Left();
        P.Y += Form->Top();
    }
    return P;
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The second press of a double click carries ssDouble and so leaves FClicked false: its
    // release makes no further click unless EveryPressClicks says so.
    if (Button == mbLeft) FClicked = !(Shift & ssDouble) || EveryPressClicks();
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The press is taken and cleared before OnMouseUp runs, so a handler finds the state already
    // reset. Click follows that event, and only when the release falls inside the control.
    const bool Clicked = Button == mbLeft && FClicked;
    if (Button == mbLeft) FClicked = false;
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
    if (Clicked && PtInRect(ClientRect(), {X, Y})) Click();
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}
