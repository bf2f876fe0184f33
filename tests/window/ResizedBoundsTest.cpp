// Where a resize from each side and corner puts a window, within the size limits, and the cursor
// that shows each.
#include <gtest/gtest.h>

#include "window/WindowSystem.h"

namespace {
const TRect Start = Rect(100, 200, 500, 500); // 400 x 300

struct TCase {
    TWindowEdge Edge;
    int DX, DY;
    TSizeLimits Limits;
    TRect Expected;
    TSystemCursor Cursor;
};
} // namespace

TEST(ResizedBounds, TheSidesAnEdgeNamesFollowThePointerAndTheOthersStay) {
    const TSizeLimits None;
    const TCase Cases[] = {
        {TWindowEdge::Left, -30, 17, None, Rect(70, 200, 500, 500), TSystemCursor::SizeWE},
        {TWindowEdge::Right, 30, 17, None, Rect(100, 200, 530, 500), TSystemCursor::SizeWE},
        {TWindowEdge::Top, 17, -30, None, Rect(100, 170, 500, 500), TSystemCursor::SizeNS},
        {TWindowEdge::Bottom, 17, 30, None, Rect(100, 200, 500, 530), TSystemCursor::SizeNS},
        {TWindowEdge::TopLeft, 20, 30, None, Rect(120, 230, 500, 500), TSystemCursor::SizeNWSE},
        {TWindowEdge::TopRight, 20, 30, None, Rect(100, 230, 520, 500), TSystemCursor::SizeNESW},
        {TWindowEdge::BottomLeft, 20, 30, None, Rect(120, 200, 500, 530), TSystemCursor::SizeNESW},
        {TWindowEdge::BottomRight, -20, -30, None, Rect(100, 200, 480, 470),
         TSystemCursor::SizeNWSE},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(ResizedBounds(Start, C.Edge, C.DX, C.DY, C.Limits), C.Expected)
            << static_cast<int>(C.Edge);
        EXPECT_EQ(EdgeCursor(C.Edge), C.Cursor) << static_cast<int>(C.Edge);
    }
}

TEST(ResizedBounds, ALimitStopsTheMovingSideWithTheOppositeOneInPlace) {
    const TSizeLimits Limits{350, 250, 450, 320};
    const TCase Cases[] = {
        // Shrinking past the least size: the left side stops 350 left of the right one.
        {TWindowEdge::Left, 200, 0, Limits, Rect(150, 200, 500, 500), {}},
        {TWindowEdge::Right, -200, 0, Limits, Rect(100, 200, 450, 500), {}},
        {TWindowEdge::Top, 0, 200, Limits, Rect(100, 250, 500, 500), {}},
        {TWindowEdge::Bottom, 0, -200, Limits, Rect(100, 200, 500, 450), {}},
        // Growing past the most size.
        {TWindowEdge::Left, -200, 0, Limits, Rect(50, 200, 500, 500), {}},
        {TWindowEdge::Top, 0, -200, Limits, Rect(100, 180, 500, 500), {}},
        {TWindowEdge::TopLeft, -200, 200, Limits, Rect(50, 250, 500, 500), {}},
        {TWindowEdge::BottomRight, 200, -200, Limits, Rect(100, 200, 550, 450), {}},
        // No limits: a window never goes under one pixel, whichever side moves.
        {TWindowEdge::Left, 1000, 0, {}, Rect(499, 200, 500, 500), {}},
        {TWindowEdge::Bottom, 0, -1000, {}, Rect(100, 200, 500, 201), {}},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(ResizedBounds(Start, C.Edge, C.DX, C.DY, C.Limits), C.Expected)
            << static_cast<int>(C.Edge) << " by " << C.DX << ", " << C.DY;
}
