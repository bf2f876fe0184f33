#pragma once
// What the two backends on X share: the handling of a lost connection and of protocol errors, the
// quit signals and the wake-up pipe of the event wait, the window manager's presence, and the
// EWMH requests and properties of a window. Internal to window/: it brings in Xlib.
#include <X11/Xlib.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window/ShapeMask.h"

namespace x11 {

// Puts the handlers in place: a lost connection ends the process with a message (the exit path
// would free windows through it, which can spin in Xlib for ever), and a protocol error is
// reported on stderr and the program goes on. Set before any connection is opened.
void InstallErrorHandlers();

// Why the process cannot go on to open a display, as a line for the user (DISPLAY unset, when a
// display is needed, or no wake-up pipe); empty when it can. Opens the wake-up pipe.
std::string CannotStart(bool NeedDisplay);

// SIGINT and SIGTERM ask the program to end. Their handler notes the signal and writes a byte into
// a pipe; the event loop waits on the X connection and on that pipe together, and answers the
// signal with a Quit event. A signal the program ignores or handles itself is left as it is.
// PostQuit wakes the wait through the same pipe, from any thread.
class TQuitSignals {
public:
    TQuitSignals();  // installs the handlers where the defaults are in place
    ~TQuitSignals(); // and takes them away again
    TQuitSignals(const TQuitSignals&) = delete;
    TQuitSignals& operator=(const TQuitSignals&) = delete;
    // True once for each quit signal received.
    static bool Take();

private:
    std::vector<int> FSignals;
};
// The pipe outlives every window system of the process: a handler may run at any time. False
// when it cannot be made.
bool OpenWakePipe();
void Wake();
// Sleeps until Fd (the X connection; -1 for none) has something to read, the wake-up pipe is
// written, or TimeoutMs (negative: no limit) is up.
void WaitReadable(int Fd, int TimeoutMs);

// The window a window manager names on the root window as its own (EWMH), or None. A window
// manager that ends leaves the name behind, so the window is looked for among the root's
// children, where it lives as long as its manager.
::Window WindowManagerCheck(Display* D);
inline bool WindowManagerRuns(Display* D) { return WindowManagerCheck(D) != None; }

// An EWMH client message about W to the window manager, which takes it from a minimized window
// too.
void AskWindowManager(Display* D, ::Window W, const char* Message, const std::array<long, 5>& Data);
// Whether the running window manager lists Atom (such as "_NET_WM_MOVERESIZE") among the
// conventions it supports (_NET_SUPPORTED on the root window).
bool WindowManagerSupports(Display* D, const char* Atom);
// An ordinary application's request of the window manager to move W with the pointer from
// (RootX, RootY), or to resize it from Edge: the press's implicit grab, which would make the
// manager ignore it, ends first.
void AskWindowManagerMove(Display* D, ::Window W, int RootX, int RootY);
void AskWindowManagerResize(Display* D, ::Window W, int RootX, int RootY, TWindowEdge Edge);
// Keeps the maximized states of W's _NET_WM_STATE as given, the others as they are: with no
// window manager running the property is the program's to keep.
void SayMaximized(Display* D, ::Window W, bool Maximized);
// Whether W's _NET_WM_STATE holds both maximized states.
bool IsMaximized(Display* D, ::Window W);
// An ordinary application's request of the window manager to put W in the maximized states, or
// to take it out of them.
void AskWindowManagerMaximized(Display* D, ::Window W, bool Maximized);
// Sets W's _NET_WM_ICON (the atom given) to the images, each as its width, its height and its ARGB
// pixels; an image that would make the property too large for one request is left out, and
// with none left the property is deleted.
void SetIcon(Display* D, ::Window W, Atom NetWmIcon, const std::vector<TArgbImage>& Images);
// The monitors of D's screen, the primary one first: RandR 1.5's where the server has them
// (RandR), else the screen as one. Empty when no output is switched on.
std::vector<TRect> ReadMonitors(Display* D, bool RandR);
// Whether D's server lists monitors (RandR 1.5 or later).
bool HasRandRMonitors(Display* D);
// The EWMH work area of the current desktop; empty without one.
TRect ReadDesktopWorkArea(Display* D);
// Every monitor with the part of it that the desktop's work area covers (all of it where that
// is nothing).
std::vector<TMonitorInfo> WithWorkAreas(const std::vector<TRect>& Monitors, const TRect& WorkArea);

// Where the pointer is on the screen; true while the left button is held.
bool PointerHeld(Display* D, int& RootX, int& RootY);

// An expose that the X server sent before it took the pixels of Rects (requests from FirstRequest
// on), inside one of them: those pixels answer it. A shape that grows exposes what it adds just
// before the pixels go out.
bool Answers(const XExposeEvent& E, unsigned long FirstRequest, const std::vector<TRect>& Rects);
// Adds the area of an expose to those of its series. A window grown under a window manager is
// exposed in two strips, right and below: their union would be the whole window. Past a few
// areas, one rectangle holds them all.
void AddExposed(std::vector<TRect>& Exposed, const TRect& R);
// The exposes of W already in Xlib's queue that those pixels answer are dropped.
void DropAnsweredExposes(Display* D, ::Window W, unsigned long FirstRequest,
                         const std::vector<TRect>& Rects);

// The modifier keys of an X event's state, as TWindowModifier bits.
unsigned ModifiersOf(unsigned State);
// A key press or release as the seam reports it: the key's symbol, and for a press the text it
// types without an input method. False for a key with no symbol.
bool TranslateKey(XKeyEvent Key, uint32_t WindowId, TWindowEvent& E);

// Sets W's bounding shape to Mask; an empty mask removes the shape.
void ApplyShape(Display* D, ::Window W, const TShapeMask& Mask);

// The value of Xft.dpi in the text of an X server's resource database (`xrdb -query`: one
// "name: value" a line, blanks allowed around both), without its blanks: the last line naming it
// counts, as in the database. None when no line names it.
std::optional<std::string> XftDpi(std::string_view Resources);
// Xft.dpi of the resources D's server held when D was opened; none for no display.
std::optional<std::string> XftDpi(Display* D);

} // namespace x11
