#pragma once
// Tests of forms and controls on the headless window system: a fresh one per test, an application
// object of the test's own to dispatch events, and helpers that feed the queue.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "ui/Application.h"
#include "ui/Form.h"
#include "window/Headless.h"

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetWindowSystem(std::make_unique<THeadlessWindowSystem>());
        System = &Headless();
    }

    // A form of W x H client pixels in Color, owned by the test's application.
    TForm* NewForm(int W = 200, int H = 150, TColor Color = clNavy) {
        auto* F = new TForm(&App);
        F->SetColor(Color);
        F->SetClientWidth(W);
        F->SetClientHeight(H);
        return F;
    }

    THeadlessWindow& Window(TCustomForm* F) { return HeadlessWindow(F->Handle()); }

    // Handles everything queued as the application does, painting after each batch of events.
    void Pump() { App.ProcessMessages(); }

    void Send(TCustomForm* F, TWindowEvent E) {
        E.WindowId = F->Handle()->Id();
        System->Push(E);
        Pump();
    }
    void Down(TCustomForm* F, int X, int Y, int Button = wbLeft, int Clicks = 1) {
        TWindowEvent E;
        E.Kind = TWindowEventKind::MouseDown;
        E.X = X;
        E.Y = Y;
        E.Button = Button;
        E.Clicks = Clicks;
        Send(F, E);
    }
    void Up(TCustomForm* F, int X, int Y, int Button = wbLeft) {
        TWindowEvent E;
        E.Kind = TWindowEventKind::MouseUp;
        E.X = X;
        E.Y = Y;
        E.Button = Button;
        Send(F, E);
    }
    void Move(TCustomForm* F, int X, int Y, unsigned Buttons = 0) {
        TWindowEvent E;
        E.Kind = TWindowEventKind::MouseMove;
        E.X = X;
        E.Y = Y;
        E.Buttons = Buttons;
        Send(F, E);
    }

    void Key(TCustomForm* F, TWindowEventKind Kind, unsigned Keysym, const std::string& Text = {},
             unsigned Modifiers = 0) {
        TWindowEvent E;
        E.Kind = Kind;
        E.Key = Keysym;
        E.Text = Text;
        E.Modifiers = Modifiers;
        Send(F, E);
    }
    void Wheel(TCustomForm* F, int X, int Y, int Notches, unsigned Modifiers = 0) {
        TWindowEvent E;
        E.Kind = TWindowEventKind::MouseWheel;
        E.X = X;
        E.Y = Y;
        E.WheelDelta = Notches;
        E.Modifiers = Modifiers;
        Send(F, E);
    }

    // The colour the window shows at (X, Y).
    TColor Shown(TCustomForm* F, int X, int Y) { return PixelToColor(Window(F).PixelAt(X, Y)); }

    TApplication App{nullptr};
    THeadlessWindowSystem* System = nullptr;
};

// "(x, y) is 0x00RRGGBB" in failure messages.
inline std::string PixelText(int X, int Y, TColor C) {
    char Buf[64];
    std::snprintf(Buf, sizeof Buf, "(%d, %d) = 0x%06X", X, Y,
                  static_cast<unsigned>(ColorToPixel(C)));
    return Buf;
}
