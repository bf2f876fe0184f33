// The demo's main form as its stored description builds it, its start-up and its two handlers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Entry.h"
#include "Unit1.h"
#include "component/KorvelFixture.h"
#include "core/SysUtils.h"
#include "ui/Application.h"
#include "window/Headless.h"

namespace fs = std::filesystem;

// Gives each test a new headless window system, an empty working directory and a TApplication of
// its own behind the global Application pointer, and puts the directory and the pointer back
// afterwards.
class DemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetWindowSystem(std::make_unique<THeadlessWindowSystem>());
        Saved = Application;
        Application = &App;
        OldDir = fs::current_path();
        WorkDir = fs::temp_directory_path() /
                  ("korvel-demo-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier run that never reached TearDown could have left a pak2 here.
        fs::remove_all(WorkDir);
        fs::create_directories(WorkDir);
        fs::current_path(WorkDir); // the start-up loads "pak2" from the current directory
    }
    void TearDown() override {
        // The application object frees its forms, as at the end of a run.
        while (App.ComponentCount() > 0) delete App.Components(App.ComponentCount() - 1);
        Application = Saved;
        // The process steps out of the directory before it is removed, so it does not stay in one
        // that no longer exists.
        fs::current_path(OldDir);
        fs::remove_all(WorkDir);
    }
    TForm1* Create() {
        TForm1* F = nullptr;
        App.CreateForm(&F);
        return F;
    }
    void Pump() { App.ProcessMessages(); }
    // Queues one event for the form's window and pumps at once, so its handlers have run when the
    // call returns. At is in client coordinates.
    void Mouse(TForm* F, TWindowEventKind Kind, TPoint At, int Clicks = 1) {
        TWindowEvent E;
        E.Kind = Kind;
        E.WindowId = F->Handle()->Id();
        E.X = At.X;
        E.Y = At.Y;
        E.Clicks = Clicks;
        if (Kind == TWindowEventKind::MouseDown) E.Buttons = ButtonBit(wbLeft);
        Headless().Push(E);
        Pump();
    }
    void Click(TForm* F, TPoint At, int Clicks = 1) {
        Mouse(F, TWindowEventKind::MouseDown, At, Clicks);
        Mouse(F, TWindowEventKind::MouseUp, At);
    }

    TApplication App{nullptr};
    TApplication* Saved = nullptr;
    fs::path OldDir, WorkDir;
};

