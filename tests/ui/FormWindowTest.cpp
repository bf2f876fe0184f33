// A form and its native window: creation at the first show, border, size limits, placement,
// window state and closing.
#include "ui/HeadlessFixture.h"

#include "ui/GraphicControl.h"
#include "ui/SpeedButton.h"

using FormWindow = HeadlessTest;

TEST_F(FormWindow, TheWindowComesWithTheFirstShowAndCarriesTheForm) {
    TForm* F = NewForm(640, 480);
    F->SetCaption("Hello");
    F->SetBorderStyle(bsNone);
    F->SetLeft(30);
    F->SetTop(40);
    EXPECT_EQ(F->Handle(), nullptr);
    ASSERT_FALSE(F->Buffer().Empty());
    EXPECT_EQ(F->Buffer().Width, 640);
    EXPECT_EQ(F->Buffer().Height, 480);

    F->Show();
    ASSERT_NE(F->Handle(), nullptr);
    THeadlessWindow& W = Window(F);
    EXPECT_TRUE(W.Visible());
    EXPECT_TRUE(W.Borderless());
    EXPECT_EQ(W.Title(), "Hello");
    EXPECT_EQ(W.Bounds(), Bounds(30, 40, 640, 480)); // poDesigned keeps Left and Top

    F->SetBorderStyle(bsSizeable);
    EXPECT_FALSE(W.Borderless());
    F->SetCaption("Renamed");
    EXPECT_EQ(W.Title(), "Renamed");
    F->SetClientWidth(500);
    EXPECT_EQ(W.Bounds(), Bounds(30, 40, 500, 480));
}

TEST_F(FormWindow, CentredPositionsCentreOnTheScreenAtTheFirstShowOnly) {
    for (TPosition P : {poScreenCenter, poDesktopCenter}) {
        TForm* F = NewForm(800, 600);
        F->SetPosition(P);
        F->Show();
        EXPECT_EQ(Window(F).Bounds(), Bounds(560, 240, 800, 600)) << P;
        EXPECT_EQ(F->Left(), 560);
        EXPECT_EQ(F->Top(), 240);
        F->Hide();
        F->SetLeft(10);
        F->Show();
        EXPECT_EQ(Window(F).Bounds().Left, 10) << P;
    }
}

// A window system that places windows itself: the form is where the window is, sizes still
// reach the window, and a form asked only to move asks the window nothing.
TEST_F(FormWindow, WhereTheWindowSystemPlacesWindowsTheFormIsWhereItsWindowIs) {
    System->SetPlacesWindows(false);
    TForm* F = NewForm(640, 480);
    F->SetLeft(30);
    F->SetTop(40);
    F->Show();
    THeadlessWindow& W = Window(F);
    System->ClearRequests();
    F->SetLeft(300);
    F->SetTop(200);
    EXPECT_EQ(System->Count("SetBounds"), 0);
    EXPECT_EQ(F->BoundsRect(), W.Bounds());
    F->SetBounds(500, 500, 400, 300);
    EXPECT_EQ(W.Bounds(), Bounds(30, 40, 400, 300));
    EXPECT_EQ(F->BoundsRect(), W.Bounds());
    // The window system puts the window somewhere of its own: the form follows.
    W.UserSetBounds(Bounds(7, 9, 400, 300));
    Pump();
    EXPECT_EQ(F->BoundsRect(), Bounds(7, 9, 400, 300));
    F->SetWindowState(wsMaximized);
    Pump();
    F->SetWindowState(wsNormal);
    Pump();
    EXPECT_EQ(F->BoundsRect(), W.Bounds());
    EXPECT_EQ(W.Bounds().Width(), 400);
}

TEST_F(FormWindow, ConstraintsCapTheFormAndReachTheWindow) {
    TForm* F = NewForm(800, 600);
    F->Constraints()->SetMaxHeight(500);
    EXPECT_EQ(F->ClientHeight(), 500);
    F->SetClientHeight(900);
    EXPECT_EQ(F->ClientHeight(), 500);
    F->Constraints()->SetMinWidth(300);
    F->SetClientWidth(100);
    EXPECT_EQ(F->ClientWidth(), 300);

    F->Show();
    EXPECT_EQ(Window(F).SizeLimits(), (TSizeLimits{300, 0, 0, 500}));
    F->Constraints()->SetMaxHeight(0); // no limit any more
    EXPECT_EQ(Window(F).SizeLimits(), (TSizeLimits{300, 0, 0, 0}));
    F->SetClientHeight(900);
    EXPECT_EQ(Window(F).Bounds().Height(), 900);

    // Writing the limits the window already has sends nothing new.
    System->ClearRequests();
    F->Constraints()->SetMaxHeight(0);
    EXPECT_EQ(System->Count("SizeLimits"), 0);
}

