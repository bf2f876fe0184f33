// The caption buttons under the pointer, the window move, the resize grip, the size lock and the
// stable size, driven through the form's event dispatch as the window system delivers them.
#include "KorvelFixture.h"

#include <functional>
#include <optional>

namespace {
const std::vector<TColor> MinColors = {RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0)};
const std::vector<TColor> CloseColors = {RGB(0, 0, 10), RGB(0, 0, 20), RGB(0, 0, 30)};
const std::vector<TColor> MaxColors = {RGB(0, 10, 0), RGB(0, 20, 0), RGB(0, 30, 0),
                                       RGB(0, 40, 0), RGB(0, 50, 0), RGB(0, 60, 0)};
} // namespace

class KorvelMouseTest : public KorvelTest {
protected:
    // Minimize at (747, 8)-(757, 18), maximize at (762, 8)-(772, 18), close at (777, 8)-(787, 18),
    // all inclusive; the title bar is 30 rows.
    void SetUp() override {
        KorvelTest::SetUp();
        Saved = Application;
        Application = &App; // the actions of the buttons go to an application of the test's own
        WritePiece(spMinimize, *StripBitmap(10, 10, MinColors));
        WritePiece(spClose, *StripBitmap(10, 10, CloseColors));
        WritePiece(spMaximize, *StripBitmap(10, 10, MaxColors));
        K->SetACaption("");
        K->SetAC(30);
        K->SetBitmapDir(DirPath());
        Show();
        Headless().ClearRequests();
    }
    void TearDown() override {
        Application = Saved;
        KorvelTest::TearDown();
    }

    void Send(TWindowEventKind Kind, int X, int Y, int Button = wbLeft, unsigned Buttons = 0,
              int Clicks = 1) {
        Headless().Push(PointerEvent(Kind, X, Y, Button, Buttons, Clicks));
        App.ProcessMessages();
    }
    void Move(int X, int Y, unsigned Buttons = 0) {
        Send(TWindowEventKind::MouseMove, X, Y, wbLeft, Buttons);
    }
    void Down(int X, int Y, int Button = wbLeft, int Clicks = 1) {
        Send(TWindowEventKind::MouseDown, X, Y, Button, ButtonBit(Button), Clicks);
    }
    void Up(int X, int Y, int Button = wbLeft) { Send(TWindowEventKind::MouseUp, X, Y, Button); }
    // Two clicks as the window system reports them: the second press counts 2.
    void DoubleClick(int X, int Y, int Button = wbLeft) {
        Down(X, Y, Button);
        Up(X, Y, Button);
        Down(X, Y, Button, 2);
        Up(X, Y, Button);
    }
    std::vector<int> States() const {
        return {K->MinimizeState(), K->MaximizeState(), K->CloseState()};
    }

    TApplication App{nullptr};
    TApplication* Saved = nullptr;
};

