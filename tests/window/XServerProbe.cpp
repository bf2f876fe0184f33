#include "XServerProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <sstream>

namespace {
Display* D(void* P) { return static_cast<Display*>(P); }
} // namespace

bool TShape::Is(const TRect& R) const {
    return Shaped && Box == R && Area == long(R.Width()) * R.Height();
}

std::string TShape::Describe() const {
    std::ostringstream S;
    S << (Shaped ? "shaped" : "not shaped") << ", box (" << Box.Left << ", " << Box.Top << ", "
      << Box.Right << ", " << Box.Bottom << "), area " << Area;
    return S.str();
}

TXServerProbe::TXServerProbe() : FDisplay(XOpenDisplay(nullptr)) {}

TXServerProbe::~TXServerProbe() {
    if (FDisplay != nullptr) XCloseDisplay(D(FDisplay));
}

unsigned long TXServerProbe::Find(const std::string& Title) {
    return Find(DefaultRootWindow(D(FDisplay)), Title);
}

unsigned long TXServerProbe::Find(unsigned long From, const std::string& Title) {
    char* Name = nullptr;
    if (XFetchName(D(FDisplay), From, &Name) && Name != nullptr) {
        const bool Match = Title == Name;
        XFree(Name);
        if (Match) return From;
    }
    Window Root = 0, Parent = 0, *Children = nullptr;
    unsigned Count = 0;
    if (!XQueryTree(D(FDisplay), From, &Root, &Parent, &Children, &Count)) return 0;
    unsigned long Found = 0;
    for (unsigned I = 0; I < Count && Found == 0; ++I) Found = Find(Children[I], Title);
    if (Children != nullptr) XFree(Children);
    return Found;
}

TShape TXServerProbe::Shape(unsigned long Window) {
    TShape S;
    int Bounding = 0, Clip = 0, XB = 0, YB = 0, XC = 0, YC = 0;
    unsigned WB = 0, HB = 0, WC = 0, HC = 0;
    if (!XShapeQueryExtents(D(FDisplay), Window, &Bounding, &XB, &YB, &WB, &HB, &Clip, &XC, &YC,
                            &WC, &HC))
        return S;
    S.Shaped = Bounding != 0;
    int Count = 0, Ordering = 0;
    XRectangle* Rects = XShapeGetRectangles(D(FDisplay), Window, ShapeBounding, &Count, &Ordering);
    for (int I = 0; I < Count; ++I) {
        const TRect R = Bounds(Rects[I].x, Rects[I].y, Rects[I].width, Rects[I].height);
        S.Box = I == 0 ? R : UnionRect(S.Box, R);
        S.Area += long(R.Width()) * R.Height();
    }
    if (Rects != nullptr) XFree(Rects);
    return S;
}

long TXServerProbe::PixelsOtherThan(const TRect& R, unsigned long Pixel) {
    Display* X = D(FDisplay);
    XImage* Image = XGetImage(X, DefaultRootWindow(X), R.Left, R.Top, unsigned(R.Width()),
                              unsigned(R.Height()), AllPlanes, ZPixmap);
    if (Image == nullptr) return -1;
    long Other = 0;
    for (int Y = 0; Y < R.Height(); ++Y)
        for (int Col = 0; Col < R.Width(); ++Col)
            if ((XGetPixel(Image, Col, Y) & 0xFFFFFF) != Pixel) ++Other;
    XDestroyImage(Image);
    return Other;
}

void TXServerProbe::CauseProtocolErrors() {
    Display* X = D(FDisplay);
    const Window Gone = XCreateSimpleWindow(X, DefaultRootWindow(X), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(X, Gone);
    XEvent Wake{};
    Wake.xclient.type = ClientMessage;
    Wake.xclient.window = Gone;
    Wake.xclient.format = 32;
    XSendEvent(X, Gone, False, NoEventMask, &Wake);
    XMapWindow(X, Gone);
    XSync(X, False);
}
