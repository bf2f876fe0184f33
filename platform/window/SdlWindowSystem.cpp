// The SDL backend. SDL gives windows, events and the window surface. On X (SDL's X11 driver) the X
// window behind each SDL window gives what SDL lacks, through a part of the window that only X
// has (TX11WindowPart): the shape mask, the true position after a window-manager change, the
// states and the moves handed to the window manager, and the pointer events of a move without
// one. Elsewhere the window moves and resizes itself from SDL's pointer events where SDL places
// windows, and changes its state through SDL. A lost connection to the X server ends the
// process; SIGINT and SIGTERM end the event loop.
#include "window/BackendModule.h"
#include "window/ShapeMask.h"
#include "window/VisualPixels.h"
#include "window/WindowSystem.h"
#include "window/X11Shared.h"
#include "window/X11Window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TWindowDeleter {
    void operator()(SDL_Window* W) const { SDL_DestroyWindow(W); }
};
struct TCursorDeleter {
    void operator()(SDL_Cursor* C) const { SDL_FreeCursor(C); }
};
struct TSurfaceDeleter {
    void operator()(SDL_Surface* S) const { SDL_FreeSurface(S); }
};
using TWindowPtr = std::unique_ptr<SDL_Window, TWindowDeleter>;
using TCursorPtr = std::unique_ptr<SDL_Cursor, TCursorDeleter>;
using TSurfacePtr = std::unique_ptr<SDL_Surface, TSurfaceDeleter>;

// SDL wants a positive maximum size; this one stands for none.
constexpr int NoLimit = 16384;

class TSdlWindow;

// Lives as long as the window system or any of its windows, whichever is last: it holds the
// video subsystem.
struct TSdlContext {
    ~TSdlContext() {
        SDL_SetEventFilter(nullptr, nullptr);
        Cursors.clear();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    std::map<uint32_t, TSdlWindow*> Windows;
    std::deque<TWindowEvent> Synthetic; // events made up where no window manager makes them
    std::map<TSystemCursor, TCursorPtr> Cursors;
    SDL_Cursor* Current = nullptr;
    Display* XDisplay = nullptr; // SDL's own connection, once a window has told it
    // Read at most once between two looks at the event queue (see WorkAreaOf, MonitorsOf).
    std::optional<TRect> WorkArea;
    std::optional<std::vector<TMonitorInfo>> Monitors;
    std::optional<bool> RandR; // whether SDL's X server lists monitors
    // Off X: whether someone manages the windows (SDL's dummy and offscreen drivers show nothing
    // and have no one), and whether SDL can place them (its Wayland driver neither places a
    // window nor tells where one is).
    bool Managed = true;
    bool Places = true;
    void Forget() {
        WorkArea.reset();
        Monitors.reset();
    }
};

TRect ScreenBounds() {
    SDL_Rect R{};
    if (SDL_GetDisplayBounds(0, &R) != 0) return {};
    return Bounds(R.x, R.y, R.w, R.h);
}

// A paint may ask for the work area many times, each a round trip to the display server, and a
// change reaches a program as events: it is read once between two looks at the event queue.
TRect WorkAreaOf(TSdlContext& Context) {
    if (!Context.WorkArea) {
        SDL_Rect R{};
        Context.WorkArea =
            SDL_GetDisplayUsableBounds(0, &R) == 0 ? Bounds(R.x, R.y, R.w, R.h) : ScreenBounds();
    }
    return *Context.WorkArea;
}

// On X, the monitors as the X server lists them (RandR 1.5's, which SDL does not read: a monitor
// added with xrandr --setmonitor is not one of SDL's displays), the primary one first, each with
// the part the desktop's work area covers; elsewhere every display SDL knows, display 0 (the
// primary one) first, with its usable part. Read when needed, at most once between two looks at
// the event queue.
std::vector<TMonitorInfo> MonitorsOf(TSdlContext& Context) {
    if (Context.Monitors) return *Context.Monitors;
    std::vector<TMonitorInfo> List;
    if (Display* D = Context.XDisplay) {
        if (!Context.RandR) Context.RandR = x11::HasRandRMonitors(D);
        List =
            x11::WithWorkAreas(x11::ReadMonitors(D, *Context.RandR), x11::ReadDesktopWorkArea(D));
    }
    const int Count = List.empty() ? SDL_GetNumVideoDisplays() : 0;
    for (int I = 0; I < Count; ++I) {
        SDL_Rect B{}, U{};
        if (SDL_GetDisplayBounds(I, &B) != 0) continue;
        const TRect Area = Bounds(B.x, B.y, B.w, B.h);
        const TRect Work = I == 0                                   ? WorkAreaOf(Context)
                           : SDL_GetDisplayUsableBounds(I, &U) == 0 ? Bounds(U.x, U.y, U.w, U.h)
                                                                    : Area;
        List.push_back({Area, Work, I == 0});
    }
    return *(Context.Monitors = std::move(List));
}

// Without an X connection to wait on (no window yet, or a video driver other than X11 chosen
// by SDL_VIDEODRIVER), the loop looks at SDL's queue this often.
constexpr int UnwatchedWaitMs = 10;

// What an SDL window on X takes from X itself: its part of a window on X, which asks the SDL
// window for its place and size and hands its state requests to SDL or to the window manager.
class TSdlXPart final : private TX11WindowPart::THost, public TX11WindowPart {
public:
    TSdlXPart(TSdlWindow& Window, TWindowStateMachine& States, Display* D, ::Window W)
        : TX11WindowPart(static_cast<TX11WindowPart::THost&>(*this), States), XDisplay(D),
          XWindow(W), FWindow(Window) {}
    Display* const XDisplay;
    const ::Window XWindow;

private:
    TRect Bounds() const override;
    void SetBounds(const TRect& R) override;
    bool XHandles(Display*& D, ::Window& W) const override {
        D = XDisplay;
        W = XWindow;
        return true;
    }
    void RequestMaximize() override;
    void RequestMinimize() override;
    void RequestRestore() override;
    TRect WorkArea() const override;
    void Report(TWindowEventKind Kind) override;