TEST_F(DemoTest, TheFormIsBuiltFromItsStoredDescription) {
    TForm1* F = Create();
    EXPECT_EQ(F->Name(), "Form1");
    EXPECT_EQ(F->BorderStyle(), ::bsNone);
    EXPECT_EQ(F->Caption(), "Form1");
    EXPECT_EQ(F->ClientWidth(), 800);
    EXPECT_EQ(F->ClientHeight(), 600);
    EXPECT_EQ(F->Color(), clRed);
    EXPECT_TRUE(F->TransparentColor());
    EXPECT_EQ(F->TransparentColorValue(), clRed);
    EXPECT_EQ(F->Constraints()->MaxHeight(), Screen->WorkAreaHeight())
        << "the component replaces 930";
    EXPECT_EQ(F->Position(), poDesktopCenter);
    EXPECT_TRUE(F->DoubleBuffered());

    TKorvel* K = F->Korvel1;
    ASSERT_NE(K, nullptr);
    EXPECT_EQ(K->Owner(), F);
    EXPECT_EQ(K->Align(), alClient);
    EXPECT_EQ(K->Color(), clRed);
    EXPECT_EQ(K->Font()->Name(), "Verdana");
    EXPECT_EQ(K->Font()->Height(), -15);
    EXPECT_EQ(K->Font()->Style(), fsBold);
    EXPECT_EQ(K->Font()->Color(), clYellow);
    EXPECT_EQ(K->Font()->Charset(), EASTEUROPE_CHARSET);
    EXPECT_EQ(K->DirImage(), "pak2");
    EXPECT_EQ(K->Caption_Height(), 50);
    EXPECT_EQ(K->TransparentColorValue(), clLime);
    EXPECT_TRUE(K->TransparentColor());
    EXPECT_EQ(K->Caption(), "Test komponentu Korvel");
    EXPECT_EQ(K->Caption_Hpos(), 50);
    EXPECT_EQ(K->Caption_Vpos(), 1);
    EXPECT_EQ(K->TypeSkin(), tsFile);
    EXPECT_EQ(K->BackgroundStyle(), bsFill);
    EXPECT_FALSE(K->LockSizes());
    // Each TRect only carries two expected numbers: Rect(115, 24, 0, 0) asks for a Right() of 115
    // and a Top() of 24. The zeros are not compared.
    const std::pair<TButtonPosition*, TRect> Positions[] = {
        {K->ImgMinimizePos(), Rect(53, 8, 0, 0)}, {K->ImgClosePos(), Rect(23, 8, 0, 0)},
        {K->ImgMaximizePos(), Rect(38, 8, 0, 0)}, {K->PicMinimizePos(), Rect(53, 8, 0, 0)},
        {K->PicClosePos(), Rect(115, 24, 0, 0)},  {K->PicMaximizePos(), Rect(38, 8, 0, 0)}};
    for (const auto& [P, R] : Positions) {
        EXPECT_EQ(P->Right(), R.Left);
        EXPECT_EQ(P->Top(), R.Top);
    }
    EXPECT_EQ(K->StableWidth(), 800);
    EXPECT_EQ(K->StableHeight(), 600);
    EXPECT_EQ(K->IconLeft(), 4);
    EXPECT_EQ(K->IconTop(), 4);
    EXPECT_EQ(K->Icon()->Width(), 16);
    EXPECT_EQ(K->Icon()->Height(), 16);

    // The picture skin: the whole-window picture and the close strip; ten empty bitmaps.
    TBitmap* Whole = K->PictImage()->LeftTop()->Bitmap();
    EXPECT_EQ(Whole->Width(), 800);
    EXPECT_EQ(Whole->Height(), 600);
    EXPECT_EQ(Whole->PixelFormat(), pf8bit);
    TBitmap* Close = K->PictImage()->Close()->Bitmap();
    EXPECT_EQ(Close->Width(), 249);
    EXPECT_EQ(Close->Height(), 83);
    EXPECT_EQ(Close->PixelFormat(), pf24bit);
    for (int I = spCenterTop; I <= spMaximize; ++I) {
        TPicture* P = K->PictImage()->Picture(I);
        // An empty piece still has a bitmap object behind it; without one the test stops here,
        // before the next check goes through a null pointer.
        ASSERT_NE(dynamic_cast<TBitmap*>(P->Graphic()), nullptr)
            << SkinPieceNames[static_cast<size_t>(I)];
        EXPECT_TRUE(P->Graphic()->Empty());
    }

    TSpeedButton* B = F->ChangeSkin;
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(B->Parent(), F);
    // The right edge is 516 + 243 = 759 and the bottom 463 + 28 = 491, which leaves gaps of 41 and
    // 109 pixels in the 800 by 600 client area. With the anchors below, these gaps hold when the
    // form is resized.
    EXPECT_EQ(B->BoundsRect(), Bounds(516, 463, 243, 28));
    EXPECT_EQ(B->Anchors(), akRight | akBottom);
    EXPECT_EQ(B->Caption(), "Zmień skórkę");
    EXPECT_EQ(B->Font()->Name(), "Bookman Old Style");
    EXPECT_EQ(B->Font()->Height(), -13);
    EXPECT_EQ(B->Font()->Style(), fsBold);
    EXPECT_EQ(B->Font()->Color(), 47031);
    EXPECT_FALSE(B->ParentFont());
    EXPECT_FALSE(B->Flat());
    EXPECT_TRUE(B->Transparent());
    EXPECT_TRUE(static_cast<bool>(B->OnClick));
    // Created after the component, so above it.
    EXPECT_EQ(F->Controls(F->ControlCount() - 1), B);
}

TEST_F(DemoTest, StartUpLoadsPak2FromTheCurrentDirectoryWithoutComplaint) {
    TForm1* F = Create();
    // WorkDir has no pak2 yet: each piece stays empty, and the missing directory is no reason for
    // a message.
    for (int I = 0; I < SkinPieceCount; ++I) EXPECT_TRUE(F->Korvel1->SkinBitmaps(I)->Empty());
    EXPECT_TRUE(Headless().Messages().empty());
    delete F;

    fs::create_directories(WorkDir / "pak2");
    SaveBitmap(*SolidBitmap(10, 12, clBlue), WorkDir / "pak2" / "LeftTop.bmp");
    F = Create();
    EXPECT_EQ(F->Korvel1->SkinBitmaps(spLeftTop)->Width(), 10);
}

