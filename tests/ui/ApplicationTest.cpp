// The application object: the run loop, its end, forms it owns, errors shown, and the screen.
#include "ui/HeadlessFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/SpeedButton.h"

namespace {
// A form class of its own, to see that forms are freed and in which order things happen.
class TProbeForm : public TForm {
public:
    explicit TProbeForm(TComponent* AOwner) : TForm(AOwner) {
        ++Live;
        SetClientWidth(120);
        SetClientHeight(80);
    }
    ~TProbeForm() override { --Live; }
    static int Live;
};
int TProbeForm::Live = 0;

TWindowEvent Event(TWindowEventKind Kind, uint32_t Id, int X = 0, int Y = 0, int Button = wbLeft) {
    TWindowEvent E;
    E.Kind = Kind;
    E.WindowId = Id;
    E.X = X;
    E.Y = Y;
    E.Button = Button;
    return E;
}
} // namespace

using ApplicationTest = HeadlessTest;

TEST_F(ApplicationTest, RunShowsTheMainFormAndEndsOnTerminateFreeingItsForms) {
    TProbeForm* Main = nullptr;
    TProbeForm* Second = nullptr;
    App.CreateForm(&Main);
    App.CreateForm(&Second);
    ASSERT_EQ(App.MainForm(), Main);
    ASSERT_EQ(TProbeForm::Live, 2);

    std::vector<std::string> Steps;
    Main->OnShow = [&](TObject*) { Steps.push_back(Main->Handle() ? "show, window" : "show"); };
    auto* Quit = new TSpeedButton(Main);
    Quit->SetParent(Main);
    Quit->SetBounds(10, 10, 40, 20);
    Quit->OnClick = [&](TObject*) {
        Steps.push_back("click");
        App.Terminate();
    };
    // The click arrives once the loop runs; what follows it is never taken from the queue.
    System->OnIdle = [&] {
        System->OnIdle = nullptr;
        const uint32_t Id = Main->Handle()->Id();
        System->Push(Event(TWindowEventKind::MouseDown, Id, 20, 20));
        System->Push(Event(TWindowEventKind::MouseUp, Id, 20, 20));
        System->Push(Event(TWindowEventKind::MouseMove, Id, 30, 30));
    };

    App.Run();
    EXPECT_EQ(Steps, (std::vector<std::string>{"show, window", "click"}));
    EXPECT_TRUE(App.Terminated());
    EXPECT_EQ(System->DrainedWaits(), 0);
    EXPECT_EQ(TProbeForm::Live, 0);
    EXPECT_EQ(App.ComponentCount(), 0);
    EXPECT_EQ(App.MainForm(), nullptr);
    EXPECT_TRUE(System->Windows().empty());
}

TEST_F(ApplicationTest, TheLoopPaintsWhatEachEventInvalidated) {
    TProbeForm* Main = nullptr;
    App.CreateForm(&Main);
    Main->SetColor(clNavy);
    Main->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        Main->SetColor(clMaroon);
    };
    System->OnIdle = [&] {
        if (Shown(Main, 0, 0) == clMaroon) return App.Terminate();
        System->Push(Event(TWindowEventKind::MouseDown, Main->Handle()->Id(), 5, 5));
    };
    Main->OnDestroy = [&](TObject*) { EXPECT_EQ(Shown(Main, 119, 79), clMaroon); };
    App.Run();
    EXPECT_EQ(System->DrainedWaits(), 0);
}

// Mouse events queued together are handled one at a time: each handler finds the form shown as
// the one before it left it.
TEST_F(ApplicationTest, EachMouseHandlerFindsThePreviousOneShown) {
    TProbeForm* Main = nullptr;
    App.CreateForm(&Main);
    Main->SetColor(clNavy);
    Main->Show();
    Pump();
    TColor AtUp = clNone;
    Main->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        Main->SetColor(clMaroon);
    };
    Main->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) {
        AtUp = Shown(Main, 0, 0);
    };
    const uint32_t Id = Main->Handle()->Id();
    System->Push(Event(TWindowEventKind::MouseDown, Id, 5, 5));
    System->Push(Event(TWindowEventKind::MouseUp, Id, 5, 5));
    Pump();
    EXPECT_EQ(AtUp, clMaroon);
}

