// The pointer on the component and the window control it drives: the caption buttons' looks and
// deeds, the window move, the grip's resize, the resize from the edges, the owner's state.
#include "Korvel.h"

#include <cstdint>
#include <optional>

#include "KorvelLayout.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/Scale.h"

// The caption buttons are tested in the order minimize, close, maximize (rectangles inclusive);
// the first that holds the point is the one under the pointer. A button's rectangle is where it
// was last drawn (all zero before its first draw); the caption area (off the buttons, down to the
// title bar's bottom) and the grip are where the layout puts them at the component's size now.
// What each pointer event does to
// them is the table below; the handlers run it and add the rest:
//   press in the caption area      -> window move (left button only)
//   press in the resize grip       -> resizing, whatever else the press did
//   left press within ResizeBorder -> the owner resizes from that side or corner, through the
//   of a side (not on a button,       window system; nothing else happens to the press
//   not in the grip)
//   move  while resizing           -> the owner's bottom-right corner follows the pointer; a
//                                     maximized owner first leaves that state where it stands
//   release anywhere               -> resizing ends
//   move with no button held, or   -> resizing ends (a release that never reached the window),
//   the pointer lost                  and nothing else of a release happens
//   the pointer leaves             -> as a move off all three buttons
// LockSizes hides the maximize button and stops every size change; under tsNone the states
// change but nothing is drawn. With CaptionDblClickMaximize on, the second press of a left double
// click is a DoublePress and the release after it a DoubleRelease; the first press was a plain
// one and may have handed a move over, which that release has ended. CloseClosesForm and
// MinimizeForm narrow the deeds of the close and minimize buttons to the owner form.

namespace {
using TPointerEvent = TKorvel::TPointerEvent;

// On a button, the other two keep their looks: a button stays hot after the pointer moved
// straight from it onto another one.
struct TPointerRule {
    TButtonLook OnButton;   // the look the button under the pointer takes
    bool OffButtonsNormal;  // off all three buttons, all three go back to normal
    bool OffButtonsMoves;   // off all three buttons, in the caption area: a window move
    bool OffButtonsToggles; // off all three buttons, in the caption area: the owner switches
                            // between maximized and normal (unless LockSizes)
    bool ButtonActs;        // the button under the pointer does its deed: minimize the
                            // application (or the owner), end it (or close the owner), or switch
                            // the owner between maximized and normal (unless LockSizes)
};

constexpr TPointerRule PointerRules[] = {
    /* Move          */ {TButtonLook::Hot, true, false, false, false},
    /* Press         */ {TButtonLook::Pressed, false, true, false, false},
    /* Release       */ {TButtonLook::Hot, false, true, false, true},
    /* DoublePress   */ {TButtonLook::Pressed, false, false, true, false},
    /* DoubleRelease */ {TButtonLook::Hot, false, false, false, true},
};

const TPointerRule& RuleFor(TPointerEvent Event) {
    return PointerRules[static_cast<size_t>(Event)];
}

// One flag for every instance: a press in any component's grip starts a resize that any
// component's release ends.
bool GResizing = false;

// A point is on a button when it lies inside its hit rectangle or on any of its four edges.
bool InHitRect(const TRect& R, int X, int Y) {
    return R.Left <= X && X <= R.Right && R.Top <= Y && Y <= R.Bottom;
}
} // namespace

bool TKorvel::Resizing() { return GResizing; }

// The title bar and the grip need no piece measured.
bool TKorvel::InCaptionArea(int Y) const { return Y <= Places().TitleBar.Bottom; }

bool TKorvel::InGrip(int X, int Y) const {
    const TRect Grip = Places().Grip;
    return X >= Grip.Left && Y >= Grip.Top;
}

bool TKorvel::OwnerMaximized() const {
    const TCustomForm* Form = OwnerForm();
    return Form != nullptr && Form->WindowState() == wsMaximized;
}

TCaptionButton TKorvel::ButtonAt(int X, int Y) const {
    if (InHitRect(FMinimizeRect, X, Y)) return TCaptionButton::Minimize;
    if (InHitRect(FCloseRect, X, Y)) return TCaptionButton::Close;
    if (InHitRect(FMaximizeRect, X, Y)) return TCaptionButton::Maximize;
    return TCaptionButton::None;
}

