// The native backend's events: what the X server sends, translated into the window system's
// events as the queue is read (pointer, keys, exposes, configure, map, properties, client
// messages, RandR and the root window's changes).
#include "window/X11Native.h"

#include <X11/extensions/Xrandr.h>

#include <cstdlib>

namespace x11native {

namespace {
// Two presses of a button this close in time and place are a double click.
constexpr Time DoubleClickMs = 500;
constexpr int DoubleClickDistance = 4;
} // namespace

void TNativeWindow::LosePointer() {
    if (Presses().Lose() == 0) return;
    EndDrag();
    Push(TWindowEventKind::CaptureLost);
}

void TX11WindowSystem::Translate(XEvent& X) {
    Display* D = FContext->D;
    if (X.type == FContext->CompletionType) {
        FContext->Completed(X);
        return;
    }
    if (FContext->RandREvents >= 0 && X.type == FContext->RandREvents + RRScreenChangeNotify) {
        XRRUpdateConfiguration(&X);
        FContext->MonitorAreas.reset();
        return;
    }
    if (X.type == PropertyNotify && X.xproperty.window == FContext->Root) {
        if (X.xproperty.atom == FContext->A(aNetSupportingWmCheck))
            for (const auto& [Id, W] : std::map(FContext->Windows)) W->WindowManagerNamed();
        return;
    }
    // The server tells a change of the monitors (RandR 1.5's, which xrandr --setmonitor
    // adds and --delmonitor removes) only as a configure event of the root window.
    if (X.type == ConfigureNotify && X.xconfigure.window == FContext->Root) {
        FContext->MonitorAreas.reset();
        return;
    }
    if (X.type == MappingNotify) {
        XRefreshKeyboardMapping(&X.xmapping);
        return;
    }
    if (X.type == DestroyNotify) {
        // The window manager's own window ends with it, and its work area may go with it.
        FContext->DesktopWorkArea.reset();
        for (const auto& [Id, W] : std::map(FContext->Windows))
            if (W->Manager() != None && X.xdestroywindow.window == W->Manager()) {
                W->ForgetManager();
                W->WindowManagerLeft();
            }
        return;
    }
    (void)D;
    if (auto It = FContext->Windows.find(X.xany.window); It != FContext->Windows.end())
        It->second->Take(X);
}

void TNativeWindow::Take(const XEvent& X) {
    switch (X.type) {
    case Expose:
        Exposed(X.xexpose);
        return;
    case ConfigureNotify:
        Configured(X.xconfigure);
        return;
    case ReparentNotify:
        FReparented = X.xreparent.parent != FContext->Root;
        return;
    case MapNotify:
        TakeFocus();
        Mapped();
        return;
    case UnmapNotify:
        // An unmapped window loses the pointer grab of a press held on it (the window manager
        // minimizing it, or taking it into a frame of its own): the release will not come.
        LosePointer();
        return;
    case PropertyNotify:
        PropertyChanged(X.xproperty.atom);
        return;
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
    case LeaveNotify:
        Pointer(X);
        return;
    case KeyPress:
    case KeyRelease:
        Key(X.xkey);
        return;
    case ClientMessage: {
        const XClientMessageEvent& M = X.xclient;
        if (M.message_type != FContext->A(aWmProtocols) || M.format != 32) return;
        const auto Protocol = static_cast<Atom>(M.data.l[0]);
        if (Protocol == FContext->A(aWmDeleteWindow)) Push(TWindowEventKind::CloseRequest);
        if (Protocol == FContext->A(aNetWmPing)) {
            // The window manager asks whether the program still answers: the same message
            // goes back to the root window.
            XEvent Pong = X;
            Pong.xclient.window = FContext->Root;
            XSendEvent(FContext->D, FContext->Root, False,
                       SubstructureNotifyMask | SubstructureRedirectMask, &Pong);
            XFlush(FContext->D);
        }
        return;
    }
    default:
        return;
    }
}

void TNativeWindow::Exposed(const XExposeEvent& X) {
    const TRect R = ::Bounds(X.x, X.y, X.width, X.height);
    const bool Answered = std::any_of(FPuts.begin(), FPuts.end(), [&](const TPut& Put) {
        return x11::Answers(X, Put.FirstRequest, Put.Rects);
    });
    if (Answered && X.count > 0) return;
    if (Answered) {
        ReportExposed();
        return;
    }
    x11::AddExposed(FExposed, R);
    if (X.count == 0) ReportExposed(); // else more of the series follow
}

void TNativeWindow::ReportExposed() {
    for (const TRect& Area : std::exchange(FExposed, {})) {
        TWindowEvent E;
        E.Kind = TWindowEventKind::Exposed;
        E.WindowId = Id();
        E.X = Area.Left;
        E.Y = Area.Top;
        E.Width = Area.Width();
        E.Height = Area.Height();
        FContext->Push(E);
    }
}

void TNativeWindow::Configured(const XConfigureEvent& X) {
    // A window manager tells where the frame put the window with a made-up event in screen
    // coordinates; the X server's own are relative to the parent, the root or the frame.
    TPoint Place = FPosition;
    if (X.send_event || !FReparented) {
        Place = {X.x, X.y};
    } else {
        ::Window Child = None;
        XTranslateCoordinates(FContext->D, FWindow, FContext->Root, 0, 0, &Place.X, &Place.Y,
                              &Child);
    }
    if (!X.send_event) {
        const TPoint Size{X.width, X.height};
        // Sizes asked for answer in order; one asked for since then is still to come, and the
        // size reported is the last one's.
        const auto Asked = std::find_if(FRequested.begin(), FRequested.end(), [&](const TPoint& P) {
            return P.X == Size.X && P.Y == Size.Y;
        });
        if (Asked != FRequested.end()) {
            FRequested.erase(FRequested.begin(), Asked + 1);
        } else {
            FRequested.clear(); // the window manager's own size
        }
        if (FRequested.empty()) FSize = Size;
        if (FRequested.empty() && (Size.X != FReported.X || Size.Y != FReported.Y)) {
            FReported = Size;
            TWindowEvent E;
            E.Kind = TWindowEventKind::Resized;
            E.WindowId = Id();
            E.Width = Size.X;
            E.Height = Size.Y;
            FContext->Push(E);
        }
    }
    // A move reports its own steps; while sizes asked for are on their way, so is a place.
    if (Drag() == TDrag::Manual || !FRequested.empty()) return;
    FPosition = Place;
    ReportPlace(Place);
    Placed(Bounds());
}

void TNativeWindow::PropertyChanged(Atom Property) {
    // Without a window manager the state property is the program's own to keep.
    if (Manager() == None ||
        (Property != FContext->A(aNetWmState) && Property != FContext->A(aWmState)))
        return;
    const TNativeWindowState Now = ManagerState();
    if (Now == FManagerSays) return;
    FManagerSays = Now;
    const TWindowEventKind Kind = Now == TNativeWindowState::Maximized ? TWindowEventKind::Maximized
                                  : Now == TNativeWindowState::Minimized
                                      ? TWindowEventKind::Minimized
                                      : TWindowEventKind::Restored;
    Push(Kind);
    StateReported(Kind);
}

void TNativeWindow::Pointer(const XEvent& X) {
    TWindowEvent E;
    E.WindowId = Id();
    switch (X.type) {
    case ButtonPress:
    case ButtonRelease: {
        const XButtonEvent& B = X.xbutton;
        const bool Down = X.type == ButtonPress;
        E.X = B.x;
        E.Y = B.y;
        E.Modifiers = x11::ModifiersOf(B.state);
        if (B.button == Button4 || B.button == Button5) {
            if (!Down) return;
            E.Kind = TWindowEventKind::MouseWheel;
            E.WheelDelta = B.button == Button4 ? 1 : -1;
            FContext->Push(E);
            return;
        }
        const int Button = B.button == Button1   ? wbLeft
                           : B.button == Button3 ? wbRight
                           : B.button == Button2 ? wbMiddle
                                                 : -1;
        if (Button < 0) return;
        // The release of a press that ended when the pointer was lost is no news.
        if (Down)
            Presses().Press(Button);
        else if (!Presses().Release(Button))
            return;
        if (Down) {
            const bool Again = B.button == FLastPressButton &&
                               B.time - FLastPressTime <= DoubleClickMs &&
                               std::abs(B.x_root - FLastPress.X) <= DoubleClickDistance &&
                               std::abs(B.y_root - FLastPress.Y) <= DoubleClickDistance;
            FClicks = Again ? FClicks + 1 : 1;
            FLastPressTime = B.time;
            FLastPressButton = B.button;
            FLastPress = {B.x_root, B.y_root};
            E.Clicks = FClicks;
            TakeFocus();
            if (Button == wbLeft) EndDrag();
        } else if (Button == wbLeft) {
            if (Drag() == TDrag::Manual) FollowPointer(B.x_root, B.y_root);
            EndDrag();
        }
        E.Kind = Down ? TWindowEventKind::MouseDown : TWindowEventKind::MouseUp;
        E.Button = Button;
        FContext->Push(E);
        return;
    }
    case MotionNotify: {
        const XMotionEvent& M = X.xmotion;
        // A drag done here whose release went elsewhere ends at the first move without it.
        if (Drag() == TDrag::Manual && !(M.state & Button1Mask)) EndDrag();
        if (Drag() == TDrag::Manual) {
            FollowPointer(M.x_root, M.y_root);
        } else if (DragDue(M.x_root, M.y_root)) {
            // From where the press was: the window keeps its offset to the pointer exactly. The
            // window manager has the pointer from here on, and the button's release goes to it:
            // the program sees the press end here.
            Presses().HandLeftOver();
            HandDragOver();
            TWindowEvent Up;
            Up.Kind = TWindowEventKind::MouseUp;
            Up.WindowId = Id();
            Up.Button = wbLeft;
            Up.X = DragFrom().X - FPosition.X;
            Up.Y = DragFrom().Y - FPosition.Y;
            Up.Modifiers = x11::ModifiersOf(M.state);
            FContext->Push(Up);
            return;
        }
        E.Kind = TWindowEventKind::MouseMove;
        E.X = M.x;
        E.Y = M.y;
        E.Modifiers = x11::ModifiersOf(M.state);
        if (M.state & Button1Mask) E.Buttons |= ButtonBit(wbLeft);
        if (M.state & Button3Mask) E.Buttons |= ButtonBit(wbRight);
        if (M.state & Button2Mask) E.Buttons |= ButtonBit(wbMiddle);
        FContext->Push(E);
        return;
    }
    case LeaveNotify:
        // The X server's grab of the pointer for a press ended before its release: the press is
        // over.
        if (X.xcrossing.mode == NotifyUngrab) LosePointer();
        // Not when the pointer goes into a child, nor for a grab's start or end.
        if (X.xcrossing.mode != NotifyNormal || X.xcrossing.detail == NotifyInferior) return;
        E.Kind = TWindowEventKind::MouseLeave;
        FContext->Push(E);
        return;
    default:
        return;
    }
}

void TNativeWindow::Key(const XKeyEvent& X) {
    TWindowEvent E;
    if (x11::TranslateKey(X, Id(), E)) FContext->Push(E);
}

} // namespace x11native