// An idle program sleeps until the window system has something for it; nothing wakes it on a
// timer. Terminate ends the wait with an event of its own.
TEST_F(ApplicationTest, TheLoopWaitsForEventsWithoutATimeLimit) {
    TProbeForm* Main = nullptr;
    App.CreateForm(&Main);
    int Waits = 0;
    System->OnIdle = [&] {
        EXPECT_LT(System->LastWaitTimeoutMs(), 0);
        if (++Waits == 1)
            System->Push(Event(TWindowEventKind::MouseMove, Main->Handle()->Id(), 5, 5));
        else
            App.Terminate();
    };
    App.Run();
    EXPECT_EQ(Waits, 2);
    EXPECT_EQ(System->Count("Quit"), 1);
    EXPECT_EQ(System->DrainedWaits(), 0);
}

TEST_F(ApplicationTest, AnErrorInAHandlerIsShownAndTheLoopGoesOn) {
    TProbeForm* Main = nullptr;
    App.CreateForm(&Main);
    App.SetTitle("Probe");
    int Presses = 0;
    Main->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        if (++Presses == 1) throw EInvalidOperation("first press refused");
        App.Terminate();
    };
    System->OnIdle = [&] {
        System->Push(Event(TWindowEventKind::MouseDown, Main->Handle()->Id(), 5, 5));
    };
    testing::internal::CaptureStderr();
    App.Run();
    const std::string Err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Presses, 2);
    ASSERT_EQ(System->Messages().size(), 1u);
    EXPECT_EQ(System->Messages()[0], "Probe: first press refused");
    EXPECT_NE(Err.find("Probe: first press refused"), std::string::npos);
}

TEST_F(ApplicationTest, ShowExceptionFallsBackToStandardError) {
    App.SetTitle("Demo");
    const EReadError E("bad line 3");
    testing::internal::CaptureStderr();
    App.ShowException(&E);
    App.ShowException(nullptr);
    const std::string Err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Err, "Demo: bad line 3\nDemo: \n");
}

TEST_F(ApplicationTest, AnEmptyHeadlessQueueEndsTheRun) {
    TProbeForm* Main = nullptr;
    App.CreateForm(&Main);
    App.Run();
    EXPECT_EQ(System->DrainedWaits(), 1);
    EXPECT_EQ(TProbeForm::Live, 0);
}

TEST_F(ApplicationTest, MinimizeMinimizesEveryWindowOfTheProgram) {
    TProbeForm* A = nullptr;
    TProbeForm* B = nullptr;
    App.CreateForm(&A);
    App.CreateForm(&B);
    TForm Stranger(nullptr); // owned by nobody, still one of the program's windows
    A->Show();
    B->Show();
    Stranger.Show();
    App.Minimize();
    EXPECT_EQ(Window(A).State(), THeadlessWindowState::Minimized);
    EXPECT_EQ(Window(B).State(), THeadlessWindowState::Minimized);
    EXPECT_EQ(Window(&Stranger).State(), THeadlessWindowState::Minimized);
}

TEST_F(ApplicationTest, CreateFormRunsOnCreateOnceTheFormIsWhole) {
    struct TCreating : TForm {
        explicit TCreating(TComponent* O) : TForm(O) {
            OnCreate = [this](TObject*) { SeenCaption = Caption(); };
            SetCaption("set by the constructor");
        }
        std::string SeenCaption;
    };
    TCreating* F = nullptr;
    App.CreateForm(&F);
    EXPECT_EQ(F->SeenCaption, "set by the constructor");
}

TEST_F(ApplicationTest, ScreenAndCaptionButtonsComeFromTheWindowSystem) {
    ASSERT_NE(Screen, nullptr);
    EXPECT_EQ(Screen->Width(), 1920);
    EXPECT_EQ(Screen->Height(), 1080);
    EXPECT_EQ(Screen->WorkAreaHeight(), 1040);
    EXPECT_EQ(Screen->DesktopRect(), Rect(0, 0, 1920, 1080));
    EXPECT_EQ(CaptionButtonHeight(), 18);
}

TEST_F(ApplicationTest, InitializeKeepsAnInstalledWindowSystem) {
    App.Initialize();
    EXPECT_EQ(&Headless(), System);
}