void TKorvel::PointerOnButtons(TPointerEvent Event, TCaptionButton Under, int Y,
                               TMouseButton Button) {
    const TPointerRule& Rule = RuleFor(Event);
    const bool Maximized = OwnerMaximized();
    if (Under == TCaptionButton::None) {
        if (Rule.OffButtonsNormal)
            for (TCaptionButton B :
                 {TCaptionButton::Minimize, TCaptionButton::Close, TCaptionButton::Maximize})
                ShowLook(B, TButtonLook::Normal, Maximized);
        if (!InCaptionArea(Y)) return;
        if (Rule.OffButtonsMoves) Przesun(Button);
        if (Rule.OffButtonsToggles) ToggleMaximized();
        return;
    }
    if (!Rule.ButtonActs) {
        ShowLook(Under, Rule.OnButton, Maximized);
        return;
    }
    switch (Under) {
    case TCaptionButton::Minimize:
        ShowLook(Under, Rule.OnButton, Maximized);
        if (TCustomForm* Form = OwnerForm(); Form != nullptr && FMinimizeForm)
            Form->SetWindowState(wsMinimized);
        else
            Application->Minimize();
        break;
    case TCaptionButton::Close:
        // As the window manager's close: OnCloseQuery may refuse, OnClose decides.
        ShowLook(Under, Rule.OnButton, Maximized);
        if (TCustomForm* Form = OwnerForm(); Form != nullptr && FCloseClosesForm)
            Form->Close();
        else
            Application->Terminate();
        break;
    case TCaptionButton::Maximize:
        // The owner changes first; the button takes the look of the state it was sent to.
        ToggleMaximized();
        ShowLook(Under, Rule.OnButton, !Maximized);
        break;
    case TCaptionButton::None:
        break;
    }
}

void TKorvel::ToggleMaximized() {
    if (TCustomForm* Form = OwnerForm(); Form != nullptr && !FLockSizes)
        Form->SetWindowState(OwnerMaximized() ? wsNormal : wsMaximized);
}

std::optional<TWindowEdge> TKorvel::EdgeAt(int X, int Y) const {
    const TCustomForm* Form = OwnerForm();
    if (Form == nullptr || FResizeBorder <= 0 || FLockSizes || OwnerMaximized() ||
        ButtonAt(X, Y) != TCaptionButton::None || InGrip(X, Y))
        return std::nullopt;
    // In the owner's client area: the component may not fill it.
    const int FX = Left() + X, FY = Top() + Y, N = FResizeBorder;
    const int W = Form->ClientWidth(), H = Form->ClientHeight();
    if (FX < 0 || FY < 0 || FX >= W || FY >= H) return std::nullopt;
    const bool L = FX < N, R = FX >= W - N, T = FY < N, B = FY >= H - N;
    // A window narrower than two borders resizes from the side nearer the pointer.
    const bool Left = L && (!R || FX < W - FX), Right = R && !Left;
    const bool Top = T && (!B || FY < H - FY), Bottom = B && !Top;
    if (Top && Left) return TWindowEdge::TopLeft;
    if (Top && Right) return TWindowEdge::TopRight;
    if (Bottom && Left) return TWindowEdge::BottomLeft;
    if (Bottom && Right) return TWindowEdge::BottomRight;
    if (Left) return TWindowEdge::Left;
    if (Right) return TWindowEdge::Right;
    if (Top) return TWindowEdge::Top;
    if (Bottom) return TWindowEdge::Bottom;
    return std::nullopt;
}

// The class layer marks the second press of a double click with ssDouble (DblClick has fired
// just before, without a position); only the left button's counts.
void TKorvel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TPaintBox::MouseDown(Button, Shift, X, Y);
    if (const std::optional<TWindowEdge> Edge = Button == mbLeft ? EdgeAt(X, Y) : std::nullopt) {
        FDoublePressed = false;
        FEdgeResizing = true;
        OwnerForm()->BeginWindowResize(*Edge);
        return;
    }
    FDoublePressed = FCaptionDblClickMaximize && Button == mbLeft && (Shift & ssDouble);
    PointerOnButtons(FDoublePressed ? TPointerEvent::DoublePress : TPointerEvent::Press,
                     ButtonAt(X, Y), Y, Button);
    if (InGrip(X, Y)) GResizing = true;
}

void TKorvel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TPaintBox::MouseUp(Button, Shift, X, Y);
    if (FEdgeResizing && Button == mbLeft) {
        FEdgeResizing = false;
        return;
    }
    PointerOnButtons(FDoublePressed ? TPointerEvent::DoubleRelease : TPointerEvent::Release,
                     ButtonAt(X, Y), Y, Button);
    GResizing = false;
}

