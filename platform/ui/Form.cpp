#include "ui/Form.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/Exception.h"
#include "core/PropInfo.h"
#include "core/SysUtils.h"
#include "graphics/Icon.h"
#include "streaming/FormStream.h"
#include "ui/Scale.h"
#include "window/WindowSystem.h"

namespace {
const std::vector<std::string> BorderStyleNames{"bsNone",   "bsSingle",     "bsSizeable",
                                                "bsDialog", "bsToolWindow", "bsSizeToolWin"};
const std::vector<std::string> PositionNames{
    "poDesigned",     "poDefault",       "poDefaultPosOnly", "poDefaultSizeOnly",
    "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"};
const std::vector<std::string> WindowStateNames{"wsNormal", "wsMinimized", "wsMaximized"};

std::vector<TCustomForm*>& AllForms() {
    static std::vector<TCustomForm*> Forms;
    return Forms;
}

const TIcon* GProgramIcon = nullptr;

bool HoldsImage(const TIcon* Icon) { return Icon != nullptr && !Icon->Empty(); }

// The cursors a window system shows, and the control cursor of each.
constexpr std::pair<TCursor, TSystemCursor> CursorShapes[] = {
    {crArrow, TSystemCursor::Arrow},       {crSizeNWSE, TSystemCursor::SizeNWSE},
    {crSizeNESW, TSystemCursor::SizeNESW}, {crSizeNS, TSystemCursor::SizeNS},
    {crSizeWE, TSystemCursor::SizeWE},     {crSizeAll, TSystemCursor::SizeAll},
    {crHandPoint, TSystemCursor::Hand},
};

TSystemCursor SystemCursor(TCursor Cursor) {
    for (const auto& [C, Shape] : CursorShapes)
        if (C == Cursor) return Shape;
    return TSystemCursor::Arrow;
}
} // namespace

TCursor CursorOf(TSystemCursor Shape) {
    for (const auto& [C, S] : CursorShapes)
        if (S == Shape) return C;
    return crDefault;
}

namespace {
bool IsLive(const TCustomForm* Form) {
    const auto& Live = AllForms();
    return std::find(Live.begin(), Live.end(), Form) != Live.end();
}

bool IsSameOrAncestor(const TControl* Ancestor, const TControl* C) {
    for (; C != nullptr; C = C->Parent())
        if (C == Ancestor) return true;
    return false;
}

// The published window state is the window-state machine's, in the same order.
static_assert(wsNormal == static_cast<int>(TNativeWindowState::Normal) &&
              wsMinimized == static_cast<int>(TNativeWindowState::Minimized) &&
              wsMaximized == static_cast<int>(TNativeWindowState::Maximized));
} // namespace

// TCustomForm

class TCustomForm::THeldBounds {
public:
    explicit THeldBounds(TCustomForm& Form) : FForm(&Form), FOld(Form.FHoldingBounds) {
        Form.FHoldingBounds = true;
    }
    ~THeldBounds() {
        // The handler may have freed the form.
        if (!IsLive(FForm)) return;
        FForm->FHoldingBounds = FOld;
        if (!FOld) FForm->SendBounds();
    }
    THeldBounds(const THeldBounds&) = delete;
    THeldBounds& operator=(const THeldBounds&) = delete;

private:
    TCustomForm* FForm;
    bool FOld;
};

