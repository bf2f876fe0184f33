/*
 * Keeps a visual element's place, look and inherited settings, and turns a left press and release
 * into a click. Moves and resizes go through SetBounds, which applies the limits, marks the old
 * and new areas for repaint, records anchor distances and may have the parent realign.
 * ApplyAnchors later feeds those distances back into SetBounds when the parent's size changes.
 * Colour, font and hint flag each have a "follow the parent" flag, which a direct write clears and
 * the Adopt methods obey. Repaint requests are translated to form coordinates and gathered by the
 * form at the top of the parent chain.
 */
#include "ui/Control.h"

#include <algorithm>
#include <utility>

#include "ui/WinControl.h"
#include "core/PropInfo.h"
#include "core/SysUtils.h"
#include "ui/Form.h"

namespace {
// Listed in the order of TAlign's values, so a new alignment needs its name at the same position.
const std::vector<std::string> AlignNames{"alNone",  "alTop",    "alBottom", "alLeft",
                                          "alRight", "alClient", "alCustom"};
// One name per bit, lowest first: akLeft (1) is entry 0 and akBottom (8) is entry 3.
const std::vector<std::string> AnchorNames{"akLeft", "akTop", "akRight", "akBottom"};
const std::vector<std::string> HelpTypeNames{"htKeyword", "htContext"};
const std::vector<std::string> DragKindNames{"dkDrag", "dkDock"};
const std::vector<std::string> DragModeNames{"dmManual", "dmAutomatic"};

} // namespace

const TClassInfo& TSizeConstraints::StaticClassInfo() {
    using C = TSizeConstraints;
    using P = TPublished<C>;
    static const TClassInfo Info{"TSizeConstraints",
                                 &TPersistent::StaticClassInfo(),
                                 {P::Integer("MaxHeight", &C::MaxHeight, &C::SetMaxHeight),
                                  P::Integer("MaxWidth", &C::MaxWidth, &C::SetMaxWidth),
                                  P::Integer("MinHeight", &C::MinHeight, &C::SetMinHeight),
                                  P::Integer("MinWidth", &C::MinWidth, &C::SetMinWidth)}};
    return Info;
}

// Copies the fields directly instead of calling the setters, so the owner hears of one change and
// never sees a mix of old and new limits. A source of another class, or null, is left to the base
// class.
void TSizeConstraints::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TSizeConstraints*>(Source);
    if (Other == nullptr) return TPersistent::Assign(Source);
    FMinWidth = Other->FMinWidth;
    FMinHeight = Other->FMinHeight;
    FMaxWidth = Other->FMaxWidth;
    FMaxHeight = Other->FMaxHeight;
    if (OnChange) OnChange();
}

void TSizeConstraints::SetMinWidth(int Value) {
    // A negative limit becomes 0, which means no limit; the other setters do the same.
    FMinWidth = std::max(0, Value);
    if (OnChange) OnChange();
}

void TSizeConstraints::SetMinHeight(int Value) {
    FMinHeight = std::max(0, Value);
    if (OnChange) OnChange();
}

void TSizeConstraints::SetMaxWidth(int Value) {
    FMaxWidth = std::max(0, Value);
    if (OnChange) OnChange();
}

void TSizeConstraints::SetMaxHeight(int Value) {
    FMaxHeight = std::max(0, Value);
    if (OnChange) OnChange();
}

// When the limits contradict each other the minimum wins, being applied last: with a maximum of
// 100 and a minimum of 150, a width of 120 becomes 100 and then 150. The minimum step also lifts a
// negative size to at least 0.
void TSizeConstraints::Apply(int& Width, int& Height) const {
    if (FMaxWidth > 0) Width = std::min(Width, FMaxWidth);
    if (FMaxHeight > 0) Height = std::min(Height, FMaxHeight);
    Width = std::max(Width, FMinWidth);
    Height = std::max(Height, FMinHeight);
}

