#pragma once
// The window-system seam. Forms talk to native windows and to the event queue only through these
// two interfaces. Three backends stand behind them: the native one drives real windows through
// Xlib, the SDL one through SDL2 (on X with SDL's X handles), and the headless one keeps windows
// in memory for tests and for machines without a display.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../graphics/ArgbImage.h"
#include "../graphics/Pixels.h"
#include "../graphics/Rect.h"
#include "SizeLimits.h"
#include "WindowState.h"

enum class TWindowEventKind {
    MouseDown,    // Button, Clicks, X, Y
    MouseUp,      // Button, X, Y
    MouseMove,    // X, Y, Buttons
    MouseLeave,   // the pointer left the window
    Resized,      // Width, Height: the new client size
    Moved,        // X, Y: the new client origin on the screen
    Exposed,      // the window must show its buffer again
    CloseRequest, // the user asked the window manager to close the window
    Maximized,
    Minimized,
    Restored,
    Quit,       // the application is asked to end
    KeyDown,    // Key, Text, Modifiers
    KeyUp,      // Key, Modifiers
    MouseWheel, // X, Y, WheelDelta, Modifiers
    // The press held on the window ended without a release: the window lost the pointer (it was
    // unmapped during the press, which ends the X server's grab of the pointer for it).
    CaptureLost,
};

// Mouse buttons as events carry them, and as bits of TWindowEvent::Buttons.
enum TWindowButton { wbLeft = 0, wbRight = 1, wbMiddle = 2 };
constexpr unsigned ButtonBit(int Button) { return 1u << Button; }
// Modifier keys held, as bits of TWindowEvent::Modifiers.
enum TWindowModifier : unsigned { wmShift = 1, wmAlt = 2, wmCtrl = 4 };

struct TWindowEvent {
    TWindowEventKind Kind = TWindowEventKind::Quit;
    uint32_t WindowId = 0;     // 0 for Quit
    int X = 0, Y = 0;          // pointer in client coordinates; the new origin for Moved
    int Width = 0, Height = 0; // the new size for Resized
    // Exposed: X, Y, Width and Height give the area to show again; an empty one means all of it.
    int Button = wbLeft;
    int Clicks = 1;         // 2 for the second press of a double click
    unsigned Buttons = 0;   // buttons held during a move (ButtonBit)
    unsigned Modifiers = 0; // TWindowModifier bits
    // KeyDown, KeyUp: the key, as the X keysym of the key without modifiers (what
    // XLookupKeysym(Event, 0) gives). Keysym values are the seam's own key codes, whatever the
    // backend: the numbers of <X11/keysymdef.h>, which this header does not include (Escape
    // 0xff1b, Return 0xff0d, Left 0xff51, F1 0xffbe, a letter its lower-case Latin-1 code 'a'
    // 0x61, a digit its ASCII code). A backend that is not X translates its keys into them.
    unsigned Key = 0;
    // KeyDown: the UTF-8 text the key types with the modifiers held, empty for none; control
    // characters included, as XLookupString gives them (Return "\r", Escape "\x1b", BackSpace
    // "\b", Tab "\t", Ctrl+A "\x01").
    std::string Text;
    // MouseWheel: notches turned, +1 for each one away from the user (up), -1 toward (down).
    int WheelDelta = 0;
};

enum class TSystemCursor { Arrow, SizeNWSE, SizeAll, Hand, SizeNS, SizeWE, SizeNESW };

// A side or a corner of a window, for a resize from it.
enum class TWindowEdge { Left, Top, Right, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };
// The cursor that shows a resize from Edge.
TSystemCursor EdgeCursor(TWindowEdge Edge);
// Where a window that was at Start goes when a resize from Edge has taken the pointer (DX, DY)
// from where it was pressed: the sides Edge names follow the pointer, the others stay where they
// are; a size out of the limits (and under 1) stops at the limit, the opposite side still in its
// place.
TRect ResizedBounds(const TRect& Start, TWindowEdge Edge, int DX, int DY,
                    const TSizeLimits& Limits);

// Pixels reach a window as a TPixelView (graphics/Pixels.h): premultiplied ARGB, Pitch counting
// pixels; on X's 24-bit visuals the top byte is not shown.

// Where a buffer of Width x Height pixels may hold the key colour Key (24 bits): no pixel outside
// Areas is Key. Empty (Width 0) when nothing is known.
struct TKeyAreas {
    int Width = 0, Height = 0;
    uint32_t Key = 0;
    std::vector<TRect> Areas;
};

// Pixel memory a window lends its backing store (32-bit pixels; Pitch counts pixels): the store
// paints into it, and the window may show it from there. It is freed with the object.
struct TPixelMemory {
    virtual ~TPixelMemory() = default;
    uint32_t* Pixels = nullptr;
    int Width = 0, Height = 0, Pitch = 0;
    // Returns once the memory may be written: the display server may still be reading what a
    // present showed from it.
    virtual void BeforeWrite() {}
};

