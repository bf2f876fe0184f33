/*
 * Simulates a window system in memory, with no display: windows keep their pixels in vectors,
 * calls are logged as requests, and events pass through one queue. The system and its windows hold
 * the same THeadlessShared, which lives until the last of them is gone. Push feeds in input,
 * window methods queue the events their changes cause, and PollEvent hands both out in order.
 * WaitEvent does not block; when nothing is queued even after OnIdle it reports Quit, so an event
 * loop ends.
 */
#include "window/Headless.h"

#include <algorithm>
#include <cstdio>

#include "core/Exception.h"

struct THeadlessShared {
    std::deque<TWindowEvent> Queue;
    std::vector<THeadlessRequest> Requests;
    std::vector<std::string> Messages;
    // Plain pointers, not owned: each window adds itself when constructed and takes itself out
    // when destroyed.
    std::vector<THeadlessWindow*> Windows;
    // Ids start at 1, leaving 0 for requests that concern no window, such as Quit and Message.
    uint32_t NextId = 1;
    // Counts the WaitEvent calls that found nothing and answered with Quit.
    int DrainedWaits = 0;
    int LastWaitTimeoutMs = 0;
    TRect Screen = Rect(0, 0, 1920, 1080);
    TRect WorkArea = Rect(0, 0, 1920, 1040);
    // Monitors beside the screen (the primary one, first); none: the screen is the one monitor.
    std::vector<TMonitorInfo> OtherMonitors;
    // Built afresh on each call, so it follows later changes to Screen and WorkArea.
    std::vector<TMonitorInfo> Monitors() const {
        std::vector<TMonitorInfo> All{{Screen, WorkArea, true}};
        All.insert(All.end(), OtherMonitors.begin(), OtherMonitors.end());
        return All;
    }
    std::optional<std::string> ResourceDpi;
    // Means nothing until PointerKnown is set, which happens at the first mouse event pushed for
    // an existing window.
    TPoint Pointer; // on the screen
    bool PointerKnown = false;
    // When false, SetBounds takes only the size it is given and the window stays where it is.
    bool PlacesWindows = true;
};

THeadlessWindow::THeadlessWindow(std::shared_ptr<THeadlessShared> Shared, uint32_t Id,
                                 const std::string& Title, const TRect& Bounds, bool Borderless)
    : FShared(std::move(Shared)), FId(Id), FTitle(Title), FBounds(Bounds), FBorderless(Borderless) {
    States().SetRestoreBounds(Bounds);
    // A negative width or height becomes an empty window, so the pixel count below cannot wrap
    // round.
    FBounds.Right = FBounds.Left + std::max(0, Bounds.Width());
    FBounds.Bottom = FBounds.Top + std::max(0, Bounds.Height());
    // FPixels holds exactly width times height pixels, row after row without padding. ChangeBounds
    // keeps this up, and Present and PixelAt index by it.
    FPixels.assign(static_cast<size_t>(FBounds.Width()) * FBounds.Height(), 0);
    FShared->Windows.push_back(this);
    Record("Create", FBounds);
}

THeadlessWindow::~THeadlessWindow() {
    auto& W = FShared->Windows;
    // Events already queued for this window stay in the queue; PollEvent still delivers them but
    // finds no window for their id.
    W.erase(std::remove(W.begin(), W.end(), this), W.end());
}

void THeadlessWindow::Record(const std::string& What, const TRect& R) {
    FShared->Requests.push_back({What, FId, R});
}

void THeadlessWindow::Queue(const TWindowEvent& E) {
    TWindowEvent Copy = E;
    // The id is stamped on a copy, so callers here need not fill it in.
    Copy.WindowId = FId;
    FShared->Queue.push_back(Copy);
}

void THeadlessWindow::SetTitle(const std::string& Title) {
    FTitle = Title;
    Record("Title");
}

// Applies the size limits, keeps the top left corner, and queues Resized before Moved, each only
// if it happened. With a maximum width of 130, a 100 by 50 window at 10,10 asked for 150 by 50 at
// 20,10 becomes 130 wide and queues both events.
void THeadlessWindow::ChangeBounds(TRect R) {
    const int W = FLimits.LimitWidth(R.Width());
    const int H = FLimits.LimitHeight(R.Height());
    R = ::Bounds(R.Left, R.Top, W, H);
    // Both comparisons need the old bounds, so they come before the assignment.
    const bool Sized = R.Width() != FBounds.Width() || R.Height() != FBounds.Height();
    const bool Moved = R.Left != FBounds.Left || R.Top != FBounds.Top;
    FBounds = R;
    if (Sized) {
        // A new size discards the old picture: the pixels are zero until the next Present.
        FPixels.assign(static_cast<size_t>(W) * H, 0);
        TWindowEvent E;
        E.Kind = TWindowEventKind::Resized;
        E.Width = W;
        E.Height = H;
        Queue(E);
    }
    if (Moved) {
        TWindowEvent E;
        E.Kind = TWindowEventKind::Moved;
        E.X = R.Left;
        E.Y = R.Top;
        Queue(E);
    }
}

