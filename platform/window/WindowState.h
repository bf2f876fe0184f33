#pragma once
// The window-state machine. Each native window keeps one, the only copy of its state: the
// headless backend acts on it as a window manager, the SDL backend when none runs and follows
// the manager's reports when one does; a form reads it through its window. It holds the state,
// the state a restore from minimized goes back to, and the bounds a restore from maximized goes
// back to; the table of its transitions is in WindowState.cpp, beside the code that runs it.
#include "../graphics/Rect.h"

// In the order of the form's published TWindowState.
enum class TNativeWindowState { Normal, Minimized, Maximized };

// What moves the machine: a request made of a window, or a change the window system reports.
enum class TWindowStateInput {
    Maximize,
    Minimize,
    Restore, // one step back: minimized to the remembered state, maximized to normal
    Normal,  // to normal from any state
};

// What one transition did.
struct TWindowStateStep {
    TNativeWindowState From = TNativeWindowState::Normal;
    TNativeWindowState To = TNativeWindowState::Normal;
    // The window goes back to RestoreBounds().
    bool BackToRestoreBounds = false;
    bool Changed() const { return From != To; }
};

class TWindowStateMachine {
public:
    TNativeWindowState State() const { return FState; }
    // Where a restore from minimized goes: normal or maximized.
    TNativeWindowState Remembered() const { return FRemembered; }
    // Where a restore from maximized goes.
    const TRect& RestoreBounds() const { return FRestoreBounds; }
    void SetRestoreBounds(const TRect& Bounds) { FRestoreBounds = Bounds; }

    // Moves by the table. Bounds are the window's bounds now, kept where the row says so.
    TWindowStateStep Apply(TWindowStateInput Input, const TRect& Bounds);
    // Follows a change that a window manager makes, and which keeps its own bounds to restore:
    // the state moves by the table, the restore bounds stay as they are.
    TWindowStateStep Follow(TWindowStateInput Input) { return Apply(Input, FRestoreBounds); }
    // Takes State as it is, without a transition: nothing is remembered or kept (a form that
    // has not been shown yet only records the state it will show in).
    void Assume(TNativeWindowState State) { FState = State; }

private:
    TNativeWindowState FState = TNativeWindowState::Normal;
    // Where a restore from minimized goes: normal or maximized.
    TNativeWindowState FRemembered = TNativeWindowState::Normal;
    TRect FRestoreBounds;
};