TEST_F(DemoTest, ShowTakesTheSkinAndItsSettingsFromBesideTheExecutable) {
    // A settings file under the current directory is not the skin's.
    fs::create_directories(WorkDir / "pak2");
    // Each value differs from what is expected below (lock off, 34 and 60), so taking any of them
    // would fail a check. The temporary stream is closed at the end of the statement, before the
    // form is created.
    std::ofstream(WorkDir / "pak2" / "skin.ini")
        << "[SKIN]\nLOCKSIZE=1\nCAPTION_HEIGHT=40\nIMGMAXIMIZEPOS_RIGHT=99\n";
    TForm1* F = Create();
    F->Show();
    Pump();
    TKorvel* K = F->Korvel1;
    const std::string Skin = ExtractFilePath(ParamStr(0)) + "pak2";
    EXPECT_EQ(K->DirImage(), Skin);
    ASSERT_TRUE(fs::exists(Skin + "/skin.ini")) << "the build puts the demo's skin there";
    // The values of the skin's own settings file, which places pak2's wider buttons.
    EXPECT_FALSE(K->LockSizes());
    EXPECT_EQ(K->Caption_Height(), 34);
    // The three buttons are 28 pixels apart here (88, 60, 32); in the form's stored values they
    // are 15 apart (53, 38, 23).
    EXPECT_EQ(K->ImgMinimizePos()->Right(), 88);
    EXPECT_EQ(K->ImgMaximizePos()->Right(), 60);
    EXPECT_EQ(K->ImgClosePos()->Right(), 32);
}

TEST_F(DemoTest, TheButtonSwitchesSkinsBackAndForth) {
    TForm1* F = Create();
    F->Show();
    Pump();
    TKorvel* K = F->Korvel1;
    K->SetALockSize(true); // as a settings file may leave it
    // The first round starts with the lock on, so only its way back can show the lock changing;
    // the second starts with it off and shows the picture skin turning it on.
    for (int Round = 0; Round < 2; ++Round) {
        F->ChangeSkinClick(F->ChangeSkin);
        EXPECT_EQ(K->TypeSkin(), tsPicture);
        EXPECT_EQ(K->Caption(), "");
        EXPECT_TRUE(F->ChangeSkin->Flat());
        EXPECT_TRUE(K->LockSizes());
        F->ChangeSkinClick(F->ChangeSkin);
        EXPECT_EQ(K->TypeSkin(), tsFile);
        EXPECT_EQ(K->Caption(), "Test komponentu Korvel");
        EXPECT_FALSE(F->ChangeSkin->Flat());
        EXPECT_FALSE(K->LockSizes());
    }
}

TEST_F(DemoTest, EachOfTwoQuickClicksOnTheButtonSwitchesTheSkin) {
    TForm1* F = Create();
    F->Show();
    Pump();
    Click(F, {530, 477});
    ASSERT_EQ(F->Korvel1->TypeSkin(), tsPicture);
    // This press arrives as a double click, which must count as one more click of the button and
    // not be swallowed.
    Click(F, {530, 477}, 2); // within the double-click time
    EXPECT_EQ(F->Korvel1->TypeSkin(), tsFile);
    EXPECT_FALSE(F->ChangeSkin->Flat());
}

TEST_F(DemoTest, AfterASwitchFromAMaximizedWindowTheButtonLooksAsThePointerSays) {
    // On this screen the restored window still holds the pointer that clicked the button of the
    // maximized one.
    SetWindowSystem(
        std::make_unique<THeadlessWindowSystem>(Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768)));
    TForm1* F = Create();
    F->Show();
    F->SetWindowState(wsMaximized);
    Pump();
    TSpeedButton* B = F->ChangeSkin;
    // Read after maximizing, since the anchors have moved the button: on a form that fills 1024 by
    // 768 it starts at 1024 - 41 - 243 = 740 and 768 - 109 - 28 = 631, so the pointer is at 760,
    // 645.
    const TPoint At{B->Left() + 20, B->Top() + 14};
    Mouse(F, TWindowEventKind::MouseMove, At);
    ASSERT_TRUE(B->MouseInControl());
    Click(F, At);
    ASSERT_EQ(F->Korvel1->TypeSkin(), tsPicture);
    ASSERT_EQ(F->WindowState(), wsNormal);
    // The pointer stays put on the screen while the window shrinks, so its client position follows
    // from the form's new origin. Centred, the 800 by 600 form starts at 112, 84, which gives 648,
    // 561: inside the form but below the button, whose bottom is 491.
    const TPoint Pointer{At.X - F->Left(), At.Y - F->Top()};
    ASSERT_TRUE(PtInRect(F->ClientRect(), Pointer));
    ASSERT_FALSE(PtInRect(B->BoundsRect(), Pointer));

    // The test sends no mouse move after the click, so the hover state has to go with the switch
    // itself.
    EXPECT_FALSE(B->MouseInControl());
    // The flat button lets the picture show through: no hot outline on its edges.
    THeadlessWindow& W = HeadlessWindow(F->Handle());
    TBitmap* Whole = F->Korvel1->PictImage()->LeftTop()->Bitmap();
    const TRect R = B->BoundsRect();
    for (TPoint P : {TPoint{R.Left, R.Top}, TPoint{R.Left + 100, R.Top},
                     TPoint{R.Right - 1, R.Bottom - 1}, TPoint{R.Left + 100, R.Bottom - 1}})
        EXPECT_EQ(PixelToColor(W.PixelAt(P.X, P.Y)), Whole->Canvas()->Pixel(P.X, P.Y))
            << P.X << "," << P.Y;
}