namespace {
// Initialize in a process of its own, with nothing installed and the environment changed as
// given ("NAME=value", or "NAME" to remove it); ends with 0 when it returned.
[[noreturn]] void InitializeWith(const std::vector<std::string>& Env) {
    for (const std::string& E : Env) {
        const size_t Eq = E.find('=');
        if (Eq == std::string::npos)
            ::unsetenv(E.c_str());
        else
            ::setenv(E.substr(0, Eq).c_str(), E.substr(Eq + 1).c_str(), 1);
    }
    SetWindowSystem(nullptr);
    TApplication Own(nullptr);
    Own.Initialize();
    std::fprintf(stderr, "installed: %s\n",
                 dynamic_cast<THeadlessWindowSystem*>(&WindowSystem()) != nullptr ? "headless"
                                                                                  : "other");
    std::exit(0);
}
} // namespace

// The headless backend only when asked for; without a usable display, a line saying why and the
// exit code 1, never a silent run on unseen.
TEST(ApplicationInitializeDeathTest, TakesTheHeadlessBackendOnlyWhenAskedAndEndsWithoutADisplay) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string Ends = "^[^\n]*: ";
    struct TCase {
        std::vector<std::string> Env;
        int Code;
        std::string Said;
    } Cases[] = {
        {{"KORVEL_BACKEND=headless", "DISPLAY"}, 0, "installed: headless"},
        {{"KORVEL_BACKEND", "SDL_VIDEODRIVER", "DISPLAY"},
         TApplication::ExitNoDisplay,
         Ends + "cannot open display: DISPLAY is not set\n$"},
        {{"KORVEL_BACKEND=sdl", "SDL_VIDEODRIVER", "DISPLAY="},
         TApplication::ExitNoDisplay,
         Ends + "cannot open display: DISPLAY is not set\n$"},
        {{"KORVEL_BACKEND", "SDL_VIDEODRIVER", "DISPLAY=:4095"},
         TApplication::ExitNoDisplay,
         Ends + "cannot open display \":4095\"\n$"},
        {{"KORVEL_BACKEND=x11", "SDL_VIDEODRIVER", "DISPLAY=:4095"},
         TApplication::ExitNoDisplay,
         Ends + "cannot open display \":4095\"\n$"},
        {{"KORVEL_BACKEND=wayland"},
         TApplication::ExitNoDisplay,
         Ends + "KORVEL_BACKEND is \"wayland\"; it names sdl, x11 or headless\n$"},
        // A backend whose module cannot be loaded, asked for or taken for SDL's driver.
        {{"KORVEL_BACKEND=sdl", "KORVEL_BACKEND_PATH=/nonexistent"},
         TApplication::ExitNoDisplay,
         Ends + "cannot load the sdl backend: /nonexistent/korvel-backend-sdl.so: cannot open "
                "shared object file: No such file or directory\n$"},
        {{"KORVEL_BACKEND", "SDL_VIDEODRIVER=wayland", "KORVEL_BACKEND_PATH=/nonexistent"},
         TApplication::ExitNoDisplay,
         Ends + "cannot load the sdl backend: /nonexistent/korvel-backend-sdl.so: cannot open "
                "shared object file: No such file or directory\n$"},
    };
    for (const TCase& C : Cases)
        EXPECT_EXIT(InitializeWith(C.Env), ::testing::ExitedWithCode(C.Code), C.Said)
            << ::testing::PrintToString(C.Env);
}

// A fast series of clicks on a push button, queued all at once as the X server delivers them:
// every press clicks once, whatever the click count SDL gives it (it counts on while the presses
// come within the double-click time, an even count being a double click, and stops at 255).
TEST_F(ApplicationTest, EveryClickOfAFastSeriesOnAPushButtonClicksOnce) {
    TForm* F = NewForm();
    auto* B = new TSpeedButton(F);
    B->SetParent(F);
    B->SetBounds(10, 10, 80, 30);
    int Clicks = 0, Doubles = 0;
    B->OnClick = [&](TObject*) { ++Clicks; };
    B->OnDblClick = [&](TObject*) { ++Doubles; };
    F->Show();
    Pump();
    constexpr int Series = 601;
    int Even = 0;
    for (int I = 1; I <= Series; ++I) {
        TWindowEvent Press = Event(TWindowEventKind::MouseDown, F->Handle()->Id(), 40, 20);
        Press.Clicks = std::min(I, 255);
        Even += Press.Clicks % 2 == 0 ? 1 : 0;
        System->Push(Press);
        System->Push(Event(TWindowEventKind::MouseUp, F->Handle()->Id(), 40, 20));
    }
    Pump();
    EXPECT_EQ(Clicks, Series);
    EXPECT_EQ(Doubles, Even);
}