const TClassInfo& TCustomForm::StaticClassInfo() {
    using C = TCustomForm;
    using P = TPublished<C>;
    static const TClassInfo Info{
        "TCustomForm",
        &TWinControl::StaticClassInfo(),
        {P::String("Caption", &C::Caption, &C::SetCaption),
         P::Enum("BorderStyle", &C::BorderStyle, &C::SetBorderStyle, &BorderStyleNames, bsSizeable),
         P::Integer("ClientWidth", &C::ClientWidth, &C::SetClientWidth, AlwaysStored()),
         P::Integer("ClientHeight", &C::ClientHeight, &C::SetClientHeight, AlwaysStored()),
         P::Enum("Position", &C::Position, &C::SetPosition, &PositionNames, poDesigned),
         P::Class("Icon", &C::Icon), P::Bool("Scaled", &C::Scaled, &C::SetScaled, true),
         P::Bool("TransparentColor", &C::TransparentColor, &C::SetTransparentColor),
         P::Color("TransparentColorValue", &C::TransparentColorValue, &C::SetTransparentColorValue),
         P::Enum("WindowState", &C::WindowState, &C::SetWindowState, &WindowStateNames, wsNormal),
         P::Event("OnShow", &C::OnShow), P::Event("OnCreate", &C::OnCreate),
         P::Event("OnDestroy", &C::OnDestroy), P::Event("OnResize", &C::OnResize),
         P::Event("OnPaint", &C::OnPaint), P::Event("OnKeyDown", &C::OnKeyDown),
         P::Event("OnKeyPress", &C::OnKeyPress), P::Event("OnKeyUp", &C::OnKeyUp),
         P::Event("OnMouseWheel", &C::OnMouseWheel)}};
    return Info;
}

TCustomForm::TCustomForm(TComponent* AOwner)
    : TWinControl(AOwner), FIcon(std::make_unique<TIcon>()) {
    FConstraints->OnChange = [this] { ConstraintsChanged(); };
    FIcon->OnChange = [this] { WindowIconChanged(); };
    AllForms().push_back(this);
    SetBounds(0, 0, 320, 240);
}

TCustomForm::~TCustomForm() {
    try {
        if (OnDestroy) OnDestroy(this);
    } catch (...) {
        // A destructor has nobody to tell.
    }
    // The owned components go while the form is still whole, so that each can take itself off
    // it; the base destructor would free them only after this part of the form is gone. The
    // window goes with them: its icon stays as it is.
    FChromeIcon = nullptr;
    while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
    FCaptureControl = FHoverControl = nullptr;
    auto& Forms = AllForms();
    Forms.erase(std::remove(Forms.begin(), Forms.end(), this), Forms.end());
    FPixels.SetWindow(nullptr);
    FWindow.reset();
}

std::vector<TCustomForm*> TCustomForm::Forms() { return AllForms(); }

TCustomForm* TCustomForm::FindForm(uint32_t WindowId) {
    for (TCustomForm* F : AllForms())
        if (F->FWindow && F->FWindow->Id() == WindowId) return F;
    return nullptr;
}

void TCustomForm::AfterConstruction() {
    if (FConstructed) return;
    FConstructed = true;
    if (OnCreate) OnCreate(this);
}

void TCustomForm::Loaded() {
    // Every value has been read and the controls still wait for their Loaded, where they take
    // their anchor rules afresh: the one moment to turn the description's lengths into device
    // pixels.
    // The controls take their rules in the designed client size, which the description gave
    // at scale 1 and the display scale made larger; only then does the form keep to the screen
    // and its constraints, and its anchored controls keep their distances to the edges it lost.
    {
        TFlagGuard Designing(FTakingDesignSize);
        if (FScaled && DisplayScale() > 1) ScaleReadLengths(DisplayScale());
        TWinControl::Loaded();
    }
    SetBounds(Left(), Top(), Width(), Height());
    Invalidate();
}

namespace {
// A length at scale 1 at the given scale, within what a coordinate can be.
int ScaleLength(int Length, int Scale) {
    return static_cast<int>(std::clamp<int64_t>(int64_t{Length} * Scale, -MaxCoord, MaxCoord));
}

// What a control's description gave it that is a length.
struct TReadLengths {
    TControl* Control;
    TRect Bounds;
    int MinWidth, MinHeight, MaxWidth, MaxHeight;
};

// The control and the controls inside it, each parent before its children.
void ReadLengths(TControl* C, std::vector<TReadLengths>& Out) {
    const TSizeConstraints* L = C->Constraints();
    Out.push_back(
        {C, C->BoundsRect(), L->MinWidth(), L->MinHeight(), L->MaxWidth(), L->MaxHeight()});
    if (auto* W = dynamic_cast<TWinControl*>(C))
        for (int I = 0; I < W->ControlCount(); ++I) ReadLengths(W->Controls(I), Out);
}
} // namespace

