#include "window/WindowSystem.h"

#include "window/Headless.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
struct TInstalled {
    std::unique_ptr<IWindowSystem> System;
    bool Chosen = false; // set by SetWindowSystem; the fallback does not count
};

TInstalled& Installed() {
    static TInstalled I;
    return I;
}
} // namespace

IWindowSystem& WindowSystem() {
    TInstalled& I = Installed();
    if (!I.System) I.System = std::make_unique<THeadlessWindowSystem>();
    return *I.System;
}

void SetWindowSystem(std::unique_ptr<IWindowSystem> System) {
    Installed().System = std::move(System);
    Installed().Chosen = Installed().System != nullptr;
}

bool WindowSystemInstalled() { return Installed().Chosen; }

namespace {
// What a resize from each edge does: the sides that follow the pointer, and its cursor.
struct TEdgeRule {
    bool Left, Top, Right, Bottom;
    TSystemCursor Cursor;
};
constexpr TEdgeRule EdgeRules[] = {
    /* Left        */ {true, false, false, false, TSystemCursor::SizeWE},
    /* Top         */ {false, true, false, false, TSystemCursor::SizeNS},
    /* Right       */ {false, false, true, false, TSystemCursor::SizeWE},
    /* Bottom      */ {false, false, false, true, TSystemCursor::SizeNS},
    /* TopLeft     */ {true, true, false, false, TSystemCursor::SizeNWSE},
    /* TopRight    */ {false, true, true, false, TSystemCursor::SizeNESW},
    /* BottomLeft  */ {true, false, false, true, TSystemCursor::SizeNESW},
    /* BottomRight */ {false, false, true, true, TSystemCursor::SizeNWSE},
};
const TEdgeRule& RuleFor(TWindowEdge Edge) { return EdgeRules[static_cast<size_t>(Edge)]; }

// One dimension: the low side (left, top) and the high side (right, bottom) of a span that
// starts at [Low, High); the side that moves takes Delta, and the size stays within [Min, Max]
// (Max 0: none) with the other side where it was.
void ResizeSpan(int& Low, int& High, bool MovesLow, bool MovesHigh, int Delta, int Min, int Max) {
    if (!MovesLow && !MovesHigh) return;
    const int Start = High - Low;
    int Size = Start + (MovesLow ? -Delta : Delta);
    Size = std::max({Size, Min, 1});
    if (Max > 0) Size = std::min(Size, std::max(Max, 1));
    if (MovesLow)
        Low = High - Size;
    else
        High = Low + Size;
}
} // namespace

TSystemCursor EdgeCursor(TWindowEdge Edge) { return RuleFor(Edge).Cursor; }

TRect ResizedBounds(const TRect& Start, TWindowEdge Edge, int DX, int DY,
                    const TSizeLimits& Limits) {
    const TEdgeRule& Rule = RuleFor(Edge);
    TRect R = Start;
    ResizeSpan(R.Left, R.Right, Rule.Left, Rule.Right, DX, Limits.MinWidth, Limits.MaxWidth);
    ResizeSpan(R.Top, R.Bottom, Rule.Top, Rule.Bottom, DY, Limits.MinHeight, Limits.MaxHeight);
    return R;
}

int MonitorFor(const std::vector<TMonitorInfo>& Monitors, const TRect& Window) {
    if (Monitors.empty()) return -1;
    int Best = 0;
    long Most = 0;
    for (size_t I = 0; I < Monitors.size(); ++I) {
        const TRect Both = IntersectRect(Monitors[I].Bounds, Window);
        const long Area = static_cast<long>(Both.Width()) * Both.Height();
        if (Area > Most) {
            Most = Area;
            Best = static_cast<int>(I);
        }
    }
    return Best;
}

TRect MonitorWorkAreaFor(const std::vector<TMonitorInfo>& Monitors, const TRect& Window) {
    const int I = MonitorFor(Monitors, Window);
    return I < 0 ? TRect{} : Monitors[static_cast<size_t>(I)].WorkArea;
}

TRect KeptOnMonitor(const std::vector<TMonitorInfo>& Monitors, const TRect& Was, const TRect& Now) {
    if (Monitors.size() < 2) return Now;
    const TRect A = Monitors[static_cast<size_t>(MonitorFor(Monitors, Was))].WorkArea;
    const int W = Now.Width(), H = Now.Height();
    const int Left = std::max(A.Left, std::min(Now.Left, A.Right - W));
    const int Top = std::max(A.Top, std::min(Now.Top, A.Bottom - H));
    return Bounds(Left, Top, W, H);
}

TRect DifferingArea(const TPixelView& A, const TPixelView& B, const TRect& R) {
    if (A.Pixels == nullptr || B.Pixels == nullptr) return {};
    const TRect Area =
        IntersectRect(R, Rect(0, 0, std::min(A.Width, B.Width), std::min(A.Height, B.Height)));
    if (Area.IsEmpty()) return {};
    const auto Differ = [](uint32_t P, uint32_t Q) { return ((P ^ Q) & 0xFFFFFF) != 0; };
    const size_t RowBytes = static_cast<size_t>(Area.Width()) * sizeof(uint32_t);
    TRect Found;
    for (int Y = Area.Top; Y < Area.Bottom; ++Y) {
        const uint32_t* RowA = A.Pixels + static_cast<size_t>(Y) * A.Pitch;
        const uint32_t* RowB = B.Pixels + static_cast<size_t>(Y) * B.Pitch;
        // Rows that match byte for byte are the rule; the unused top byte is compared only
        // where they do not.
        if (std::memcmp(RowA + Area.Left, RowB + Area.Left, RowBytes) == 0) continue;
        int First = Area.Left, Last = Area.Right - 1;
        while (First <= Last && !Differ(RowA[First], RowB[First])) ++First;
        if (First > Last) continue;
        while (!Differ(RowA[Last], RowB[Last])) --Last;
        Found = UnionRect(Found, Rect(First, Y, Last + 1, Y + 1));
    }
    return Found;
}
