// The SDL backend's start and end on a real display (Xvfb will do), each in a process of its own;
// skipped without DISPLAY.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <thread>

#include "window/WindowSystem.h"

// Last: its macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>

namespace {
// An X protocol error that the program reads only after SDL has closed its connections, as
// happened when an error for a request about a destroyed window reached SDL's second connection
// just as SDL closed it: the program goes on, and ends with 0.
[[noreturn]] void ReadAnErrorAfterSdlClosed() {
    alarm(20);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    auto System = CreateSdlWindowSystem();
    if (!System) ::_exit(93);
    SetWindowSystem(std::move(System));
    std::unique_ptr<INativeWindow> W =
        WindowSystem().CreateWindow("late error", Bounds(10, 10, 50, 50), false);
    W->Show();
    Display* Other = XOpenDisplay(nullptr);
    if (Other == nullptr) ::_exit(94);
    XEvent Message{};
    Message.xclient.type = ClientMessage;
    Message.xclient.format = 8;
    XSendEvent(Other, 0x1FFFFFF, False, NoEventMask, &Message); // no such window: BadWindow
    XFlush(Other);
    W.reset();
    SetWindowSystem(nullptr);
    XSync(Other, False); // the error is read now
    XCloseDisplay(Other);
    ::_exit(0);
}
} // namespace

TEST(SdlBackendDeathTest, AnXErrorReadAfterSdlClosedDoesNotEndTheProgram) {
    const char* Display = std::getenv("DISPLAY");
    if (Display == nullptr || *Display == '\0') GTEST_SKIP() << "no DISPLAY";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ReadAnErrorAfterSdlClosed(), ::testing::ExitedWithCode(0),
                "X error ignored: BadWindow");
}

namespace {
// A quit signal reaches the event loop while it waits for events with no time limit.
[[noreturn]] void WaitThroughASignal(int Signal) {
    alarm(20);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    std::signal(Signal, SIG_DFL);
    auto System = CreateSdlWindowSystem();
    if (!System) ::_exit(93);
    SetWindowSystem(std::move(System));
    std::unique_ptr<INativeWindow> W =
        WindowSystem().CreateWindow("signal", Bounds(10, 10, 50, 50), false);
    W->Show();
    TWindowEvent E;
    while (WindowSystem().PollEvent(E)) continue;
    const pid_t Self = ::getpid();
    std::thread Sender([Self, Signal] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(Self, Signal);
    });
    bool Quit = false;
    while (!Quit && WindowSystem().WaitEvent(E, -1)) Quit = E.Kind == TWindowEventKind::Quit;
    Sender.join();
    ::_exit(Quit ? 0 : 95);
}
} // namespace

TEST(SdlBackendDeathTest, SigintAndSigtermAreAQuitEventForAWaitingLoop) {
    const char* Display = std::getenv("DISPLAY");
    if (Display == nullptr || *Display == '\0') GTEST_SKIP() << "no DISPLAY";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int Signal : {SIGINT, SIGTERM})
        EXPECT_EXIT(WaitThroughASignal(Signal), ::testing::ExitedWithCode(0), "") << Signal;
}