void TCustomForm::ScaleReadLengths(int Scale) {
    // All lengths are taken before any changes: the form's new size moves its anchored controls,
    // and a control's new bounds change its parent's aligned ones.
    std::vector<TReadLengths> Read;
    ReadLengths(this, Read);
    for (const TReadLengths& R : Read) {
        TControl* C = R.Control;
        // The limits first, the largest before the least, so that neither cuts what follows.
        TSizeConstraints* L = C->Constraints();
        L->SetMaxWidth(ScaleLength(R.MaxWidth, Scale));
        L->SetMaxHeight(ScaleLength(R.MaxHeight, Scale));
        L->SetMinWidth(ScaleLength(R.MinWidth, Scale));
        L->SetMinHeight(ScaleLength(R.MinHeight, Scale));
        // A control's anchor rules follow from its new bounds in its parent, scaled before it.
        C->SetBounds(ScaleLength(R.Bounds.Left, Scale), ScaleLength(R.Bounds.Top, Scale),
                     ScaleLength(R.Bounds.Width(), Scale), ScaleLength(R.Bounds.Height(), Scale));
        // A font of the control's own; one taken from the parent follows the parent's. The font
        // stays as much the control's own as it was.
        if (C == this || !C->ParentFont()) {
            TFlagGuard Own(C->FAdoptingFont);
            C->Font()->SetHeight(ScaleLength(C->Font()->Height(), Scale));
        }
    }
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
    FBorderStyle = Value;
    if (FWindow) FWindow->SetBorderless(Value == bsNone);
}

void TCustomForm::SetPosition(TPosition Value) { FPosition = Value; }

void TCustomForm::SetClientWidth(int Value) { SetBounds(Left(), Top(), Value, Height()); }
void TCustomForm::SetClientHeight(int Value) { SetBounds(Left(), Top(), Width(), Value); }

TRect TCustomForm::Constrained(TRect R) const {
    // No form grows beyond the screen for its chrome, nor whatever its constraints allow.
    const TRect Screen = WindowSystem().ScreenRect();
    int W = std::max(R.Width(), FChromeMinSize.X), H = std::max(R.Height(), FChromeMinSize.Y);
    W = std::min(W, Screen.Width());
    H = std::min(H, Screen.Height());
    FConstraints->Apply(W, H);
    return ::Bounds(R.Left, R.Top, W, H);
}

void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (FApplyingWindow) {
        TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
        return;
    }
    // Where the window system places windows itself, the form is where the window is.
    if (FWindow && !WindowSystem().PlacesWindows()) {
        ALeft = Left();
        ATop = Top();
    }
    if (FWindow && WindowState() == wsMaximized) {
        // A maximized form keeps the window's size; what changes waits for the restore.
        const TRect Old = FWindow->RestoreBounds();
        FWindow->SetRestoreBounds(
            Constrained(::Bounds(ALeft != Left() ? ALeft : Old.Left, ATop != Top() ? ATop : Old.Top,
                                 AWidth != Width() ? AWidth : Old.Width(),
                                 AHeight != Height() ? AHeight : Old.Height())));
        return;
    }
    // While the description is read the form has the size it was designed at.
    const TRect Asked = ::Bounds(ALeft, ATop, AWidth, AHeight);
    const bool Designed = FTakingDesignSize || (ComponentState() & csLoading);
    const TRect R = Designed ? Asked : Constrained(Asked);
    const bool Changed = R != BoundsRect();
    TWinControl::SetBounds(R.Left, R.Top, R.Width(), R.Height());
    if (!FWindow || !Changed) return;
    FBoundsPending = true;
    if (!FHoldingBounds) SendBounds();
}

void TCustomForm::SendBounds() {
    if (!FBoundsPending) return;
    FBoundsPending = false;
    if (FWindow) FWindow->SetBounds(BoundsRect());
}

void TCustomForm::BoundsChanged() {
    TWinControl::BoundsChanged();
    // A window that only moved keeps its pixels: a new size needs a buffer and a paint.
    if (Width() == FResizedWidth && Height() == FResizedHeight) return;
    FPixels.Resize(Width(), Height());
    Invalidate();
    FResizedWidth = Width();
    FResizedHeight = Height();
    if (OnResize && !(ComponentState() & csLoading)) OnResize(this);
}