    TSdlWindow& FWindow;
};

class TSdlWindow : public TWindowBase {
public:
    TSdlWindow(std::shared_ptr<TSdlContext> Context, TWindowPtr Window)
        : FContext(std::move(Context)), FWindow(std::move(Window)),
          FId(SDL_GetWindowID(FWindow.get())) {
        FContext->Windows[FId] = this;
        SDL_SysWMinfo Info;
        SDL_VERSION(&Info.version);
        if (SDL_GetWindowWMInfo(FWindow.get(), &Info) && Info.subsystem == SDL_SYSWM_X11 &&
            Info.info.x11.display != nullptr) {
            FX = std::make_unique<TSdlXPart>(*this, States(), Info.info.x11.display,
                                             Info.info.x11.window);
            FContext->XDisplay = FX->XDisplay;
            FXWindow = FX->XWindow;
            FX->StartStates();
        } else {
            States().SetRestoreBounds(Bounds());
        }
    }
    ~TSdlWindow() override {
        EndDrag();
        FContext->Windows.erase(FId);
    }

    // On X the part that only X has changes the state; elsewhere SDL does.
    void Maximize() override {
        if (FX) return FX->Maximize();
        ChangeState(TWindowStateInput::Maximize);
    }
    void Minimize() override {
        if (FX) return FX->Minimize();
        ChangeState(TWindowStateInput::Minimize);
    }
    void Restore() override {
        if (FX) return FX->Restore();
        ChangeState(TWindowStateInput::Restore);
    }
    void ShowNormal() override {
        if (FX) return FX->ShowNormal();
        ChangeState(TWindowStateInput::Normal);
    }

    uint32_t Id() const override { return FId; }
    void SetTitle(const std::string& Title) override {
        SDL_SetWindowTitle(FWindow.get(), Title.c_str());
    }
    void SetIcon(const std::vector<TArgbImage>& Images) override {
        Display* D = nullptr;
        ::Window XW = 0;
        if (XHandles(D, XW)) {
            x11::SetIcon(D, XW, XInternAtom(D, "_NET_WM_ICON", False), Images);
            return;
        }
        // Off X, SDL takes one image: the largest. It cannot take an icon away.
        const auto Largest = std::max_element(
            Images.begin(), Images.end(), [](const TArgbImage& A, const TArgbImage& B) {
                return int64_t(A.Width) * A.Height < int64_t(B.Width) * B.Height;
            });
        if (Largest == Images.end() ||
            Largest->Pixels.size() != size_t(Largest->Width) * size_t(Largest->Height))
            return;
        SDL_Surface* S = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(Largest->Pixels.data()), Largest->Width, Largest->Height, 32,
            Largest->Width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (S == nullptr) return;
        SDL_SetWindowIcon(FWindow.get(), S);
        SDL_FreeSurface(S);
    }

    TRect Bounds() const override {
        int W = 0, H = 0, X = 0, Y = 0;
        SDL_GetWindowSize(FWindow.get(), &W, &H);
        Display* D = nullptr;
        ::Window XW = 0;
        ::Window Child = 0;
        // SDL's idea of the position can lag behind a window-manager change; X knows.
        if (!XHandles(D, XW) ||
            !XTranslateCoordinates(D, XW, DefaultRootWindow(D), 0, 0, &X, &Y, &Child))
            SDL_GetWindowPosition(FWindow.get(), &X, &Y);
        return ::Bounds(X, Y, W, H);
    }

    void SetBounds(const TRect& R) override {
        const TRect Now = Bounds();
        if (FX ? FX->NoteBoundsRequest(R, Now) : R.Left != Now.Left || R.Top != Now.Top)
            SDL_SetWindowPosition(FWindow.get(), R.Left, R.Top);
        const int W = std::max(1, R.Width()), H = std::max(1, R.Height());
        if (W != Now.Width() || H != Now.Height()) FWholeShown = nullptr;
        SDL_SetWindowSize(FWindow.get(), W, H);
    }

    void SetBorderless(bool Borderless) override {
        SDL_SetWindowBordered(FWindow.get(), Borderless ? SDL_FALSE : SDL_TRUE);
    }

    void SetSizeLimits(const TSizeLimits& Asked) override {
        const int MinW = std::max(1, Asked.MinWidth), MinH = std::max(1, Asked.MinHeight);
        FLimits = {MinW, MinH, Asked.MaxWidth > 0 ? std::max(Asked.MaxWidth, MinW) : 0,
                   Asked.MaxHeight > 0 ? std::max(Asked.MaxHeight, MinH) : 0};
        const int MaxW = FLimits.MaxWidth > 0 ? FLimits.MaxWidth : NoLimit;
        const int MaxH = FLimits.MaxHeight > 0 ? FLimits.MaxHeight : NoLimit;
        // Each limit SDL sets costs several round trips to the display server: a limit the
        // window has already is not sent again. A new window has none, which is 1x1 at least
        // and no most.
        int HasW = 0, HasH = 0;
        SDL_GetWindowMinimumSize(FWindow.get(), &HasW, &HasH);
        if (HasW == 0 && HasH == 0) HasW = HasH = 1;
        if (HasW != MinW || HasH != MinH) SDL_SetWindowMinimumSize(FWindow.get(), MinW, MinH);
        SDL_GetWindowMaximumSize(FWindow.get(), &HasW, &HasH);
        if (HasW == 0 && HasH == 0) HasW = HasH = NoLimit;
        if (HasW != MaxW || HasH != MaxH) SDL_SetWindowMaximumSize(FWindow.get(), MaxW, MaxH);
    }

    void Show() override { SDL_ShowWindow(FWindow.get()); }
    void Hide() override { SDL_HideWindow(FWindow.get()); }

    void Present(const TPixelView& Buffer, const std::vector<TRect>& Rects) override {
        SDL_Surface* Target = SDL_GetWindowSurface(FWindow.get());
        if (Target == nullptr || Buffer.Pixels == nullptr) return;
        if (Target != FPopulated) {
            FPopulated = Target;
            Populate(Target);
        }
        TSurfacePtr Source(SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(Buffer.Pixels), Buffer.Width, Buffer.Height, 32, Buffer.Pitch * 4,
            SDL_PIXELFORMAT_RGB888));
        if (!Source) return;
        const TRect Limit = IntersectRect(Rect(0, 0, Target->w, Target->h),
                                          Rect(0, 0, Buffer.Width, Buffer.Height));
        std::vector<TRect> Done;
        std::vector<SDL_Rect> Areas;
        for (const TRect& Area : Rects) {
            const TRect R = IntersectRect(Area, Limit);
            if (R.IsEmpty()) continue;
            SDL_Rect S{R.Left, R.Top, R.Width(), R.Height()};
            SDL_Rect D = S;
            SDL_BlitSurface(Source.get(), &S, Target, &D);
            Done.push_back(R);
            Areas.push_back(S);
        }
        if (Areas.empty()) return;
        if (std::find(Done.begin(), Done.end(), Rect(0, 0, Target->w, Target->h)) != Done.end())
            FWholeShown = Target;
        // The mask goes first, so that newly shown key pixels never flash up.
        if (FShaped && FMask.Update(SurfaceView(Target, Buffer), Done, FKey)) ApplyMask();
        Display* D = nullptr;
        ::Window W = 0;
        const bool Known = XHandles(D, W);
        const unsigned long FirstRequest = Known ? NextRequest(D) : 0;
        SDL_UpdateWindowSurfaceRects(FWindow.get(), Areas.data(), static_cast<int>(Areas.size()));
        // The exposes already queued that these pixels answer would only have them shown again.
        if (Known) x11::DropAnsweredExposes(D, W, FirstRequest, Done);
    }