// One monitor of the screen: its area, the part of it that docks and panels leave free, and
// whether it is the primary one.
struct TMonitorInfo {
    TRect Bounds;
    TRect WorkArea;
    bool Primary = false;
};
// The index of the monitor that holds most of Window (the first of those that hold as much, the
// primary one first); 0 for a window on none; -1 for no monitors.
int MonitorFor(const std::vector<TMonitorInfo>& Monitors, const TRect& Window);
// That monitor's work area; empty for no monitors.
TRect MonitorWorkAreaFor(const std::vector<TMonitorInfo>& Monitors, const TRect& Window);

// Where a window that was at Was and is now at Now goes to stay on its monitor (the one that held
// most of it at Was) when there are several: moved, its size kept, so that it lies in that
// monitor's work area as far as its size lets it (the top-left corner first). With one monitor
// or none, Now as it is.
TRect KeptOnMonitor(const std::vector<TMonitorInfo>& Monitors, const TRect& Was, const TRect& Now);

// The smallest rectangle inside R that holds every pixel whose colour differs between A and B;
// empty when none does. R is clipped to both views.
TRect DifferingArea(const TPixelView& A, const TPixelView& B, const TRect& R);

// A native window. A backend must give the calls without a body here: a window's identity, its
// place and size, showing it, its states and presenting pixels (TWindowBase, WindowBase.h, keeps
// the state and the presses held for it). It may give the rest, whose defaults are what a window
// system without that feature does: no title or icon of its own, no frame to take away, no size
// limits, no copy of what it shows, no memory to lend, no shape, no move or resize handed over
// (a plain click), the system's one cursor, and a pointer it cannot tell.
class INativeWindow {
public:
    virtual ~INativeWindow() = default;

    virtual uint32_t Id() const = 0;
    virtual void SetTitle(const std::string& Title) { (void)Title; }
    // The icon the window system shows for the window (the taskbar, the window switcher): every
    // size it is given, for the window system to choose from; none takes the icon away. By
    // default the window shows none of its own.
    virtual void SetIcon(const std::vector<TArgbImage>& Images) { (void)Images; }
    // The client area in screen coordinates. Where the window system places windows itself
    // (IWindowSystem::PlacesWindows false), the origin is what the window system last said, or
    // where the window was asked to be; a window there cannot be moved by the program.
    virtual TRect Bounds() const = 0;
    virtual void SetBounds(const TRect& Bounds) = 0;
    virtual void SetBorderless(bool Borderless) { (void)Borderless; }
    // Limits of the client size (TSizeLimits: 0 is no limit).
    virtual void SetSizeLimits(const TSizeLimits& Limits) { (void)Limits; }

    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Maximize() = 0;
    virtual void Minimize() = 0;
    // One step back: minimized to the state before, maximized to normal.
    virtual void Restore() = 0;
    // To normal from any state; from maximized, or minimized from maximized, at the bounds the
    // window had before it was maximized.
    virtual void ShowNormal() = 0;
    // The window's state. The window decides it: a request changes it at once, and what the
    // window system does on its own (a window manager's maximize, or its leaving) changes it
    // when the window learns of it; each change is reported as an event. No one else keeps it.
    virtual TNativeWindowState State() const = 0;
    // Where a restore from maximized ends. Set while the window is maximized, it is where the
    // window goes when it leaves that state, whatever the window manager would choose.
    virtual TRect RestoreBounds() const = 0;
    virtual void SetRestoreBounds(const TRect& Bounds) = 0;

    // Shows the rectangles (client coordinates) of Buffer, which has the client size.
    virtual void Present(const TPixelView& Buffer, const std::vector<TRect>& Rects) = 0;
    // What the window shows, as it was last presented; an empty view, as by default, when the
    // window keeps no copy it can vouch for (after a size change, until a present has covered it
    // all).
    virtual TPixelView Shown() const { return {}; }
    // Memory of at least Width x Height pixels of the window's own (memory shared with the display
    // server, say) for its backing store to paint into; null, as by default, when the store is to
    // allocate its own. What the memory holds is undefined.
    virtual std::unique_ptr<TPixelMemory> LendPixels(int Width, int Height) {
        (void)Width;
        (void)Height;
        return nullptr;
    }
    // While enabled, the pixels shown in exactly the key colour are cut out of the window. The
    // mask follows what Present shows; disabling removes the shape. By default the window stays
    // whole.
    virtual void SetShape(bool Enabled, uint32_t KeyPixel) {
        (void)Enabled;
        (void)KeyPixel;
    }
    // Where the buffers of the presents that follow may hold a key colour, as far as what
    // painted them knows: a window that builds its shape from the pixels of a new size need look
    // only there. Ignored by default.
    virtual void SetKeyAreas(const TKeyAreas& Areas) { (void)Areas; }