TEST_F(DemoTest, SwitchingToThePictureSkinRestoresTheStableSize) {
    TForm1* F = Create();
    F->Show();
    Pump();
    F->SetClientWidth(1000);
    F->SetClientHeight(700);
    Pump();
    EXPECT_EQ(F->ChangeSkin->Left(), 1000 - 41 - 243);
    EXPECT_EQ(F->ChangeSkin->Top(), 700 - 109 - 28);
    F->SetWindowState(wsMaximized);
    Pump();
    // The switch has to leave the maximized state and also set 800 by 600, not go back to the 1000
    // by 700 the form had before.
    F->ChangeSkinClick(F->ChangeSkin);
    Pump();
    EXPECT_EQ(F->WindowState(), wsNormal);
    EXPECT_EQ(F->ClientWidth(), 800);
    EXPECT_EQ(F->ClientHeight(), 600);
    EXPECT_EQ(F->ChangeSkin->BoundsRect(), Bounds(516, 463, 243, 28));
}

TEST_F(DemoTest, ThePictureSkinCutsTheRedMarginOutOfTheWindow) {
    TForm1* F = Create();
    F->Show();
    Pump();
    F->ChangeSkinClick(F->ChangeSkin);
    Pump();
    THeadlessWindow& W = HeadlessWindow(F->Handle());
    ASSERT_TRUE(W.Shaped());
    TBitmap* Whole = F->Korvel1->PictImage()->LeftTop()->Bitmap();
    int Cut = 0;
    for (int Y = 0; Y < 600; ++Y)
        for (int X = 0; X < 800; ++X) {
            const bool Margin = Whole->Canvas()->Pixel(X, Y) == clRed;
            // The close button starts at 800 - 115 = 685 and 24 and is 83 pixels each way, so it
            // ends before 768 and 107. Its own pixels lie over the picture there, so the picture
            // alone does not tell what is shown.
            const bool UnderButton = X >= 685 && X < 768 && Y >= 24 && Y < 107;
            if (!UnderButton) {
                ASSERT_EQ(W.ShownAt(X, Y), !Margin) << X << "," << Y;
            }
            Cut += Margin ? 1 : 0;
        }
    // Margin pixels under the button count too: 0.029 of 800 * 600 is about 13,920 pixels. A
    // picture with no red at all could satisfy the comparison above, but not this one.
    EXPECT_NEAR(Cut / 480000.0, 0.029, 0.002);
    // The close button lies over the picture; its lime ground leaves the picture showing.
    TBitmap* Close = F->Korvel1->PictImage()->Close()->Bitmap();
    EXPECT_EQ(PixelToColor(W.PixelAt(685 + 41, 24 + 41)), Close->Canvas()->Pixel(41, 41));
    EXPECT_EQ(Close->Canvas()->Pixel(1, 1), clLime);
    EXPECT_EQ(PixelToColor(W.PixelAt(685 + 1, 24 + 1)), Whole->Canvas()->Pixel(686, 25));
}

TEST_F(DemoTest, TheProcessEntryShowsEscapingErrorsAndReturnsZero) {
    // An exception object, a thrown int and a plain return all end in 0, so an error is told by a
    // message and not by the exit code.
    EXPECT_EQ(RunGuarded([] { throw EReadError("broken description"); }), 0);
    EXPECT_EQ(RunGuarded([] { throw 42; }), 0);
    EXPECT_EQ(RunGuarded([] {}), 0);
    const auto& Messages = Headless().Messages();
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_NE(Messages[0].find("broken description"), std::string::npos);
    // An int brings no text along, so its message ends right after the separator.
    EXPECT_EQ(Messages[1].substr(Messages[1].size() - 2), ": ")
        << "not an empty message: " << Messages[1];
}