    // The window surface holds what was presented, once a present has covered all of it: SDL
    // makes a new one, of undefined content, for every size.
    TPixelView Shown() const override {
        if (FWholeShown == nullptr) return {};
        SDL_Surface* Target = SDL_GetWindowSurface(FWindow.get());
        if (Target == nullptr || Target != FWholeShown ||
            Target->format->format != SDL_PIXELFORMAT_RGB888)
            return {};
        return {static_cast<const uint32_t*>(Target->pixels), Target->w, Target->h,
                Target->pitch / 4};
    }

    // Off X no window is shaped: the seam's default.
    void SetShape(bool Enabled, uint32_t KeyPixel) override {
        if (!FX) return INativeWindow::SetShape(Enabled, KeyPixel);
        Display* D = nullptr;
        ::Window W = 0;
        if (!Enabled) {
            if (FShaped && XHandles(D, W)) {
                XShapeCombineMask(D, W, ShapeBounding, 0, 0, None, ShapeSet);
                XFlush(D);
            }
            FShaped = false;
            FMask.Clear();
            return;
        }
        FShaped = true;
        FKey = KeyPixel;
        FMask.Clear();
        // Until the window has been shown whole there is nothing to cut a shape from: the first
        // whole present builds the mask and sets it before its pixels go out.
        const TPixelView Now = Shown();
        if (Now.Pixels == nullptr) return;
        FMask.Rebuild(Now, FKey);
        ApplyMask();
    }

    void SetKeyAreas(const TKeyAreas& Areas) override { FMask.SetKeyAreas(Areas); }

    // Only a left press that is still held starts a drag; a handler of a release or of another
    // button moves nothing. Done here on X, the window follows the X server's own pointer
    // events: SDL drops each motion that leaves the pointer where it was inside the window,
    // which is every other one while the window keeps up with it. Elsewhere it follows SDL's,
    // where SDL places windows.
    void BeginMove() override { BeginDrag(std::nullopt); }
    void BeginResize(TWindowEdge Edge) override { BeginDrag(Edge); }

    void SetCursor(TSystemCursor Cursor) override {
        auto& Slot = FContext->Cursors[Cursor];
        if (!Slot) {
            SDL_SystemCursor Id = SDL_SYSTEM_CURSOR_ARROW;
            switch (Cursor) {
            case TSystemCursor::Arrow:
                Id = SDL_SYSTEM_CURSOR_ARROW;
                break;
            case TSystemCursor::SizeNWSE:
                Id = SDL_SYSTEM_CURSOR_SIZENWSE;
                break;
            case TSystemCursor::SizeAll:
                Id = SDL_SYSTEM_CURSOR_SIZEALL;
                break;
            case TSystemCursor::Hand:
                Id = SDL_SYSTEM_CURSOR_HAND;
                break;
            case TSystemCursor::SizeNS:
                Id = SDL_SYSTEM_CURSOR_SIZENS;
                break;
            case TSystemCursor::SizeWE:
                Id = SDL_SYSTEM_CURSOR_SIZEWE;
                break;
            case TSystemCursor::SizeNESW:
                Id = SDL_SYSTEM_CURSOR_SIZENESW;
                break;
            }
            Slot.reset(SDL_CreateSystemCursor(Id));
        }
        if (Slot && Slot.get() != FContext->Current) {
            SDL_SetCursor(Slot.get());
            FContext->Current = Slot.get();
        }
    }

    bool PointerPosition(TPoint& P) const override {
        Display* D = nullptr;
        ::Window W = 0, Root = 0, Child = 0;
        int RootX = 0, RootY = 0;
        unsigned Mask = 0;
        return XHandles(D, W) &&
               XQueryPointer(D, W, &Root, &Child, &RootX, &RootY, &P.X, &P.Y, &Mask) == True;
    }

    SDL_Window* Handle() const { return FWindow.get(); }

    // Seen by the event translation before the event is handed on, with the pointer at (X, Y) in
    // the window; false for a release that only tells SDL what the program already knows (see
    // LosePointer).
    bool ButtonEvent(bool Down, int Button, int X, int Y) {
        const TRect B = Bounds();
        if (!Down && Button == wbLeft && FOwnDrag)
            Follow(FOwnDrag->BoundsAt({B.Left + X, B.Top + Y}, FLimits),
                   FOwnDrag->Edge.has_value());
        if (!Down || Button == wbLeft) EndDrag();
        if (!Down) {
            const bool Told = Presses().Release(Button);
            if (Presses().Held() == 0) SDL_CaptureMouse(SDL_FALSE);
            return Told;
        }
        if (Button == wbLeft) FPressAt = {B.Left + X, B.Top + Y};
        Presses().Press(Button);
        // While a button is held the window hears of the pointer wherever it goes: SDL drops
        // the motion outside a window that has not captured the mouse, and a window that grew
        // behind a fast grip drag stopped short of where the pointer was released.
        SDL_CaptureMouse(SDL_TRUE);
        return true;
    }

