// The native backend: windows on X through Xlib, with nothing between. A window lends its backing
// store a MIT-SHM segment to paint into, and a present is a shared-memory put of the changed
// rectangles from there: no copy into a window surface, no fresh memory for every size. The X
// server reads a segment after the put request, not during it: it says when it is done with a
// completion event, and the segment is not written before that (TPixelMemory::BeforeWrite).
// Where MIT-SHM cannot be used (a display on another machine), presents are plain image puts.
#include "window/ShapeMask.h"
#include "window/VisualPixels.h"
#include "window/WindowSystem.h"
#include "window/X11Shared.h"
#include "window/X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A pointer move of at least this many pixels with the button held turns a pending move into a
// window-manager move.
// Two presses of a button this close in time and place are a double click.
constexpr Time DoubleClickMs = 500;
constexpr int DoubleClickDistance = 4;
// The largest size of a window in the X protocol: what a window with a most of one side only
// tells as the most of the other.
constexpr int LargestSize = 32767;
// Exposes gathered per window until the X server's last of a series; past these, one rectangle
// holds them all.

// The atoms the backend uses, interned together in one round trip.
enum TAtom {
    aWmProtocols,
    aWmDeleteWindow,
    aWmState,
    aNetWmPing,
    aNetSupportingWmCheck,
    aNetWmName,
    aNetWmPid,
    aNetWmIcon,
    aNetWmState,
    aNetWmStateMaximizedVert,
    aNetWmStateMaximizedHorz,
    aNetWmStateHidden,
    aNetWmWindowType,
    aNetWmWindowTypeNormal,
    aMotifWmHints,
    aUtf8String,
    AtomCount
};
const char* const AtomNames[AtomCount] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "WM_STATE",
    "_NET_WM_PING",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_NAME",
    "_NET_WM_PID",
    "_NET_WM_ICON",
    "_NET_WM_STATE",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_MOTIF_WM_HINTS",
    "UTF8_STRING",
};

// A shared-memory segment the X server has attached, with an image over it.
struct TSegment {
    Display* D = nullptr;
    XShmSegmentInfo Info{};
    XImage* Image = nullptr;
    // A put from it that the X server has not said it finished.
    bool Busy = false;

    TSegment() = default;
    TSegment(const TSegment&) = delete;
    TSegment& operator=(const TSegment&) = delete;
    ~TSegment() {
        if (Image != nullptr) {
            XShmDetach(D, &Info);
            Image->data = nullptr; // the segment's memory is not Xlib's to free
            XDestroyImage(Image);
        }
        if (Info.shmaddr != nullptr && Info.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(Info.shmaddr);
    }
    const uint32_t* Begin() const { return reinterpret_cast<const uint32_t*>(Info.shmaddr); }
    const uint32_t* End() const {
        return Begin() + static_cast<size_t>(Image->bytes_per_line / 4) * Image->height;
    }
};

class TNativeWindow;

// Lives as long as the window system or any of its windows, whichever is last: it holds the
// connection.
struct TX11Context {
    ~TX11Context() {
        if (D == nullptr) return;
        for (const auto& [Kind, C] : Cursors) XFreeCursor(D, C);
        if (ColourMap != None) XFreeColormap(D, ColourMap);
        XCloseDisplay(D);
    }
    Display* D = nullptr;
    int Screen = 0;
    ::Window Root = None;
    // The true-colour visual the windows draw on, its colour map when it is not the screen's
    // default visual, and how the store's XRGB pixels become its own.
    Visual* TheVisual = nullptr;
    int Depth = 0;
    Colormap ColourMap = None;
    TPixelConverter Converter;
    Atom Atoms[AtomCount] = {};
    bool Shm = false;
    int CompletionType = -1; // the event type of a put's completion
    int RandREvents = -1;    // the first RandR event type; -1 without RandR
    std::map<::Window, TNativeWindow*> Windows;
    std::map<ShmSeg, TSegment*> Segments; // by the X server's id
    std::deque<TWindowEvent> Queue;       // translated and made up, in order
    std::map<TSystemCursor, Cursor> Cursors;
    std::atomic<bool> QuitPosted{false};
    // The desktop's work area (EWMH), read at most once between two looks at the event queue, as
    // the SDL backend does; empty where none is set.
    std::optional<TRect> DesktopWorkArea;
    // The monitors' areas, the primary one first, until RandR reports a change.
    std::optional<std::vector<TRect>> MonitorAreas;

    Atom A(TAtom Which) const { return Atoms[Which]; }
    void Push(const TWindowEvent& E) { Queue.push_back(E); }