const TClassInfo& TControl::StaticClassInfo() {
    using C = TControl;
    using P = TPublished<C>;
    // The defaults named here repeat the initial values of the fields in Control.h, such as
    // alNone, akLeft | akTop and crDrag. Change both together.
    static const TClassInfo Info{
        "TControl",
        &TComponent::StaticClassInfo(),
        {P::Integer("Left", &C::Left, &C::SetLeft, AlwaysStored()),
         P::Integer("Top", &C::Top, &C::SetTop, AlwaysStored()),
         P::Integer("Width", &C::Width, &C::SetWidth, AlwaysStored()),
         P::Integer("Height", &C::Height, &C::SetHeight, AlwaysStored()),
         P::Enum("Align", &C::Align, &C::SetAlign, &AlignNames, alNone),
         P::Set("Anchors", &C::Anchors, &C::SetAnchors, &AnchorNames, akLeft | akTop),
         P::Color("Color", &C::Color, &C::SetColor, AlwaysStored()),
         P::Class("Constraints", &C::Constraints),
         P::Integer("Cursor", &C::Cursor, &C::SetCursor),
         P::Integer("DragCursor", &C::DragCursor, &C::SetDragCursor, crDrag),
         P::Enum("DragKind", &C::DragKind, &C::SetDragKind, &DragKindNames, dkDrag),
         P::Enum("DragMode", &C::DragMode, &C::SetDragMode, &DragModeNames, dmManual),
         P::Class("Font", &C::Font),
         P::Integer("HelpContext", &C::HelpContext, &C::SetHelpContext),
         P::String("HelpKeyword", &C::HelpKeyword, &C::SetHelpKeyword),
         P::Enum("HelpType", &C::HelpType, &C::SetHelpType, &HelpTypeNames, htContext),
         P::String("Hint", &C::Hint, &C::SetHint),
         P::Bool("ParentColor", &C::ParentColor, &C::SetParentColor, AlwaysStored()),
         P::Bool("ParentFont", &C::ParentFont, &C::SetParentFont, AlwaysStored()),
         P::Bool("ParentShowHint", &C::ParentShowHint, &C::SetParentShowHint, true),
         P::Component("PopupMenu", &C::PopupMenu, &C::SetPopupMenu),
         P::Bool("ShowHint", &C::ShowHint, &C::SetShowHint),
         P::Bool("Visible", &C::Visible, &C::SetVisible, true),
         P::Bool("Enabled", &C::Enabled, &C::SetEnabled, true),
         P::Event("OnClick", &C::OnClick),
         P::Event("OnContextPopup", &C::OnContextPopup),
         P::Event("OnDblClick", &C::OnDblClick),
         P::Event("OnDragDrop", &C::OnDragDrop),
         P::Event("OnDragOver", &C::OnDragOver),
         P::Event("OnEndDock", &C::OnEndDock),
         P::Event("OnEndDrag", &C::OnEndDrag),
         P::Event("OnMouseDown", &C::OnMouseDown),
         P::Event("OnMouseMove", &C::OnMouseMove),
         P::Event("OnMouseUp", &C::OnMouseUp),
         P::Event("OnStartDock", &C::OnStartDock),
         P::Event("OnStartDrag", &C::OnStartDrag)}};
    return Info;
}

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), FFont(std::make_unique<TFont>()),
      FConstraints(std::make_unique<TSizeConstraints>()) {
    FFont->OnChange = [this] { FontChanged(); };
    // Setting the current bounds again makes a new limit take effect at once. A form replaces this
    // handler with its own.
    FConstraints->OnChange = [this] { SetBounds(FLeft, FTop, FWidth, FHeight); };
}

TControl::~TControl() {
    // Tells a MouseUp still running further up the stack that the control is gone, so it touches
    // no member afterwards.
    if (FDestroyed != nullptr) *FDestroyed = true;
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

void TControl::SetParentComponent(TComponent* Value) {
    // Null or a component that is not a windowed control leaves the present parent in place.
    if (auto* W = dynamic_cast<TWinControl*>(Value)) SetParent(W);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::Loaded() {
    TComponent::Loaded();
    // Distances recorded while properties were still being read may refer to a parent size that
    // has since changed, so they are taken again.
    UpdateAnchorRules();
}

void TControl::SetLeft(int Value) { SetBounds(ClampCoord(Value), FTop, FWidth, FHeight); }
void TControl::SetTop(int Value) { SetBounds(FLeft, ClampCoord(Value), FWidth, FHeight); }
void TControl::SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
void TControl::SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }

// True while the parent is placing its children. SetBounds then neither retakes the anchor rules
// nor asks for another alignment, which would re-enter the one in progress.
bool TControl::LaidOutByParent() const { return FParent != nullptr && FParent->Aligning(); }

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // A form keeps to its constraints in its own way, as the window system allows.
    if (ParentForm() != this) FConstraints->Apply(AWidth, AHeight);
    ALeft = ClampCoord(ALeft);
    ATop = ClampCoord(ATop);
    AWidth = std::clamp(AWidth, 0, MaxCoord);
    AHeight = std::clamp(AHeight, 0, MaxCoord);
    // Compared after limits and clamping, so a request that ends in the present bounds counts as
    // no change.
    const bool Resized = AWidth != FWidth || AHeight != FHeight;
    const bool Changed = Resized || ALeft != FLeft || ATop != FTop;
    // A control is painted again where it was and where it lands; a window (no parent) that
    // only moves keeps its pixels.
    const bool Repaint = Changed && (FParent != nullptr || Resized);
    // Invalidate reads the fields, so this call marks the old area and the one after the
    // assignments marks the new.
    if (Repaint) Invalidate();
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    if (Repaint) Invalidate();
    if (Changed) BoundsChanged();
    // Bounds set from outside the parent's layout become the new reference for the anchors. An
    // aligned control also takes or frees room its siblings share, so the parent lays them out
    // again.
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
    // The new anchors hold the distances the control has now.
    if (!LaidOutByParent()) UpdateAnchorRules();
}

