#include "window/FakePointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

TFakePointer::TFakePointer() : FDisplay(XOpenDisplay(nullptr)) {}

TFakePointer::~TFakePointer() {
    if (FDisplay != nullptr) XCloseDisplay(FDisplay);
}

void TFakePointer::MoveTo(int X, int Y) {
    XTestFakeMotionEvent(FDisplay, -1, X, Y, CurrentTime);
    XSync(FDisplay, False);
}

void TFakePointer::Press() {
    XTestFakeButtonEvent(FDisplay, 1, True, CurrentTime);
    XSync(FDisplay, False);
}

void TFakePointer::Release() {
    XTestFakeButtonEvent(FDisplay, 1, False, CurrentTime);
    XSync(FDisplay, False);
}