void THeadlessWindow::SetBounds(const TRect& R) {
    // The log keeps the bounds as asked for, before limits or a kept position alter them.
    Record("SetBounds", R);
    ChangeBounds(
        FShared->PlacesWindows ? R : ::Bounds(FBounds.Left, FBounds.Top, R.Width(), R.Height()));
}

void THeadlessWindow::SetBorderless(bool Borderless) {
    FBorderless = Borderless;
    Record("Borderless");
}

void THeadlessWindow::SetSizeLimits(const TSizeLimits& Limits) {
    // The window is not resized here; the limits count from the next change of bounds.
    FLimits = Limits;
    FShared->Requests.push_back({"SizeLimits", FId, {}, Limits});
}

void THeadlessWindow::Show() {
    FVisible = true;
    Record("Show");
}

void THeadlessWindow::Hide() {
    FVisible = false;
    Record("Hide");
}

void THeadlessWindow::Maximize() {
    Record("Maximize");
    // A request that changes no state is logged but queues nothing. Otherwise the work area goes
    // through ChangeBounds, so size limits can leave the window smaller than it.
    if (!States().Apply(TWindowStateInput::Maximize, FBounds).Changed()) return;
    // As with a real window manager, the state change is announced before the new size.
    Queue({TWindowEventKind::Maximized});
    // The monitor that holds most of the window.
    ChangeBounds(MonitorWorkAreaFor(FShared->Monitors(), FBounds));
}

void THeadlessWindow::Minimize() {
    Record("Minimize");
    // The bounds and pixels stay as they are; only the state changes.
    if (States().Apply(TWindowStateInput::Minimize, FBounds).Changed())
        Queue({TWindowEventKind::Minimized});
}

void THeadlessWindow::Restore() {
    Record("Restore");
    Leave(TWindowStateInput::Restore);
}

void THeadlessWindow::ShowNormal() {
    Record("ShowNormal");
    Leave(TWindowStateInput::Normal);
}

// Shared end of Restore and ShowNormal, which differ only in the input they give. A window that
// goes back to maximized queues Restored and then Maximized; the saved bounds return only when the
// step says so.
void THeadlessWindow::Leave(TWindowStateInput Input) {
    const TWindowStateStep Step = States().Apply(Input, FBounds);
    if (!Step.Changed()) return;
    Queue({TWindowEventKind::Restored});
    if (Step.To == TNativeWindowState::Maximized) Queue({TWindowEventKind::Maximized});
    if (Step.BackToRestoreBounds) ChangeBounds(States().RestoreBounds());
}

TPixelView THeadlessWindow::Shown() const {
    // The view points into FPixels and is good only until the next resize replaces them. Its pitch
    // equals the width.
    return {FPixels.data(), FBounds.Width(), FBounds.Height(), FBounds.Width()};
}

void THeadlessWindow::Present(const TPixelView& Buffer, const std::vector<TRect>& Rects) {
    // Buffer and window can differ in size, so copying is held to what both have.
    const TRect Limit = IntersectRect(Rect(0, 0, FBounds.Width(), FBounds.Height()),
                                      Rect(0, 0, Buffer.Width, Buffer.Height));
    std::vector<TRect> Done;
    for (const TRect& Area : Rects) {
        const TRect R = IntersectRect(Area, Limit);
        if (R.IsEmpty()) continue;
        // The two sides have their own row lengths. For R at 2,3 with a pitch of 10 and a window 8
        // wide, the row is read from index 32 and written at 26.
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            std::copy_n(Buffer.Pixels + static_cast<size_t>(Y) * Buffer.Pitch + R.Left, R.Width(),
                        FPixels.begin() + static_cast<ptrdiff_t>(Y) * FBounds.Width() + R.Left);
        Done.push_back(R);
    }
    // Stored even when nothing was copied, so each Present leaves one entry.
    FPresents.push_back(Done);
    // Only the copied areas are checked against the key, and the count rises only when Update
    // returns true.
    if (FShaped && FMask.Update(Shown(), Done, FKey)) ++FShapeApplies;
}