// Records where the control lies in its parent. In a parent 400 wide, a control at Left 300 with
// Width 80 gets FAnchorRight = 400 - 380 = 20. The distance is negative when the control reaches
// past the edge.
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

void TControl::ApplyAnchors(int ParentWidth, int ParentHeight) {
    // Aligned controls get their place from AlignControls; without recorded rules there is nothing
    // to keep.
    if (!FAnchorRulesSet || (FAlign != alNone && FAlign != alCustom)) return;
    int L = FLeft, T = FTop, W = FWidth, H = FHeight;
    // With Left 300, Width 80 and a right distance of 20, a parent grown from 400 to 500 gives
    // Width 500 - 20 - 300 = 180 if both sides are anchored, or Left 500 - 20 - 80 = 400 for the
    // right alone. A negative width from a parent grown too narrow is raised by SetBounds.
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
        // Starts from the recorded place, not the present one. While the rules stay unchanged
        // during the parent's layout, single-pixel growth adds up: 400 to 401 shifts by 0, and 402
        // then by 1, where halving each step would lose it.
        T = FAnchorTop + (ParentHeight - FAnchorHeight) / 2;
    }
    SetBounds(L, T, W, H);
}

void TControl::SetVisible(bool Value) {
    // Must come before the flag changes: Invalidate ignores a hidden control, so the area being
    // vacated could not be marked afterwards. The second call serves a control that becomes
    // visible.
    if (FVisible) Invalidate();
    FVisible = Value;
    Invalidate();
    // A hidden control, or one inside it, must not stay the form's capture or hover target. A form
    // hiding itself is left out.
    if (!Value)
        if (TCustomForm* Form = ParentForm(); Form != nullptr && Form != this)
            Form->ForgetControl(this, true);
    if (FParent != nullptr && FAlign != alNone && FAlign != alCustom) FParent->AlignControls();
}

void TControl::SetEnabled(bool Value) {
    FEnabled = Value;
    Invalidate();
    // As on hiding, the form drops the control and those inside it as capture and hover targets.
    if (!Value)
        if (TCustomForm* Form = ParentForm(); Form != nullptr && Form != this)
            Form->ForgetControl(this, true);
}

void TControl::SetColor(TColor Value) {
    FColor = Value;
    FParentColor = false;
    ColorChanged();
}

// Turning this off keeps the colour last taken from the parent.
void TControl::SetParentColor(bool Value) {
    FParentColor = Value;
    if (Value) AdoptParentColor();
}

void TControl::AdoptParentColor() {
    if (FParent == nullptr || !FParentColor) return;
    // Written directly because SetColor would clear FParentColor and end the following.
    FColor = FParent->Color();
    ColorChanged();
}

void TControl::ColorChanged() { Invalidate(); }

void TControl::SetFont(TFont* Value) {
    // A null font changes nothing, yet the control still stops following its parent's font.
    if (Value != nullptr) FFont->Assign(Value);
    FParentFont = false;
}

void TControl::SetParentFont(bool Value) {
    FParentFont = Value;
    if (Value) AdoptParentFont();
}

void TControl::AdoptParentFont() {
    if (FParent == nullptr || !FParentFont) return;
    // Assigning can come back through the font's OnChange into FontChanged, which would take it
    // for a change of the control's own and clear FParentFont. The guard marks it as the parent's.
    TFlagGuard Guard(FAdoptingFont);
    FFont->Assign(FParent->Font());
}

void TControl::FontChanged() {
    // A change made to the font itself makes it the control's own.
    if (!FAdoptingFont) FParentFont = false;
    Invalidate();
}

void TControl::SetShowHint(bool Value) {
    FParentShowHint = false;
    ShowHintChanged(Value);
}

void TControl::SetParentShowHint(bool Value) {
    FParentShowHint = Value;
    if (Value) AdoptParentShowHint();
}

void TControl::AdoptParentShowHint() {
    if (FParent == nullptr || !FParentShowHint) return;
    ShowHintChanged(FParent->ShowHint());
}

