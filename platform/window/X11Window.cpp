#include "window/X11Window.h"

#include "window/X11Shared.h"

#include <cstdlib>
#include <utility>

void TX11WindowPart::StartStates() {
    FNormalBounds = FHost.Bounds();
    FStates.SetRestoreBounds(FNormalBounds);
    Display* D = nullptr;
    ::Window W = 0;
    // The window manager's own window ends with it: that is how the window learns that no one
    // manages it any more. A window manager that starts names its own on the root.
    if (!FHost.XHandles(D, W)) return;
    XWindowAttributes Root{};
    if (XGetWindowAttributes(D, DefaultRootWindow(D), &Root))
        XSelectInput(D, DefaultRootWindow(D), Root.your_event_mask | PropertyChangeMask);
    if ((FManager = x11::WindowManagerCheck(D)) != None)
        XSelectInput(D, FManager, StructureNotifyMask);
}

void TX11WindowPart::WindowManagerNamed() {
    Display* D = nullptr;
    ::Window W = 0;
    if (!FHost.XHandles(D, W)) return;
    const ::Window Now = x11::WindowManagerCheck(D);
    if (Now == None || Now == FManager) return;
    // The one before has ended, whether or not its end has been seen yet.
    if (FManager != None) {
        FManager = None;
        WindowManagerLeft();
    }
    FManager = Now;
    XSelectInput(D, FManager, StructureNotifyMask);
    FStateChangePending = false;
    FBackOwed = false;
    FHost.WindowManagerCame();
}

bool TX11WindowPart::HasWindowManager() const {
    Display* D = nullptr;
    ::Window W = 0;
    return FHost.XHandles(D, W) && x11::WindowManagerRuns(D);
}

bool TX11WindowPart::NoteBoundsRequest(const TRect& R, const TRect& Now) {
    // Bounds set while the window manager takes the window out of the maximized state are where
    // that ends.
    if (FBackOwed) FStates.SetRestoreBounds(R);
    return FStateChangePending || R.Left != Now.Left || R.Top != Now.Top;
}

// The machine takes each request at once. With a window manager running, the manager makes the
// change and reports it; without one, the window does what one would and reports it itself.
void TX11WindowPart::Maximize() {
    FBackOwed = false;
    const TWindowStateStep Step = FStates.Apply(TWindowStateInput::Maximize, FHost.Bounds());
    if (HasWindowManager()) {
        FStateChangePending = true;
        FHost.RequestMaximize();
        return;
    }
    if (!Step.Changed()) return;
    FHost.SetBounds(FHost.WorkArea());
    ShownAgainAfter(Step);
    FHost.Report(TWindowEventKind::Maximized);
    SayState();
}

void TX11WindowPart::Minimize() {
    if (HasWindowManager()) {
        FStates.Follow(TWindowStateInput::Minimize);
        FStateChangePending = true;
        FHost.RequestMinimize();
        return;
    }
    // Without a window manager the window is unmapped, as one would iconify it; it comes back
    // when it is mapped again (Mapped).
    if (!FStates.Apply(TWindowStateInput::Minimize, FHost.Bounds()).Changed()) return;
    Display* D = nullptr;
    ::Window W = 0;
    if (FHost.XHandles(D, W)) {
        XUnmapWindow(D, W);
        XFlush(D);
    }
    FHost.Report(TWindowEventKind::Minimized);
}

void TX11WindowPart::Mapped() {
    if (FStates.State() != TNativeWindowState::Minimized || HasWindowManager()) return;
    Leave(TWindowStateInput::Restore, false);
}

void TX11WindowPart::Restore() { Leave(TWindowStateInput::Restore, HasWindowManager()); }

void TX11WindowPart::ShowNormal() {
    const bool Managed = HasWindowManager();
    // A window manager brings a minimized window back in the state it left: one that was
    // maximized is told to leave that first, while it is still minimized.
    Display* D = nullptr;
    ::Window W = 0;
    if (Managed && FStates.State() == TNativeWindowState::Minimized &&
        FStates.Remembered() == TNativeWindowState::Maximized && FHost.XHandles(D, W))
        x11::AskWindowManagerMaximized(D, W, false);
    Leave(TWindowStateInput::Normal, Managed);
}

void TX11WindowPart::Leave(TWindowStateInput Input, bool Managed) {
    if (Managed) {
        const bool Minimized = FStates.State() == TNativeWindowState::Minimized;
        FBackOwed = FStates.Follow(Input).BackToRestoreBounds;
        FStateChangePending = true;
        FHost.RequestRestore();
        // A restore that closely follows a minimize can come before the window manager has
        // unmapped the window, and a request to map it again then goes unseen: the window manager
        // is asked as well, after what it is doing.
        Display* D = nullptr;
        ::Window W = 0;
        if (Minimized && FHost.XHandles(D, W))
            x11::AskWindowManager(D, W, "_NET_ACTIVE_WINDOW",
                                  {1, CurrentTime, 0, 0, 0}); // an application asks
        return;
    }
    const TWindowStateStep Step = FStates.Apply(Input, FHost.Bounds());
    if (Step.BackToRestoreBounds) FHost.SetBounds(FStates.RestoreBounds());
    ShownAgainAfter(Step);
    if (!Step.Changed()) return;
    FHost.Report(TWindowEventKind::Restored);
    if (Step.To == TNativeWindowState::Maximized) FHost.Report(TWindowEventKind::Maximized);
    SayState();
}

