/*
 * Gives X11 code its common ground: startup checks and error handlers, a wait that signals and
 * other code can interrupt, and helpers for window manager, monitors, keys, exposes and shapes. A
 * process-wide pipe ties the waiting together: Wake and the quit signal handler write a byte,
 * WaitReadable polls the pipe beside a caller's descriptor and empties it, and TQuitSignals::Take
 * then tells whether a signal came. The pipe has to be opened, by CannotStart or OpenWakePipe,
 * before a wake can have effect. Window manager requests go through AskWindowManager as messages
 * to the root window, and their outcome is read back from window properties.
 */
#include "window/X11Shared.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace x11 {
namespace {

// Xlib ends the process itself if this handler returns. Leaving by _exit skips exit handlers and
// static destructors, which might still use the dead connection.
int ConnectionLost(Display* D) {
    std::fprintf(stderr, "%s: lost the connection to the X server %s\n",
                 program_invocation_short_name, DisplayString(D));
    ::_exit(1);
}

// Replaces Xlib's default, which ends the program. Errors arrive some time after the request that
// caused them, so the message names the request and the resource; Xlib ignores the returned value.
int ProtocolError(Display* D, XErrorEvent* E) {
    char Text[256] = {};
    XGetErrorText(D, E->error_code, Text, sizeof Text);
    std::fprintf(stderr, "%s: X error ignored: %s (request %d, resource 0x%lx)\n",
                 program_invocation_short_name, Text, E->request_code, E->resourceid);
    return 0;
}

// Both ends are -1 until the pipe is open. They belong to the process because a signal handler has
// no object to reach them through.
int WakeRead = -1, WakeWrite = -1;
volatile std::sig_atomic_t QuitSignal = 0;

// Runs in the middle of whatever the signal interrupted, so it keeps to a flag and a write, both
// allowed there, and puts errno back for the interrupted code. The flag is set before the byte
// goes out, so a loop woken by the byte finds it.
void OnQuitSignal(int Signal) {
    const int Saved = errno;
    QuitSignal = Signal;
    const char Byte = 0;
    [[maybe_unused]] const ssize_t Written = ::write(WakeWrite, &Byte, 1);
    errno = Saved;
}

// Reads until the pipe is empty, so many wakes become one: after 100 of them the reads give 64 and
// 36 bytes, and the next one fails and ends the loop. That relies on the pipe being non-blocking.
void DrainWakePipe() {
    char Bytes[64];
    while (::read(WakeRead, Bytes, sizeof Bytes) > 0) continue;
}

} // namespace

// An empty string means that nothing stands in the way. The display is checked by its variable
// alone, without connecting, and a successful call leaves the wake pipe open.
std::string CannotStart(bool NeedDisplay) {
    const char* Display = std::getenv("DISPLAY");
    if (NeedDisplay && (Display == nullptr || *Display == '\0'))
        return "cannot open display: DISPLAY is not set";
    if (!OpenWakePipe()) return std::string("cannot make a pipe: ") + std::strerror(errno);
    return {};
}

// Xlib keeps these handlers for the whole process, not for one display.
void InstallErrorHandlers() {
    XSetIOErrorHandler(ConnectionLost);
    XSetErrorHandler(ProtocolError);
}

// Takes over a signal only where its default action is in place, so a handler the program
// installed, or a signal ignored since the start, stays as it is. FSignals notes those taken, for
// the destructor.
TQuitSignals::TQuitSignals() {
    for (const int Signal : {SIGINT, SIGTERM}) {
        struct sigaction Old {};
        // SA_SIGINFO is tested first because the two kinds of handler may share storage, and
        // sa_handler means nothing when the flag is set.
        if (::sigaction(Signal, nullptr, &Old) != 0 || (Old.sa_flags & SA_SIGINFO) != 0 ||
            Old.sa_handler != SIG_DFL)
            continue;
        struct sigaction New {};
        New.sa_handler = OnQuitSignal;
        sigemptyset(&New.sa_mask);
        // Interrupted system calls are restarted where the system can do so; the byte in the pipe
        // still ends a wait.
        New.sa_flags = SA_RESTART;
        if (::sigaction(Signal, &New, nullptr) == 0) FSignals.push_back(Signal);
    }
}

