#include "ui/Control.h"

#include <algorithm>

#include "ui/WinControl.h"
#include "core/PropInfo.h"
#include "core/SysUtils.h"
#include "ui/Form.h"

namespace {
const std::vector<std::string> AlignNames{"alNone",  "alTop",    "alBottom", "alLeft",
                                          "alRight", "alClient", "alCustom"};
const std::vector<std::string> AnchorNames{"akLeft", "akTop", "akRight", "akBottom"};
const std::vector<std::string> HelpTypeNames{"htKeyword", "htContext"};
const std::vector<std::string> DragKindNames{"dkDrag", "dkDock"};
const std::vector<std::string> DragModeNames{"dmManual", "dmAutomatic"};

TPropInfo AlwaysStored(TPropInfo P) {
    P.HasDefault = false;
    return P;
}

template <class Set> TPropInfo IntProp(const char* Name, int (TControl::*Get)() const, Set S) {
    return AlwaysStored(OrdProp<TControl>(
        Name, TPropKind::Integer, [Get](TControl* C) { return (C->*Get)(); },
        [S](TControl* C, int64_t V) { (C->*S)(static_cast<int>(V)); }));
}
} // namespace

const TClassInfo& TSizeConstraints::StaticClassInfo() {
    auto Prop = [](const char* Name, int (TSizeConstraints::*Get)() const,
                   void (TSizeConstraints::*Set)(int)) {
        return OrdProp<TSizeConstraints>(
            Name, TPropKind::Integer, [Get](TSizeConstraints* C) { return (C->*Get)(); },
            [Set](TSizeConstraints* C, int64_t V) { (C->*Set)(static_cast<int>(V)); });
    };
    static const TClassInfo Info{
        "TSizeConstraints",
        &TPersistent::StaticClassInfo(),
        {Prop("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight),
         Prop("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth),
         Prop("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight),
         Prop("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth)}};
    return Info;
}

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

void TSizeConstraints::Apply(int& Width, int& Height) const {
    if (FMaxWidth > 0) Width = std::min(Width, FMaxWidth);
    if (FMaxHeight > 0) Height = std::min(Height, FMaxHeight);
    Width = std::max(Width, FMinWidth);
    Height = std::max(Height, FMinHeight);
}

const TClassInfo& TControl::StaticClassInfo() {
    static const TClassInfo Info = [] {
        using C = TControl;
        auto Enum = [](const char* Name, auto Get, auto Set, int64_t Default,
                       const std::vector<std::string>* Names) {
            return OrdProp<C>(Name, TPropKind::Enum, Get, Set, Default, Names);
        };
        auto Bool = [](const char* Name, auto Get, auto Set, int64_t Default = 0) {
            return OrdProp<C>(Name, TPropKind::Bool, Get, Set, Default);
        };
        return TClassInfo{
            "TControl",
            &TComponent::StaticClassInfo(),
            {IntProp("Left", &C::Left, &C::SetLeft),
             IntProp("Top", &C::Top, &C::SetTop),
             IntProp("Width", &C::Width, &C::SetWidth),
             IntProp("Height", &C::Height, &C::SetHeight),
             Enum(
                 "Align", [](C* X) { return X->Align(); },
                 [](C* X, int64_t V) { X->SetAlign(static_cast<TAlign>(V)); }, alNone, &AlignNames),
             OrdProp<C>(
                 "Anchors", TPropKind::Set, [](C* X) { return X->Anchors(); },
                 [](C* X, int64_t V) { X->SetAnchors(static_cast<TAnchors>(V)); }, akLeft | akTop,
                 &AnchorNames),
             AlwaysStored(OrdProp<C>(
                 "Color", TPropKind::Color, [](C* X) { return X->Color(); },
                 [](C* X, int64_t V) { X->SetColor(static_cast<TColor>(V)); })),
             ClassProp<C>("Constraints", [](C* X) { return X->Constraints(); }),
             OrdProp<C>(
                 "Cursor", TPropKind::Integer, [](C* X) { return X->Cursor(); },
                 [](C* X, int64_t V) { X->SetCursor(static_cast<TCursor>(V)); }),
             OrdProp<C>(
                 "DragCursor", TPropKind::Integer, [](C* X) { return X->DragCursor(); },
                 [](C* X, int64_t V) { X->SetDragCursor(static_cast<TCursor>(V)); }, crDrag),
             Enum(
                 "DragKind", [](C* X) { return X->DragKind(); },
                 [](C* X, int64_t V) { X->SetDragKind(static_cast<TDragKind>(V)); }, dkDrag,
                 &DragKindNames),
             Enum(
                 "DragMode", [](C* X) { return X->DragMode(); },
                 [](C* X, int64_t V) { X->SetDragMode(static_cast<TDragMode>(V)); }, dmManual,
                 &DragModeNames),
             ClassProp<C>("Font", [](C* X) { return X->Font(); }),
             OrdProp<C>(
                 "HelpContext", TPropKind::Integer, [](C* X) { return X->HelpContext(); },
                 [](C* X, int64_t V) { X->SetHelpContext(static_cast<int>(V)); }),
             StrProp<C>(
                 "HelpKeyword", [](C* X) { return X->HelpKeyword(); },
                 [](C* X, const std::string& V) { X->SetHelpKeyword(V); }),
             Enum(
                 "HelpType", [](C* X) { return X->HelpType(); },
                 [](C* X, int64_t V) { X->SetHelpType(static_cast<THelpType>(V)); }, htContext,
                 &HelpTypeNames),
             StrProp<C>(
                 "Hint", [](C* X) { return X->Hint(); },
                 [](C* X, const std::string& V) { X->SetHint(V); }),
             AlwaysStored(Bool(
                 "ParentColor", [](C* X) { return X->ParentColor(); },
                 [](C* X, int64_t V) { X->SetParentColor(V != 0); })),
             AlwaysStored(Bool(
                 "ParentFont", [](C* X) { return X->ParentFont(); },
                 [](C* X, int64_t V) { X->SetParentFont(V != 0); })),
             Bool(
                 "ParentShowHint", [](C* X) { return X->ParentShowHint(); },
                 [](C* X, int64_t V) { X->SetParentShowHint(V != 0); }, 1),
             RefProp<C, TComponent>(
                 "PopupMenu", [](C* X) { return X->PopupMenu(); },
                 [](C* X, TComponent* V) { X->SetPopupMenu(V); }),
             Bool(
                 "ShowHint", [](C* X) { return X->ShowHint(); },
                 [](C* X, int64_t V) { X->SetShowHint(V != 0); }),
             Bool(
                 "Visible", [](C* X) { return X->Visible(); },
                 [](C* X, int64_t V) { X->SetVisible(V != 0); }, 1),
             Bool(
                 "Enabled", [](C* X) { return X->Enabled(); },
                 [](C* X, int64_t V) { X->SetEnabled(V != 0); }, 1),
             EventProp<C>("OnClick", [](C* X, TNotifyEvent E) { X->OnClick = std::move(E); }),
             EventProp<C>("OnContextPopup",
                          [](C* X, TContextPopupEvent E) { X->OnContextPopup = std::move(E); }),
             EventProp<C>("OnDblClick", [](C* X, TNotifyEvent E) { X->OnDblClick = std::move(E); }),
             EventProp<C>("OnDragDrop",
                          [](C* X, TDragDropEvent E) { X->OnDragDrop = std::move(E); }),
             EventProp<C>("OnDragOver",
                          [](C* X, TDragOverEvent E) { X->OnDragOver = std::move(E); }),
             EventProp<C>("OnEndDock", [](C* X, TEndDragEvent E) { X->OnEndDock = std::move(E); }),
             EventProp<C>("OnEndDrag", [](C* X, TEndDragEvent E) { X->OnEndDrag = std::move(E); }),
             EventProp<C>("OnMouseDown",
                          [](C* X, TMouseEvent E) { X->OnMouseDown = std::move(E); }),
             EventProp<C>("OnMouseMove",
                          [](C* X, TMouseMoveEvent E) { X->OnMouseMove = std::move(E); }),
             EventProp<C>("OnMouseUp", [](C* X, TMouseEvent E) { X->OnMouseUp = std::move(E); }),
             EventProp<C>("OnStartDock",
                          [](C* X, TStartDragEvent E) { X->OnStartDock = std::move(E); }),
             EventProp<C>("OnStartDrag",
                          [](C* X, TStartDragEvent E) { X->OnStartDrag = std::move(E); })}};
    }();
    return Info;
}

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), FFont(std::make_unique<TFont>()),
      FConstraints(std::make_unique<TSizeConstraints>()) {
    FFont->OnChange = [this] { FontChanged(); };
    FConstraints->OnChange = [this] { SetBounds(FLeft, FTop, FWidth, FHeight); };
}

TControl::~TControl() {
    if (FParent != nullptr) FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl* Value) {
    if (Value != nullptr)
        Value->InsertControl(this);
    else if (FParent != nullptr)
        FParent->RemoveControl(this);
}

void TControl::SetParentComponent(TComponent* Value) {
    if (auto* W = dynamic_cast<TWinControl*>(Value)) SetParent(W);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::Loaded() {
    TComponent::Loaded();
    UpdateAnchorRules();
}

void TControl::SetLeft(int Value) { SetBounds(ClampCoord(Value), FTop, FWidth, FHeight); }
void TControl::SetTop(int Value) { SetBounds(FLeft, ClampCoord(Value), FWidth, FHeight); }
void TControl::SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
void TControl::SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }

bool TControl::LaidOutByParent() const { return FParent != nullptr && FParent->Aligning(); }

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // A form keeps to its constraints in its own way, as the window system allows.
    if (ParentForm() != this) FConstraints->Apply(AWidth, AHeight);
    ALeft = ClampCoord(ALeft);
    ATop = ClampCoord(ATop);
    AWidth = std::clamp(AWidth, 0, MaxCoord);
    AHeight = std::clamp(AHeight, 0, MaxCoord);
    const bool Changed = ALeft != FLeft || ATop != FTop || AWidth != FWidth || AHeight != FHeight;
    if (Changed) Invalidate();
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    if (Changed) {
        Invalidate();
        BoundsChanged();
    }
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
        T = FAnchorTop + (ParentHeight - FAnchorHeight) / 2;
    }
    SetBounds(L, T, W, H);
}

void TControl::SetVisible(bool Value) {
    if (FVisible) Invalidate();
    FVisible = Value;
    Invalidate();
    if (!Value)
        if (TCustomForm* Form = ParentForm(); Form != nullptr && Form != this)
            Form->ForgetControl(this, true);
    if (FParent != nullptr && FAlign != alNone && FAlign != alCustom) FParent->AlignControls();
}

void TControl::SetEnabled(bool Value) {
    FEnabled = Value;
    Invalidate();
    if (!Value)
        if (TCustomForm* Form = ParentForm(); Form != nullptr && Form != this)
            Form->ForgetControl(this, true);
}

void TControl::SetColor(TColor Value) {
    FColor = Value;
    FParentColor = false;
    ColorChanged();
}

void TControl::SetParentColor(bool Value) {
    FParentColor = Value;
    if (Value) AdoptParentColor();
}

void TControl::AdoptParentColor() {
    if (FParent == nullptr || !FParentColor) return;
    FColor = FParent->Color();
    ColorChanged();
}

void TControl::ColorChanged() { Invalidate(); }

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
    FShowHint = Value;
    if (auto* W = dynamic_cast<TWinControl*>(this))
        for (int I = 0; I < W->ControlCount(); ++I) W->Controls(I)->AdoptParentShowHint();
}

void TControl::SetHelpKeyword(const std::string& Value) {
    FHelpKeyword = Value;
    if (!(ComponentState() & csLoading)) FHelpType = htKeyword;
}

void TControl::SetHelpContext(int Value) {
    FHelpContext = Value;
    if (!(ComponentState() & csLoading)) FHelpType = htContext;
}

void TControl::SetPopupMenu(TComponent* Value) {
    if (FPopupMenu != nullptr) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
    if (FPopupMenu != nullptr) FPopupMenu->FreeNotification(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

void TControl::SetCaption(const std::string& Value) {
    FText = Value;
    TextChanged();
}

void TControl::TextChanged() { Invalidate(); }

void TControl::SetCursor(TCursor Value) { FCursor = Value; }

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

void TControl::SendToBack() {
    if (FParent == nullptr) return;
    FParent->SetChildOrder(this, 0);
}

void TControl::BringToFront() {
    if (FParent == nullptr) return;
    FParent->SetChildOrder(this, FParent->ControlCount() - 1);
}

TCustomForm* TControl::ParentForm() const {
    const TControl* C = this;
    while (C->FParent != nullptr) C = C->FParent;
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(C));
}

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
    if (Button == mbLeft) FClicked = !(Shift & ssDouble) || EveryPressClicks();
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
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