    // Returns once the X server has finished every put from Segment. The completion event the
    // last put asked for usually came in with the events since; otherwise a round trip tells: a
    // put the server has answered past is done (and a put that failed, which sends no
    // completion, is not waited for).
    void WaitIdle(TSegment& Segment) {
        XEvent E;
        while (Segment.Busy && XCheckIfEvent(D, &E, IsCompletion, reinterpret_cast<XPointer>(this)))
            Completed(E);
        if (!Segment.Busy) return;
        XSync(D, False);
        while (XCheckIfEvent(D, &E, IsCompletion, reinterpret_cast<XPointer>(this))) Completed(E);
        Segment.Busy = false;
    }
    void Completed(const XEvent& E) {
        const auto& Done = reinterpret_cast<const XShmCompletionEvent&>(E);
        if (auto It = Segments.find(Done.shmseg); It != Segments.end()) It->second->Busy = false;
    }
    static Bool IsCompletion(Display*, XEvent* E, XPointer Arg) {
        return E->type == reinterpret_cast<TX11Context*>(Arg)->CompletionType ? True : False;
    }

    const std::vector<TRect>& MonitorList();
    TRect PrimaryMonitor() {
        const std::vector<TRect>& List = MonitorList();
        return List.empty() ? TRect{} : List.front();
    }
    // Every monitor with the part of it that the desktop's work area covers (all of it where
    // that is nothing).
    std::vector<TMonitorInfo> Monitors();
};

const std::vector<TRect>& TX11Context::MonitorList() {
    if (!MonitorAreas) MonitorAreas = x11::ReadMonitors(D, RandREvents >= 0);
    return *MonitorAreas;
}

std::vector<TMonitorInfo> TX11Context::Monitors() {
    if (!DesktopWorkArea) DesktopWorkArea = x11::ReadDesktopWorkArea(D);
    return x11::WithWorkAreas(MonitorList(), *DesktopWorkArea);
}

// Memory of a window's segment lent to its backing store.
struct TLentSegment : TPixelMemory {
    TLentSegment(std::shared_ptr<TX11Context> C, std::shared_ptr<TSegment> S)
        : Context(std::move(C)), Segment(std::move(S)) {
        Pixels = reinterpret_cast<uint32_t*>(Segment->Info.shmaddr);
        Width = Segment->Image->width;
        Height = Segment->Image->height;
        Pitch = Segment->Image->bytes_per_line / 4;
    }
    void BeforeWrite() override { Context->WaitIdle(*Segment); }
    std::shared_ptr<TX11Context> Context;
    std::shared_ptr<TSegment> Segment;
};

class TNativeWindow : public TX11Window {
public:
    TNativeWindow(std::shared_ptr<TX11Context> Context, ::Window Window, const TRect& Bounds)
        : FContext(std::move(Context)),
          FWindow(Window), FPosition{Bounds.Left, Bounds.Top}, FSize{std::max(1, Bounds.Width()),
                                                                     std::max(1, Bounds.Height())},
          FReported(FSize), FReportedPlace(FPosition) {
        FContext->Windows[FWindow] = this;
        XGCValues V{};
        V.graphics_exposures = False;
        FGc = XCreateGC(FContext->D, FWindow, GCGraphicsExposures, &V);
        TellPosition();
        StartStates();
    }
    ~TNativeWindow() override {
        FContext->Windows.erase(FWindow);
        Display* D = FContext->D;
        XFreeGC(D, FGc);
        XDestroyWindow(D, FWindow);
        XFlush(D);
    }

    uint32_t Id() const override { return static_cast<uint32_t>(FWindow); }

    void SetTitle(const std::string& Title) override {
        Display* D = FContext->D;
        XChangeProperty(D, FWindow, FContext->A(aNetWmName), FContext->A(aUtf8String), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(Title.data()),
                        static_cast<int>(Title.size()));
        // The older name, for whatever reads only that: in the text encoding X gives it.
        char* Text = const_cast<char*>(Title.c_str());
        XTextProperty Name{};
        if (Xutf8TextListToTextProperty(D, &Text, 1, XStdICCTextStyle, &Name) >= Success) {
            XSetWMName(D, FWindow, &Name);
            XSetWMIconName(D, FWindow, &Name);
            XFree(Name.value);
        }
        XFlush(D);
    }

    void SetIcon(const std::vector<TArgbImage>& Images) override {
        x11::SetIcon(FContext->D, FWindow, FContext->A(aNetWmIcon), Images);
    }

    TRect Bounds() const override { return ::Bounds(FPosition.X, FPosition.Y, FSize.X, FSize.Y); }

    void SetBounds(const TRect& R) override {
        const TRect Now = Bounds();
        const bool Place = NoteBoundsRequest(R, Now);
        const TPoint Size{std::max(1, R.Width()), std::max(1, R.Height())};
        const bool Sized = Size.X != FSize.X || Size.Y != FSize.Y;
        Display* D = FContext->D;
        if (Place) FPosition = {R.Left, R.Top};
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
        if (Place) TellPosition();
        // The size comes back as a configure event, and the exposes of what grew with it: a round
        // trip has them here for the next look at the queue, which handles them with the request.
        if (Sized)
            XSync(D, False);
        else
            XFlush(D);
    }