void TCustomForm::ConstraintsChanged() {
    SendSizeLimits();
    if (FWindow && WindowState() == wsMaximized)
        FWindow->SetRestoreBounds(Constrained(FWindow->RestoreBounds()));
    else
        SetBounds(Left(), Top(), Width(), Height());
}

void TCustomForm::SetChromeMinSize(int Width, int Height) {
    const TPoint Size{std::max(Width, 0), std::max(Height, 0)};
    if (Size == FChromeMinSize) return;
    FChromeMinSize = Size;
    ConstraintsChanged();
}

void TCustomForm::SendSizeLimits() {
    // The least size is the one Constrained keeps to.
    const TRect Screen = WindowSystem().ScreenRect();
    int MinWidth = std::min(FChromeMinSize.X, Screen.Width());
    int MinHeight = std::min(FChromeMinSize.Y, Screen.Height());
    if (FConstraints->MaxWidth() > 0) MinWidth = std::min(MinWidth, FConstraints->MaxWidth());
    if (FConstraints->MaxHeight() > 0) MinHeight = std::min(MinHeight, FConstraints->MaxHeight());
    const TSizeLimits L{std::max(MinWidth, FConstraints->MinWidth()),
                        std::max(MinHeight, FConstraints->MinHeight()), FConstraints->MaxWidth(),
                        FConstraints->MaxHeight()};
    // Limits go to the window only when they change: a window system may do real work for each.
    if (!FWindow || L == FSentLimits) return;
    FSentLimits = L;
    FWindow->SetSizeLimits(L);
}

void TCustomForm::TextChanged() {
    if (FWindow) FWindow->SetTitle(Caption());
}

void TCustomForm::SetIcon(TIcon* Value) { FIcon->Assign(Value); }

void TCustomForm::SetChromeIcon(const TIcon* Value) {
    FChromeIcon = Value;
    WindowIconChanged();
}

void TCustomForm::SetProgramIcon(const TIcon* Value) {
    GProgramIcon = Value;
    for (TCustomForm* F : AllForms()) F->WindowIconChanged();
}

const TIcon* TCustomForm::ProgramIcon() { return GProgramIcon; }

const TIcon* TCustomForm::WindowIcon() const {
    for (const TIcon* I : {static_cast<const TIcon*>(FIcon.get()), GProgramIcon, FChromeIcon})
        if (HoldsImage(I)) return I;
    return nullptr;
}

void TCustomForm::WindowIconChanged() {
    if (!FWindow) return;
    const TIcon* Shown = WindowIcon();
    FWindow->SetIcon(Shown != nullptr ? Shown->ArgbImages() : std::vector<TArgbImage>{});
}

void TCustomForm::SetTransparentColor(bool Value) {
    FTransparentColor = Value;
    UpdateShape();
}

void TCustomForm::SetTransparentColorValue(TColor Value) {
    FTransparentColorValue = Value;
    UpdateShape();
}

void TCustomForm::UpdateShape() {
    if (FWindow) FWindow->SetShape(FTransparentColor, ColorToPixel(FTransparentColorValue));
}

// Showing and window state

void TCustomForm::CreateNativeWindow() {
    TRect B = BoundsRect();
    if (FPosition == poScreenCenter || FPosition == poDesktopCenter ||
        FPosition == poMainFormCenter || FPosition == poOwnerFormCenter) {
        const TRect S = WindowSystem().ScreenRect();
        B = ::Bounds(S.Left + (S.Width() - B.Width()) / 2, S.Top + (S.Height() - B.Height()) / 2,
                     B.Width(), B.Height());
        TWinControl::SetBounds(B.Left, B.Top, B.Width(), B.Height());
    }
    FWindow = WindowSystem().CreateWindow(Caption(), B, FBorderStyle == bsNone);
    if (!FWindow) throw EOutOfResources("Cannot create a window for " + Name());
    FPixels.SetWindow(FWindow.get());
    SendSizeLimits();
    UpdateShape();
    WindowIconChanged();
}