// A press whose release never comes (the window was unmapped during it) ends the resizes it
// started, and nothing else of a release happens.
void TKorvel::CaptureLost() {
    TPaintBox::CaptureLost();
    GResizing = false;
    FEdgeResizing = false;
}

void TKorvel::MouseMove(TShiftState Shift, int X, int Y) {
    TPaintBox::MouseMove(Shift, X, Y);
    // A move with no button held comes after a release that did not reach the window.
    if (!(Shift & (ssLeft | ssRight | ssMiddle))) GResizing = false;
    // While the window follows an edge the pointer keeps that edge's cursor.
    if (FEdgeResizing) return;
    if (GResizing && !FLockSizes && OwnerMaximized()) {
        TCustomForm* Form = OwnerForm();
        const TRect Where = Form->BoundsRect();
        Form->SetWindowState(wsNormal);
        Form->SetBounds(Where.Left, Where.Top, Where.Width(), Where.Height());
    }
    PointerOnButtons(TPointerEvent::Move, ButtonAt(X, Y), Y, mbLeft);
    const bool Maximized = OwnerMaximized();
    SetCursor(crDefault);
    if (!Maximized && InGrip(X, Y) && !FLockSizes) SetCursor(crSizeNWSE);
    if (!GResizing)
        if (const std::optional<TWindowEdge> Edge = EdgeAt(X, Y))
            SetCursor(CursorOf(EdgeCursor(*Edge)));
    if (GResizing && !FLockSizes) {
        if (TCustomForm* Form = OwnerForm()) {
            Form->SetWidth(X);
            Form->SetHeight(Y);
            Invalidate();
            Form->Repaint();
        }
    }
}

// Leaving the component (onto a sibling control or out of the window) counts as a move off all
// three buttons. A hidden component keeps its new states undrawn.
void TKorvel::MouseLeave() {
    TPaintBox::MouseLeave();
    if (Visible()) {
        PointerOnButtons(TPointerEvent::Move, TCaptionButton::None, 0, mbLeft);
        return;
    }
    const bool Maximized = OwnerMaximized();
    FMinimizeState = ButtonStripFrame(TCaptionButton::Minimize, TButtonLook::Normal, Maximized);
    FCloseState = ButtonStripFrame(TCaptionButton::Close, TButtonLook::Normal, Maximized);
    FMaximizeState = ButtonStripFrame(TCaptionButton::Maximize, TButtonLook::Normal, Maximized);
}

void TKorvel::FormWindowStateChanged() {
    TPaintBox::FormWindowStateChanged();
    const TCustomForm* Form = OwnerForm();
    if (Form == nullptr || Form->WindowState() == wsMinimized) return;
    if (FMaximizeState >= 0 && FMaximizeState < ButtonStripFrames(TCaptionButton::Maximize))
        FMaximizeState =
            ButtonStripFrame(TCaptionButton::Maximize, static_cast<TButtonLook>(FMaximizeState / 2),
                             OwnerMaximized());
    if (!Visible()) return;
    ShowMinimize(FMinimizeState);
    ShowClose(FCloseState);
    ShowMaximize(FMaximizeState);
}

void TKorvel::Click() { TPaintBox::Click(); }

void TKorvel::DblClick() { TPaintBox::DblClick(); }

void TKorvel::Przesun(TMouseButton Button) {
    if (Button != mbLeft) return;
    // The window system takes the move over from here; the pointer grab ends without a release
    // being sent through this component, so nothing re-enters MouseUp.
    if (TCustomForm* Form = OwnerForm()) Form->BeginWindowMove();
}

void TKorvel::StableSize() {
    TCustomForm* Form = OwnerForm();
    if (Form != nullptr) {
        const TRect Was = Form->BoundsRect();
        if (FStableWidth > 0) Form->SetClientWidth(DeviceLength(FStableWidth));
        if (FStableHeight > 0) Form->SetClientHeight(DeviceLength(FStableHeight));
        if (Form->WindowState() == wsMaximized) Form->SetWindowState(wsNormal);
        // On a desktop of several monitors the window stays on the one it was on.
        const TRect Now = Form->BoundsRect();
        const TRect Kept = KeptOnMonitor(WindowSystem().Monitors(), Was, Now);
        if (Kept != Now) Form->SetBounds(Kept.Left, Kept.Top, Kept.Width(), Kept.Height());
    }
    ShowMaximize(0);
}
