// Every state and every request on the headless window, which acts as a window manager does: the
// state and bounds it ends in, the events it queues, and where a restore then takes it (which
// shows what it remembered and which bounds it kept).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/HeadlessEvents.h"

namespace {
using K = TWindowEventKind;
using S = THeadlessWindowState;

struct TRequest {
    const char* Name;
    void (INativeWindow::*Ask)();
};
const TRequest Maximize{"maximize", &INativeWindow::Maximize};
const TRequest Minimize{"minimize", &INativeWindow::Minimize};
const TRequest Restore{"restore", &INativeWindow::Restore};
const TRequest ShowNormal{"show normal", &INativeWindow::ShowNormal};

// The window is created at Created and then set to Placed: bounds kept at creation and bounds
// kept later differ. Work is the headless work area.
const TRect Created = Bounds(10, 20, 200, 100);
const TRect Placed = Bounds(100, 50, 300, 200);
const TRect Work = Rect(0, 0, 1920, 1040);

struct TRow {
    const char* From;
    std::vector<TRequest> Reach; // from the placed, normal window
    TRequest Request;
    S State;
    TRect Bounds;
    std::vector<K> Events;
    S RestoredState; // after one more Restore
    TRect RestoredBounds;
};

const std::vector<TRow> Rows{
    {"normal",
     {},
     Maximize,
     S::Maximized,
     Work,
     {K::Maximized, K::Resized, K::Moved},
     S::Normal,
     Placed},
    {"maximized", {Maximize}, Maximize, S::Maximized, Work, {}, S::Normal, Placed},
    // Maximized from minimized, the window keeps no bounds: the restore goes to the earlier ones.
    {"minimized",
     {Minimize},
     Maximize,
     S::Maximized,
     Work,
     {K::Maximized, K::Resized, K::Moved},
     S::Normal,
     Created},
    {"minimized from maximized",
     {Maximize, Minimize},
     Maximize,
     S::Maximized,
     Work,
     {K::Maximized},
     S::Normal,
     Placed},

    {"normal", {}, Minimize, S::Minimized, Placed, {K::Minimized}, S::Normal, Placed},
    {"maximized", {Maximize}, Minimize, S::Minimized, Work, {K::Minimized}, S::Maximized, Work},
    {"minimized", {Minimize}, Minimize, S::Minimized, Placed, {}, S::Normal, Placed},
    {"minimized from maximized",
     {Maximize, Minimize},
     Minimize,
     S::Minimized,
     Work,
     {},
     S::Maximized,
     Work},

    {"normal", {}, Restore, S::Normal, Placed, {}, S::Normal, Placed},
    {"maximized",
     {Maximize},
     Restore,
     S::Normal,
     Placed,
     {K::Restored, K::Resized, K::Moved},
     S::Normal,
     Placed},
    {"minimized", {Minimize}, Restore, S::Normal, Placed, {K::Restored}, S::Normal, Placed},
    {"minimized from maximized",
     {Maximize, Minimize},
     Restore,
     S::Maximized,
     Work,
     {K::Restored, K::Maximized},
     S::Normal,
     Placed},

    // To normal from any state: from minimized at the bounds before a maximize, if there was one.
    {"normal", {}, ShowNormal, S::Normal, Placed, {}, S::Normal, Placed},
    {"maximized",
     {Maximize},
     ShowNormal,
     S::Normal,
     Placed,
     {K::Restored, K::Resized, K::Moved},
     S::Normal,
     Placed},
    {"minimized", {Minimize}, ShowNormal, S::Normal, Placed, {K::Restored}, S::Normal, Placed},
    {"minimized from maximized",
     {Maximize, Minimize},
     ShowNormal,
     S::Normal,
     Placed,
     {K::Restored, K::Resized, K::Moved},
     S::Normal,
     Placed},
    {"minimized from maximized, then restored and minimized",
     {Maximize, Minimize, Restore, Restore, Minimize},
     ShowNormal,
     S::Normal,
     Placed,
     {K::Restored},
     S::Normal,
     Placed},
};
} // namespace

TEST(WindowState, EveryStateAndRequestOnTheHeadlessWindow) {
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(std::string(Row.Request.Name) + " from " + Row.From);
        THeadlessWindowSystem System;
        auto W = System.CreateWindow("t", Created, false);
        THeadlessWindow& H = HeadlessWindow(W.get());
        W->SetBounds(Placed);
        for (const TRequest& R : Row.Reach) (W.get()->*R.Ask)();
        Drain(System);

        (W.get()->*Row.Request.Ask)();
        EXPECT_EQ(Drain(System), Row.Events);
        EXPECT_EQ(H.State(), Row.State);
        EXPECT_EQ(W->Bounds(), Row.Bounds);

        W->Restore();
        Drain(System);
        EXPECT_EQ(H.State(), Row.RestoredState);
        EXPECT_EQ(W->Bounds(), Row.RestoredBounds);
    }
}