    // A state change SDL reports (Maximized, Minimized or Restored); false when it is no news.
    bool StateReported(TWindowEventKind Kind) {
        if (FX) return FX->StateReported(Kind);
        // Off X the window took its own request at once; SDL's flags say where the window
        // system has put the window since, and a change it made on its own is followed.
        const Uint32 Flags = SDL_GetWindowFlags(FWindow.get());
        const TNativeWindowState Says =
            (Flags & SDL_WINDOW_MINIMIZED)   ? TNativeWindowState::Minimized
            : (Flags & SDL_WINDOW_MAXIMIZED) ? TNativeWindowState::Maximized
                                             : TNativeWindowState::Normal;
        (void)Kind;
        if (Says == State()) return false;
        if (Says == TNativeWindowState::Maximized) {
            if (State() == TNativeWindowState::Minimized)
                States().Follow(TWindowStateInput::Normal);
            States().Apply(TWindowStateInput::Maximize, Bounds());
            Synthesize(TWindowEventKind::Maximized);
        } else if (Says == TNativeWindowState::Minimized) {
            States().Follow(TWindowStateInput::Minimize);
            Synthesize(TWindowEventKind::Minimized);
        } else {
            States().Follow(TWindowStateInput::Normal);
            Synthesize(TWindowEventKind::Restored);
        }
        return false;
    }

    void Placed(const TRect& B) {
        if (FX) FX->Placed(B);
    }

    // SDL has been sent a release of Button that the program is not to see.
    bool Untold(int Button) const { return Presses().Lost(Button); }

    // SDL's pointer motion to (X, Y) in the window, with Buttons held.
    void PointerMoved(int X, int Y, unsigned Buttons) {
        if (!FX) {
            if (!FOwnDrag) return;
            if (!(Buttons & ButtonBit(wbLeft))) return EndDrag();
            const TRect B = Bounds();
            Follow(FOwnDrag->BoundsAt({B.Left + X, B.Top + Y}, FLimits),
                   FOwnDrag->Edge.has_value());
            return;
        }
        if (FX->Drag() != TX11WindowPart::TDrag::Pending) return;
        Display* D = nullptr;
        ::Window W = 0;
        int RootX = 0, RootY = 0;
        if (!XHandles(D, W) || !x11::PointerHeld(D, RootX, RootY)) {
            EndDrag();
            return;
        }
        if (FX->DragDue(RootX, RootY)) StartWindowManagerDrag(D, W);
    }

    // An X event as SDL read it, before SDL's own event for it: the area of an expose (SDL's
    // expose carries none), and while the window moves by itself, the pointer's motion and the
    // left button's release, which put it where the pointer is.
    void SawXEvent(const XEvent& X) {
        if (!FX) return;
        if (X.type == DestroyNotify && FX->Manager() != None &&
            X.xdestroywindow.window == FX->Manager()) {
            FX->ForgetManager();
            FContext->Forget();
            FX->WindowManagerLeft();
            return;
        }
        if (X.type == PropertyNotify && FContext->XDisplay != nullptr &&
            X.xproperty.window == DefaultRootWindow(FContext->XDisplay)) {
            if (X.xproperty.atom ==
                XInternAtom(FContext->XDisplay, "_NET_SUPPORTING_WM_CHECK", False)) {
                FContext->Forget();
                FX->WindowManagerNamed();
            }
            return;
        }
        if (FXWindow == 0 || X.xany.window != FXWindow) return;
        // An unmapped window loses the X server's grab of the pointer for a press held on it
        // (the window manager minimizing it, or taking it into a frame of its own), and a grab
        // may end otherwise before the release: the release will not come.
        if (X.type == UnmapNotify || (X.type == LeaveNotify && X.xcrossing.mode == NotifyUngrab)) {
            LosePointer();
            return;
        }
        // Keys as X reports them, the same on both backends: SDL's own key events carry SDL's
        // key codes, and its text needs an input method.
        if (X.type == KeyPress || X.type == KeyRelease) {
            TWindowEvent E;
            if (x11::TranslateKey(X.xkey, FId, E)) FContext->Synthetic.push_back(E);
            return;
        }
        if (X.type == MapNotify) {
            FX->Mapped();
            return;
        }
        if (X.type == Expose) {
            const TRect R = ::Bounds(X.xexpose.x, X.xexpose.y, X.xexpose.width, X.xexpose.height);
            x11::AddExposed(FExposed, R);
            return;
        }
        if (FX->Drag() != TX11WindowPart::TDrag::Manual) return;
        int RootX = 0, RootY = 0;
        bool Held = true;
        if (X.type == MotionNotify) {
            RootX = X.xmotion.x_root;
            RootY = X.xmotion.y_root;
            Held = (X.xmotion.state & Button1Mask) != 0;
        } else if (X.type == ButtonRelease && X.xbutton.button == Button1) {
            RootX = X.xbutton.x_root;
            RootY = X.xbutton.y_root;
            Held = false;
        } else {
            return;
        }
        Follow(FX->DragBounds(RootX, RootY, FLimits), FX->Resizing());
        if (!Held) EndDrag();
    }

    // What the exposes since the last one reported uncovered; none when SDL reported an expose
    // of its own.
    std::vector<TRect> TakeExposed() { return std::exchange(FExposed, {}); }

    // The mask is not touched: the first present at the new size rebuilds and applies it, once.
    void SizeChanged() { FWholeShown = nullptr; }

    // Where SDL's window manager (or none) put the window, as the X part asks for it.
    TRect WorkAreaOnX() const { return MonitorWorkAreaFor(MonitorsOf(*FContext), Bounds()); }

    // SDL maximizes and restores only what its own flags say, and they lag behind the window
    // manager's state: its reports of a window brought back from minimized end in "restored"
    // while the window is maximized, and a "maximized" report of that coming back may still be
    // on its way when the window is normal again. Where the flags and the window's state
    // property disagree, the manager is asked itself.
    void RequestMaximize() {
        Display* D = nullptr;
        ::Window W = 0;
        if ((SDL_GetWindowFlags(FWindow.get()) & SDL_WINDOW_MAXIMIZED) && FX->HasWindowManager() &&
            XHandles(D, W) && !x11::IsMaximized(D, W)) {
            x11::AskWindowManagerMaximized(D, W, true);
            return;
        }
        SDL_MaximizeWindow(FWindow.get());
    }
    void RequestMinimize() { SDL_MinimizeWindow(FWindow.get()); }
    void RequestRestore() {
        Display* D = nullptr;
        ::Window W = 0;
        if (State() == TNativeWindowState::Normal && XHandles(D, W) && x11::IsMaximized(D, W)) {
            x11::AskWindowManagerMaximized(D, W, false);
            return;
        }
        SDL_RestoreWindow(FWindow.get());
    }
    void Synthesize(TWindowEventKind Kind, int X = 0, int Y = 0) {
        TWindowEvent E;
        E.Kind = Kind;
        E.WindowId = FId;
        E.X = X;
        E.Y = Y;
        FContext->Synthetic.push_back(E);
    }

private:
    // The X window and its connection, on X.
    bool XHandles(Display*& D, ::Window& W) const {
        if (!FX) return false;
        D = FX->XDisplay;
        W = FX->XWindow;
        return true;
    }