// Puts the default action back only where the handler is still this one, so one installed since
// then survives.
TQuitSignals::~TQuitSignals() {
    for (const int Signal : FSignals) {
        struct sigaction Now {};
        if (::sigaction(Signal, nullptr, &Now) == 0 && Now.sa_handler == OnQuitSignal)
            std::signal(Signal, SIG_DFL);
    }
}

// Reports a quit once and forgets it: two signals before a call give one true.
bool TQuitSignals::Take() {
    if (QuitSignal == 0) return false;
    QuitSignal = 0;
    return true;
}

// Further calls keep the pipe that is there. Close-on-exec keeps it out of programs started from
// this one, and non-blocking lets draining end and keeps a writer from hanging on a full pipe. On
// failure errno is left for the caller's message.
bool OpenWakePipe() {
    if (WakeRead >= 0) return true;
    int Fds[2];
    if (::pipe2(Fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    WakeRead = Fds[0];
    WakeWrite = Fds[1];
    return true;
}

// The byte stays in the pipe, so a wake sent before the wait begins still ends it at once. A write
// that fails because the pipe is full loses nothing, as the pipe is readable already.
void Wake() {
    const char Byte = 0;
    [[maybe_unused]] const ssize_t Written = ::write(WakeWrite, &Byte, 1);
}

// Waits for Fd, a wake or the timeout, and does not tell which it was, so callers look at their
// sources afterwards. A negative Fd leaves the pipe alone to wait on, and a negative timeout waits
// without limit. Events that Xlib has already read into its queue do not make its connection
// readable.
void WaitReadable(int Fd, int TimeoutMs) {
    pollfd Watched[2] = {{WakeRead, POLLIN, 0}, {Fd, POLLIN, 0}};
    ::poll(Watched, Fd >= 0 ? 2 : 1, TimeoutMs);
    DrainWakePipe();
}

::Window WindowManagerCheck(Display* D) {
    // The atom is looked up without being made: where it does not exist, no client has ever set
    // the property.
    const Atom Check = XInternAtom(D, "_NET_SUPPORTING_WM_CHECK", True);
    if (Check == None) return None;
    Atom Type = None;
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Data = nullptr;
    const ::Window Root = DefaultRootWindow(D);
    const int Result = XGetWindowProperty(D, Root, Check, 0, 1, False, XA_WINDOW, &Type, &Format,
                                          &Count, &After, &Data);
    ::Window Named = None;
    if (Result == Success && Data != nullptr && Count > 0 && Format == 32)
        Named = static_cast<::Window>(*reinterpret_cast<unsigned long*>(Data));
    if (Data != nullptr) XFree(Data);
    // The property can outlast the window manager that set it, so the named window counts only if
    // it is still among the root's children.
    if (Named == None) return None;
    ::Window Parent = None, *Children = nullptr;
    unsigned Many = 0;
    ::Window Top = None;
    if (!XQueryTree(D, Root, &Top, &Parent, &Children, &Many)) return None;
    const bool Lives = std::find(Children, Children + Many, Named) != Children + Many;
    if (Children != nullptr) XFree(Children);
    return Lives ? Named : None;
}

// The message is about W but goes to the root window, with the masks a window manager selects
// there. It is a request: the window manager may refuse it, and nothing here waits for an answer.
void AskWindowManager(Display* D, ::Window W, const char* Message,
                      const std::array<long, 5>& Data) {
    XEvent Request{};
    Request.xclient.type = ClientMessage;
    Request.xclient.window = W;
    Request.xclient.message_type = XInternAtom(D, Message, False);
    Request.xclient.format = 32;
    for (size_t I = 0; I < Data.size(); ++I) Request.xclient.data.l[I] = Data[I];
    XSendEvent(D, DefaultRootWindow(D), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &Request);
    XFlush(D);
}

namespace {
// _NET_WM_MOVERESIZE's directions.
constexpr long MoveResizeMove = 8;
// The numbers run clockwise from the top left corner, 0, to the left edge, 7.
long MoveResizeDirection(TWindowEdge Edge) {
    switch (Edge) {
    case TWindowEdge::TopLeft:
        return 0;
    case TWindowEdge::Top:
        return 1;
    case TWindowEdge::TopRight:
        return 2;
    case TWindowEdge::Right:
        return 3;
    case TWindowEdge::BottomRight:
        return 4;
    case TWindowEdge::Bottom:
        return 5;
    case TWindowEdge::BottomLeft:
        return 6;
    case TWindowEdge::Left:
        return 7;
    }
    return 4;
}

void AskWindowManagerMoveResize(Display* D, ::Window W, int RootX, int RootY, long Direction) {
    // A button press gives the pointer to the window it hit until the release. The window manager
    // cannot take the pointer over for the drag until that grab is gone, so this comes before the
    // message.
    XUngrabPointer(D, CurrentTime);
    AskWindowManager(D, W, "_NET_WM_MOVERESIZE",
                     {RootX, RootY, Direction, 1 /* button 1 */, 1 /* an ordinary application */});
}
} // namespace

// Keeps at most 16 rectangles. The next one folds them all into their common bounds, so the list
// drops from 16 to 1 and grows again from there; that may repaint more than was exposed, but
// misses nothing.
void AddExposed(std::vector<TRect>& Exposed, const TRect& R) {
    constexpr size_t MaxExposedRects = 16;
    if (Exposed.size() < MaxExposedRects) {
        Exposed.push_back(R);
        return;
    }
    TRect All = R;
    for (const TRect& Old : Exposed) All = UnionRect(All, Old);
    Exposed.assign(1, All);
}

// Looks for the name among the first 4096 atoms of the root's list. A missing list gives false.
bool WindowManagerSupports(Display* D, const char* Name) {
    const Atom Wanted = XInternAtom(D, Name, False);
    Atom Type = None;
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Data = nullptr;
    bool Found = false;
    if (XGetWindowProperty(D, DefaultRootWindow(D), XInternAtom(D, "_NET_SUPPORTED", False), 0,
                           4096, False, XA_ATOM, &Type, &Format, &Count, &After,
                           &Data) == Success &&
        Data != nullptr && Format == 32) {
        const auto* Atoms = reinterpret_cast<const Atom*>(Data);
        Found = std::find(Atoms, Atoms + Count, Wanted) != Atoms + Count;
    }
    if (Data != nullptr) XFree(Data);
    return Found;
}

void AskWindowManagerMove(Display* D, ::Window W, int RootX, int RootY) {
    AskWindowManagerMoveResize(D, W, RootX, RootY, MoveResizeMove);
}

void AskWindowManagerResize(Display* D, ::Window W, int RootX, int RootY, TWindowEdge Edge) {
    AskWindowManagerMoveResize(D, W, RootX, RootY, MoveResizeDirection(Edge));
}

namespace {

// The atoms of W's _NET_WM_STATE; none where it has no such property.
std::vector<Atom> NetWmStates(Display* D, ::Window W) {
    std::vector<Atom> States;
    Atom Type = None;
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Data = nullptr;
    if (XGetWindowProperty(D, W, XInternAtom(D, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM,
                           &Type, &Format, &Count, &After, &Data) == Success &&
        Data != nullptr && Format == 32) {
        const auto* Atoms = reinterpret_cast<const Atom*>(Data);
        States.assign(Atoms, Atoms + Count);
    }
    if (Data != nullptr) XFree(Data);
    return States;
}

} // namespace

// Writes the property itself instead of asking, which suits a window not yet mapped; for a mapped
// one, AskWindowManagerMaximized asks the window manager. Other states are kept, and both atoms
// are removed before being added, so none appears twice: hidden and vertical become hidden,
// vertical and horizontal.
void SayMaximized(Display* D, ::Window W, bool Maximized) {
    const Atom Vert = XInternAtom(D, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    const Atom Horz = XInternAtom(D, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    std::vector<Atom> States = NetWmStates(D, W);
    States.erase(std::remove_if(States.begin(), States.end(),
                                [&](Atom A) { return A == Vert || A == Horz; }),
                 States.end());
    if (Maximized) States.insert(States.end(), {Vert, Horz});
    XChangeProperty(D, W, XInternAtom(D, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(States.data()),
                    static_cast<int>(States.size()));
    XFlush(D);
}

void AskWindowManagerMaximized(Display* D, ::Window W, bool Maximized) {
    AskWindowManager(D, W, "_NET_WM_STATE",
                     {Maximized ? 1 : 0, // add or remove
                      static_cast<long>(XInternAtom(D, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
                      static_cast<long>(XInternAtom(D, "_NET_WM_STATE_MAXIMIZED_HORZ", False)),
                      1, // an ordinary application asks
                      0});
}

// One direction alone is not enough, as a window can be stretched to full height only.
bool IsMaximized(Display* D, ::Window W) {
    const std::vector<Atom> States = NetWmStates(D, W);
    const auto Holds = [&](const char* Name) {
        return std::find(States.begin(), States.end(), XInternAtom(D, Name, False)) != States.end();
    };
    return Holds("_NET_WM_STATE_MAXIMIZED_VERT") && Holds("_NET_WM_STATE_MAXIMIZED_HORZ");
}

void SetIcon(Display* D, ::Window W, Atom NetWmIcon, const std::vector<TArgbImage>& Images) {
    // Room in one request, in 32-bit units, past the request's own fields.
    const long Max =
        XExtendedMaxRequestSize(D) > 0 ? XExtendedMaxRequestSize(D) : XMaxRequestSize(D);
    // The limit counts units of four bytes, so a limit of 65535 leaves room for 65527 items. A 256
    // by 256 image needs 65538 with its two sizes and is left out, while a smaller one after it
    // can still go in.
    const size_t Room = static_cast<size_t>(std::max(0L, Max - 8));
    std::vector<long> Data; // Xlib passes 32-bit property items as longs
    for (const TArgbImage& I : Images) {
        const size_t Count = size_t(std::max(0, I.Width)) * size_t(std::max(0, I.Height));
        // An image whose pixels do not match its size would shift the reading of those that
        // follow, so it is skipped.
        if (Count == 0 || I.Pixels.size() != Count || Data.size() + 2 + Count > Room) continue;
        Data.push_back(I.Width);
        Data.push_back(I.Height);
        Data.insert(Data.end(), I.Pixels.begin(), I.Pixels.end());
    }
    // With no usable image the property goes altogether, so an earlier icon does not linger.
    if (Data.empty())
        XDeleteProperty(D, W, NetWmIcon);
    else
        XChangeProperty(D, W, NetWmIcon, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(Data.data()),
                        static_cast<int>(Data.size()));
    XFlush(D);
}

// The monitor requests came with RandR 1.5, so an older version counts as having none.
bool HasRandRMonitors(Display* D) {
    int Events = 0, Errors = 0, Major = 0, Minor = 0;
    return XRRQueryExtension(D, &Events, &Errors) && XRRQueryVersion(D, &Major, &Minor) &&
           (Major > 1 || (Major == 1 && Minor >= 5));
}

// RandR must be what HasRandRMonitors said for this display. Without it the whole screen is one
// monitor. With it the primary is put first and the others keep their order: A, B, C with B
// primary gives B, A, C. The list is empty if the server gives no monitors.
std::vector<TRect> ReadMonitors(Display* D, bool RandR) {
    std::vector<TRect> Found;
    const int Screen = DefaultScreen(D);
    if (!RandR) {
        Found.push_back(Rect(0, 0, DisplayWidth(D, Screen), DisplayHeight(D, Screen)));
        return Found;
    }
    int Count = 0;
    if (XRRMonitorInfo* M = XRRGetMonitors(D, RootWindow(D, Screen), True, &Count)) {
        for (int I = 0; I < Count; ++I) {
            const TRect R = Bounds(M[I].x, M[I].y, M[I].width, M[I].height);
            if (M[I].primary)
                Found.insert(Found.begin(), R);
            else
                Found.push_back(R);
        }
        XRRFreeMonitors(M);
    }
    return Found;
}

// The property holds x, y, width and height for each desktop in turn. For desktop 2 it takes 12
// values and uses those from the ninth on. If there are fewer, the result is an empty rectangle.
TRect ReadDesktopWorkArea(Display* D) {
    const ::Window Root = DefaultRootWindow(D);
    const auto Cardinals = [&](const char* Name, long Count) {
        std::vector<long> Values;
        Atom Type = None;
        int Format = 0;
        unsigned long N = 0, After = 0;
        unsigned char* Data = nullptr;
        const Atom Property = XInternAtom(D, Name, True);
        if (Property != None &&
            XGetWindowProperty(D, Root, Property, 0, Count, False, XA_CARDINAL, &Type, &Format, &N,
                               &After, &Data) == Success &&
            Data != nullptr && Format == 32)
            Values.assign(reinterpret_cast<long*>(Data), reinterpret_cast<long*>(Data) + N);
        if (Data != nullptr) XFree(Data);
        return Values;
    };
    const std::vector<long> Desktop = Cardinals("_NET_CURRENT_DESKTOP", 1);
    // The clamp keeps an odd desktop number from giving a negative offset or a huge read; without
    // a current desktop the first is taken.
    const long Index = Desktop.empty() ? 0 : std::clamp(Desktop[0], 0L, 1023L);
    const std::vector<long> Areas = Cardinals("_NET_WORKAREA", 4 * (Index + 1));
    if (Areas.size() < static_cast<size_t>(4 * (Index + 1))) return {};
    const long* Area = Areas.data() + 4 * Index;
    return Bounds(static_cast<int>(Area[0]), static_cast<int>(Area[1]), static_cast<int>(Area[2]),
                  static_cast<int>(Area[3]));
}

// The work area spans the desktop, so each monitor gets its share of it, or its whole rectangle
// where the two do not meet. The first entry alone is marked, which fits the order ReadMonitors
// gives.
std::vector<TMonitorInfo> WithWorkAreas(const std::vector<TRect>& Monitors, const TRect& WorkArea) {
    std::vector<TMonitorInfo> List;
    for (const TRect& R : Monitors) {
        const TRect Work = IntersectRect(WorkArea, R);
        List.push_back({R, Work.IsEmpty() ? R : Work, List.empty()});
    }
    return List;
}

// The position is filled in even when the button is up; false can also mean that the pointer is on
// another screen.
bool PointerHeld(Display* D, int& RootX, int& RootY) {
    ::Window Root = 0, Child = 0;
    int WinX = 0, WinY = 0;
    unsigned Mask = 0;
    if (!XQueryPointer(D, DefaultRootWindow(D), &Root, &Child, &RootX, &RootY, &WinX, &WinY, &Mask))
        return false;
    return (Mask & Button1Mask) != 0;
}

unsigned ModifiersOf(unsigned State) {
    unsigned M = 0;
    if (State & ShiftMask) M |= wmShift;
    if (State & Mod1Mask) M |= wmAlt;
    if (State & ControlMask) M |= wmCtrl;
    return M;
}

// Turns a key press or release into an event, or returns false and leaves E alone when the key has
// no symbol. Shift with the a key gives the key a and the text A; a release carries no text.
bool TranslateKey(XKeyEvent Key, uint32_t WindowId, TWindowEvent& E) {
    KeySym Sym = NoSymbol;
    char Latin[8];
    XLookupString(&Key, Latin, sizeof Latin, &Sym, nullptr);
    if (Sym == NoSymbol) return false;
    E = TWindowEvent{};
    E.Kind = Key.type == KeyPress ? TWindowEventKind::KeyDown : TWindowEventKind::KeyUp;
    E.WindowId = WindowId;
    // The key itself is its symbol without modifiers; the text is what they make of it.
    E.Key = static_cast<unsigned>(XLookupKeysym(&Key, 0));
    E.Modifiers = ModifiersOf(Key.state);
    E.X = Key.x;
    E.Y = Key.y;
    if (E.Kind != TWindowEventKind::KeyDown) return true;
    // The character the key symbol stands for; with Ctrl, a letter types its control character,
    // as in a terminal.
    char Utf8[8] = {};
    // The returned length counts the closing zero, so 1 or less means that the symbol stands for
    // no character, as with the arrow keys.
    if (xkb_keysym_to_utf8(static_cast<xkb_keysym_t>(Sym), Utf8, sizeof Utf8) <= 1) return true;
    E.Text = Utf8;
    if (E.Text == "\x7f") E.Text.clear(); // Delete types nothing
    const char C = E.Text.size() == 1 ? E.Text[0] : 0;
    // Keeping the low five bits turns c (0x63) and C (0x43) alike into 3, the control character of
    // Ctrl+C.
    if ((Key.state & ControlMask) && ((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z')))
        E.Text = std::string(1, static_cast<char>(C & 0x1F));
    return true;
}

// An expose is answered if the server sent it before it reached the put and a single one of the
// rectangles covers it. One covered only by two together stays.
bool Answers(const XExposeEvent& E, unsigned long FirstRequest, const std::vector<TRect>& Rects) {
    // The signed difference keeps the order right when the counter wraps. With a first request of
    // 120, an expose of serial 118 gives -2 and may be dropped, while one of 120 is kept.
    if (static_cast<long>(E.serial - FirstRequest) >= 0) return false;
    const TRect R = Bounds(E.x, E.y, E.width, E.height);
    return std::any_of(Rects.begin(), Rects.end(),
                       [&](const TRect& Done) { return IntersectRect(Done, R) == R; });
}

namespace {
// Carries the search through the single pointer Xlib hands its predicate. The rectangles stay the
// caller's, so this must not outlive the call.
struct TPut {
    ::Window Window;
    unsigned long FirstRequest;
    const std::vector<TRect>* Rects;
};

// Xlib calls this while it searches its queue, so it must not call Xlib itself.
Bool AnsweredExpose(Display*, XEvent* E, XPointer Arg) {
    const auto& Put = *reinterpret_cast<const TPut*>(Arg);
    return E->type == Expose && E->xexpose.window == Put.Window &&
                   Answers(E->xexpose, Put.FirstRequest, *Put.Rects)
               ? True
               : False;
}
} // namespace

// Takes matching events out one at a time, without waiting for more, and leaves the others in the
// queue in their order.
void DropAnsweredExposes(Display* D, ::Window W, unsigned long FirstRequest,
                         const std::vector<TRect>& Rects) {
    TPut Put{W, FirstRequest, &Rects};
    XEvent Answered;
    while (XCheckIfEvent(D, &Answered, AnsweredExpose, reinterpret_cast<XPointer>(&Put))) continue;
}

void ApplyShape(Display* D, ::Window W, const TShapeMask& Mask) {
    // An empty mask takes the shape away, which makes the window a full rectangle again.
    if (Mask.Width() <= 0 || Mask.Height() <= 0) {
        XShapeCombineMask(D, W, ShapeBounding, 0, 0, None, ShapeSet);
        XFlush(D);
        return;
    }
    // The bits must be laid out as X bitmaps are: one per pixel, the lowest bit leftmost, rows
    // padded to whole bytes.
    const Pixmap Bits = XCreateBitmapFromData(
        D, W, reinterpret_cast<const char*>(Mask.Bits().data()),
        static_cast<unsigned>(Mask.Width()), static_cast<unsigned>(Mask.Height()));
    if (Bits == None) return;
    XShapeCombineMask(D, W, ShapeBounding, 0, 0, Bits, ShapeSet);
    // The server has made its own region of the bitmap by then, so the bitmap is no longer needed.
    XFreePixmap(D, Bits);
    XFlush(D);
}

namespace {
std::string_view TrimBlanks(std::string_view S) {
    const size_t First = S.find_first_not_of(" \t\r");
    if (First == std::string_view::npos) return {};
    return S.substr(First, S.find_last_not_of(" \t\r") - First + 1);
}
} // namespace

// Goes through the resources line by line, and the last match wins. The name must be exactly
// Xft.dpi; the value comes back as text, not checked to be a number, so "Xft.dpi:\t96" gives "96".
std::optional<std::string> XftDpi(std::string_view Resources) {
    std::optional<std::string> Dpi;
    while (!Resources.empty()) {
        // A last line without a line break ends at the end of the text, and the smaller of the two
        // lengths below keeps the removal within it.
        const size_t End = std::min(Resources.find('\n'), Resources.size());
        const std::string_view Line = Resources.substr(0, End);
        Resources.remove_prefix(std::min(End + 1, Resources.size()));
        const size_t Colon = Line.find(':');
        if (Colon == std::string_view::npos || TrimBlanks(Line.substr(0, Colon)) != "Xft.dpi")
            continue;
        Dpi = std::string(TrimBlanks(Line.substr(Colon + 1)));
    }
    return Dpi;
}

// The string belongs to the display and is not freed here. Xlib read it when the connection was
// opened, so a later change of the resources does not show.
std::optional<std::string> XftDpi(Display* D) {
    const char* Resources = D != nullptr ? XResourceManagerString(D) : nullptr;
    if (Resources == nullptr) return std::nullopt;
    return XftDpi(std::string_view(Resources));
}

} // namespace x11