TEST_F(KorvelMouseTest, HotLooksFollowThePointer) {
    Move(750, 10);
    EXPECT_EQ(States(), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(Px(750, 10), MinColors[1]);
    // Straight onto another button: the first one stays hot.
    Move(765, 10);
    EXPECT_EQ(States(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(Px(765, 10), MaxColors[2]);
    EXPECT_EQ(Px(750, 10), MinColors[1]);
    Move(400, 300);
    EXPECT_EQ(States(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Px(750, 10), MinColors[0]);
    EXPECT_EQ(Px(765, 10), MaxColors[0]);
}

TEST_F(KorvelMouseTest, RectanglesCountTheirRightAndBottomEdges) {
    struct {
        int X, Y;
        std::vector<int> Expected;
    } Cases[] = {{757, 18, {1, 0, 0}}, {747, 8, {1, 0, 0}},  {758, 18, {0, 0, 0}},
                 {757, 19, {0, 0, 0}}, {787, 18, {0, 0, 1}}, {772, 8, {0, 2, 0}},
                 {746, 8, {0, 0, 0}}};
    for (const auto& C : Cases) {
        Move(400, 300);
        Move(C.X, C.Y);
        EXPECT_EQ(States(), C.Expected) << C.X << "," << C.Y;
    }
}

TEST_F(KorvelMouseTest, APressShowsThePressedLookUntilThePointerMoves) {
    Move(780, 10);
    Down(780, 10);
    EXPECT_EQ(K->CloseState(), 2);
    EXPECT_EQ(Px(780, 10), CloseColors[2]);
    Move(781, 11, ButtonBit(wbLeft));
    EXPECT_EQ(K->CloseState(), 1);
    EXPECT_EQ(Px(780, 10), CloseColors[1]);
    EXPECT_FALSE(App.Terminated());
}

TEST_F(KorvelMouseTest, OnlyTheReleasePositionCounts) {
    // Pressed on minimize, released on close: the application ends.
    Down(750, 10);
    Up(780, 10);
    EXPECT_TRUE(App.Terminated());
    EXPECT_EQ(K->CloseState(), 1);
    EXPECT_EQ(Headless().Count("Minimize"), 0);
}

TEST_F(KorvelMouseTest, AnyButtonReleasedOnCloseEndsTheApplication) {
    Down(780, 10, wbRight);
    Up(780, 10, wbRight);
    EXPECT_TRUE(App.Terminated());
}

TEST_F(KorvelMouseTest, MinimizeMinimizesTheApplicationOnlyOnRelease) {
    Down(750, 10);
    EXPECT_EQ(Headless().Count("Minimize"), 0);
    // Dragged off and released elsewhere: nothing happens, the look is back to normal.
    Move(600, 300, ButtonBit(wbLeft));
    EXPECT_EQ(K->MinimizeState(), 0);
    Up(600, 300);
    EXPECT_EQ(Headless().Count("Minimize"), 0);
    Down(750, 10);
    Up(750, 10);
    EXPECT_EQ(Headless().Count("Minimize"), 1);
    EXPECT_EQ(K->MinimizeState(), 1);
}

TEST_F(KorvelMouseTest, MaximizeAndRestoreThroughTheMiddleButton) {
    Down(765, 10);
    EXPECT_EQ(K->MaximizeState(), 4);
    Up(765, 10);
    EXPECT_EQ(Form->WindowState(), wsMaximized);
    EXPECT_EQ(K->MaximizeState(), 3);
    Settle();
    // The window now fills the work area and the buttons moved with the right edge.
    const int W = Form->ClientWidth();
    EXPECT_EQ(W, Screen->WorkAreaWidth());
    const int X = W - 38 + 3;
    Move(X, 10);
    EXPECT_EQ(K->MaximizeState(), 3);
    Move(400, 300);
    EXPECT_EQ(K->MaximizeState(), 1);
    EXPECT_EQ(Px(X, 10), MaxColors[1]);
    Down(X, 10);
    EXPECT_EQ(K->MaximizeState(), 5);
    int Released = -1;
    Form->OnResize = [&](TObject*) { Released = K->MaximizeState(); };
    Up(X, 10);
    EXPECT_EQ(Form->WindowState(), wsNormal);
    // The release shows the hot look of a restored window; the window then shrinks from under the
    // pointer, which leaves the component: the button goes back to normal.
    EXPECT_EQ(Released, 2);
    EXPECT_EQ(K->MaximizeState(), 0);
}

TEST_F(KorvelMouseTest, LockedSizesKeepTheWindowAsItIs) {
    K->SetALockSize(true);
    Form->Repaint();
    const TColor Under = Px(765, 10);
    Down(765, 10);
    Up(765, 10);
    EXPECT_EQ(Form->WindowState(), wsNormal);
    EXPECT_EQ(K->MaximizeState(), 3);
    EXPECT_EQ(Px(765, 10), Under) << "the hidden button was drawn";
    // No size cursor, no live resize.
    Move(795, 595);
    EXPECT_EQ(K->Cursor(), crDefault);
    Down(795, 595);
    EXPECT_TRUE(TKorvel::Resizing());
    Move(700, 500, ButtonBit(wbLeft));
    EXPECT_EQ(Form->ClientWidth(), 800);
    Up(700, 500);
    EXPECT_FALSE(TKorvel::Resizing());
}

TEST_F(KorvelMouseTest, TheGripResizesTheWindowLive) {
    Move(790, 595);
    EXPECT_EQ(K->Cursor(), crDefault);
    Move(791, 591);
    EXPECT_EQ(K->Cursor(), crSizeNWSE);
    Down(795, 595);
    EXPECT_TRUE(TKorvel::Resizing());
    Move(700, 450, ButtonBit(wbLeft));
    EXPECT_EQ(Form->ClientWidth(), 700);
    EXPECT_EQ(Form->ClientHeight(), 450);
    EXPECT_EQ(K->Width(), 700);
    // Beyond the window while the button is held.
    Move(900, 650, ButtonBit(wbLeft));
    EXPECT_EQ(Form->ClientWidth(), 900);
    Up(900, 650);
    EXPECT_FALSE(TKorvel::Resizing());
    Move(850, 600);
    EXPECT_EQ(Form->ClientWidth(), 900);
}

TEST_F(KorvelMouseTest, TheGripTakesAMaximizedWindowOutOfThatStateWhereItStands) {
    Form->SetWindowState(wsMaximized);
    App.ProcessMessages();
    const TRect Work = Screen->WorkAreaRect();
    ASSERT_EQ(Form->BoundsRect(), Work);
    Move(Work.Width() - 5, Work.Height() - 5);
    EXPECT_EQ(K->Cursor(), crDefault);
    Down(Work.Width() - 5, Work.Height() - 5);
    Move(700, 450, ButtonBit(wbLeft));
    EXPECT_EQ(Form->WindowState(), wsNormal);
    EXPECT_EQ(Window().State(), THeadlessWindowState::Normal);
    EXPECT_EQ(Form->BoundsRect(), Bounds(Work.Left, Work.Top, 700, 450));
    EXPECT_EQ(Window().Bounds(), Bounds(Work.Left, Work.Top, 700, 450));
    EXPECT_EQ(K->MaximizeState(), 0);
    Move(650, 400, ButtonBit(wbLeft));
    Up(650, 400);
    EXPECT_EQ(Window().Bounds(), Bounds(Work.Left, Work.Top, 650, 400));
    // That is the size a later restore comes back to.
    Form->SetWindowState(wsMaximized);
    App.ProcessMessages();
    Form->SetWindowState(wsNormal);
    App.ProcessMessages();
    EXPECT_EQ(Form->BoundsRect(), Bounds(Work.Left, Work.Top, 650, 400));
}

TEST_F(KorvelMouseTest, TheCaptionAreaHandsTheMoveToTheWindowSystemForTheLeftButtonOnly) {
    Down(300, 30, wbRight);
    Up(300, 30, wbRight);
    EXPECT_EQ(Headless().Count("BeginMove"), 0);
    Down(300, 31);
    EXPECT_EQ(Headless().Count("BeginMove"), 0) << "row 31 lies below the caption area";
    Up(300, 31);
    Down(300, 30);
    EXPECT_EQ(Headless().Count("BeginMove"), 1);
}

TEST_F(KorvelMouseTest, NoSkinChangesStatesButDrawsNoButtons) {
    K->SetATypeSkin(tsNone);
    Form->Repaint();
    Settle();
    const auto Before = Snapshot();
    // The rectangles collapsed to points at the button positions.
    Move(747, 8);
    EXPECT_EQ(K->MinimizeState(), 1);
    Down(777, 8);
    EXPECT_EQ(K->CloseState(), 2);
    EXPECT_EQ(Snapshot(), Before);
}

TEST_F(KorvelMouseTest, StableSizeRestoresTheStableClientSize) {
    K->SetAStableWidth(640);
    K->SetAStableHeight(0);
    Form->SetWindowState(wsMaximized);
    App.ProcessMessages();
    K->StableSize();
    App.ProcessMessages();
    EXPECT_EQ(Form->WindowState(), wsNormal);
    EXPECT_EQ(Form->ClientWidth(), 640);
    EXPECT_EQ(Form->ClientHeight(), 600);
    EXPECT_EQ(K->MaximizeState(), 0);
}

TEST_F(KorvelTest, BeforeTheFirstPaintAPressAtTheOriginIsOnMinimize) {
    K->MouseDown(mbLeft, 0, 0, 0);
    EXPECT_EQ(K->MinimizeState(), 2);
}

// The component draws the buttons on every move; the window is shown only the pixels that
// changed.
namespace {
// Every rectangle of every present since the last ClearPresents.
std::vector<TRect> Presented(const THeadlessWindow& W) {
    std::vector<TRect> All;
    for (const auto& P : W.Presents()) All.insert(All.end(), P.begin(), P.end());
    return All;
}
} // namespace

TEST_F(KorvelMouseTest, MovesThatChangeNoPixelPresentNothing) {
    Move(100, 15);
    Window().ClearPresents();
    for (int X = 104; X < 700; X += 4) Move(X, 15);
    Move(400, 300);
    EXPECT_TRUE(Window().Presents().empty());
    // On a button and further along it: its hot look is shown once.
    Move(749, 12);
    EXPECT_FALSE(Window().Presents().empty());
    Window().ClearPresents();
    Move(753, 12);
    EXPECT_TRUE(Window().Presents().empty());
}

TEST_F(KorvelMouseTest, AHoverChangePresentsOnlyThatButton) {
    const TRect Minimize = Bounds(747, 8, 10, 10), Close = Bounds(777, 8, 10, 10);
    Move(700, 15);
    Window().ClearPresents();
    Move(780, 12);
    EXPECT_EQ(Presented(Window()), std::vector<TRect>{Close});
    EXPECT_EQ(Shown(780, 12), CloseColors[1]);

    // Off the buttons all three are drawn again; only the close button looked different.
    Window().ClearPresents();
    Move(700, 15);
    EXPECT_EQ(Presented(Window()), std::vector<TRect>{Close});
    EXPECT_EQ(Shown(780, 12), CloseColors[0]);

    Window().ClearPresents();
    Move(750, 12);
    EXPECT_EQ(Presented(Window()), std::vector<TRect>{Minimize});
    EXPECT_EQ(Shown(750, 12), MinColors[1]);
}

TEST_F(KorvelMouseTest, AGripStepSendsWidthAndHeightInOneRequest) {
    Down(795, 595);
    ASSERT_TRUE(TKorvel::Resizing());
    Headless().ClearRequests();
    Move(700, 450, ButtonBit(wbLeft));
    EXPECT_EQ(Headless().Count("SetBounds"), 1);
    EXPECT_EQ(Window().Bounds().Width(), 700);
    EXPECT_EQ(Window().Bounds().Height(), 450);
    Move(720, 470, ButtonBit(wbLeft));
    EXPECT_EQ(Headless().Count("SetBounds"), 2);
    Up(720, 470);
    EXPECT_EQ(Form->ClientWidth(), 720);
    EXPECT_EQ(Form->ClientHeight(), 470);
}

// Leaving the component, onto a sibling control or out of the window, is a move off all three
// buttons: no button keeps a hot look it no longer has.
TEST_F(KorvelMouseTest, LeavingTheComponentIsAMoveOffEveryButton) {
    auto* Sibling = new TPaintBox(Form);
    Sibling->SetParent(Form);
    Sibling->SetBounds(300, 200, 100, 50);
    Sibling->BringToFront();
    struct Case {
        const char* Name;
        TPoint Over;
        std::function<void()> Leave;
    } Cases[] = {
        {"onto a sibling, from close", {780, 10}, [&] { Move(310, 210); }},
        {"out of the window, from minimize",
         {750, 10},
         [&] {
             TWindowEvent E;
             E.Kind = TWindowEventKind::MouseLeave;
             E.WindowId = Form->Handle()->Id();
             Headless().Push(E);
             App.ProcessMessages();
         }},
        {"onto a sibling, from maximize", {765, 10}, [&] { Move(320, 220); }},
    };
    for (const Case& C : Cases) {
        Move(C.Over.X, C.Over.Y);
        ASSERT_NE(States(), (std::vector<int>{0, 0, 0})) << C.Name;
        C.Leave();
        EXPECT_EQ(States(), (std::vector<int>{0, 0, 0})) << C.Name;
        EXPECT_EQ(Px(C.Over.X, C.Over.Y), ColorToRGB(C.Over.X < 760   ? MinColors[0]
                                                     : C.Over.X < 775 ? MaxColors[0]
                                                                      : CloseColors[0]))
            << C.Name;
        Move(500, 100); // back over the component, off the buttons
    }
    // A maximized owner's maximize button goes back to its maximized look.
    Form->SetWindowState(wsMaximized);
    App.ProcessMessages();
    Settle();
    const int X = Form->ClientWidth() - 38 + 3;
    Move(X, 10);
    ASSERT_EQ(K->MaximizeState(), 3);
    Move(310, 210);
    EXPECT_EQ(K->MaximizeState(), 1);
}

// One flag for the whole program: any instance's grip press sets it, with any button and whatever
// else the press did, and any instance's release clears it.
TEST_F(KorvelMouseTest, ResizingIsOneFlagSetByAnyGripPressAndClearedByAnyRelease) {
    auto* Other = new TKorvel(nullptr);
    struct Case {
        const char* Name;
        std::function<void()> Press;
    } Cases[] = {
        {"right button", [&] { K->MouseDown(mbRight, 0, 795, 595); }},
        {"middle button", [&] { K->MouseDown(mbMiddle, 0, 795, 595); }},
        {"in the caption area",
         [&] {
             K->SetAC(600);
             K->MouseDown(mbLeft, 0, 795, 595);
             EXPECT_EQ(Headless().Count("BeginMove"), 1);
         }},
        {"on a button in the grip",
         [&] {
             K->ImgClosePos()->SetRight(10);
             K->ImgClosePos()->SetTop(592);
             Settle();
             K->MouseDown(mbLeft, 0, 795, 595);
             EXPECT_EQ(K->CloseState(), 2);
         }},
    };
    for (const Case& C : Cases) {
        ASSERT_FALSE(TKorvel::Resizing()) << C.Name;
        C.Press();
        EXPECT_TRUE(TKorvel::Resizing()) << C.Name;
        Other->MouseUp(mbLeft, 0, 5, 5); // released over another instance
        EXPECT_FALSE(TKorvel::Resizing()) << C.Name;
    }
    delete Other;
}

// A grip press whose release never reaches the window (the window was unmapped during it): the
// first move that reports no button held, or the window's loss of the pointer, ends the resize,
// and nothing else of a release happens: no click, no mouse-up event, no button's deed. The close
// button lies in the grip, where the press lands.
TEST_F(KorvelMouseTest, AGripPressWhoseReleaseNeverComesEndsAtAMoveWithoutButtonsOrTheLostPointer) {
    K->ImgClosePos()->SetRight(10);
    K->ImgClosePos()->SetTop(592);
    Settle();
    int Clicks = 0, Ups = 0;
    K->OnClick = [&](TObject*) { ++Clicks; };
    K->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++Ups; };
    struct Case {
        const char* Name;
        int Button;
        std::function<void()> Lose;
        unsigned HeldAfter; // the buttons the moves after report
    } Cases[] = {
        {"a move with no button held", wbLeft, [&] { Move(700, 450); }, 0},
        {"a right press, then a move with none held", wbRight, [&] { Move(700, 450); }, 0},
        {"the window loses the pointer, the button still held", wbLeft,
         [&] { Send(TWindowEventKind::CaptureLost, 0, 0); }, ButtonBit(wbLeft)},
    };
    for (const Case& C : Cases) {
        Down(795, 595, C.Button);
        ASSERT_TRUE(TKorvel::Resizing()) << C.Name;
        C.Lose();
        EXPECT_FALSE(TKorvel::Resizing()) << C.Name;
        Move(600, 400, C.HeldAfter);
        Move(400, 300, C.HeldAfter);
        EXPECT_EQ(Form->ClientWidth(), 800) << C.Name;
        EXPECT_EQ(Form->ClientHeight(), 600) << C.Name;
        EXPECT_EQ(Clicks, 0) << C.Name;
        EXPECT_EQ(Ups, 0) << C.Name;
        EXPECT_FALSE(App.Terminated()) << C.Name;
    }
}

// The component's mouse-up event fires before its close or minimize action.
TEST_F(KorvelMouseTest, TheMouseUpEventSeesTheApplicationBeforeTheButtonActs) {
    bool Ended = true;
    int Minimized = -1;
    K->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) {
        Ended = App.Terminated();
        Minimized = Headless().Count("Minimize");
    };
    Down(750, 10);
    Up(750, 10);
    EXPECT_EQ(Minimized, 0);
    EXPECT_EQ(Headless().Count("Minimize"), 1);
    Down(780, 10);
    Up(780, 10);
    EXPECT_FALSE(Ended);
    EXPECT_TRUE(App.Terminated());
}

TEST_F(KorvelMouseTest, ACursorGivenToTheComponentLastsUntilThePointerMoves) {
    K->SetCursor(crHandPoint);
    EXPECT_EQ(K->Cursor(), crHandPoint);
    Move(400, 300);
    EXPECT_EQ(K->Cursor(), crDefault);
}

TEST_F(KorvelMouseTest, StableSizeOfNoSizeStillRestoresAMaximizedOwner) {
    for (int Size : {0, -5}) {
        K->SetAStableWidth(Size);
        K->SetAStableHeight(Size);
        Form->SetWindowState(wsMaximized);
        App.ProcessMessages();
        K->StableSize();
        App.ProcessMessages();
        EXPECT_EQ(Form->WindowState(), wsNormal) << Size;
        EXPECT_EQ(Form->ClientWidth(), 800) << Size;
        EXPECT_EQ(Form->ClientHeight(), 600) << Size;
    }
}

// A double click in the caption area, with and without CaptionDblClickMaximize. The first click
// is a plain one: its press and its release each hand a move over (2 moves). What the second press
// and its release hand over, and the owner's state after one and after two double clicks.
TEST_F(KorvelMouseTest, ACaptionDoubleClickMaximizesAndRestoresOnlyWhenAskedTo) {
    struct TCase {
        const char* Name;
        bool Property, LockSizes;
        int X, Y, Button;
        int MovesPerDoubleClick;
        TWindowState AfterOne, AfterTwo;
        int Maximizes; // in both double clicks, and as many restores
    };
    const TCase Cases[] = {
        // Off, a double click is two clicks: each press and release in the caption moves.
        {"off", false, false, 300, 20, wbLeft, 4, wsNormal, wsNormal, 0},
        {"on", true, false, 300, 20, wbLeft, 2, wsMaximized, wsNormal, 1},
        {"on, last caption row", true, false, 0, 30, wbLeft, 2, wsMaximized, wsNormal, 1},
        // Under the size lock the double click changes nothing and, as on the maximize button,
        // moves nothing.
        {"on, LockSizes", true, true, 300, 20, wbLeft, 2, wsNormal, wsNormal, 0},
        {"on, below the caption", true, false, 300, 31, wbLeft, 0, wsNormal, wsNormal, 0},
        {"on, right button", true, false, 300, 20, wbRight, 0, wsNormal, wsNormal, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        K->SetACaptionDblClickMaximize(C.Property);
        K->SetALockSize(C.LockSizes);
        Form->SetWindowState(wsNormal);
        App.ProcessMessages();
        Headless().ClearRequests();

        DoubleClick(C.X, C.Y, C.Button);
        EXPECT_EQ(Form->WindowState(), C.AfterOne);
        EXPECT_EQ(Headless().Count("BeginMove"), C.MovesPerDoubleClick);
        DoubleClick(C.X, C.Y, C.Button);
        EXPECT_EQ(Form->WindowState(), C.AfterTwo);
        EXPECT_EQ(Headless().Count("BeginMove"), 2 * C.MovesPerDoubleClick);
        // The window action happens once per double click.
        EXPECT_EQ(Headless().Count("Maximize"), C.Maximizes);
        EXPECT_EQ(Headless().Count("ShowNormal"), C.Maximizes);
        // The click after a double click is a plain one again.
        Headless().ClearRequests();
        Down(C.X, C.Y, C.Button);
        Up(C.X, C.Y, C.Button);
        EXPECT_EQ(Headless().Count("BeginMove"), C.MovesPerDoubleClick == 0 ? 0 : 2);
    }
    K->SetALockSize(false);
}

// A double click on a caption button is the button's: pressed again, no window action, no move.
// The releases go below the caption, where they do nothing.
TEST_F(KorvelMouseTest, ADoubleClickOnACaptionButtonIsNotTheCaptions) {
    K->SetACaptionDblClickMaximize(true);
    Down(750, 10);
    Up(400, 300);
    Down(750, 10, wbLeft, 2);
    EXPECT_EQ(K->MinimizeState(), 2);
    Up(400, 300);
    EXPECT_EQ(Form->WindowState(), wsNormal);
    EXPECT_EQ(Headless().Count("Maximize"), 0);
    EXPECT_EQ(Headless().Count("Minimize"), 0);
    EXPECT_EQ(Headless().Count("BeginMove"), 0);
}

// The user's OnDblClick fires either way, once per double click.
TEST_F(KorvelMouseTest, OnDblClickFiresWithTheCaptionDoubleClick) {
    int DblClicks = 0;
    K->OnDblClick = [&](TObject*) { ++DblClicks; };
    DoubleClick(300, 20);
    EXPECT_EQ(DblClicks, 1);
    K->SetACaptionDblClickMaximize(true);
    DoubleClick(300, 20);
    EXPECT_EQ(DblClicks, 2);
    EXPECT_EQ(Form->WindowState(), wsMaximized);
}

// Resizing from the sides and corners (ResizeBorder): which press starts it, the cursor over
// each zone, and where a drag from each side takes the window, within the form's constraints.
// The form is 800 x 600; the buttons lie at (747..787, 8..18), the grip at (791..799, 591..599).
namespace {
constexpr auto NoEdge = std::nullopt;
} // namespace

TEST_F(KorvelMouseTest, ResizeBorderZonesAndTheirCursors) {
    const struct TCase {
        int Border, X, Y;
        std::optional<TWindowEdge> Edge;
    } Cases[] = {
        {0, 0, 300, NoEdge},
        {0, 799, 300, NoEdge},
        {1, 0, 300, TWindowEdge::Left},
        {1, 1, 300, NoEdge},
        {1, 799, 300, TWindowEdge::Right},
        {1, 798, 300, NoEdge},
        {1, 400, 0, TWindowEdge::Top},
        {1, 400, 599, TWindowEdge::Bottom},
        {1, 0, 0, TWindowEdge::TopLeft},
        {1, 799, 0, TWindowEdge::TopRight},
        {1, 0, 599, TWindowEdge::BottomLeft},
        {1, 799, 599, NoEdge}, // the grip keeps its own resize
        {8, 7, 300, TWindowEdge::Left},
        {8, 8, 300, NoEdge},
        {8, 792, 300, TWindowEdge::Right},
        {8, 791, 300, NoEdge},
        {8, 400, 7, TWindowEdge::Top},
        {8, 400, 8, NoEdge},
        {8, 400, 592, TWindowEdge::Bottom},
        {8, 3, 3, TWindowEdge::TopLeft},
        {8, 796, 3, TWindowEdge::TopRight},
        {8, 3, 596, TWindowEdge::BottomLeft},
        {8, 785, 595, TWindowEdge::Bottom},
        {8, 795, 585, TWindowEdge::Right},
        {8, 795, 595, NoEdge}, // the grip
        {8, 300, 20, NoEdge},  // the caption area: a move
        {10, 750, 9, NoEdge},  // on the minimize button
        {10, 780, 8, NoEdge},  // on the close button
        {10, 730, 9, TWindowEdge::Top},
    };
    for (const TCase& C : Cases) {
        K->SetAResizeBorder(C.Border);
        EXPECT_EQ(K->EdgeAt(C.X, C.Y), C.Edge) << C.Border << ": " << C.X << ", " << C.Y;
        Move(C.X, C.Y);
        const TSystemCursor Expected = C.Edge                   ? EdgeCursor(*C.Edge)
                                       : C.X > 790 && C.Y > 590 ? TSystemCursor::SizeNWSE
                                                                : TSystemCursor::Arrow;
        EXPECT_EQ(HeadlessWindow(Form->Handle()).Cursor(), Expected)
            << C.Border << ": " << C.X << ", " << C.Y;
        // A left press there starts a resize from that edge, and nothing else.
        Headless().ClearRequests();
        Down(C.X, C.Y);
        EXPECT_EQ(Headless().Count("BeginResize"), C.Edge ? 1 : 0) << C.X << ", " << C.Y;
        EXPECT_EQ(HeadlessWindow(Form->Handle()).Resizing(), C.Edge) << C.X << ", " << C.Y;
        if (C.Edge) {
            EXPECT_EQ(Headless().Count("BeginMove"), 0);
            EXPECT_FALSE(TKorvel::Resizing()) << "the grip's resize stays off";
        }
        Up(C.X, C.Y);
        EXPECT_FALSE(HeadlessWindow(Form->Handle()).Resizing());
        Move(400, 300);
    }
    // The right button resizes nothing.
    K->SetAResizeBorder(8);
    Headless().ClearRequests();
    Down(3, 300, wbRight);
    Up(3, 300, wbRight);
    EXPECT_EQ(Headless().Count("BeginResize"), 0);
}

TEST_F(KorvelMouseTest, LockSizesAndAMaximizedWindowResizeFromNoEdge) {
    K->SetAResizeBorder(8);
    K->SetALockSize(true);
    EXPECT_EQ(K->EdgeAt(3, 300), NoEdge);
    Move(3, 300);
    EXPECT_EQ(HeadlessWindow(Form->Handle()).Cursor(), TSystemCursor::Arrow);
    Down(3, 300);
    Up(3, 300);
    K->SetALockSize(false);
    EXPECT_EQ(K->EdgeAt(3, 300), TWindowEdge::Left);
    Form->SetWindowState(wsMaximized);
    App.ProcessMessages();
    const TRect Maximized = Window().Bounds();
    EXPECT_EQ(K->EdgeAt(3, 300), NoEdge);
    EXPECT_EQ(K->EdgeAt(Maximized.Width() - 2, 300), NoEdge);
    Move(3, 300);
    EXPECT_EQ(HeadlessWindow(Form->Handle()).Cursor(), TSystemCursor::Arrow);
    Down(3, 300);
    Up(3, 300);
    EXPECT_EQ(Headless().Count("BeginResize"), 0);
    EXPECT_EQ(Window().Bounds(), Maximized);
}

TEST_F(KorvelMouseTest, ADragFromEachEdgeMovesThatEdgeWithinTheConstraints) {
    K->SetAResizeBorder(16);
    Form->Constraints()->SetMinWidth(300);
    Form->Constraints()->SetMinHeight(200);
    Form->Constraints()->SetMaxWidth(1000);
    // The component holds the form's most height at the work area's height.
    const int MaxHeight = Screen->WorkAreaHeight();
    App.ProcessMessages();
    const TRect S = Window().Bounds();
    ASSERT_EQ(S.Width(), 800);
    ASSERT_EQ(S.Height(), 600);
    const struct TCase {
        const char* What;
        int X, Y, DX, DY;
        TRect Expected;
    } Cases[] = {
        {"left, out", 5, 300, -50, 9, Rect(S.Left - 50, S.Top, S.Right, S.Bottom)},
        {"top, out", 400, 5, 9, -40, Rect(S.Left, S.Top - 40, S.Right, S.Bottom)},
        {"right, past the most width", 795, 300, 300, 0,
         Rect(S.Left, S.Top, S.Left + 1000, S.Bottom)},
        {"bottom, past the least height", 400, 595, 0, -500,
         Rect(S.Left, S.Top, S.Right, S.Top + 200)},
        {"top-left, past the least size", 5, 5, 600, 450,
         Rect(S.Right - 300, S.Bottom - 200, S.Right, S.Bottom)},
        {"top-right", 795, 5, 20, 20, Rect(S.Left, S.Top + 20, S.Right + 20, S.Bottom)},
        {"bottom-left", 5, 595, -20, 20, Rect(S.Left - 20, S.Top, S.Right, S.Bottom + 20)},
        {"bottom-right, past the most height", 786, 586, 10, MaxHeight,
         Rect(S.Left, S.Top, S.Right + 10, S.Top + MaxHeight)},
    };
    for (const TCase& C : Cases) {
        Window().UserSetBounds(S);
        App.ProcessMessages();
        ASSERT_EQ(Form->BoundsRect(), S) << C.What;
        Down(C.X, C.Y);
        Move(C.X + C.DX, C.Y + C.DY, ButtonBit(wbLeft));
        EXPECT_EQ(Window().Bounds(), C.Expected) << C.What;
        EXPECT_EQ(Form->BoundsRect(), C.Expected) << C.What;
        Up(C.X, C.Y);
        EXPECT_EQ(Window().Bounds(), C.Expected) << C.What << ": the release ends the resize";
        EXPECT_EQ(K->Width(), C.Expected.Width()) << C.What << ": the component fills the form";
    }
}

// Every change of the owner's state shows on the maximize button at once, whoever made it: the
// caption's double click, the window manager (the window already fills the work area, so no new
// size repaints it) and a restore from minimized. The button keeps its look.
TEST_F(KorvelMouseTest, TheMaximizeButtonShowsEveryChangeOfTheOwnersState) {
    const auto ShownMaximize = [this] {
        const TRect R = K->MaximizeRect();
        return Shown(R.Left + 5, R.Top + 5);
    };
    const auto Pump = [this] {
        App.ProcessMessages();
        Settle();
    };
    K->SetACaptionDblClickMaximize(true);
    DoubleClick(300, 20);
    Pump();
    ASSERT_EQ(Form->WindowState(), wsMaximized);
    EXPECT_EQ(K->MaximizeState(), 1);
    EXPECT_EQ(ShownMaximize(), MaxColors[1]);
    DoubleClick(300, 20);
    Pump();
    ASSERT_EQ(Form->WindowState(), wsNormal);
    EXPECT_EQ(K->MaximizeState(), 0);
    EXPECT_EQ(ShownMaximize(), MaxColors[0]);

    // The window manager maximizes a window that already has the work area's bounds.
    const TRect Work = WindowSystem().WorkArea();
    Form->SetBounds(Work.Left, Work.Top, Work.Width(), Work.Height());
    Pump();
    Move(K->MaximizeRect().Left + 2, K->MaximizeRect().Top + 2); // hot
    Window().Maximize();
    Pump();
    ASSERT_EQ(Form->WindowState(), wsMaximized);
    EXPECT_EQ(K->MaximizeState(), 3);
    EXPECT_EQ(ShownMaximize(), MaxColors[3]);

    // Minimized, the button keeps its look; back, it shows the maximized window again.
    Window().Minimize();
    Pump();
    EXPECT_EQ(K->MaximizeState(), 3);
    Window().Restore();
    Pump();
    ASSERT_EQ(Form->WindowState(), wsMaximized);
    EXPECT_EQ(ShownMaximize(), MaxColors[3]);
    Window().Restore();
    Pump();
    ASSERT_EQ(Form->WindowState(), wsNormal);
    EXPECT_EQ(K->MaximizeState(), 2);
    EXPECT_EQ(ShownMaximize(), MaxColors[2]);
}
