// The native backend's drags done by the program itself (no window manager takes them): the
// window follows the pointer, moved or resized from its edge within its size limits.
#include "window/X11Native.h"

namespace x11native {

void TNativeWindow::FollowPointer(int RootX, int RootY) {
    const TRect To = DragBounds(RootX, RootY, FLimits);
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

} // namespace x11native