    // A move or resize from the left press held: on X as the X part does it, elsewhere from
    // SDL's pointer, where SDL places windows.
    void BeginDrag(std::optional<TWindowEdge> Edge) {
        if (!Presses().LeftPressHeld()) return;
        if (FX) return FX->BeginDrag(Edge);
        EndDrag();
        if (FContext->Places) FOwnDrag = TPointerDrag{Edge, FPressAt, Bounds()};
    }
    void EndDrag() {
        if (FX) FX->EndDrag();
        FOwnDrag.reset();
    }
    // The window goes where a drag done here puts it.
    void Follow(const TRect& To, bool Resizing) {
        if (Resizing && To == Bounds()) return;
        if (Resizing)
            SetBounds(To);
        else
            SDL_SetWindowPosition(FWindow.get(), To.Left, To.Top);
        // SDL takes a place it was asked for as known and reports no move: the form learns it
        // here.
        Synthesize(TWindowEventKind::Moved, To.Left, To.Top);
    }

    // Off X: the window takes the request at once and asks SDL for it. Without anyone to manage
    // the window (SDL's drivers that show nothing) it does what one would: a maximize fills the
    // work area of its monitor, a step out of it goes back to the restore bounds.
    void ChangeState(TWindowStateInput Input) {
        const TWindowStateStep Step = States().Apply(Input, Bounds());
        if (!Step.Changed()) return;
        switch (Step.To) {
        case TNativeWindowState::Maximized:
            SDL_MaximizeWindow(FWindow.get());
            break;
        case TNativeWindowState::Minimized:
            SDL_MinimizeWindow(FWindow.get());
            break;
        case TNativeWindowState::Normal:
            SDL_RestoreWindow(FWindow.get());
            break;
        }
        if (!FContext->Managed) {
            if (Step.To == TNativeWindowState::Maximized)
                SetBounds(MonitorWorkAreaFor(MonitorsOf(*FContext), Bounds()));
            else if (Step.BackToRestoreBounds)
                SetBounds(States().RestoreBounds());
        }
        if (Step.To == TNativeWindowState::Minimized)
            return Synthesize(TWindowEventKind::Minimized);
        if (Step.From != TNativeWindowState::Normal) Synthesize(TWindowEventKind::Restored);
        if (Step.To == TNativeWindowState::Maximized) Synthesize(TWindowEventKind::Maximized);
    }

    // The window manager takes the drag over from where the press was (the window keeps its
    // offset to the pointer exactly); SDL is told the button went up, which it will not see
    // otherwise.
    void StartWindowManagerDrag(Display* D, ::Window W) {
        const int RootX = FX->DragFrom().X, RootY = FX->DragFrom().Y;
        FX->HandDragOver();
        SendRelease(D, W, Button1, RootX, RootY);
        Presses().HandLeftOver();
    }

    // SDL reads a release of Button at (RootX, RootY) on the screen.
    void SendRelease(Display* D, ::Window W, unsigned Button, int RootX, int RootY) {
        const TRect B = Bounds();
        XEvent Release{};
        Release.xbutton.type = ButtonRelease;
        Release.xbutton.display = D;
        Release.xbutton.window = W;
        Release.xbutton.root = DefaultRootWindow(D);
        Release.xbutton.subwindow = None;
        Release.xbutton.time = CurrentTime;
        Release.xbutton.x = RootX - B.Left;
        Release.xbutton.y = RootY - B.Top;
        Release.xbutton.x_root = RootX;
        Release.xbutton.y_root = RootY;
        Release.xbutton.state = Button1Mask << (Button - Button1);
        Release.xbutton.button = Button;
        Release.xbutton.same_screen = True;
        XSendEvent(D, W, True, ButtonReleaseMask, &Release);
        XFlush(D);
    }

    // A press held on the window ended without a release. SDL holds its buttons down until it
    // reads their release, and would take no press of them before: it is sent one, which the
    // program does not see (ButtonEvent).
    void LosePointer() {
        const unsigned Held = Presses().Lose();
        if (Held == 0) return;
        SDL_CaptureMouse(SDL_FALSE);
        Display* D = nullptr;
        ::Window W = 0;
        int RootX = 0, RootY = 0;
        if (XHandles(D, W)) {
            x11::PointerHeld(D, RootX, RootY);
            for (const auto& [Button, XButton] :
                 {std::pair{wbLeft, Button1}, {wbMiddle, Button2}, {wbRight, Button3}})
                if (Held & ButtonBit(Button)) SendRelease(D, W, XButton, RootX, RootY);
        }
        EndDrag();
        Synthesize(TWindowEventKind::CaptureLost);
    }

    // What the window shows: its surface when that has our pixel format, else the buffer.
    // SDL makes a new window surface for every size, in fresh shared memory: its pages are put
    // in place at once, where the first copy into them would take a page fault for every 4 KB
    // (hundreds for a window). A kernel without the request only leaves them to those faults.
    static void Populate(SDL_Surface* Target) {
#ifdef MADV_POPULATE_WRITE
        const auto Page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        const auto From = reinterpret_cast<uintptr_t>(Target->pixels) & ~(Page - 1);
        const uintptr_t To =
            reinterpret_cast<uintptr_t>(Target->pixels) + size_t(Target->pitch) * size_t(Target->h);
        madvise(reinterpret_cast<void*>(From), To - From, MADV_POPULATE_WRITE);
#else
        (void)Target;
#endif
    }

    static TPixelView SurfaceView(SDL_Surface* Target, const TPixelView& Buffer) {
        if (Target->format->format != SDL_PIXELFORMAT_RGB888) return Buffer;
        return {static_cast<const uint32_t*>(Target->pixels), Target->w, Target->h,
                Target->pitch / 4};
    }

    void ApplyMask() {
        Display* D = nullptr;
        ::Window W = 0;
        if (XHandles(D, W) && FMask.Width() > 0 && FMask.Height() > 0) x11::ApplyShape(D, W, FMask);
    }