    // Called from a handler of a left-button press: the window follows the pointer until the
    // button is released. A plain click moves nothing, as by default.
    virtual void BeginMove() {}
    // Called from a handler of a left-button press: the side or corner Edge follows the pointer
    // until the button is released (ResizedBounds, within the size limits). A window manager
    // that offers to does the resize, as for its own windows (it may snap or tile); else the
    // window follows the pointer itself. A plain click resizes nothing, as by default.
    virtual void BeginResize(TWindowEdge Edge) { (void)Edge; }
    virtual void SetCursor(TSystemCursor Cursor) { (void)Cursor; }
    // Where the pointer is, in client coordinates (it may lie outside the window); false, as by
    // default, when the window system cannot tell.
    virtual bool PointerPosition(TPoint& P) const {
        (void)P;
        return false;
    }
};

// A window system. A backend must give the calls without a body here: making windows, the screen
// and its work area, and the event queue. It may give the rest, whose defaults are a window system
// with one monitor, no message box of its own, a window manager, programs placing their windows,
// and no resolution set by the desktop.
class IWindowSystem {
public:
    virtual ~IWindowSystem() = default;

    // A hidden window with the given client area (screen coordinates).
    virtual std::unique_ptr<INativeWindow> CreateWindow(const std::string& Title,
                                                        const TRect& Bounds, bool Borderless) = 0;
    // The primary monitor, and the part of it that docks and panels leave free.
    virtual TRect ScreenRect() const = 0;
    virtual TRect WorkArea() const = 0;
    // Every monitor, the primary one first. A window system that knows of no others has one: the
    // screen.
    virtual std::vector<TMonitorInfo> Monitors() const {
        return {{ScreenRect(), WorkArea(), true}};
    }

    // Waits up to TimeoutMs (negative: no limit) for an event; false when none came.
    virtual bool WaitEvent(TWindowEvent& Event, int TimeoutMs) = 0;
    virtual bool PollEvent(TWindowEvent& Event) = 0;
    // Queues a Quit event; wakes a waiting WaitEvent. Safe from any thread.
    virtual void PostQuit() = 0;

    // A modal error message over Parent (may be null): true when the window system showed it
    // (or wrote it to stderr where it can show no box), false, as by default, when it has no
    // message box of its own and the caller is to show one.
    virtual bool ShowMessage(const std::string& Title, const std::string& Text,
                             INativeWindow* Parent) {
        (void)Title;
        (void)Text;
        (void)Parent;
        return false;
    }
    // The height of a caption-bar button.
    virtual int CaptionButtonHeight() const { return 18; }
    virtual bool HasWindowManager() const { return true; }
    // Whether a program may set where its windows are on the screen and read where they are
    // (true by default, as on X). A window system that places windows itself and tells no
    // program where they are (Wayland's) answers false: a window's origin then means nothing,
    // and the form and the skin component move no window to keep it on a monitor.
    virtual bool PlacesWindows() const { return true; }
    // The screen's resolution as the desktop sets it for programs: the text of the X resource
    // Xft.dpi, as it stands (the display scale judges it); none where it is not set.
    virtual std::optional<std::string> ResourceDpi() const { return std::nullopt; }
};

// The process-wide window system. When none has been installed, the headless backend is.
IWindowSystem& WindowSystem();
void SetWindowSystem(std::unique_ptr<IWindowSystem> System);
// True once SetWindowSystem has installed one; the headless fallback does not count.
bool WindowSystemInstalled();
// The SDL backend, from its module (Backends.h), on the X display that DISPLAY names (or on the
// video driver that SDL_VIDEODRIVER names; SDL never falls back to another by itself). Null when
// its module cannot be loaded or the display cannot be used; Error, when given, then says why as
// a line for the user, such as `cannot open display ":9"`.
std::unique_ptr<IWindowSystem> CreateSdlWindowSystem(std::string* Error = nullptr);
// The native backend: windows on the X display that DISPLAY names, through Xlib. Null when the
// display cannot be used, with Error as for CreateSdlWindowSystem.
std::unique_ptr<IWindowSystem> CreateX11WindowSystem(std::string* Error = nullptr);
// The window system a program runs on, as KORVEL_BACKEND names it: "x11" (the native backend),
// "sdl" or "headless" (tests, machines without a display). Unset, the native backend where an X
// display can be used, and the SDL backend where SDL_VIDEODRIVER names a driver of SDL's other
// than X11 (the table in Backends.cpp). Null, with Error set, when the one chosen cannot start.
std::unique_ptr<IWindowSystem> CreateWindowSystem(std::string& Error);