void THeadlessWindow::SetShape(bool Enabled, uint32_t KeyPixel) {
    if (!Enabled) {
        // Logged only when there was a shape to remove.
        if (FShaped) Record("Unshape");
        FShaped = false;
        FMask.Clear();
        return;
    }
    Record("Shape");
    FShaped = true;
    FKey = KeyPixel;
    // Shaping again starts from nothing, since the key may be another one; the whole window is
    // then read, not just its latest changes.
    FMask.Clear();
    FMask.Rebuild(Shown(), FKey);
    ++FShapeApplies;
}

void THeadlessWindow::BeginMove() { Record("BeginMove"); }

// The request is logged even when no drag starts. Presses are noted in PollEvent, so a press that
// is pushed but not yet polled does not count.
void THeadlessWindow::BeginResize(TWindowEdge Edge) {
    Record("BeginResize");
    // As on X: only from the handler of a left press still held.
    if (!FShared->PointerKnown || !Presses().LeftPressHeld()) return;
    FResizing = Edge;
    // Pointer and bounds are kept as they were at the start; each move is measured from them, so a
    // drag held back by the limits does not drift.
    FResizeFrom = FShared->Pointer;
    FResizeStart = FBounds;
}

// Returns true when the drag has used up the event, which Push then does not queue.
bool THeadlessWindow::DragResize(const TWindowEvent& E, const TPoint& Screen) {
    if (!FResizing) return false;
    if (E.Kind == TWindowEventKind::MouseUp && E.Button == wbLeft) {
        // The release ends the drag but is still queued, so that PollEvent can note the button as
        // up.
        FResizing.reset();
        return false;
    }
    if (E.Kind != TWindowEventKind::MouseMove) return false;
    // The offset is the total since the start: a pointer that went from 100,40 to 130,40 gives 30
    // and 0, however many moves it took.
    ChangeBounds(ResizedBounds(FResizeStart, *FResizing, Screen.X - FResizeFrom.X,
                               Screen.Y - FResizeFrom.Y, FLimits));
    return true;
}

bool THeadlessWindow::PointerPosition(TPoint& P) const {
    if (!FShared->PointerKnown) return false;
    // Relative to the window, and possibly outside it: a pointer at 150,90 over a window at
    // 100,100 gives 50,-10. P is left alone when the position is unknown.
    P = {FShared->Pointer.X - FBounds.Left, FShared->Pointer.Y - FBounds.Top};
    return true;
}

uint32_t THeadlessWindow::PixelAt(int X, int Y) const {
    // Outside the window the answer is 0, the same as for a pixel not yet painted.
    if (X < 0 || Y < 0 || X >= FBounds.Width() || Y >= FBounds.Height()) return 0;
    return FPixels[static_cast<size_t>(Y) * FBounds.Width() + X];
}

bool THeadlessWindow::ShownAt(int X, int Y) const {
    if (X < 0 || Y < 0 || X >= FBounds.Width() || Y >= FBounds.Height()) return false;
    // Without a shape each pixel inside the window is shown; the mask counts only while FShaped is
    // set.
    return !FShaped || FMask.Shown(X, Y);
}

THeadlessWindowSystem::THeadlessWindowSystem() : FShared(std::make_shared<THeadlessShared>()) {}

THeadlessWindowSystem::THeadlessWindowSystem(const TRect& Screen, const TRect& WorkArea)
    : THeadlessWindowSystem() {
    FShared->Screen = Screen;
    FShared->WorkArea = WorkArea;
}

THeadlessWindowSystem::~THeadlessWindowSystem() = default;

std::unique_ptr<INativeWindow> THeadlessWindowSystem::CreateWindow(const std::string& Title,
                                                                   const TRect& Bounds,
                                                                   bool Borderless) {
    return std::make_unique<THeadlessWindow>(FShared, FShared->NextId++, Title, Bounds, Borderless);
}

std::optional<std::string> THeadlessWindowSystem::ResourceDpi() const {
    return FShared->ResourceDpi;
}
void THeadlessWindowSystem::SetResourceDpi(std::optional<std::string> Dpi) {
    FShared->ResourceDpi = std::move(Dpi);
}
bool THeadlessWindowSystem::PlacesWindows() const { return FShared->PlacesWindows; }
void THeadlessWindowSystem::SetPlacesWindows(bool Places) { FShared->PlacesWindows = Places; }
TRect THeadlessWindowSystem::ScreenRect() const { return FShared->Screen; }
TRect THeadlessWindowSystem::WorkArea() const { return FShared->WorkArea; }
std::vector<TMonitorInfo> THeadlessWindowSystem::Monitors() const { return FShared->Monitors(); }
void THeadlessWindowSystem::AddMonitor(const TRect& Bounds, const TRect& WorkArea) {
    FShared->OtherMonitors.push_back({Bounds, WorkArea, false});
}