    std::shared_ptr<TSdlContext> FContext;
    TWindowPtr FWindow;
    uint32_t FId;
    bool FShaped = false;
    uint32_t FKey = 0;
    TShapeMask FMask;
    std::vector<TRect> FExposed;
    std::unique_ptr<TSdlXPart> FX; // on X only
    ::Window FXWindow = 0;         // the X window SDL made, for the X events of every pointer move
    std::optional<TPointerDrag> FOwnDrag; // off X, a drag the window does itself
    TPoint FPressAt;                      // off X, the last left press on the screen
    TSizeLimits FLimits{1, 1, 0, 0};      // as SDL was given them
    // The window surface as it was when a present last covered all of it.
    SDL_Surface* FWholeShown = nullptr;
    SDL_Surface* FPopulated = nullptr; // the window surface whose pages are in place
};

TRect TSdlXPart::Bounds() const { return FWindow.Bounds(); }
void TSdlXPart::SetBounds(const TRect& R) { FWindow.SetBounds(R); }
void TSdlXPart::RequestMaximize() { FWindow.RequestMaximize(); }
void TSdlXPart::RequestMinimize() { FWindow.RequestMinimize(); }
void TSdlXPart::RequestRestore() { FWindow.RequestRestore(); }
// Without a window manager a maximized window fills the display that holds most of it.
TRect TSdlXPart::WorkArea() const { return FWindow.WorkAreaOnX(); }
void TSdlXPart::Report(TWindowEventKind Kind) { FWindow.Synthesize(Kind); }

int ButtonOf(uint8_t SdlButton) {
    switch (SdlButton) {
    case SDL_BUTTON_LEFT:
        return wbLeft;
    case SDL_BUTTON_RIGHT:
        return wbRight;
    case SDL_BUTTON_MIDDLE:
        return wbMiddle;
    default:
        return -1;
    }
}

unsigned ButtonsOf(uint32_t State) {
    unsigned B = 0;
    if (State & SDL_BUTTON_LMASK) B |= ButtonBit(wbLeft);
    if (State & SDL_BUTTON_RMASK) B |= ButtonBit(wbRight);
    if (State & SDL_BUTTON_MMASK) B |= ButtonBit(wbMiddle);
    return B;
}

unsigned Modifiers() {
    const SDL_Keymod M = SDL_GetModState();
    unsigned R = 0;
    if (M & KMOD_SHIFT) R |= wmShift;
    if (M & KMOD_ALT) R |= wmAlt;
    if (M & KMOD_CTRL) R |= wmCtrl;
    return R;
}

class TSdlWindowSystem : public IWindowSystem {
public:
    TSdlWindowSystem() : FContext(std::make_shared<TSdlContext>()) {
        SDL_SetEventFilter(TakeXEvent, FContext.get());
        const char* Driver = SDL_GetCurrentVideoDriver();
        const auto Is = [Driver](const char* Name) {
            return Driver != nullptr && std::strcmp(Driver, Name) == 0;
        };
        FOnX = Is("x11");
        FContext->Managed = !Is("dummy") && !Is("offscreen");
        FContext->Places = !Is("wayland");
    }
    TSdlWindowSystem(const TSdlWindowSystem&) = delete;
    TSdlWindowSystem& operator=(const TSdlWindowSystem&) = delete;

    std::unique_ptr<INativeWindow> CreateWindow(const std::string& Title, const TRect& Bounds,
                                                bool Borderless) override {
        Uint32 Flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
        if (Borderless) Flags |= SDL_WINDOW_BORDERLESS;
        TWindowPtr W(SDL_CreateWindow(Title.c_str(), Bounds.Left, Bounds.Top,
                                      std::max(1, Bounds.Width()), std::max(1, Bounds.Height()),
                                      Flags));
        if (!W) return nullptr;
        return std::make_unique<TSdlWindow>(FContext, std::move(W));
    }

    TRect ScreenRect() const override { return ScreenBounds(); }

    TRect WorkArea() const override { return WorkAreaOf(*FContext); }
    std::vector<TMonitorInfo> Monitors() const override { return MonitorsOf(*FContext); }

    // The wait is the backend's own, not SDL_WaitEvent's: it watches the wake-up pipe beside the
    // X connection, and SDL sends no wake-up message of its own (SDL_WaitEvent's, sent to a
    // window through a second connection, could arrive after that window was destroyed).
    bool WaitEvent(TWindowEvent& Event, int TimeoutMs) override {
        const Uint64 Deadline = SDL_GetTicks64() + static_cast<Uint64>(std::max(0, TimeoutMs));
        for (;;) {
            if (PollEvent(Event)) return true;
            int Left = -1;
            if (TimeoutMs >= 0) {
                const Uint64 Now = SDL_GetTicks64();
                if (Now >= Deadline) return false;
                Left = static_cast<int>(Deadline - Now);
            }
            WaitReadable(Left);
        }
    }

    // Everything queued, without waiting: a quit signal first, then what SDL holds, then what the
    // X connection has brought in. SDL_PollEvent would stop at the mark it leaves behind the
    // events of its last pump, and keep back what SDL queued since: the size change a size
    // request reports at once, and the expose the X server sent with the new size.
    bool PollEvent(TWindowEvent& Event) override {
        FContext->Forget();
        if (x11::TQuitSignals::Take()) {
            Event = TWindowEvent{};
            Event.Kind = TWindowEventKind::Quit;
            return true;
        }
        if (TakeQueued(Event)) return true;
        SDL_PumpEvents();
        return TakeQueued(Event);
    }

    void PostQuit() override {
        SDL_Event Q{};
        Q.type = SDL_QUIT;
        SDL_PushEvent(&Q);
        x11::Wake();
    }