    void SetBorderless(bool Borderless) override {
        // The Motif hints: flags (decorations given), functions, decorations, input mode, status.
        const long Hints[5] = {2, 0, Borderless ? 0 : 1, 0, 0};
        XChangeProperty(FContext->D, FWindow, FContext->A(aMotifWmHints),
                        FContext->A(aMotifWmHints), 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(Hints), 5);
        XFlush(FContext->D);
    }

    void SetSizeLimits(int MinWidth, int MinHeight, int MaxWidth, int MaxHeight) override {
        const int MinW = std::max(1, MinWidth), MinH = std::max(1, MinHeight);
        const TLimits Limits{MinW, MinH, MaxWidth > 0 ? std::max(MaxWidth, MinW) : 0,
                             MaxHeight > 0 ? std::max(MaxHeight, MinH) : 0};
        if (Limits == FLimits) return;
        FLimits = Limits;
        TellPosition();
        XFlush(FContext->D);
    }

    void Show() override {
        XMapRaised(FContext->D, FWindow);
        XFlush(FContext->D);
    }
    void Hide() override {
        XWithdrawWindow(FContext->D, FWindow, FContext->Screen);
        XFlush(FContext->D);
    }

    void Present(const TPixelView& Buffer, const std::vector<TRect>& Rects) override {
        if (Buffer.Pixels == nullptr) return;
        const TRect Limit =
            IntersectRect(Rect(0, 0, FSize.X, FSize.Y), Rect(0, 0, Buffer.Width, Buffer.Height));
        std::vector<TRect> Done;
        for (const TRect& Area : Rects)
            if (const TRect R = IntersectRect(Area, Limit); !R.IsEmpty()) Done.push_back(R);
        if (Done.empty()) return;
        Display* D = FContext->D;
        // The mask goes first, so that newly shown key pixels never flash up.
        if (FShaped && FMask.Update(Buffer, Done, FKey)) x11::ApplyShape(D, FWindow, FMask);
        const unsigned long FirstRequest = NextRequest(D);
        std::shared_ptr<TSegment> Segment = FSegment.lock();
        if (Segment && Buffer.Pixels >= Segment->Begin() && Buffer.Pixels < Segment->End() &&
            Buffer.Pitch * 4 == Segment->Image->bytes_per_line) {
            const auto Offset = static_cast<size_t>(Buffer.Pixels - Segment->Begin());
            const int X0 = static_cast<int>(Offset % static_cast<size_t>(Buffer.Pitch));
            const int Y0 = static_cast<int>(Offset / static_cast<size_t>(Buffer.Pitch));
            for (size_t I = 0; I < Done.size(); ++I) {
                const TRect& R = Done[I];
                // The last put asks for the completion event: the server takes requests in order.
                XShmPutImage(D, FWindow, FGc, Segment->Image, X0 + R.Left, Y0 + R.Top, R.Left,
                             R.Top, static_cast<unsigned>(R.Width()),
                             static_cast<unsigned>(R.Height()), I + 1 == Done.size());
            }
            Segment->Busy = true;
        } else if (!PutConverted(Buffer, Limit, Done)) {
            PutPlain(Buffer, Done);
        }
        XFlush(D);
        // The exposes that these pixels answer would only have them shown again: those already
        // queued go now, those still on their way when they come.
        x11::DropAnsweredExposes(D, FWindow, FirstRequest, Done);
        if (FPuts.size() == MaxPutsKept) FPuts.pop_front();
        FPuts.push_back({FirstRequest, std::move(Done)});
    }

    // The window keeps no copy of what it shows: its store paints where the pixels go out from.
    TPixelView Shown() const override { return {}; }

    // Memory in the visual's own layout only: pixels that are converted on the way out are
    // painted into the store's memory, and the window keeps a segment of its own to put them from.
    std::unique_ptr<TPixelMemory> LendPixels(int Width, int Height) override {
        if (!FContext->Shm || !FContext->Converter.Identity() || Width <= 0 || Height <= 0)
            return nullptr;
        auto Segment = MakeSegment(Width, Height);
        if (!Segment) return nullptr;
        FSegment = Segment;
        return std::make_unique<TLentSegment>(FContext, std::move(Segment));
    }

    void SetShape(bool Enabled, uint32_t KeyPixel) override {
        if (!Enabled) {
            if (FShaped) {
                FMask.Clear();
                x11::ApplyShape(FContext->D, FWindow, FMask);
            }
            FShaped = false;
            return;
        }
        FShaped = true;
        FKey = KeyPixel;
        // The window keeps no copy of its pixels: the next present of the whole window builds
        // the mask, and sets it before its pixels go out.
        FMask.Clear();
    }

    void SetKeyAreas(const TKeyAreas& Areas) override { FMask.SetKeyAreas(Areas); }

    // Only a left press that is still held starts a drag; a handler of a release or of another
    // button moves nothing.
    void BeginMove() override {
        if (FLeftPressed) BeginDrag(std::nullopt);
    }
    void BeginResize(TWindowEdge Edge) override {
        if (FLeftPressed) BeginDrag(Edge);
    }