void TControl::ShowHintChanged(bool Value) {
    // Stored before the walk, because the children read it back from their parent. The walk goes
    // down through children that follow and stops at one with its own setting.
    FShowHint = Value;
    if (auto* W = dynamic_cast<TWinControl*>(this))
        for (int I = 0; I < W->ControlCount(); ++I) W->Controls(I)->AdoptParentShowHint();
}

void TControl::SetHelpKeyword(const std::string& Value) {
    FHelpKeyword = Value;
    // While a description is being read, the HelpType stays as given, whatever order the
    // properties arrive in.
    if (!(ComponentState() & csLoading)) FHelpType = htKeyword;
}

void TControl::SetHelpContext(int Value) {
    FHelpContext = Value;
    if (!(ComponentState() & csLoading)) FHelpType = htContext;
}

void TControl::SetPopupMenu(TComponent* Value) {
    // The old menu's notification is withdrawn before the new one is asked for, so setting the
    // same menu again leaves it registered.
    if (FPopupMenu != nullptr) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
    if (FPopupMenu != nullptr) FPopupMenu->FreeNotification(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // Clears the pointer before the menu is gone; otherwise the next SetPopupMenu would call into
    // a freed component.
    if (Operation == opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

void TControl::SetCaption(const std::string& Value) {
    FText = Value;
    TextChanged();
}

void TControl::TextChanged() { Invalidate(); }

// Only stored: the form reads it at its next UpdateCursor, for instance after a mouse event.
void TControl::SetCursor(TCursor Value) { FCursor = Value; }

void TControl::Invalidate() {
    if (!FVisible) return;
    TCustomForm* Form = ParentForm();
    // A form has its own Invalidate; without a form there is nothing to paint on.
    if (Form == nullptr || Form == this) return;
    const TPoint Origin = ClientOrigin();
    Form->InvalidateRect(Bounds(Origin.X, Origin.Y, FWidth, FHeight));
}

void TControl::Repaint() {
    Invalidate();
    // Update paints everything the form has gathered as invalid, not just this control. During a
    // running paint cycle it returns at once and the area waits for the next.
    if (TCustomForm* Form = ParentForm(); Form != nullptr) Form->Update();
}

void TControl::SendToBack() {
    if (FParent == nullptr) return;
    // Index 0 is the bottom of the z-order and the last index the top.
    FParent->SetChildOrder(this, 0);
}

void TControl::BringToFront() {
    if (FParent == nullptr) return;
    FParent->SetChildOrder(this, FParent->ControlCount() - 1);
}

TCustomForm* TControl::ParentForm() const {
    const TControl* C = this;
    while (C->FParent != nullptr) C = C->FParent;
    // The topmost ancestor need not be a form, in which case the result is null. A form without a
    // parent finds itself.
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(C));
}

TPoint TControl::ClientOrigin() const {
    TPoint P;
    // Stops before the topmost control, whose own position is not part of its client coordinates.
    // A button at (5, 6) in a panel at (10, 20) on a form gives (15, 26).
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
    // Adds the form's place: with the form at (100, 50), a client origin of (15, 26) becomes (115,
    // 76). Without a form the result stays relative to the topmost ancestor.
    if (const TCustomForm* Form = ParentForm()) {
        P.X += Form->Left();
        P.Y += Form->Top();
    }
    return P;
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Arms the click before the handler runs. The second press of a double click disarms it unless
    // EveryPressClicks says otherwise; other buttons leave it alone.
    if (Button == mbLeft) FClicked = !(Shift & ssDouble) || EveryPressClicks();
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

bool TControl::TakeClick(TMouseButton Button, int X, int Y) {
    // Releasing another button does not use up a left press still held.
    if (Button != mbLeft) return false;
    const bool Clicked = FClicked;
    FClicked = false;
    return Clicked && PtInRect(ClientRect(), {X, Y});
}

// A release ends in the click first, then the mouse-up event. The click's handler may free the
// control; the mouse-up event then has nobody left to fire for.
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (TakeClick(Button, X, Y)) {
        bool Destroyed = false;
        // A click handler may lead to another MouseUp on this same control, so the outer call's
        // flag is kept and put back afterwards.
        bool* const Outer = std::exchange(FDestroyed, &Destroyed);
        Click();
        if (Destroyed) {
            // Only locals may be used here, as the control is freed. The destructor set just the
            // innermost flag, so it is passed on to the outer call.
            if (Outer != nullptr) *Outer = true;
            return;
        }
        FDestroyed = Outer;
    }
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

// X and Y are relative to the control and may lie outside it while it holds the pointer.
void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

// The form calls this before the second press's MouseDown, which does not follow if the handler
// makes the control lose the capture.
void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}