    bool ShowMessage(const std::string& Title, const std::string& Text,
                     INativeWindow* Parent) override {
        auto* Owner = dynamic_cast<TSdlWindow*>(Parent);
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, Title.c_str(), Text.c_str(),
                                     Owner != nullptr ? Owner->Handle() : nullptr) != 0)
            std::fprintf(stderr, "%s: %s\n", Title.c_str(), Text.c_str());
        return true;
    }

    int CaptionButtonHeight() const override { return 18; }

    bool HasWindowManager() const override {
        if (!FOnX) return FContext->Managed;
        if (FContext->XDisplay != nullptr) return x11::WindowManagerRuns(FContext->XDisplay);
        Display* D = XOpenDisplay(nullptr);
        if (D == nullptr) return false;
        const bool Runs = x11::WindowManagerRuns(D);
        XCloseDisplay(D);
        return Runs;
    }

    bool PlacesWindows() const override { return FContext->Places; }

    // Xft.dpi of the X server SDL shows its windows on; before SDL has told us its connection, a
    // short one of our own reads it.
    std::optional<std::string> ResourceDpi() const override {
        const char* Driver = SDL_GetCurrentVideoDriver();
        if (Driver == nullptr || std::strcmp(Driver, "x11") != 0) return std::nullopt;
        if (FContext->XDisplay != nullptr) return x11::XftDpi(FContext->XDisplay);
        Display* D = XOpenDisplay(nullptr);
        std::optional<std::string> Dpi = x11::XftDpi(D);
        if (D != nullptr) XCloseDisplay(D);
        return Dpi;
    }

