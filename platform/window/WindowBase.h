#pragma once
// What every native window keeps the same way, whatever draws it: the one copy of its state (the
// state machine of WindowState.h) and the bookkeeping of the presses held on it. The headless
// window and the windows on X derive from it; a backend of its own gives the rest of
// INativeWindow.
#include <utility>

#include "WindowState.h"
#include "WindowSystem.h"

// The mouse buttons pressed on a window and not yet released, as the backend reads them. A move
// or a resize starts only from the handler of a left press still held (LeftPressHeld): a handler
// of a release, or of another button's press, starts none. A press that ends without its release
// (the window lost the pointer) is over at once, and the release that may still come of it is no
// news.
class TPresses {
public:
    void Press(int Button) {
        FLeftPress = Button == wbLeft;
        FHeld |= ButtonBit(Button);
        FLost &= ~ButtonBit(Button);
    }
    // False for the release of a press already ended by Lose: it is not to be reported.
    bool Release(int Button) {
        if (FLost & ButtonBit(Button)) {
            FLost &= ~ButtonBit(Button);
            return false;
        }
        FLeftPress = false;
        FHeld &= ~ButtonBit(Button);
        return true;
    }
    // Every press held ends; the buttons that were held, none when nothing was.
    unsigned Lose() {
        FLeftPress = false;
        FLost |= FHeld;
        return std::exchange(FHeld, 0u);
    }
    // The left press goes to another (a window manager that takes a move over, and its release
    // with it): the window holds it no more.
    void HandLeftOver() {
        FLeftPress = false;
        FHeld &= ~ButtonBit(wbLeft);
    }
    bool LeftPressHeld() const { return FLeftPress; }
    // Button's press ended without its release, which is still to come.
    bool Lost(int Button) const { return (FLost & ButtonBit(Button)) != 0; }
    unsigned Held() const { return FHeld; }

private:
    bool FLeftPress = false; // the last button event was a left press, still held
    unsigned FHeld = 0;      // as ButtonBit
    unsigned FLost = 0;      // whose press ended without its release, which is still to come
};

class TWindowBase : public INativeWindow {
public:
    TNativeWindowState State() const override { return FStates.State(); }
    TRect RestoreBounds() const override { return FStates.RestoreBounds(); }
    void SetRestoreBounds(const TRect& Bounds) override { FStates.SetRestoreBounds(Bounds); }

protected:
    TWindowStateMachine& States() { return FStates; }
    const TWindowStateMachine& States() const { return FStates; }
    // The presses held on the window, as the backend reads them.
    TPresses& Presses() { return FPresses; }
    const TPresses& Presses() const { return FPresses; }

private:
    TWindowStateMachine FStates;
    TPresses FPresses;
};