bool THeadlessWindowSystem::WaitEvent(TWindowEvent& Event, int TimeoutMs) {
    // The timeout is only noted for LastWaitTimeoutMs; no time passes.
    FShared->LastWaitTimeoutMs = TimeoutMs;
    // OnIdle may queue events, so the queue is polled after it.
    if (FShared->Queue.empty() && OnIdle) OnIdle();
    if (PollEvent(Event)) return true;
    ++FShared->DrainedWaits;
    // Reset first, so that nothing from the caller's earlier event is left in the Quit.
    Event = TWindowEvent{};
    Event.Kind = TWindowEventKind::Quit;
    return true;
}

// Presses are noted on delivery rather than in Push, so a handler that calls BeginResize finds its
// own press held and no later one.
bool THeadlessWindowSystem::PollEvent(TWindowEvent& Event) {
    if (FShared->Queue.empty()) return false;
    Event = FShared->Queue.front();
    FShared->Queue.pop_front();
    // The window reads its presses as it hands them on, as a backend does when it translates.
    if (THeadlessWindow* W = Window(Event.WindowId)) {
        if (Event.Kind == TWindowEventKind::MouseDown) W->Presses().Press(Event.Button);
        if (Event.Kind == TWindowEventKind::MouseUp) W->Presses().Release(Event.Button);
    }
    return true;
}

void THeadlessWindowSystem::PostQuit() {
    FShared->Requests.push_back({"Quit", 0, {}});
    // Quit joins the end of the queue, so events already waiting are delivered before it.
    FShared->Queue.push_back({TWindowEventKind::Quit});
}

// Does not wait for anyone: the text is stored, printed to stderr and answered with true at once.
bool THeadlessWindowSystem::ShowMessage(const std::string& Title, const std::string& Text,
                                        INativeWindow*) {
    FShared->Requests.push_back({"Message", 0, {}});
    FShared->Messages.push_back(Title + ": " + Text);
    std::fprintf(stderr, "%s: %s\n", Title.c_str(), Text.c_str());
    return true;
}

void THeadlessWindowSystem::Push(const TWindowEvent& Event) {
    const bool Mouse =
        Event.Kind == TWindowEventKind::MouseDown || Event.Kind == TWindowEventKind::MouseUp ||
        Event.Kind == TWindowEventKind::MouseMove || Event.Kind == TWindowEventKind::MouseWheel;
    if (THeadlessWindow* W = Window(Event.WindowId); W != nullptr && Mouse) {
        // Event positions are relative to the window: 5,7 in a window at 100,100 is 105,107 on the
        // screen. The pointer is updated before DragResize, which measures from it.
        FShared->Pointer = {W->Bounds().Left + Event.X, W->Bounds().Top + Event.Y};
        FShared->PointerKnown = true;
        if (W->DragResize(Event, FShared->Pointer)) return;
    }
    // Events for an unknown window id are queued too, but do not move the pointer.
    FShared->Queue.push_back(Event);
}
size_t THeadlessWindowSystem::Pending() const { return FShared->Queue.size(); }
int THeadlessWindowSystem::DrainedWaits() const { return FShared->DrainedWaits; }
int THeadlessWindowSystem::LastWaitTimeoutMs() const { return FShared->LastWaitTimeoutMs; }

const std::vector<THeadlessRequest>& THeadlessWindowSystem::Requests() const {
    return FShared->Requests;
}

int THeadlessWindowSystem::Count(const std::string& What) const {
    return static_cast<int>(
        std::count_if(FShared->Requests.begin(), FShared->Requests.end(),
                      [&](const THeadlessRequest& R) { return R.What == What; }));
}

void THeadlessWindowSystem::ClearRequests() { FShared->Requests.clear(); }
const std::vector<std::string>& THeadlessWindowSystem::Messages() const {
    return FShared->Messages;
}
std::vector<THeadlessWindow*> THeadlessWindowSystem::Windows() const { return FShared->Windows; }

// Null for an id not in use, including that of a destroyed window.
THeadlessWindow* THeadlessWindowSystem::Window(uint32_t Id) const {
    for (THeadlessWindow* W : FShared->Windows)
        if (W->Id() == Id) return W;
    return nullptr;
}

THeadlessWindowSystem& Headless() {
    // Casting the address gives null for another kind of system, which the next line turns into an
    // EInvalidOperation.
    auto* System = dynamic_cast<THeadlessWindowSystem*>(&WindowSystem());
    if (System == nullptr) throw EInvalidOperation("The installed window system is not headless");
    return *System;
}

THeadlessWindow& HeadlessWindow(INativeWindow* Window) {
    // A null Window also casts to null and so throws below.
    auto* W = dynamic_cast<THeadlessWindow*>(Window);
    if (W == nullptr) throw EInvalidOperation("Not a headless window");
    return *W;
}