void TCustomForm::Show() {
    if (!FConstructed) AfterConstruction();
    if (!FWindow) CreateNativeWindow();
    if (!FShowing) {
        FShowing = true;
        DoShow();
    }
    SendBounds();
    FWindow->Show();
    if (!FShownBefore) {
        FShownBefore = true;
        if (FShowState == wsMaximized) FWindow->Maximize();
        if (FShowState == wsMinimized) FWindow->Minimize();
    }
    Invalidate();
}

void TCustomForm::DoShow() {
    if (OnShow) OnShow(this);
}

void TCustomForm::Hide() {
    FShowing = false;
    SendBounds();
    if (FWindow) FWindow->Hide();
}

void TCustomForm::Close() {
    bool CanClose = true;
    if (OnCloseQuery) OnCloseQuery(this, CanClose);
    if (!CanClose) return;
    TCloseAction Action = caHide;
    if (OnClose) OnClose(this, Action);
    if (Action == caNone) return;
    if (FModal) {
        FModalResult = mrCancel;
        return;
    }
    if (FEndsProgram) {
        FEndsProgram();
        return;
    }
    if (Action == caMinimize)
        SetWindowState(wsMinimized);
    else
        Hide();
}

TWindowState TCustomForm::WindowState() const {
    return FWindow && FShownBefore ? static_cast<TWindowState>(FWindow->State()) : FShowState;
}

void TCustomForm::SetWindowState(TWindowState Value) {
    // Before the first show the state only waits.
    if (!FWindow || !FShownBefore) {
        FShowState = Value;
        return;
    }
    SendBounds();
    switch (Value) {
    case wsMaximized:
        FWindow->Maximize();
        break;
    case wsMinimized:
        FWindow->Minimize();
        break;
    case wsNormal:
        if (FWindow->State() != TNativeWindowState::Normal) FWindow->ShowNormal();
        break;
    }
}

void TCustomForm::WindowResized(int ClientW, int ClientH) {
    {
        TFlagGuard Following(FApplyingWindow);
        SetBounds(Left(), Top(), ClientW, ClientH);
    }
    PointerStill();
}

namespace {
void TellWindowState(const TWinControl* Parent) {
    // A handler may change the list: go by a copy and skip what has left meanwhile.
    std::vector<TControl*> List;
    for (int I = 0; I < Parent->ControlCount(); ++I) List.push_back(Parent->Controls(I));
    for (TControl* C : List) {
        if (C->Parent() != Parent) continue;
        C->FormWindowStateChanged();
        if (auto* W = dynamic_cast<TWinControl*>(C); W != nullptr && W->Parent() == Parent)
            TellWindowState(W);
    }
}
} // namespace

void TCustomForm::WindowStateChanged() { TellWindowState(this); }

void TCustomForm::WindowMoved(int X, int Y) {
    {
        TFlagGuard Following(FApplyingWindow);
        SetBounds(X, Y, Width(), Height());
    }
    PointerStill();
}

void TCustomForm::PointerStill() {
    TPoint P;
    if (!FWindow || !FWindow->PointerPosition(P)) return;
    UpdateHover(P.X, P.Y);
    UpdateCursor();
}

void TCustomForm::BeginWindowMove() {
    if (!BeginWindowDrag()) return;
    FWindow->BeginMove();
}

void TCustomForm::BeginWindowResize(TWindowEdge Edge) {
    if (!BeginWindowDrag()) return;
    FWindow->BeginResize(Edge);
}

bool TCustomForm::BeginWindowDrag() {
    if (FCaptureControl != nullptr) FCaptureControl->FClicked = false;
    FCaptureControl = nullptr;
    SendBounds();
    return FWindow != nullptr;
}

// Painting

TMutablePixelView TCustomForm::Buffer() {
    if (ComponentState() & csLoading) return {};
    return FPixels.Pixels();
}

TCanvas* TCustomForm::Canvas() {
    if (ComponentState() & csLoading) return FPixels.UnboundCanvas();
    return FPixels.Canvas();
}

void TCustomForm::InvalidateRect(const TRect& R) {
    FInvalid = UnionRect(FInvalid, IntersectRect(R, ClientRect()));
}

void TCustomForm::Invalidate() { InvalidateRect(ClientRect()); }

