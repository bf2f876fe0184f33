#pragma once
// The headless window system: windows in memory on a 1920x1080 screen whose work area is
// (0, 0, 1920, 1040), unless another size is given. Its event queue is fed by tests; it records
// every request made of it and keeps a copy of what each window shows. Maximize, minimize and
// restore behave as a window manager would: the window changes and the matching events are queued.
// The pointer is where the last mouse event pushed for a window (a press, a release, a move or a
// turn of the wheel) put it on the screen. A resize from an edge is the window manager's: from
// BeginResize on, each move pushed with the left button held resizes the window at once and is
// not queued, until a release is pushed. Tests push key and wheel events as they push the
// mouse's.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ShapeMask.h"
#include "WindowBase.h"
#include "WindowSystem.h"

struct THeadlessRequest {
    // Create, Title, SetBounds, Borderless, SizeLimits, Show, Hide, Maximize, Minimize, Restore,
    // ShowNormal, Shape, Unshape, BeginMove, BeginResize, Quit, Message.
    std::string What;
    uint32_t WindowId = 0;
    TRect Rect;         // SetBounds: the bounds asked for
    TSizeLimits Limits; // SizeLimits: the limits given
};

using THeadlessWindowState = TNativeWindowState;

struct THeadlessShared;

class THeadlessWindow : public TWindowBase {
public:
    THeadlessWindow(std::shared_ptr<THeadlessShared> Shared, uint32_t Id, const std::string& Title,
                    const TRect& Bounds, bool Borderless);
    ~THeadlessWindow() override;

    uint32_t Id() const override { return FId; }
    void SetTitle(const std::string& Title) override;
    void SetIcon(const std::vector<TArgbImage>& Images) override {
        FIcon = Images;
        ++FIconSets;
    }
    TRect Bounds() const override { return FBounds; }
    void SetBounds(const TRect& Bounds) override;
    void SetBorderless(bool Borderless) override;
    void SetSizeLimits(const TSizeLimits& Limits) override;
    void Show() override;
    void Hide() override;
    void Maximize() override;
    void Minimize() override;
    void Restore() override;
    void ShowNormal() override;
    void Present(const TPixelView& Buffer, const std::vector<TRect>& Rects) override;
    // In memory what was presented is what is shown: always known.
    TPixelView Shown() const override;
    void SetShape(bool Enabled, uint32_t KeyPixel) override;
    void SetKeyAreas(const TKeyAreas& Areas) override { FMask.SetKeyAreas(Areas); }
    void BeginMove() override;
    void BeginResize(TWindowEdge Edge) override;
    void SetCursor(TSystemCursor Cursor) override { FCursor = Cursor; }
    bool PointerPosition(TPoint& P) const override;

    // The user moves or resizes the window through the window manager: no request is recorded,
    // the window changes and the events are queued.
    void UserSetBounds(const TRect& Bounds) { ChangeBounds(Bounds); }

    const std::string& Title() const { return FTitle; }
    // The icon last set, and how often one was set.
    const std::vector<TArgbImage>& Icon() const { return FIcon; }
    int IconSets() const { return FIconSets; }
    bool Borderless() const { return FBorderless; }
    bool Visible() const { return FVisible; }
    const TSizeLimits& SizeLimits() const { return FLimits; }
    TSystemCursor Cursor() const { return FCursor; }

    // What the window shows at (X, Y) in client coordinates: 0x00RRGGBB, 0 where nothing was
    // presented yet or outside the window.
    uint32_t PixelAt(int X, int Y) const;
    // The rectangles of each Present call since the last ClearPresents, clipped to the window.
    const std::vector<std::vector<TRect>>& Presents() const { return FPresents; }
    void ClearPresents() { FPresents.clear(); }
    bool Shaped() const { return FShaped; }
    const TShapeMask& ShapeMask() const { return FMask; }
    // How often a changed mask was applied to the window.
    int ShapeApplies() const { return FShapeApplies; }
    // Whether the pixel at (X, Y) belongs to the window's visible shape.
    bool ShownAt(int X, int Y) const;
    // The edge a resize is being dragged from; none when no resize is.
    std::optional<TWindowEdge> Resizing() const { return FResizing; }

private:
    friend class THeadlessWindowSystem;
    // A pushed mouse event on the screen: true when a resize took it.
    bool DragResize(const TWindowEvent& E, const TPoint& Screen);
    void Record(const std::string& What, const TRect& R = {});
    void Queue(const TWindowEvent& E);
    void ChangeBounds(TRect R); // as a window manager: limits apply, events are queued
    // Out of maximized or minimized: one step back (Restore) or to normal.
    void Leave(TWindowStateInput Input);