// After a restore the window manager knows the window only as normal. A maximize the program did
// not ask for keeps the bounds the window had before it (its size and place are already the new
// ones); a restore the program asked for ends at the restore bounds.
bool TX11WindowPart::StateReported(TWindowEventKind Kind) {
    // Without a window manager the window makes its changes and reports them itself: what the
    // window system says of them (SDL's reports of the window unmapped and mapped again, or of
    // the state property the window writes) is no news.
    if (!HasWindowManager()) return false;
    FStateChangePending = false;
    // A report of a restore while the window's state property says maximized is not one: a
    // window manager brings a minimized window back in the state it left, and SDL reports the
    // window's coming back as restored, after its report of the maximized state.
    if (Kind == TWindowEventKind::Restored && SaysMaximized()) Kind = TWindowEventKind::Maximized;
    if (Kind == TWindowEventKind::Maximized)
        FStates.Apply(TWindowStateInput::Maximize, FNormalBounds);
    if (Kind == TWindowEventKind::Minimized) FStates.Follow(TWindowStateInput::Minimize);
    if (Kind != TWindowEventKind::Restored) return true;
    FStates.Follow(TWindowStateInput::Normal);
    if (!std::exchange(FBackOwed, false)) return true;
    if (const TRect R = FStates.RestoreBounds(); R != FHost.Bounds()) FHost.SetBounds(R);
    return true;
}

// A window manager that ends leaves the window where it chose (openbox ended with SIGTERM puts a
// maximized window back at its bounds from before, killed it leaves it at the maximized size) and
// the window's state property as it was. The window takes the state it really has, and says so
// in the property that the window manager kept.
void TX11WindowPart::WindowManagerLeft() {
    Display* D = nullptr;
    ::Window W = 0;
    XWindowAttributes A{};
    FStateChangePending = false;
    FBackOwed = false;
    // A window that is not shown stays in the state it has: no one is left to show it.
    if (!FHost.XHandles(D, W) || !XGetWindowAttributes(D, W, &A) || A.map_state != IsViewable)
        return;
    const TRect Now = FHost.Bounds();
    // A window that fills the work area, at its origin, stays maximized; any other is normal.
    const bool Full = Now == FHost.WorkArea();
    if (FStates.State() == TNativeWindowState::Minimized) {
        FStates.Follow(TWindowStateInput::Normal);
        FHost.Report(TWindowEventKind::Restored);
    }
    if (Full && FStates.State() != TNativeWindowState::Maximized) {
        FStates.Apply(TWindowStateInput::Maximize, FNormalBounds);
        FHost.Report(TWindowEventKind::Maximized);
    } else if (!Full && FStates.State() == TNativeWindowState::Maximized) {
        FStates.Follow(TWindowStateInput::Normal);
        FHost.Report(TWindowEventKind::Restored);
    }
    if (!Full) FNormalBounds = Now;
    x11::SayMaximized(D, W, FStates.State() == TNativeWindowState::Maximized);
}

void TX11WindowPart::Placed(const TRect& B) {
    if (FStates.State() == TNativeWindowState::Normal && !FStateChangePending) FNormalBounds = B;
}

void TX11WindowPart::ShownAgainAfter(const TWindowStateStep& Step) {
    Display* D = nullptr;
    ::Window W = 0;
    if (Step.From == TNativeWindowState::Minimized && FHost.XHandles(D, W)) {
        XMapRaised(D, W);
        XFlush(D);
    }
}

bool TX11WindowPart::SaysMaximized() const {
    Display* D = nullptr;
    ::Window W = 0;
    return FHost.XHandles(D, W) && x11::IsMaximized(D, W);
}

void TX11WindowPart::SayState() {
    Display* D = nullptr;
    ::Window W = 0;
    if (FHost.XHandles(D, W))
        x11::SayMaximized(D, W, FStates.State() == TNativeWindowState::Maximized);
}

void TX11WindowPart::BeginDrag(std::optional<TWindowEdge> Edge) {
    EndDrag();
    Display* D = nullptr;
    ::Window W = None;
    int RootX = 0, RootY = 0;
    if (!FHost.XHandles(D, W) || !x11::PointerHeld(D, RootX, RootY)) return;
    FDragAt = {Edge, {RootX, RootY}, FHost.Bounds()};
    FDrag = x11::WindowManagerRuns(D) && x11::WindowManagerSupports(D, "_NET_WM_MOVERESIZE")
                ? TDrag::Pending
                : TDrag::Manual;
}

bool TX11WindowPart::DragDue(int RootX, int RootY) const {
    return FDrag == TDrag::Pending && (std::abs(RootX - FDragAt.From.X) >= MoveThreshold ||
                                       std::abs(RootY - FDragAt.From.Y) >= MoveThreshold);
}

void TX11WindowPart::HandDragOver() {
    EndDrag();
    Display* D = nullptr;
    ::Window W = None;
    if (!FHost.XHandles(D, W)) return;
    if (FDragAt.Edge)
        x11::AskWindowManagerResize(D, W, FDragAt.From.X, FDragAt.From.Y, *FDragAt.Edge);
    else
        x11::AskWindowManagerMove(D, W, FDragAt.From.X, FDragAt.From.Y);
}