void TCustomForm::Repaint() {
    Invalidate();
    Update();
}

void TCustomForm::Update() {
    if (FPixels.Painting()) return; // what is invalid now is painted by the next cycle
    const TRect Clip = IntersectRect(FInvalid, ClientRect());
    FInvalid = {};
    if (Clip.IsEmpty() || Buffer().Empty()) return;
    {
        const TBackingStore::TPaintCycle Cycle(FPixels, Clip);
        TCanvas* C = Canvas();
        C->Brush()->SetColor(Color());
        // The form's colour goes only where no control paints: each pixel is painted once.
        const std::vector<TRect> Filled = Uncovered(Clip);
        for (const TRect& R : Filled) C->FillRect(R);
        if (OnPaint) OnPaint(this);
        PaintChildren(Clip);
        if (FTransparentColor) TellKeyAreas(Clip, Filled);
    }
    if (!FPixels.Painted(Clip)) { // resized by the cycle itself
        Invalidate();
        return;
    }
    if (!TBackingStore::PresentsHeld()) FlushPresent();
}

void TCustomForm::TellKeyAreas(const TRect& Clip, const std::vector<TRect>& Filled) {
    // Where the cycle may have left the key colour: the form's colour, what OnPaint drew, and
    // what the controls say of their pixels.
    const uint32_t Key = ColorToPixel(FTransparentColorValue) & 0xFFFFFF;
    std::vector<TRect> Areas;
    if (OnPaint)
        Areas.push_back(Clip);
    else if ((ColorToPixel(Color()) & 0xFFFFFF) == Key)
        Areas = Filled;
    ChildrenMayHold(Key, Clip, Areas);
    FPixels.PaintedKeyAreas(Clip, Key, std::move(Areas));
}

void TCustomForm::MarkDrawn(const TRect& R) { FPixels.MarkDrawn(R); }

void TCustomForm::MarkExposed(const TRect& R) { FPixels.MarkExposed(R); }

void TCustomForm::FlushPresent() {
    // The window takes its size before it is shown pixels of that size.
    SendBounds();
    // A hidden form shows everything again when it is shown.
    if (!FShowing)
        FPixels.Discard();
    else
        FPixels.Present();
}

// Mouse

TControl* TCustomForm::ControlAt(TPoint P) const {
    const TWinControl* Parent = this;
    TControl* Found = nullptr;
    for (;;) {
        TControl* C = Parent->ControlAtPos(P);
        if (C == nullptr) return Found;
        Found = C;
        auto* W = dynamic_cast<TWinControl*>(C);
        if (W == nullptr) return C;
        P.X -= C->Left();
        P.Y -= C->Top();
        Parent = W;
    }
}

void TCustomForm::ForgetControl(TControl* AControl, bool Leave) {
    if (IsSameOrAncestor(AControl, FCaptureControl)) FCaptureControl = nullptr;
    if (!IsSameOrAncestor(AControl, FHoverControl)) return;
    TControl* Old = FHoverControl;
    FHoverControl = nullptr;
    if (Leave) Old->MouseLeave();
}

void TCustomForm::UpdateHover(int X, int Y) {
    TControl* Under = ControlAt({X, Y});
    // While a control holds the pointer, no other one turns hot.
    if (FCaptureControl != nullptr && Under != FCaptureControl) Under = nullptr;
    if (Under == FHoverControl) return;
    TControl* Old = FHoverControl;
    FHoverControl = Under;
    if (Old != nullptr) Old->MouseLeave();
    if (Under != nullptr && FHoverControl == Under) Under->MouseEnter();
}

void TCustomForm::UpdateCursor() {
    if (!FWindow) return;
    const TControl* C = FCaptureControl != nullptr ? FCaptureControl
                        : FHoverControl != nullptr ? FHoverControl
                                                   : this;
    FWindow->SetCursor(SystemCursor(C->Cursor()));
}