    std::shared_ptr<THeadlessShared> FShared;
    uint32_t FId;
    std::string FTitle;
    std::vector<TArgbImage> FIcon;
    int FIconSets = 0;
    TRect FBounds;
    TSizeLimits FLimits;
    bool FBorderless, FVisible = false, FShaped = false;
    TSystemCursor FCursor = TSystemCursor::Arrow;
    std::vector<uint32_t> FPixels; // FBounds' size
    std::vector<std::vector<TRect>> FPresents;
    TShapeMask FMask;
    uint32_t FKey = 0;
    int FShapeApplies = 0;
    std::optional<TWindowEdge> FResizing;
    TPoint FResizeFrom; // the pointer on the screen when the resize began
    TRect FResizeStart; // the window then
};

class THeadlessWindowSystem : public IWindowSystem {
public:
    THeadlessWindowSystem();
    // A screen of another size (benchmarks of large windows).
    THeadlessWindowSystem(const TRect& Screen, const TRect& WorkArea);
    ~THeadlessWindowSystem() override;

    std::unique_ptr<INativeWindow> CreateWindow(const std::string& Title, const TRect& Bounds,
                                                bool Borderless) override;
    TRect ScreenRect() const override;
    TRect WorkArea() const override;
    // The screen given (the primary monitor), then the monitors added.
    std::vector<TMonitorInfo> Monitors() const override;
    void AddMonitor(const TRect& Bounds, const TRect& WorkArea);
    // Takes the next queued event. With the queue empty, OnIdle runs first; if the queue is still
    // empty then, nothing can ever arrive, and the answer is a Quit event.
    bool WaitEvent(TWindowEvent& Event, int TimeoutMs) override;
    bool PollEvent(TWindowEvent& Event) override;
    void PostQuit() override;
    // Writes "Title: Text" to stderr and keeps it in Messages: true, the message was shown.
    bool ShowMessage(const std::string& Title, const std::string& Text,
                     INativeWindow* Parent) override;
    int CaptionButtonHeight() const override { return 18; }
    bool HasWindowManager() const override { return true; }
    // True by default; a test turns it off to stand for a window system that places windows
    // itself: a window then stays where it was made, whatever origin it is asked for.
    bool PlacesWindows() const override;
    void SetPlacesWindows(bool Places);
    // The X resource Xft.dpi as a test sets it; 0 (none) by default.
    std::optional<std::string> ResourceDpi() const override;
    void SetResourceDpi(std::optional<std::string> Dpi);

    void Push(const TWindowEvent& Event);
    size_t Pending() const;
    std::function<void()> OnIdle;
    // How often WaitEvent found nothing to do and answered Quit.
    int DrainedWaits() const;
    // The time limit the last WaitEvent was given (negative: none); 0 before any wait.
    int LastWaitTimeoutMs() const;

    const std::vector<THeadlessRequest>& Requests() const;
    int Count(const std::string& What) const;
    void ClearRequests();
    const std::vector<std::string>& Messages() const;
    // The live windows, oldest first.
    std::vector<THeadlessWindow*> Windows() const;
    THeadlessWindow* Window(uint32_t Id) const;

private:
    std::shared_ptr<THeadlessShared> FShared;
};

// The installed window system as the headless one; EInvalidOperation when another is installed.
THeadlessWindowSystem& Headless();
// The headless window behind a native window.
THeadlessWindow& HeadlessWindow(INativeWindow* Window);