private:
    // Sleeps until the X connection has something to read, the wake-up pipe is written (a quit
    // signal, PostQuit) or the time is up. SDL's pump has emptied Xlib's queue; what came in since
    // ends the wait at once.
    void WaitReadable(int TimeoutMs) {
        int Fd = -1;
        if (Display* D = FContext->XDisplay) {
            if (XEventsQueued(D, QueuedAfterFlush) > 0) return;
            Fd = ConnectionNumber(D);
        } else if (TimeoutMs < 0 || TimeoutMs > UnwatchedWaitMs) {
            TimeoutMs = UnwatchedWaitMs;
        }
        x11::WaitReadable(Fd, TimeoutMs);
    }

    // The next event SDL or this backend holds, without asking the X server.
    bool TakeQueued(TWindowEvent& Event) {
        if (TakeSynthetic(Event)) return true;
        SDL_Event S;
        while (SDL_PeepEvents(&S, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
            // A motion that the queue already follows with another of the same window and
            // buttons, and no press or release between, is out of date: only the last is told.
            // A fast drag of the grip queued hundreds, each a new size of the window, between
            // the size changes and exposes they brought, and the window was minutes behind.
            if (S.type == SDL_MOUSEMOTION && Outdated(S.motion)) continue;
            if (Translate(S, Event)) return true;
        }
        return TakeSynthetic(Event);
    }

    static bool Outdated(const SDL_MouseMotionEvent& M) {
        std::array<SDL_Event, 256> Queued;
        const int Count = SDL_PeepEvents(Queued.data(), static_cast<int>(Queued.size()),
                                         SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        for (int I = 0; I < Count; ++I) {
            const SDL_Event& Q = Queued[size_t(I)];
            if (Q.type == SDL_MOUSEBUTTONDOWN || Q.type == SDL_MOUSEBUTTONUP) return false;
            if (Q.type == SDL_MOUSEMOTION && Q.motion.windowID == M.windowID &&
                Q.motion.state == M.state)
                return true;
        }
        return false;
    }

    bool TakeSynthetic(TWindowEvent& Event) {
        if (FContext->Synthetic.empty()) return false;
        Event = FContext->Synthetic.front();
        FContext->Synthetic.pop_front();
        return true;
    }

    TSdlWindow* Find(uint32_t Id) const {
        auto It = FContext->Windows.find(Id);
        return It == FContext->Windows.end() ? nullptr : It->second;
    }

    void QueueMoved(TSdlWindow* W) {
        const TRect B = W->Bounds();
        W->Placed(B);
        TWindowEvent E;
        E.Kind = TWindowEventKind::Moved;
        E.WindowId = W->Id();
        E.X = B.Left;
        E.Y = B.Top;
        FContext->Synthetic.push_back(E);
    }

    // The X events SDL reads, handed over as SDL reads them (before SDL's own event for each)
    // and kept out of the queue: queued, they doubled the events of every pointer move.
    static int SDLCALL TakeXEvent(void* Context, SDL_Event* S) {
        if (S->type != SDL_SYSWMEVENT) return 1;
        if (S->syswm.msg->subsystem == SDL_SYSWM_X11)
            for (const auto& [Id, W] : static_cast<TSdlContext*>(Context)->Windows)
                W->SawXEvent(S->syswm.msg->msg.x11.event);
        return 0;
    }

    bool Translate(const SDL_Event& S, TWindowEvent& E) {
        E = TWindowEvent{};
        switch (S.type) {
        case SDL_QUIT:
            E.Kind = TWindowEventKind::Quit;
            return true;
        case SDL_MOUSEMOTION: {
            if (TSdlWindow* W = Find(S.motion.windowID))
                W->PointerMoved(S.motion.x, S.motion.y, ButtonsOf(S.motion.state));
            E.Kind = TWindowEventKind::MouseMove;
            E.WindowId = S.motion.windowID;
            E.X = S.motion.x;
            E.Y = S.motion.y;
            E.Buttons = ButtonsOf(S.motion.state);
            E.Modifiers = Modifiers();
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int Button = ButtonOf(S.button.button);
            if (Button < 0) return false;
            const bool Down = S.type == SDL_MOUSEBUTTONDOWN;
            // The release SDL is sent after the pointer was lost comes while no window has
            // SDL's pointer focus.
            TSdlWindow* W = Find(S.button.windowID);
            if (W == nullptr && !Down)
                for (const auto& [Id, Any] : FContext->Windows)
                    if (Any->Untold(Button)) W = Any;
            if (W != nullptr && !W->ButtonEvent(Down, Button, S.button.x, S.button.y)) return false;
            E.Kind = Down ? TWindowEventKind::MouseDown : TWindowEventKind::MouseUp;
            E.WindowId = S.button.windowID;
            E.Button = Button;
            E.Clicks = S.button.clicks;
            E.X = S.button.x;
            E.Y = S.button.y;
            E.Modifiers = Modifiers();
            return true;
        }
        case SDL_MOUSEWHEEL:
            if (S.wheel.y == 0) return false;
            E.Kind = TWindowEventKind::MouseWheel;
            E.WindowId = S.wheel.windowID;
            E.WheelDelta = S.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -S.wheel.y : S.wheel.y;
            E.X = S.wheel.mouseX;
            E.Y = S.wheel.mouseY;
            E.Modifiers = Modifiers();
            return true;
        case SDL_WINDOWEVENT:
            return TranslateWindowEvent(S.window, E);
        default:
            return false;
        }
    }

    bool TranslateWindowEvent(const SDL_WindowEvent& S, TWindowEvent& E) {
        TSdlWindow* W = Find(S.windowID);
        if (W == nullptr) return false;
        E.WindowId = S.windowID;
        switch (S.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            W->SizeChanged();
            E.Kind = TWindowEventKind::Resized;
            E.Width = S.data1;
            E.Height = S.data2;
            // A size change by the window manager usually moves the window too, and SDL's
            // position can be stale then.
            QueueMoved(W);
            return true;
        case SDL_WINDOWEVENT_MOVED: {
            const TRect B = W->Bounds();
            W->Placed(B);
            E.Kind = TWindowEventKind::Moved;
            E.X = B.Left;
            E.Y = B.Top;
            return true;
        }
        case SDL_WINDOWEVENT_EXPOSED: {
            // SDL keeps only the last of the exposes it queued; the X events it read before
            // each one came first and hold their areas: one event each (SDL's own, with no
            // area, stands for the whole window).
            E.Kind = TWindowEventKind::Exposed;
            const std::vector<TRect> Areas = W->TakeExposed();
            for (size_t I = 0; I < Areas.size(); ++I) {
                TWindowEvent& Out = I == 0 ? E : FContext->Synthetic.emplace_back(E);
                Out.X = Areas[I].Left;
                Out.Y = Areas[I].Top;
                Out.Width = Areas[I].Width();
                Out.Height = Areas[I].Height();
            }
            return true;
        }
        case SDL_WINDOWEVENT_CLOSE:
            E.Kind = TWindowEventKind::CloseRequest;
            return true;
        case SDL_WINDOWEVENT_LEAVE:
            E.Kind = TWindowEventKind::MouseLeave;
            return true;
        case SDL_WINDOWEVENT_MAXIMIZED:
            E.Kind = TWindowEventKind::Maximized;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            E.Kind = TWindowEventKind::Minimized;
            break;
        case SDL_WINDOWEVENT_RESTORED:
            E.Kind = TWindowEventKind::Restored;
            break;
        default:
            return false;
        }
        return W->StateReported(E.Kind);
    }

    std::shared_ptr<TSdlContext> FContext;
    bool FOnX = false; // SDL's driver is X11's
    x11::TQuitSignals FSignals;
};

// Why SDL cannot show windows on the X display that DISPLAY names, as a line for the user; empty
// when it can, or when the display cannot be opened (SDL then says why). SDL draws on the screen's
// default visual only, and shows one colour on one that is not true colour. It puts its windows on
// the screen of its first display, which is the first screen with an output, not the one DISPLAY
// names, unless it leaves RandR aside: then its one display is the screen DISPLAY names.
std::string SdlCannotUse() {
    Display* D = XOpenDisplay(nullptr);
    if (D == nullptr) return {};
    const std::string Name = XDisplayName(nullptr);
    const int Screen = DefaultScreen(D);
    XVisualInfo Want{};
    Want.visualid = XVisualIDFromVisual(DefaultVisual(D, Screen));
    int Count = 0;
    XVisualInfo* Found = XGetVisualInfo(D, VisualIDMask, &Want, &Count);
    const bool TrueColour = Count > 0 && Found[0].c_class == TrueColor;
    if (Found != nullptr) XFree(Found);
    XCloseDisplay(D);
    if (Screen != 0) SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
    if (TrueColour) return {};
    return "cannot use display \"" + Name + "\": " + NoTrueColourAdvice(true);
}

// Why the X display cannot be used, as a line for the user: DISPLAY names a server that cannot
// be reached, or one that SDL cannot use (no screen output on, say); SDL's reason is added.
std::string DisplayProblem(const std::string& SdlReason) {
    const std::string Name = XDisplayName(nullptr);
    Display* D = XOpenDisplay(nullptr);
    if (D == nullptr) return "cannot open display \"" + Name + "\"";
    XCloseDisplay(D);
    return "cannot use display \"" + Name + "\": " + SdlReason;
}

std::unique_ptr<IWindowSystem> StartSdl(std::string* Error) {
    const auto Fail = [Error](std::string Why) -> std::unique_ptr<IWindowSystem> {
        if (Error != nullptr) *Error = std::move(Why);
        return nullptr;
    };
    // SDL_VIDEODRIVER is the user's choice of driver; without it the display is X's, and only
    // X's: when X cannot be reached SDL would take a driver that draws where nobody sees it
    // (offscreen, dummy), and the program would run on invisibly.
    const char* Driver = std::getenv("SDL_VIDEODRIVER");
    const bool DriverChosen = Driver != nullptr && *Driver != '\0';
    if (std::string Why = x11::CannotStart(!DriverChosen); !Why.empty())
        return Fail(std::move(Why));
    if (!DriverChosen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (!DriverChosen || std::strcmp(Driver, "x11") == 0)
        if (std::string Why = SdlCannotUse(); !Why.empty()) return Fail(std::move(Why));
    // With no session bus to be found, libdbus (which SDL uses) tries to launch one for the
    // display, and leaks a buffer when that fails. Tell it there is none.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
        const char* Runtime = std::getenv("XDG_RUNTIME_DIR");
        struct stat Bus {};
        if (Runtime == nullptr || ::stat((std::string(Runtime) + "/bus").c_str(), &Bus) != 0)
            ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    }
    // Without this SDL presents through software OpenGL, many times slower.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The first click on a window that is not yet focused is a click all the same.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A close request goes to the form, which decides.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The window system handles SIGINT and SIGTERM itself (see x11::TQuitSignals).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Set before SDL opens its connections: SDL keeps the error handler it finds and puts it back
    // when it closes them, and an error that arrives while it closes them (for a request about a
    // window already destroyed) must not meet Xlib's default handler, which ends the program.
    x11::InstallErrorHandlers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const std::string Reason = SDL_GetError();
        if (DriverChosen)
            return Fail("cannot start the video driver \"" + std::string(Driver) + "\": " + Reason);
        return Fail(DisplayProblem(Reason));
    }
    // A display whose screen has no size (every output switched off) shows nothing.
    if (ScreenBounds().IsEmpty()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Fail(DisplayProblem("its screen has no output switched on"));
    }
    // The X events themselves: an expose's area and the pointer of a move come only with them.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return std::make_unique<TSdlWindowSystem>();
}
} // namespace

// This file is the module korvel-backend-sdl.so, which the library loads when SDL is chosen.
const TBackendModule KorvelBackendModule{BackendModuleAbi, "sdl", StartSdl};