    void SetCursor(TSystemCursor Cursor) override {
        if (FCursor == Cursor) return;
        auto& Slot = FContext->Cursors[Cursor];
        if (Slot == None) Slot = LoadCursor(Cursor);
        XDefineCursor(FContext->D, FWindow, Slot);
        XFlush(FContext->D);
        FCursor = Cursor;
    }

    bool PointerPosition(TPoint& P) const override {
        ::Window Root = 0, Child = 0;
        int RootX = 0, RootY = 0;
        unsigned Mask = 0;
        return XQueryPointer(FContext->D, FWindow, &Root, &Child, &RootX, &RootY, &P.X, &P.Y,
                             &Mask) == True;
    }

    // An X event for this window, translated into what the window system reports.
    void Take(const XEvent& X);

private:
    struct TLimits {
        int MinW = 1, MinH = 1, MaxW = 0, MaxH = 0; // 0: no most
        bool operator==(const TLimits&) const = default;
    };

    bool XHandles(Display*& D, ::Window& W) const override {
        D = FContext->D;
        W = FWindow;
        return true;
    }
    void RequestMaximize() override { AskState(1); }
    void RequestMinimize() override {
        XIconifyWindow(FContext->D, FWindow, FContext->Screen);
        XFlush(FContext->D);
    }
    void RequestRestore() override {
        if (FManagerSays == TNativeWindowState::Minimized) {
            XMapRaised(FContext->D, FWindow);
            XFlush(FContext->D);
        } else if (FManagerSays == TNativeWindowState::Maximized &&
                   State() == TNativeWindowState::Normal) {
            AskState(0);
        }
    }
    // Without a window manager a maximized window fills the monitor that holds most of it.
    TRect WorkArea() const override { return MonitorWorkAreaFor(FContext->Monitors(), Bounds()); }
    void Report(TWindowEventKind Kind) override { Push(Kind); }
    // The state properties as they are now are where the new manager's reports start from.
    void WindowManagerCame() override { FManagerSays = ManagerState(); }

    void Push(TWindowEventKind Kind, int X = 0, int Y = 0) {
        TWindowEvent E;
        E.Kind = Kind;
        E.WindowId = Id();
        E.X = X;
        E.Y = Y;
        FContext->Push(E);
    }

    // Asks the window manager to add (1) or remove (0) both maximized states.
    void AskState(long Add) {
        x11::AskWindowManager(FContext->D, FWindow, "_NET_WM_STATE",
                              {Add, static_cast<long>(FContext->A(aNetWmStateMaximizedVert)),
                               static_cast<long>(FContext->A(aNetWmStateMaximizedHorz)),
                               1 /* an ordinary application asks */, 0});
    }

    // The place and size limits the window manager is told (WM_NORMAL_HINTS): a place the
    // program asked for is the user's, which a manager keeps.
    void TellPosition() {
        XSizeHints* Hints = XAllocSizeHints();
        if (Hints == nullptr) return;
        Hints->flags = PPosition | USPosition | PMinSize;
        Hints->x = FPosition.X;
        Hints->y = FPosition.Y;
        Hints->min_width = FLimits.MinW;
        Hints->min_height = FLimits.MinH;
        if (FLimits.MaxW > 0 || FLimits.MaxH > 0) {
            Hints->flags |= PMaxSize;
            Hints->max_width = FLimits.MaxW > 0 ? FLimits.MaxW : LargestSize;
            Hints->max_height = FLimits.MaxH > 0 ? FLimits.MaxH : LargestSize;
        }
        XSetWMNormalHints(FContext->D, FWindow, Hints);
        XFree(Hints);
    }

    std::shared_ptr<TSegment> MakeSegment(int Width, int Height);

    // Converts the rectangles into the window's segment in the visual's layout and puts them
    // from there; false where that cannot be done (the pixels need no converting, or no
    // segment can be had).
    bool PutConverted(const TPixelView& Buffer, const TRect& Limit,
                      const std::vector<TRect>& Rects) {
        const TPixelConverter& Converter = FContext->Converter;
        if (!FContext->Shm || Converter.Identity()) return false;
        // The segment holds the part of the window the store paints; one far larger than that
        // (the window shrank, as the store gives its own back) goes, as one too small does.
        const long Need = static_cast<long>(Limit.Width()) * Limit.Height();
        const long Held = FOut ? static_cast<long>(FOut->Image->width) * FOut->Image->height : 0;
        if (FOut && (FOut->Image->width < Limit.Width() || FOut->Image->height < Limit.Height() ||
                     (Held >= 1L << 20 && Held > 4 * Need))) {
            FContext->WaitIdle(*FOut);
            FOut.reset();
        }
        if (!FOut) FOut = MakeSegment(Limit.Width(), Limit.Height());
        if (!FOut) return false;
        FContext->WaitIdle(*FOut);
        const size_t Pitch = static_cast<size_t>(FOut->Image->bytes_per_line);
        auto* Out = reinterpret_cast<uint8_t*>(FOut->Info.shmaddr);
        for (const TRect& R : Rects)
            Converter.Convert(Buffer.Pixels + static_cast<size_t>(R.Top) * Buffer.Pitch + R.Left,
                              Buffer.Pitch, R.Width(), R.Height(),
                              Out + static_cast<size_t>(R.Top) * Pitch +
                                  static_cast<size_t>(R.Left) * Converter.BytesPerPixel(),
                              Pitch);
        for (size_t I = 0; I < Rects.size(); ++I) {
            const TRect& R = Rects[I];
            XShmPutImage(FContext->D, FWindow, FGc, FOut->Image, R.Left, R.Top, R.Left, R.Top,
                         static_cast<unsigned>(R.Width()), static_cast<unsigned>(R.Height()),
                         I + 1 == Rects.size());
        }
        FOut->Busy = true;
        return true;
    }