TEST_F(FormWindow, MaximizeFollowsTheWindowAndRestoreReturnsToTheFormerBounds) {
    TForm* F = NewForm(400, 300);
    F->SetLeft(50);
    F->SetTop(60);
    F->Show();
    Pump();

    F->SetWindowState(wsMaximized);
    EXPECT_EQ(System->Count("Maximize"), 1);
    Pump();
    EXPECT_EQ(F->WindowState(), wsMaximized);
    EXPECT_EQ(F->BoundsRect(), Rect(0, 0, 1920, 1040));
    EXPECT_EQ(F->Buffer().Width, 1920);
    EXPECT_EQ(Shown(F, 1919, 1039), clNavy); // the whole new area was painted and shown

    F->SetWindowState(wsNormal);
    Pump();
    EXPECT_EQ(F->WindowState(), wsNormal);
    EXPECT_EQ(F->BoundsRect(), Bounds(50, 60, 400, 300));
    EXPECT_EQ(Window(F).Bounds(), Bounds(50, 60, 400, 300));
}

TEST_F(FormWindow, SizeSetWhileMaximizedIsTheSizeRestoredTo) {
    TForm* F = NewForm(400, 300);
    F->Show();
    F->SetWindowState(wsMaximized);
    Pump();
    F->SetClientWidth(800);
    F->SetClientHeight(600);
    EXPECT_EQ(F->ClientWidth(), 1920); // still maximized
    F->SetWindowState(wsNormal);
    Pump();
    EXPECT_EQ(Window(F).Bounds().Width(), 800);
    EXPECT_EQ(Window(F).Bounds().Height(), 600);
    EXPECT_EQ(F->ClientWidth(), 800);
    EXPECT_EQ(F->ClientHeight(), 600);
}

TEST_F(FormWindow, StateSetBeforeTheWindowExistsAppliesAtShow) {
    TForm* Max = NewForm();
    Max->SetWindowState(wsMaximized);
    EXPECT_EQ(System->Count("Maximize"), 0);
    Max->Show();
    Pump();
    EXPECT_EQ(System->Count("Maximize"), 1);
    EXPECT_EQ(Max->ClientWidth(), 1920);

    TForm* Min = NewForm();
    Min->SetWindowState(wsMinimized);
    Min->Show();
    Pump();
    EXPECT_EQ(Window(Min).State(), THeadlessWindowState::Minimized);
    EXPECT_EQ(Min->WindowState(), wsMinimized);
}

TEST_F(FormWindow, MinimizeAndBackKeepsTheMaximizedState) {
    TForm* F = NewForm();
    F->Show();
    F->SetWindowState(wsMaximized);
    Pump();
    App.Minimize();
    Pump();
    EXPECT_EQ(F->WindowState(), wsMinimized);
    F->Handle()->Restore(); // as the task bar does
    Pump();
    EXPECT_EQ(F->WindowState(), wsMaximized);
}

// The window alone keeps the state: whatever the window system does on its own is the form's
// state at once, before any event is handled, and the form's next request starts from there.
TEST_F(FormWindow, TheFormsStateIsItsWindowsFromTheMomentTheWindowChangesIt) {
    TForm* F = NewForm(400, 300);
    F->SetBounds(50, 60, 400, 300);
    F->Show();
    Pump();
    const struct {
        const char* What;
        void (INativeWindow::*Change)();
        TWindowState State;
    } Changes[] = {{"maximized", &INativeWindow::Maximize, wsMaximized},
                   {"minimized", &INativeWindow::Minimize, wsMinimized},
                   {"restored", &INativeWindow::Restore, wsMaximized},
                   {"normal", &INativeWindow::ShowNormal, wsNormal}};
    for (const auto& C : Changes) {
        SCOPED_TRACE(C.What);
        (F->Handle()->*C.Change)(); // as a window manager or a task bar does
        EXPECT_EQ(F->WindowState(), C.State);
        Pump();
        EXPECT_EQ(F->WindowState(), C.State);
    }
    EXPECT_EQ(F->BoundsRect(), Bounds(50, 60, 400, 300));
    // Maximized by the window system, the form's size requests wait for the restore it asks.
    F->Handle()->Maximize();
    F->SetClientWidth(500);
    EXPECT_EQ(F->Handle()->RestoreBounds(), Bounds(50, 60, 500, 300));
    F->SetWindowState(wsNormal);
    Pump();
    EXPECT_EQ(Window(F).Bounds(), Bounds(50, 60, 500, 300));
    EXPECT_EQ(F->BoundsRect(), Bounds(50, 60, 500, 300));
}

TEST_F(FormWindow, NormalFromMinimizedEndsNormalEvenWhenItWasMaximizedBefore) {
    for (const bool WasMaximized : {false, true}) {
        SCOPED_TRACE(WasMaximized ? "maximized, then minimized" : "minimized");
        TForm* F = NewForm(200, 100);
        F->SetBounds(30, 40, 200, 100);
        F->Show();
        Pump();
        if (WasMaximized) {
            F->SetWindowState(wsMaximized);
            Pump();
        }
        F->SetWindowState(wsMinimized);
        Pump();
        F->SetWindowState(wsNormal);
        Pump();
        EXPECT_EQ(F->WindowState(), wsNormal);
        EXPECT_EQ(Window(F).State(), THeadlessWindowState::Normal);
        EXPECT_EQ(F->BoundsRect(), Bounds(30, 40, 200, 100));
        EXPECT_EQ(Window(F).Bounds(), Bounds(30, 40, 200, 100));
        // A later maximize still maximizes.
        F->SetWindowState(wsMaximized);
        Pump();
        EXPECT_EQ(Window(F).State(), THeadlessWindowState::Maximized);
        EXPECT_EQ(F->ClientWidth(), 1920);
    }
}

