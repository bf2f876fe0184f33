#pragma once
// The native backend's own parts, shared by its rooms: the connection and what the windows share
// (TX11Context), the shared-memory segments, the window (TNativeWindow) and the window system.
// Internal to the native backend: X11WindowSystem.cpp (the window system and its event queue),
// X11NativeConnect.cpp (opening the display, choosing the visual, MIT-SHM and RandR),
// X11NativeWindows.cpp (making a window, who it is, its place, size, limits, states asked of the
// window manager, cursor), X11NativePixels.cpp (presents, lent segments, the shape),
// X11NativeEvents.cpp (X events translated into the window system's) and X11NativeDrag.cpp (a
// move or resize the program does itself).
#include "window/ShapeMask.h"
#include "window/VisualPixels.h"
#include "window/WindowSystem.h"
#include "window/X11Shared.h"
#include "window/X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace x11native {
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
    TNativeWindow(std::shared_ptr<TX11Context> Context, ::Window Window, const TRect& Bounds);
    ~TNativeWindow() override;

    uint32_t Id() const override { return static_cast<uint32_t>(FWindow); }

    void SetTitle(const std::string& Title) override;

    void SetIcon(const std::vector<TArgbImage>& Images) override;

    TRect Bounds() const override { return ::Bounds(FPosition.X, FPosition.Y, FSize.X, FSize.Y); }

    void SetBounds(const TRect& R) override;

    void SetBorderless(bool Borderless) override;

    void SetSizeLimits(const TSizeLimits& Asked) override;

    void Show() override {
        XMapRaised(FContext->D, FWindow);
        XFlush(FContext->D);
    }
    void Hide() override {
        XWithdrawWindow(FContext->D, FWindow, FContext->Screen);
        XFlush(FContext->D);
    }

    void Present(const TPixelView& Buffer, const std::vector<TRect>& Rects) override;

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

    void SetShape(bool Enabled, uint32_t KeyPixel) override;
    void SetKeyAreas(const TKeyAreas& Areas) override { FMask.SetKeyAreas(Areas); }

    // Only a left press that is still held starts a drag; a handler of a release or of another
    // button moves nothing.
    void BeginMove() override {
        if (Presses().LeftPressHeld()) BeginDrag(std::nullopt);
    }
    void BeginResize(TWindowEdge Edge) override {
        if (Presses().LeftPressHeld()) BeginDrag(Edge);
    }

    void SetCursor(TSystemCursor Cursor) override;

    bool PointerPosition(TPoint& P) const override;

    // An X event for this window, translated into what the window system reports.
    void Take(const XEvent& X);

private:
    bool XHandles(Display*& D, ::Window& W) const override {
        D = FContext->D;
        W = FWindow;
        return true;
    }
    void RequestMaximize() override { AskState(1); }
    void RequestMinimize() override;
    void RequestRestore() override;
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
    void AskState(long Add);

    // The place and size limits the window manager is told (WM_NORMAL_HINTS): a place the
    // program asked for is the user's, which a manager keeps.
    void TellPosition();

    std::shared_ptr<TSegment> MakeSegment(int Width, int Height);

    // Converts the rectangles into the window's segment in the visual's layout and puts them
    // from there; false where that cannot be done (the pixels need no converting, or no
    // segment can be had).
    bool PutConverted(const TPixelView& Buffer, const TRect& Limit,
                      const std::vector<TRect>& Rects);

    // Image puts without shared memory, converted into the visual's layout where it differs.
    void PutPlain(const TPixelView& Buffer, const std::vector<TRect>& Rects);

    Cursor LoadCursor(TSystemCursor Which) const;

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
    void LosePointer();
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
    bool FReparented = false;         // a window manager's frame holds the window
    TSizeLimits FLimits{1, 1, 0, 0};  // as the window manager is told them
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
    // The last press, for double clicks.
    Time FLastPressTime = 0;
    unsigned FLastPressButton = 0;
    TPoint FLastPress;
    int FClicks = 0;
};

class TX11WindowSystem : public IWindowSystem {
public:
    explicit TX11WindowSystem(std::shared_ptr<TX11Context> Context)
        : FContext(std::move(Context)) {}
    TX11WindowSystem(const TX11WindowSystem&) = delete;
    TX11WindowSystem& operator=(const TX11WindowSystem&) = delete;

    std::unique_ptr<INativeWindow> CreateWindow(const std::string& Title, const TRect& Bounds,
                                                bool Borderless) override;

    TRect ScreenRect() const override { return FContext->PrimaryMonitor(); }

    TRect WorkArea() const override;
    std::vector<TMonitorInfo> Monitors() const override { return FContext->Monitors(); }

    bool WaitEvent(TWindowEvent& Event, int TimeoutMs) override;

    // Everything queued, without waiting: a quit signal or request first, then what is already
    // translated, then what the X connection has brought in.
    bool PollEvent(TWindowEvent& Event) override;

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
    void Translate(XEvent& X);

    std::shared_ptr<TX11Context> FContext;
    x11::TQuitSignals FSignals;
};

// The names of the atoms, in TAtom's order.
extern const char* const AtomNames[AtomCount];

} // namespace x11native