void TCustomForm::DispatchMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y,
                                    bool Double) {
    const THeldBounds Held(*this);
    UpdateHover(X, Y);
    TControl* Target = FCaptureControl;
    if (Target == nullptr) Target = FHoverControl != nullptr ? FHoverControl : this;
    FCaptureControl = Target;
    const TPoint At = Target->ClientOrigin();
    if (Double) {
        // A second press of any button is marked as such; only the left button's is a double
        // click.
        if (Button == mbLeft) Target->DblClick();
        if (FCaptureControl != Target) return; // the handler took the control away
        Shift |= ssDouble;
    }
    Target->MouseDown(Button, Shift, X - At.X, Y - At.Y);
    UpdateCursor();
}

void TCustomForm::DispatchMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    const THeldBounds Held(*this);
    TControl* Target = FCaptureControl;
    if (Target == nullptr) {
        UpdateHover(X, Y);
        Target = FHoverControl != nullptr ? FHoverControl : this;
    }
    if (!(Shift & (ssLeft | ssRight | ssMiddle))) FCaptureControl = nullptr;
    const TPoint At = Target->ClientOrigin();
    Target->MouseUp(Button, Shift, X - At.X, Y - At.Y);
    UpdateHover(X, Y);
    UpdateCursor();
}

void TCustomForm::DispatchMouseMove(TShiftState Shift, int X, int Y) {
    const THeldBounds Held(*this);
    // A release this form never saw (it went to another window): the capture is over.
    if (!(Shift & (ssLeft | ssRight | ssMiddle))) FCaptureControl = nullptr;
    UpdateHover(X, Y);
    TControl* Target = FCaptureControl != nullptr ? FCaptureControl
                       : FHoverControl != nullptr ? FHoverControl
                                                  : this;
    const TPoint At = Target->ClientOrigin();
    Target->MouseMove(Shift, X - At.X, Y - At.Y);
    UpdateCursor();
}

void TCustomForm::DispatchCaptureLost() {
    TControl* Target = std::exchange(FCaptureControl, nullptr);
    if (Target == nullptr) return;
    Target->FClicked = false;
    Target->CaptureLost();
}

void TCustomForm::DispatchMouseLeave() {
    TControl* Old = FHoverControl;
    FHoverControl = nullptr;
    if (Old != nullptr) Old->MouseLeave();
}

// Keys and the wheel

void TCustomForm::DispatchKeyDown(WORD Key, const std::string& Text, TShiftState Shift) {
    const THeldBounds Held(*this);
    if (Key != 0) {
        KeyDown(Key, Shift);
        if (Key == 0 || !IsLive(this)) return; // taken, or the handler freed the form
    }
    for (const char32_t Code : DecodeUtf8(Text)) {
        auto Char = static_cast<wchar_t>(Code);
        KeyPress(Char);
        if (!IsLive(this)) return;
    }
}

void TCustomForm::DispatchKeyUp(WORD Key, TShiftState Shift) {
    const THeldBounds Held(*this);
    if (Key != 0) KeyUp(Key, Shift);
}

void TCustomForm::DispatchMouseWheel(TShiftState Shift, int Notches, int X, int Y) {
    const THeldBounds Held(*this);
    DoMouseWheel(Shift, Notches * WHEEL_DELTA, ClientToScreen({X, Y}));
}

void TCustomForm::KeyDown(WORD& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TCustomForm::KeyUp(WORD& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TCustomForm::KeyPress(wchar_t& Key) {
    if (OnKeyPress) OnKeyPress(this, Key);
}

bool TCustomForm::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    bool Handled = false;
    if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, Handled);
    return Handled;
}

// TForm

const TClassInfo& TForm::StaticClassInfo() {
    static const TClassInfo Info{
        "TForm", &TCustomForm::StaticClassInfo(),
        {},      {},
        {},      [](TComponent* Owner) -> TComponent* { return new TForm(Owner); }};
    return Info;
}

namespace {
TClassRegistrar FormRegistrar(TForm::StaticClassInfo());
}

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner) {}

TForm::TForm(TComponent* AOwner, const char* Description, size_t Size)
    : TCustomForm(AOwner), FDescription(Description, Size), FHasDescription(true) {}

void TForm::AfterConstruction() {
    if (FHasDescription) {
        FHasDescription = false;
        ReadComponentText(this, std::exchange(FDescription, {}));
    }
    TCustomForm::AfterConstruction();
}