TEST_F(FormWindow, WindowManagerMovesAndResizesReachTheForm) {
    TForm* F = NewForm(200, 100);
    F->Show();
    Pump();
    System->ClearRequests();
    Window(F).UserSetBounds(Bounds(7, 9, 260, 90));
    Pump();
    EXPECT_EQ(F->BoundsRect(), Bounds(7, 9, 260, 90));
    // Following the window sends nothing back to it.
    EXPECT_EQ(System->Count("SetBounds"), 0);
    EXPECT_EQ(Shown(F, 259, 89), clNavy);
}

TEST_F(FormWindow, AWindowChangedUnderAStillPointerMovesTheHover) {
    TForm* F = NewForm(200, 150);
    F->SetLeft(100);
    F->SetTop(100);
    auto* B = new TSpeedButton(F);
    B->SetParent(F);
    B->SetFlat(true);
    B->SetBounds(150, 110, 40, 30);
    B->SetAnchors(akRight | akBottom);
    F->Show();
    Move(F, 160, 120); // (260, 220) on the screen from now on
    ASSERT_TRUE(B->MouseInControl());
    const TColor Hot = ColorToRGB(clBtnHighlight);
    EXPECT_EQ(Shown(F, 150, 110), Hot);

    // The window grows; the button goes with its bottom-right corner, away from the pointer.
    Window(F).UserSetBounds(Bounds(100, 100, 300, 250));
    Pump();
    EXPECT_FALSE(B->MouseInControl());
    EXPECT_EQ(Shown(F, 250, 210), clNavy);
    // The window moves, and the button comes back under the pointer.
    Window(F).UserSetBounds(Bounds(0, 0, 300, 250));
    Pump();
    EXPECT_TRUE(B->MouseInControl());
    EXPECT_EQ(Shown(F, 250, 210), Hot);
}

TEST_F(FormWindow, CloseHidesAFormAndEndsTheApplicationForTheMainForm) {
    TForm* Main = nullptr;
    App.CreateForm(&Main);
    TForm* Other = NewForm();
    Main->Show();
    Other->Show();

    Other->Close();
    EXPECT_FALSE(Other->Showing());
    EXPECT_FALSE(App.Terminated());

    int Asked = 0;
    Main->OnClose = [&](TObject*, TCloseAction& Action) {
        ++Asked;
        Action = caNone;
    };
    Send(Main, {TWindowEventKind::CloseRequest});
    EXPECT_EQ(Asked, 1);
    EXPECT_FALSE(App.Terminated());
    EXPECT_TRUE(Main->Showing());

    Main->OnClose = nullptr;
    Send(Main, {TWindowEventKind::CloseRequest});
    EXPECT_TRUE(App.Terminated());
}

TEST_F(FormWindow, ARefusingCloseQueryKeepsTheFormAndSkipsOnClose) {
    TForm* Main = nullptr;
    App.CreateForm(&Main);
    TForm* Other = NewForm();
    Main->Show();
    Other->Show();
    int Closes = 0;
    for (TForm* F : {Main, Other}) {
        F->OnCloseQuery = [](TObject*, bool& CanClose) { CanClose = false; };
        F->OnClose = [&](TObject*, TCloseAction&) { ++Closes; };
    }
    Other->Close();
    Send(Main, {TWindowEventKind::CloseRequest});
    EXPECT_TRUE(Other->Showing());
    EXPECT_TRUE(Main->Showing());
    EXPECT_FALSE(App.Terminated());
    EXPECT_EQ(Closes, 0);

    Main->OnCloseQuery = [](TObject*, bool&) {}; // leaves CanClose as it came: true
    Send(Main, {TWindowEventKind::CloseRequest});
    EXPECT_EQ(Closes, 1);
    EXPECT_TRUE(App.Terminated());
}

TEST_F(FormWindow, BeginWindowMoveEndsTheCaptureAndHandsTheMoveOver) {
    TForm* F = NewForm();
    int Moves = 0, Ups = 0;
    F->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { F->BeginWindowMove(); };
    F->OnMouseMove = [&](TObject*, TShiftState, int, int) { ++Moves; };
    F->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++Ups; };
    auto* Box = new TPaintBox(F);
    Box->SetParent(F);
    Box->SetBounds(100, 0, 50, 50);
    int BoxMoves = 0;
    Box->OnMouseMove = [&](TObject*, TShiftState, int, int) { ++BoxMoves; };
    F->Show();

    Down(F, 10, 10);
    EXPECT_EQ(System->Count("BeginMove"), 1);
    // Without the capture, a move over the box goes to the box, not to the form that was pressed.
    Move(F, 120, 10, ButtonBit(wbLeft));
    EXPECT_EQ(BoxMoves, 1);
    EXPECT_EQ(Moves, 0);
}
