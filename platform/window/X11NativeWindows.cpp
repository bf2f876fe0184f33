// The native backend's windows: making one, who it is (title, icon, class, protocols), its place,
// size and size limits as the window manager is told them, the states asked of the window
// manager, and the cursor.
#include "window/X11Native.h"

#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>
#include <unistd.h>

#include <cerrno>

namespace x11native {

namespace {
// The largest size of a window in the X protocol: what a window with a most of one side only
// tells as the most of the other.
constexpr int LargestSize = 32767;
} // namespace

// Takes over a window that already exists on the server, and the destructor destroys it. The size
// is raised to at least 1 by 1, since X refuses a window without width or height, and the reported
// size and place start out equal to the given ones.
TNativeWindow::TNativeWindow(std::shared_ptr<TX11Context> Context, ::Window Window,
                             const TRect& Bounds)
    : FContext(std::move(Context)),
      FWindow(Window), FPosition{Bounds.Left, Bounds.Top}, FSize{std::max(1, Bounds.Width()),
                                                                 std::max(1, Bounds.Height())},
      FReported(FSize), FReportedPlace(FPosition) {
    // The map holds a plain pointer to this object, so the destructor has to take the entry out
    // again.
    FContext->Windows[FWindow] = this;
    XGCValues V{};
    // A new graphics context has graphics exposures on; copies made with it would then bring
    // GraphicsExpose or NoExpose events into the queue.
    V.graphics_exposures = False;
    FGc = XCreateGC(FContext->D, FWindow, GCGraphicsExposures, &V);
    TellPosition();
    StartStates();
}

// The map entry goes first, so that a lookup by window id no longer finds an object on its way
// out. The flush sends the requests now instead of leaving them in Xlib's buffer.
TNativeWindow::~TNativeWindow() {
    FContext->Windows.erase(FWindow);
    Display* D = FContext->D;
    XFreeGC(D, FGc);
    XDestroyWindow(D, FWindow);
    XFlush(D);
}

void TNativeWindow::SetTitle(const std::string& Title) {
    Display* D = FContext->D;
    XChangeProperty(D, FWindow, FContext->A(aNetWmName), FContext->A(aUtf8String), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(Title.data()),
                    static_cast<int>(Title.size()));
    // The older name, for whatever reads only that: in the text encoding X gives it.
    char* Text = const_cast<char*>(Title.c_str());
    XTextProperty Name{};
    // A negative result is a failure. Zero is a full conversion, and a positive one counts the
    // characters that could not be converted, which still leaves a text to set and to free.
    if (Xutf8TextListToTextProperty(D, &Text, 1, XStdICCTextStyle, &Name) >= Success) {
        XSetWMName(D, FWindow, &Name);
        XSetWMIconName(D, FWindow, &Name);
        XFree(Name.value);
    }
    XFlush(D);
}

void TNativeWindow::SetIcon(const std::vector<TArgbImage>& Images) {
    x11::SetIcon(FContext->D, FWindow, FContext->A(aNetWmIcon), Images);
}

// Sends the least that brings the window to R: a move, a resize, both in one request, or nothing.
// A width or height below 1 becomes 1, so a rectangle 0 wide and 300 high asks for 1 by 300.
void TNativeWindow::SetBounds(const TRect& R) {
    const TRect Now = Bounds();
    // The answer decides whether a place is asked for at all: where it is false the window is at
    // most resized, even if R has another corner.
    const bool Place = NoteBoundsRequest(R, Now);
    const TPoint Size{std::max(1, R.Width()), std::max(1, R.Height())};
    const bool Sized = Size.X != FSize.X || Size.Y != FSize.Y;
    Display* D = FContext->D;
    if (Place) FPosition = {R.Left, R.Top};
    // FSize changes before the server has answered, so asking for the same size again sends no
    // second resize. FRequested keeps the sizes asked for, in the order of the requests.
    if (Sized) {
        FSize = Size;
        FRequested.push_back(Size);
    }
    if (Place && Sized)
        XMoveResizeWindow(D, FWindow, R.Left, R.Top, static_cast<unsigned>(Size.X),
                          static_cast<unsigned>(Size.Y));
    else if (Sized)
        XResizeWindow(D, FWindow, static_cast<unsigned>(Size.X), static_cast<unsigned>(Size.Y));
    else if (Place)
        XMoveWindow(D, FWindow, R.Left, R.Top);
    else
        return;
    // The hints carry the position and the limits but not the size, so a mere resize leaves them
    // as they are.
    if (Place) TellPosition();
    // The size comes back as a configure event, and the exposes of what grew with it: a round
    // trip has them here for the next look at the queue, which handles them with the request.
    if (Sized)
        XSync(D, False);
    else
        XFlush(D);
}

void TNativeWindow::SetBorderless(bool Borderless) {
    // The Motif hints: flags (decorations given), functions, decorations, input mode, status.
    const long Hints[5] = {2, 0, Borderless ? 0 : 1, 0, 0};
    // Xlib takes items of format 32 as longs, also where a long has 64 bits, so the array must not
    // become one of 32-bit integers.
    XChangeProperty(FContext->D, FWindow, FContext->A(aMotifWmHints), FContext->A(aMotifWmHints),
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(Hints), 5);
    XFlush(FContext->D);
}

// Limits are put in order before they are kept: a minimum is at least 1, a maximum of 0 or less
// means none, and a maximum below the minimum is raised to it. A minimum width of 200 with a
// maximum of 150 gives 200 for both.
void TNativeWindow::SetSizeLimits(const TSizeLimits& Asked) {
    const int MinW = std::max(1, Asked.MinWidth), MinH = std::max(1, Asked.MinHeight);
    const TSizeLimits Limits{MinW, MinH, Asked.MaxWidth > 0 ? std::max(Asked.MaxWidth, MinW) : 0,
                             Asked.MaxHeight > 0 ? std::max(Asked.MaxHeight, MinH) : 0};
    if (Limits == FLimits) return;
    FLimits = Limits;
    // Limits and position share one property that is replaced as a whole, so both are sent again.
    TellPosition();
    XFlush(FContext->D);
}

// Loaded cursors are kept in the context, so windows that share it load a shape once between them;
// FCursor spares the request when this window already shows the shape.
void TNativeWindow::SetCursor(TSystemCursor Cursor) {
    if (FCursor == Cursor) return;
    auto& Slot = FContext->Cursors[Cursor];
    if (Slot == None) Slot = LoadCursor(Cursor);
    XDefineCursor(FContext->D, FWindow, Slot);
    XFlush(FContext->D);
    FCursor = Cursor;
}

// Gives the pointer relative to the window's top left corner, so it may be negative or lie beyond
// the size. False means that the pointer is on another screen, and P is then no position.
bool TNativeWindow::PointerPosition(TPoint& P) const {
    ::Window Root = 0, Child = 0;
    int RootX = 0, RootY = 0;
    unsigned Mask = 0;
    return XQueryPointer(FContext->D, FWindow, &Root, &Child, &RootX, &RootY, &P.X, &P.Y, &Mask) ==
           True;
}

// This is a request to the window manager; no state of this object changes here.
void TNativeWindow::RequestMinimize() {
    XIconifyWindow(FContext->D, FWindow, FContext->Screen);
    XFlush(FContext->D);
}

// Acts on what the window manager last said, not on what was asked. A minimized window comes back
// by being mapped, while a maximized one has its two states removed, and that only when State()
// already gives Normal.
void TNativeWindow::RequestRestore() {
    if (FManagerSays == TNativeWindowState::Minimized) {
        XMapRaised(FContext->D, FWindow);
        XFlush(FContext->D);
    } else if (FManagerSays == TNativeWindowState::Maximized &&
               State() == TNativeWindowState::Normal) {
        AskState(0);
    }
}

// An Add of 1 adds the states and 0 removes them. Both directions travel in one message, so the
// window manager can change them together.
void TNativeWindow::AskState(long Add) {
    x11::AskWindowManager(FContext->D, FWindow, "_NET_WM_STATE",
                          {Add, static_cast<long>(FContext->A(aNetWmStateMaximizedVert)),
                           static_cast<long>(FContext->A(aNetWmStateMaximizedHorz)),
                           1 /* an ordinary application asks */, 0});
}

// Writes the whole set of size hints from FPosition and FLimits, so both must be up to date before
// the call. The user's position is flagged beside the program's, as window managers may otherwise
// choose a place of their own.
void TNativeWindow::TellPosition() {
    XSizeHints* Hints = XAllocSizeHints();
    if (Hints == nullptr) return;
    Hints->flags = PPosition | USPosition | PMinSize;
    Hints->x = FPosition.X;
    Hints->y = FPosition.Y;
    Hints->min_width = FLimits.MinWidth;
    Hints->min_height = FLimits.MinHeight;
    // Without a maximum the flag stays off. With one side limited, the other needs a number too: a
    // maximum width of 800 and no maximum height is told as 800 by 32767.
    if (FLimits.MaxWidth > 0 || FLimits.MaxHeight > 0) {
        Hints->flags |= PMaxSize;
        Hints->max_width = FLimits.MaxWidth > 0 ? FLimits.MaxWidth : LargestSize;
        Hints->max_height = FLimits.MaxHeight > 0 ? FLimits.MaxHeight : LargestSize;
    }
    XSetWMNormalHints(FContext->D, FWindow, Hints);
    XFree(Hints);
}

Cursor TNativeWindow::LoadCursor(TSystemCursor Which) const {
    // The theme's cursor by its name first, then the X core cursor of that shape.
    const char* Name = "left_ptr";
    // These starting values serve the arrow, and also a value that no case names.
    unsigned Shape = XC_left_ptr;
    switch (Which) {
    case TSystemCursor::Arrow:
        break;
    case TSystemCursor::SizeNWSE:
        Name = "bottom_right_corner";
        Shape = XC_bottom_right_corner;
        break;
    case TSystemCursor::SizeAll:
        Name = "fleur";
        Shape = XC_fleur;
        break;
    case TSystemCursor::Hand:
        Name = "hand2";
        Shape = XC_hand2;
        break;
    case TSystemCursor::SizeNS:
        Name = "sb_v_double_arrow";
        Shape = XC_sb_v_double_arrow;
        break;
    case TSystemCursor::SizeWE:
        Name = "sb_h_double_arrow";
        Shape = XC_sb_h_double_arrow;
        break;
    case TSystemCursor::SizeNESW:
        Name = "bottom_left_corner";
        Shape = XC_bottom_left_corner;
        break;
    }
    const Cursor Themed = XcursorLibraryLoadCursor(FContext->D, Name);
    return Themed != None ? Themed : XCreateFontCursor(FContext->D, Shape);
}

// Asks the server afresh, in two round trips, and combines the older WM_STATE with the
// _NET_WM_STATE atoms. Minimized wins over maximized, and a window maximized in one direction
// alone counts as normal. A missing property adds nothing, so a window with neither is normal.
TNativeWindowState TNativeWindow::ManagerState() const {
    Display* D = FContext->D;
    Atom Type = None;
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Data = nullptr;
    bool Iconic = false, Vert = false, Horz = false, Hidden = false;
    if (XGetWindowProperty(D, FWindow, FContext->A(aWmState), 0, 2, False, FContext->A(aWmState),
                           &Type, &Format, &Count, &After, &Data) == Success &&
        Data != nullptr && Format == 32 && Count > 0)
        Iconic = reinterpret_cast<long*>(Data)[0] == IconicState;
    if (Data != nullptr) XFree(Data);
    // Cleared so that a failed second read does not lead to freeing the first result twice.
    Data = nullptr;
    if (XGetWindowProperty(D, FWindow, FContext->A(aNetWmState), 0, 64, False, XA_ATOM, &Type,
                           &Format, &Count, &After, &Data) == Success &&
        Data != nullptr && Format == 32) {
        const auto* Atoms = reinterpret_cast<const Atom*>(Data);
        for (unsigned long I = 0; I < Count; ++I) {
            Vert = Vert || Atoms[I] == FContext->A(aNetWmStateMaximizedVert);
            Horz = Horz || Atoms[I] == FContext->A(aNetWmStateMaximizedHorz);
            Hidden = Hidden || Atoms[I] == FContext->A(aNetWmStateHidden);
        }
    }
    if (Data != nullptr) XFree(Data);
    if (Iconic || Hidden) return TNativeWindowState::Minimized;
    return Vert && Horz ? TNativeWindowState::Maximized : TNativeWindowState::Normal;
}

std::unique_ptr<INativeWindow>
TX11WindowSystem::CreateWindow(const std::string& Title, const TRect& Bounds, bool Borderless) {
    Display* D = FContext->D;
    XSetWindowAttributes A{};
    // No background: what the window showed stays until the program's pixels arrive, and a
    // window that grows keeps its pixels where they are.
    A.background_pixmap = None;
    // A border pixel has to be given where the window's depth differs from its parent's: the
    // default border is copied from the parent, and the server would refuse the window.
    A.border_pixel = 0;
    A.bit_gravity = NorthWestGravity;
    A.colormap = FContext->ColourMap;
    A.event_mask = ExposureMask | StructureNotifyMask | PropertyChangeMask | ButtonPressMask |
                   ButtonReleaseMask | PointerMotionMask | LeaveWindowMask | KeyPressMask |
                   KeyReleaseMask;
    const int W = std::max(1, Bounds.Width()), H = std::max(1, Bounds.Height());
    const ::Window Window = XCreateWindow(
        D, FContext->Root, Bounds.Left, Bounds.Top, static_cast<unsigned>(W),
        static_cast<unsigned>(H), 0, FContext->Depth, InputOutput, FContext->TheVisual,
        CWBackPixmap | CWBorderPixel | CWBitGravity | CWEventMask |
            (FContext->ColourMap != None ? CWColormap : 0),
        &A);
    if (Window == None) return nullptr;
    // Who the window is: the program's name as its class, its process and machine, the
    // protocols it answers, an ordinary window that takes the keyboard.
    const std::string Name = program_invocation_short_name;
    std::string Class = Name;
    // Only a small ASCII letter is raised, so a program called viewer gets the class Viewer, and a
    // name that starts with a digit stays as it is.
    if (!Class.empty() && Class[0] >= 'a' && Class[0] <= 'z')
        Class[0] = static_cast<char>(Class[0] - 'a' + 'A');
    XClassHint ClassHint{const_cast<char*>(Name.c_str()), const_cast<char*>(Class.c_str())};
    XWMHints WmHints{};
    WmHints.flags = InputHint | StateHint;
    WmHints.input = True;
    WmHints.initial_state = NormalState;
    // The names and the normal hints are passed as null and so left alone: SetTitle and the
    // constructor's TellPosition write them below.
    XSetWMProperties(D, Window, nullptr, nullptr, nullptr, 0, nullptr, &WmHints, &ClassHint);
    Atom Protocols[2] = {FContext->A(aWmDeleteWindow), FContext->A(aNetWmPing)};
    XSetWMProtocols(D, Window, Protocols, 2);
    const long Pid = ::getpid();
    XChangeProperty(D, Window, FContext->A(aNetWmPid), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&Pid), 1);
    const Atom Type = FContext->A(aNetWmWindowTypeNormal);
    XChangeProperty(D, Window, FContext->A(aNetWmWindowType), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&Type), 1);
    // From here the object owns the window. It is not mapped yet, so title and decorations are in
    // place before it can show.
    auto Native =
        std::make_unique<TNativeWindow>(FContext, Window, ::Bounds(Bounds.Left, Bounds.Top, W, H));
    Native->SetTitle(Title);
    if (Borderless) Native->SetBorderless(true);
    return Native;
}

} // namespace x11native