    // Image puts without shared memory, converted into the visual's layout where it differs.
    void PutPlain(const TPixelView& Buffer, const std::vector<TRect>& Rects) {
        const TPixelConverter& Converter = FContext->Converter;
        if (!Converter.Identity()) {
            for (const TRect& R : Rects) {
                const int Bytes = Converter.BytesPerPixel();
                const size_t Pitch = (static_cast<size_t>(R.Width()) * Bytes + 3) & ~size_t{3};
                std::vector<uint8_t> Pixels(Pitch * static_cast<size_t>(R.Height()));
                Converter.Convert(Buffer.Pixels + static_cast<size_t>(R.Top) * Buffer.Pitch +
                                      R.Left,
                                  Buffer.Pitch, R.Width(), R.Height(), Pixels.data(), Pitch);
                XImage* Image = XCreateImage(
                    FContext->D, FContext->TheVisual, static_cast<unsigned>(FContext->Depth),
                    ZPixmap, 0, reinterpret_cast<char*>(Pixels.data()),
                    static_cast<unsigned>(R.Width()), static_cast<unsigned>(R.Height()), 32,
                    static_cast<int>(Pitch));
                if (Image == nullptr) continue;
                XPutImage(FContext->D, FWindow, FGc, Image, 0, 0, R.Left, R.Top,
                          static_cast<unsigned>(R.Width()), static_cast<unsigned>(R.Height()));
                Image->data = nullptr; // the vector's
                XDestroyImage(Image);
            }
            return;
        }
        XImage* Image =
            XCreateImage(FContext->D, FContext->TheVisual, static_cast<unsigned>(FContext->Depth),
                         ZPixmap, 0, reinterpret_cast<char*>(const_cast<uint32_t*>(Buffer.Pixels)),
                         static_cast<unsigned>(Buffer.Width), static_cast<unsigned>(Buffer.Height),
                         32, Buffer.Pitch * 4);
        if (Image == nullptr) return;
        for (const TRect& R : Rects)
            XPutImage(FContext->D, FWindow, FGc, Image, R.Left, R.Top, R.Left, R.Top,
                      static_cast<unsigned>(R.Width()), static_cast<unsigned>(R.Height()));
        Image->data = nullptr; // the buffer is not Xlib's to free
        XDestroyImage(Image);
    }

