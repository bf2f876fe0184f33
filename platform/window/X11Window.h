#pragma once
// The part of a window on X that X itself gives, for both backends on X: its states (with no
// window manager running it does what one would: a maximize fills the work area, and it reports
// each change itself; with one, it asks the manager and follows the manager's reports, and after
// a restore the program asked for it goes to the restore bounds; a manager that ends leaves the
// window in the state it really has), a move or resize handed to the window manager or followed
// from the X server's pointer, and the manager's coming and going. The window keeps the one copy
// of its state (TWindowStateMachine, in TWindowBase); the part acts on it and asks the window it
// serves (its host) for what differs between the backends: where the window is, how a request
// reaches the window manager, how an event is reported. The native window is a window on X
// through and through (TX11Window); the SDL window holds a part of its own when SDL's driver is
// X11's, and is no X window elsewhere. Internal to window/: it brings in Xlib.
#include <X11/Xlib.h>

#include <optional>

#include "window/PointerDrag.h"
#include "window/WindowBase.h"

class TX11WindowPart {
public:
    // What the part asks of the window it serves.
    class THost {
    public:
        virtual ~THost() = default;
        virtual TRect Bounds() const = 0;
        virtual void SetBounds(const TRect& R) = 0;
        // The X window and its connection; false when there is none.
        virtual bool XHandles(Display*& D, ::Window& W) const = 0;
        // The window manager is asked (or, without one, nobody) to change the window's state.
        virtual void RequestMaximize() = 0;
        virtual void RequestMinimize() = 0;
        virtual void RequestRestore() = 0;
        virtual TRect WorkArea() const = 0;
        // Queues a state event for the window, as the window system reports it.
        virtual void Report(TWindowEventKind Kind) = 0;
        // A window manager has come: the window follows its reports from here on.
        virtual void WindowManagerCame() {}
    };

    TX11WindowPart(THost& Host, TWindowStateMachine& States) : FHost(Host), FStates(States) {}
    TX11WindowPart(const TX11WindowPart&) = delete;
    TX11WindowPart& operator=(const TX11WindowPart&) = delete;

    // The window's requests of its state.
    void Maximize();
    void Minimize();
    void Restore();
    void ShowNormal();

    // A state change the window manager reports (Maximized, Minimized or Restored): its answer to
    // a request, or a change it made on its own. False when no window manager runs: the report
    // is then not the manager's, and nothing is followed.
    bool StateReported(TWindowEventKind Kind);
    // The window manager has ended.
    void WindowManagerLeft();
    // The X window has been mapped: without a window manager, a minimized window has come back
    // (mapped by another program) in the state it left.
    void Mapped();
    // The root window names a window manager's own window anew (_NET_SUPPORTING_WM_CHECK): a
    // window manager has started, or one that ends has left its name behind. A new one is
    // watched for its end, and from now on makes the state changes and reports them.
    void WindowManagerNamed();
    // Where the window is, as the event translation sees it: while it is normal, these are the
    // bounds a maximize by the window manager goes back from.
    void Placed(const TRect& B);
    // The window manager's own window, watched for its end; None for none.
    ::Window Manager() const { return FManager; }
    void ForgetManager() { FManager = None; }

    // Called by the backend's constructor once the X window exists.
    void StartStates();
    // SetBounds asks for R: true when the position is to be asked for too. A place the window
    // already has is not asked for (a live resize keeps it at every step), except while the
    // window manager has a state change to make: leaving the maximized state, it would
    // otherwise put the window back where it was before.
    bool NoteBoundsRequest(const TRect& R, const TRect& Now);
    bool HasWindowManager() const;

    // A move (no edge) or a resize from an edge, begun from a left press that is still held.
    // Where the window manager lists _NET_WM_MOVERESIZE the drag waits (Pending) until the
    // pointer has gone MoveThreshold pixels and is then handed over from the point of the press;
    // elsewhere the window follows the pointer itself (Manual) until the button is released.
    enum class TDrag { Idle, Pending, Manual };
    static constexpr int MoveThreshold = 3;
    void BeginDrag(std::optional<TWindowEdge> Edge);
    void EndDrag() { FDrag = TDrag::Idle; }
    TDrag Drag() const { return FDrag; }
    bool Resizing() const { return FDragAt.Edge.has_value(); }
    // The pointer on the screen at the press.
    TPoint DragFrom() const { return FDragAt.From; }
    // A pending drag with the pointer at (RootX, RootY) has gone far enough to be handed over.
    bool DragDue(int RootX, int RootY) const;
    // Hands a pending drag to the window manager (the press's implicit grab ends first) and
    // ends it here.
    void HandDragOver();
    // Where a drag done here puts the window with the pointer at (RootX, RootY): moved, or
    // resized from its edge within Limits.
    TRect DragBounds(int RootX, int RootY, const TSizeLimits& Limits) const {
        return FDragAt.BoundsAt({RootX, RootY}, Limits);
    }

private:
    // Out of maximized or minimized, one step back (Restore) or to normal.
    void Leave(TWindowStateInput Input, bool Managed);
    void SayState();
    // The window's _NET_WM_STATE says maximized.
    bool SaysMaximized() const;
    // A step out of minimized maps the window again: without a window manager a minimized
    // window is unmapped, and with one the map asks the manager to show it.
    void ShownAgainAfter(const TWindowStateStep& Step);

    // A state change asked of the window manager that it has not reported yet.
    bool FStateChangePending = false;
    // Out of maximized, the window manager's restore is to end at the restore bounds.
    bool FBackOwed = false;
    TRect FNormalBounds; // see Placed
    THost& FHost;
    TWindowStateMachine& FStates;
    TDrag FDrag = TDrag::Idle;
    TPointerDrag FDragAt;
    ::Window FManager = None; // the window manager's own window
};

// A window that is a window on X through and through: it serves its own part.
class TX11Window : public TWindowBase, protected TX11WindowPart::THost, public TX11WindowPart {
public:
    TX11Window() : TX11WindowPart(static_cast<TX11WindowPart::THost&>(*this), States()) {}
    void Maximize() override { TX11WindowPart::Maximize(); }
    void Minimize() override { TX11WindowPart::Minimize(); }
    void Restore() override { TX11WindowPart::Restore(); }
    void ShowNormal() override { TX11WindowPart::ShowNormal(); }
};
