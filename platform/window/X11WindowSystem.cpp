// The native backend: windows on X through Xlib, with nothing between. A window lends its backing
// store a MIT-SHM segment to paint into, and a present is a shared-memory put of the changed
// rectangles from there: no copy into a window surface, no fresh memory for every size. The X
// server reads a segment after the put request, not during it: it says when it is done with a
// completion event, and the segment is not written before that (TPixelMemory::BeforeWrite).
// Where MIT-SHM cannot be used (a display on another machine), presents are plain image puts.
// This file holds the window system and its event queue; the backend's other rooms are named in
// X11Native.h.
#include "window/X11Native.h"

#include <ctime>

namespace x11native {

const std::vector<TRect>& TX11Context::MonitorList() {
    if (!MonitorAreas) MonitorAreas = x11::ReadMonitors(D, RandREvents >= 0);
    return *MonitorAreas;
}

std::vector<TMonitorInfo> TX11Context::Monitors() {
    if (!DesktopWorkArea) DesktopWorkArea = x11::ReadDesktopWorkArea(D);
    return x11::WithWorkAreas(MonitorList(), *DesktopWorkArea);
}

TRect TX11WindowSystem::WorkArea() const {
    const std::vector<TMonitorInfo> List = FContext->Monitors();
    return List.empty() ? TRect{} : List.front().WorkArea;
}

bool TX11WindowSystem::WaitEvent(TWindowEvent& Event, int TimeoutMs) {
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

bool TX11WindowSystem::PollEvent(TWindowEvent& Event) {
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

} // namespace x11native