    Cursor LoadCursor(TSystemCursor Which) const {
        // The theme's cursor by its name first, then the X core cursor of that shape.
        const char* Name = "left_ptr";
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

    // The window where a drag done here puts it with the pointer at (RootX, RootY).
    void FollowPointer(int RootX, int RootY);
    void ReportPlace(const TPoint& Place);
    // Without a window manager the program gives its windows the keyboard: when one is shown,
    // and when it is clicked.
    void TakeFocus() {
        if (Manager() != None) return;
        XSetInputFocus(FContext->D, FWindow, RevertToParent, CurrentTime);
        XFlush(FContext->D);
    }
    void Exposed(const XExposeEvent& X);
    void ReportExposed();
    void Configured(const XConfigureEvent& X);
    void PropertyChanged(Atom Property);
    void Pointer(const XEvent& X);
    // A press held on the window ended without a release: the drag it began ends here, and the
    // press with it.
    void LosePointer() {
        if (FHeld == 0) return;
        FLost |= std::exchange(FHeld, 0);
        FLeftPressed = false;
        EndDrag();
        Push(TWindowEventKind::CaptureLost);
    }
    void Key(const XKeyEvent& X);
    // The state the window manager gives the window in its properties.
    TNativeWindowState ManagerState() const;
    std::shared_ptr<TX11Context> FContext;
    ::Window FWindow;
    GC FGc = nullptr;
    TPoint FPosition; // the client area's origin on the screen
    TPoint FSize;
    TPoint FReported;      // the size last reported
    TPoint FReportedPlace; // and the place
    // Sizes asked for that no configure event has answered yet, oldest first.
    std::deque<TPoint> FRequested;
    bool FReparented = false; // a window manager's frame holds the window
    TLimits FLimits;
    std::weak_ptr<TSegment> FSegment; // the segment last lent
    // Where pixels converted into the visual's layout are put from (MIT-SHM), or null.
    std::shared_ptr<TSegment> FOut;
    bool FShaped = false;
    uint32_t FKey = 0;
    TShapeMask FMask;
    std::optional<TSystemCursor> FCursor;
    std::vector<TRect> FExposed;
    // The last presents, for the exposes they answer.
    struct TPut {
        unsigned long FirstRequest;
        std::vector<TRect> Rects;
    };
    static constexpr size_t MaxPutsKept = 4;
    std::deque<TPut> FPuts;
    TNativeWindowState FManagerSays = TNativeWindowState::Normal;
    bool FLeftPressed = false;
    unsigned FHeld = 0; // the buttons pressed on the window and not yet released, as ButtonBit
    unsigned FLost = 0; // the buttons whose press ended when the pointer was lost
    // The last press, for double clicks.
    Time FLastPressTime = 0;
    unsigned FLastPressButton = 0;
    TPoint FLastPress;
    int FClicks = 0;
};

std::shared_ptr<TSegment> TNativeWindow::MakeSegment(int Width, int Height) {
    Display* D = FContext->D;
    auto Segment = std::make_unique<TSegment>();
    Segment->D = D;
    XImage* Image = XShmCreateImage(D, FContext->TheVisual, static_cast<unsigned>(FContext->Depth),
                                    ZPixmap, nullptr, &Segment->Info, static_cast<unsigned>(Width),
                                    static_cast<unsigned>(Height));
    if (Image == nullptr) return nullptr;
    const size_t Bytes = static_cast<size_t>(Image->bytes_per_line) * Image->height;
    Segment->Info.shmid = shmget(IPC_PRIVATE, Bytes, IPC_CREAT | 0600);
    Segment->Info.shmaddr = Segment->Info.shmid >= 0
                                ? static_cast<char*>(shmat(Segment->Info.shmid, nullptr, 0))
                                : reinterpret_cast<char*>(-1);
    if (Segment->Info.shmaddr == reinterpret_cast<char*>(-1)) {
        if (Segment->Info.shmid >= 0) shmctl(Segment->Info.shmid, IPC_RMID, nullptr);
        XDestroyImage(Image);
        return nullptr;
    }
    Image->data = Segment->Info.shmaddr;
    // The pages are put in place at once: the first paint into them would otherwise take a page
    // fault for every 4 KB. A kernel without the request leaves them to those faults.
#ifdef MADV_POPULATE_WRITE
    madvise(Segment->Info.shmaddr, Bytes, MADV_POPULATE_WRITE);
#endif
    Segment->Info.readOnly = True;
    XShmAttach(D, &Segment->Info);
    Segment->Image = Image;
    // Once the server has attached it, the segment goes when the last of the two lets go, even
    // when this process ends without a word.
    XSync(D, False);
    shmctl(Segment->Info.shmid, IPC_RMID, nullptr);
    FContext->Segments[Segment->Info.shmseg] = Segment.get();
    return std::shared_ptr<TSegment>(Segment.release(), [Context = FContext](TSegment* S) {
        Context->Segments.erase(S->Info.shmseg);
        delete S;
    });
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

void TNativeWindow::FollowPointer(int RootX, int RootY) {
    const TRect To =
        DragBounds(RootX, RootY, {FLimits.MinW, FLimits.MinH, FLimits.MaxW, FLimits.MaxH});
    if (To == Bounds()) return;
    if (Resizing()) {
        SetBounds(To);
    } else {
        FPosition = {To.Left, To.Top};
        XMoveWindow(FContext->D, FWindow, To.Left, To.Top);
        XFlush(FContext->D);
    }
    ReportPlace({To.Left, To.Top});
}

void TNativeWindow::ReportPlace(const TPoint& Place) {
    if (Place.X == FReportedPlace.X && Place.Y == FReportedPlace.Y) return;
    FReportedPlace = Place;
    Push(TWindowEventKind::Moved, Place.X, Place.Y);
}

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
        if (!Down && (FLost & ButtonBit(Button))) {
            FLost &= ~ButtonBit(Button);
            return;
        }
        FLeftPressed = Down && Button == wbLeft;
        if (Down) {
            FHeld |= ButtonBit(Button);
            FLost &= ~ButtonBit(Button);
        } else {
            FHeld &= ~ButtonBit(Button);
        }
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
            FLeftPressed = false;
            FHeld &= ~ButtonBit(wbLeft);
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

class TX11WindowSystem : public IWindowSystem {
public:
    explicit TX11WindowSystem(std::shared_ptr<TX11Context> Context)
        : FContext(std::move(Context)) {}
    TX11WindowSystem(const TX11WindowSystem&) = delete;
    TX11WindowSystem& operator=(const TX11WindowSystem&) = delete;

    std::unique_ptr<INativeWindow> CreateWindow(const std::string& Title, const TRect& Bounds,
                                                bool Borderless) override;

    TRect ScreenRect() const override { return FContext->PrimaryMonitor(); }

    TRect WorkArea() const override {
        const std::vector<TMonitorInfo> List = FContext->Monitors();
        return List.empty() ? TRect{} : List.front().WorkArea;
    }
    std::vector<TMonitorInfo> Monitors() const override { return FContext->Monitors(); }

    bool WaitEvent(TWindowEvent& Event, int TimeoutMs) override {
        const auto Now = [] {
            timespec T{};
            clock_gettime(CLOCK_MONOTONIC, &T);
            return static_cast<long long>(T.tv_sec) * 1000 + T.tv_nsec / 1000000;
        };
        const long long Deadline = Now() + std::max(0, TimeoutMs);
        for (;;) {
            if (PollEvent(Event)) return true;
            int Left = -1;
            if (TimeoutMs >= 0) {
                const long long At = Now();
                if (At >= Deadline) return false;
                Left = static_cast<int>(Deadline - At);
            }
            // What a wait for a completion read in since the last look ends the wait at once.
            if (XEventsQueued(FContext->D, QueuedAfterFlush) > 0) continue;
            x11::WaitReadable(ConnectionNumber(FContext->D), Left);
        }
    }

    // Everything queued, without waiting: a quit signal or request first, then what is already
    // translated, then what the X connection has brought in.
    bool PollEvent(TWindowEvent& Event) override {
        FContext->DesktopWorkArea.reset();
        if (x11::TQuitSignals::Take() || FContext->QuitPosted.exchange(false)) {
            Event = TWindowEvent{};
            Event.Kind = TWindowEventKind::Quit;
            return true;
        }
        for (;;) {
            if (!FContext->Queue.empty()) {
                Event = std::move(FContext->Queue.front());
                FContext->Queue.pop_front();
                return true;
            }
            if (XPending(FContext->D) == 0) return false;
            XEvent X;
            XNextEvent(FContext->D, &X);
            Translate(X);
        }
    }

    void PostQuit() override {
        FContext->QuitPosted = true;
        x11::Wake();
    }

    // The class layer draws its message boxes itself, in a window of this backend.
    bool ShowMessage(const std::string&, const std::string&, INativeWindow*) override {
        return false;
    }

    int CaptionButtonHeight() const override { return 18; }

    bool HasWindowManager() const override { return x11::WindowManagerRuns(FContext->D); }

    std::optional<std::string> ResourceDpi() const override { return x11::XftDpi(FContext->D); }

private:
    void Translate(XEvent& X) {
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

    std::shared_ptr<TX11Context> FContext;
    x11::TQuitSignals FSignals;
};

std::unique_ptr<INativeWindow>
TX11WindowSystem::CreateWindow(const std::string& Title, const TRect& Bounds, bool Borderless) {
    Display* D = FContext->D;
    XSetWindowAttributes A{};
    // No background: what the window showed stays until the program's pixels arrive, and a
    // window that grows keeps its pixels where they are.
    A.background_pixmap = None;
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
    if (!Class.empty() && Class[0] >= 'a' && Class[0] <= 'z')
        Class[0] = static_cast<char>(Class[0] - 'a' + 'A');
    XClassHint ClassHint{const_cast<char*>(Name.c_str()), const_cast<char*>(Class.c_str())};
    XWMHints WmHints{};
    WmHints.flags = InputHint | StateHint;
    WmHints.input = True;
    WmHints.initial_state = NormalState;
    XSetWMProperties(D, Window, nullptr, nullptr, nullptr, 0, nullptr, &WmHints, &ClassHint);
    Atom Protocols[2] = {FContext->A(aWmDeleteWindow), FContext->A(aNetWmPing)};
    XSetWMProtocols(D, Window, Protocols, 2);
    const long Pid = ::getpid();
    XChangeProperty(D, Window, FContext->A(aNetWmPid), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&Pid), 1);
    const Atom Type = FContext->A(aNetWmWindowTypeNormal);
    XChangeProperty(D, Window, FContext->A(aNetWmWindowType), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&Type), 1);
    auto Native =
        std::make_unique<TNativeWindow>(FContext, Window, ::Bounds(Bounds.Left, Bounds.Top, W, H));
    Native->SetTitle(Title);
    if (Borderless) Native->SetBorderless(true);
    return Native;
}

} // namespace

std::unique_ptr<IWindowSystem> CreateX11WindowSystem(std::string* Error) {
    const auto Fail = [Error](std::string Why) -> std::unique_ptr<IWindowSystem> {
        if (Error != nullptr) *Error = std::move(Why);
        return nullptr;
    };
    if (std::string Why = x11::CannotStart(true); !Why.empty()) return Fail(std::move(Why));
    x11::InstallErrorHandlers();
    auto Context = std::make_shared<TX11Context>();
    Context->D = XOpenDisplay(nullptr);
    if (Context->D == nullptr) {
        return Fail("cannot open display \"" + std::string(XDisplayName(nullptr)) + "\"");
    }
    Display* D = Context->D;
    Context->Screen = DefaultScreen(D);
    Context->Root = RootWindow(D, Context->Screen);
    // The store paints 32-bit XRGB; a true-colour visual of another layout (16-bit displays of
    // remote sessions, 30-bit ones of colour-managed monitors) gets them converted as they go out.
    const std::string Shown = XDisplayName(nullptr);
    XVisualInfo Want{};
    Want.screen = Context->Screen;
    int Count = 0;
    XVisualInfo* Found = XGetVisualInfo(D, VisualScreenMask, &Want, &Count);
    std::vector<TVisualCandidate> Candidates;
    for (int I = 0; I < Count; ++I)
        Candidates.push_back({Found[I].c_class == TrueColor,
                              Found[I].visual == DefaultVisual(D, Context->Screen), Found[I].depth,
                              Found[I].red_mask, Found[I].green_mask, Found[I].blue_mask});
    const int Chosen = ChooseVisual(Candidates);
    TVisualLayout Layout;
    if (Chosen >= 0) {
        const XVisualInfo& V = Found[Chosen];
        Context->TheVisual = V.visual;
        Context->Depth = V.depth;
        Layout = {V.red_mask, V.green_mask, V.blue_mask,
                  V.depth,    32,           ImageByteOrder(D) == MSBFirst};
        int Formats = 0;
        if (XPixmapFormatValues* F = XListPixmapFormats(D, &Formats)) {
            for (int I = 0; I < Formats; ++I)
                if (F[I].depth == V.depth) Layout.BitsPerPixel = F[I].bits_per_pixel;
            XFree(F);
        }
        // A visual other than the screen's default one needs a colour map of its own.
        if (V.visual != DefaultVisual(D, Context->Screen))
            Context->ColourMap = XCreateColormap(D, Context->Root, V.visual, AllocNone);
    }
    if (Found != nullptr) XFree(Found);
    if (Context->TheVisual == nullptr)
        return Fail("cannot use display \"" + Shown + "\": " + NoTrueColourAdvice());
    if (Layout.BitsPerPixel != 8 && Layout.BitsPerPixel != 16 && Layout.BitsPerPixel != 24 &&
        Layout.BitsPerPixel != 32)
        return Fail("cannot use display \"" + Shown + "\": its pixels take " +
                    std::to_string(Layout.BitsPerPixel) + " bits each");
    Context->Converter = TPixelConverter(Layout);
    XInternAtoms(D, const_cast<char**>(AtomNames), AtomCount, False, Context->Atoms);
    int Major = 0, Minor = 0;
    Bool Pixmaps = False;
    int Opcode = 0, FirstEvent = 0, FirstError = 0;
    if (XQueryExtension(D, "MIT-SHM", &Opcode, &FirstEvent, &FirstError) &&
        XShmQueryVersion(D, &Major, &Minor, &Pixmaps)) {
        // A server on another machine has the extension and cannot attach our memory: one
        // small segment tells, before any window counts on it.
        Context->Shm = true;
        Context->CompletionType = XShmGetEventBase(D) + ShmCompletion;
        XShmSegmentInfo Info{};
        Info.shmid = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
        Info.shmaddr = Info.shmid >= 0 ? static_cast<char*>(shmat(Info.shmid, nullptr, 0))
                                       : reinterpret_cast<char*>(-1);
        if (Info.shmaddr == reinterpret_cast<char*>(-1)) {
            Context->Shm = false;
        } else {
            static bool Refused;
            Refused = false;
            XSync(D, False);
            const auto Previous = XSetErrorHandler([](Display*, XErrorEvent*) {
                Refused = true;
                return 0;
            });
            XShmAttach(D, &Info);
            XSync(D, False);
            XSetErrorHandler(Previous);
            if (!Refused) XShmDetach(D, &Info);
            XSync(D, False);
            Context->Shm = !Refused;
            shmdt(Info.shmaddr);
        }
        if (Info.shmid >= 0) shmctl(Info.shmid, IPC_RMID, nullptr);
    }
    // The monitors come from RandR 1.5; an older server is one screen.
    int Events = 0, Errors = 0, RandRMajor = 0, RandRMinor = 0;
    if (XRRQueryExtension(D, &Events, &Errors) && XRRQueryVersion(D, &RandRMajor, &RandRMinor) &&
        (RandRMajor > 1 || (RandRMajor == 1 && RandRMinor >= 5))) {
        Context->RandREvents = Events;
        XRRSelectInput(D, Context->Root, RRScreenChangeNotifyMask);
    }
    // The root's configure events tell of changed monitors, its property changes of a window
    // manager that starts.
    XSelectInput(D, Context->Root, StructureNotifyMask | PropertyChangeMask);
    // A display whose screen has no output switched on shows nothing.
    if (Context->PrimaryMonitor().IsEmpty())
        return Fail("cannot use display \"" + Shown + "\": its screen has no output switched on");
    // Keys held down repeat as presses alone, without a release before each.
    XkbSetDetectableAutoRepeat(D, True, nullptr);
    return std::make_unique<TX11WindowSystem>(std::move(Context));
}
