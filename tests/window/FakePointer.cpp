/*
 * Turns each call into XTest requests on a display connection that the constructor opens and the
 * destructor closes. Each action ends in XSync, so the server has processed its requests before
 * the call returns. The actions use the connection unchecked, so Connected() must be true before
 * they are called.
 */
#include "window/FakePointer.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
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

void TFakePointer::Scroll(bool Up) {
    XTestFakeButtonEvent(FDisplay, Up ? 4 : 5, True, CurrentTime);
    XTestFakeButtonEvent(FDisplay, Up ? 4 : 5, False, CurrentTime);
    XSync(FDisplay, False);
}

void TFakePointer::Type(unsigned long KeySym, bool Shift) {
    const KeyCode Key = XKeysymToKeycode(FDisplay, KeySym);
    const KeyCode ShiftKey = XKeysymToKeycode(FDisplay, XK_Shift_L);
    // Shift goes down before the key and up after it, so the server sees it held for the whole
    // stroke.
    if (Shift) XTestFakeKeyEvent(FDisplay, ShiftKey, True, CurrentTime);
    XTestFakeKeyEvent(FDisplay, Key, True, CurrentTime);
    XTestFakeKeyEvent(FDisplay, Key, False, CurrentTime);
    if (Shift) XTestFakeKeyEvent(FDisplay, ShiftKey, False, CurrentTime);
    XSync(FDisplay, False);
}
