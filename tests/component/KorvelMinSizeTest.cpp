// The least size the skin needs, behind SkinMinSize: what it is for skins of several shapes and
// at several scales, and how the grip, the window manager and the form's own limits keep to it.
#include "KorvelFixture.h"

#include <string>

#include "ui/Scale.h"

namespace {
struct TSkinShape {
    const char* Name;
    // Corner pieces at scale 1: width and height of LeftTop, RightTop, LeftDown, RightDown.
    int Corners[4][2];
    bool Buttons; // 10x10 frames at Right 53, 38, 23 and Top 8 for minimize, maximize, close
    int Scale;
    int LeastWidth, LeastHeight;
};

// The least sizes, worked out by hand:
// - corners and buttons: the minimize button clears LeftTop at 40 + 53 = 93 wide, the top corners
//   stack over the bottom ones at 30 + 20 = 50 high;
// - two opposite corners only: 50 + 50 wide or 10 + 10 high part them, the height grows less;
// - nothing but the grip: the grip itself, 9 by 9 at scale 1;
// - tall top corners: the minimize button clears LeftTop at 20 + 53 = 73 wide; the close button
//   (its top at 8) clears RightDown at 8 + 10 + 20 = 38 high, the grip RightTop at 40 + 9 = 49,
//   and LeftTop and LeftDown stack at 40 + 20 = 60.
const TSkinShape Shapes[] = {
    {"corners and buttons", {{40, 30}, {40, 30}, {20, 20}, {20, 20}}, true, 1, 93, 50},
    {"corners and buttons, scale 2", {{40, 30}, {40, 30}, {20, 20}, {20, 20}}, true, 2, 186, 100},
    {"corners and buttons, scale 3", {{40, 30}, {40, 30}, {20, 20}, {20, 20}}, true, 3, 279, 150},
    {"opposite corners", {{50, 10}, {0, 0}, {0, 0}, {50, 10}}, false, 1, 50, 20},
    {"grip alone", {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, false, 1, 9, 9},
    {"grip alone, scale 4", {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, false, 4, 36, 36},
    {"tall top corners", {{20, 40}, {10, 40}, {20, 20}, {20, 20}}, true, 1, 73, 60},
};

const TSkinPiece CornerPieces[] = {spLeftTop, spRightTop, spLeftDown, spRightDown};
} // namespace

class KorvelMinSizeTest : public KorvelTest {
protected:
    void TearDown() override {
        SetDisplayScale(0);
        KorvelTest::TearDown();
    }
    void Use(const TSkinShape& S) {
        SetDisplayScale(S.Scale);
        // A piece the skin does not have is no file.
        for (int I = 0; I < SkinPieceCount; ++I)
            std::filesystem::remove(Dir /
                                    (std::string(SkinPieceNames[static_cast<size_t>(I)]) + ".bmp"));
        for (int I = 0; I < 4; ++I)
            if (S.Corners[I][0] > 0)
                WritePiece(CornerPieces[I], *SolidBitmap(S.Corners[I][0], S.Corners[I][1], clBlue));
        if (S.Buttons) {
            WritePiece(spMinimize, *StripBitmap(10, 10, {clGreen, clGreen, clGreen}));
            WritePiece(spClose, *StripBitmap(10, 10, {clGreen, clGreen, clGreen}));
            WritePiece(spMaximize, *StripBitmap(10, 10, std::vector<TColor>(6, clGreen)));
        }
        K->ImgMinimizePos()->SetRight(53);
        K->ImgMaximizePos()->SetRight(38);
        K->ImgClosePos()->SetRight(23);
        for (TButtonPosition* P : {K->ImgMinimizePos(), K->ImgMaximizePos(), K->ImgClosePos()})
            P->SetTop(8);
        K->SetBitmapDir(DirPath());
    }
    void Send(TWindowEventKind Kind, int X, int Y, unsigned Buttons) {
        Headless().Push(PointerEvent(Kind, X, Y, wbLeft, Buttons));
        App.ProcessMessages();
        Settle();
    }
    // Drags the grip from the window's bottom-right corner to (X, Y).
    void DragGrip(int X, int Y) {
        Send(TWindowEventKind::MouseDown, Form->ClientWidth() - 2, Form->ClientHeight() - 2,
             ButtonBit(wbLeft));
        Send(TWindowEventKind::MouseMove, X, Y, ButtonBit(wbLeft));
        Send(TWindowEventKind::MouseUp, X, Y, 0);
    }
    TApplication App{nullptr};
};

TEST_F(KorvelMinSizeTest, TheGripStopsAtTheLeastSizeOfTheSkin) {
    for (const TSkinShape& S : Shapes) {
        SCOPED_TRACE(S.Name);
        Use(S);
        K->SetASkinMinSize(true);
        Show();
        SetClientSize(800, 600);
        EXPECT_EQ(K->SkinMinimum(), (TPoint{S.LeastWidth, S.LeastHeight}));
        DragGrip(1, 1);
        EXPECT_EQ(Window().Bounds().Width(), S.LeastWidth);
        EXPECT_EQ(Window().Bounds().Height(), S.LeastHeight);
        // The window manager is told it too.
        EXPECT_EQ(Window().SizeLimits().MinWidth, S.LeastWidth);
        EXPECT_EQ(Window().SizeLimits().MinHeight, S.LeastHeight);
        // At that size the buttons lie whole in the window and clear of each other's corners.
        if (S.Buttons) {
            EXPECT_GE(K->MinimizeRect().Left, S.Corners[0][0] * S.Scale);
            EXPECT_LE(K->CloseRect().Bottom, Form->ClientHeight() - S.Corners[3][1] * S.Scale);
        }
        // Off, the grip goes as far as it always did, and the window manager has no limit.
        K->SetASkinMinSize(false);
        SetClientSize(800, 600);
        DragGrip(15, 1);
        EXPECT_EQ(Window().Bounds().Width(), 15);
        EXPECT_EQ(Window().Bounds().Height(), 1);
        EXPECT_EQ(Window().SizeLimits().MinWidth, 0);
        EXPECT_EQ(Window().SizeLimits().MinHeight, 0);
        SetDisplayScale(0);
    }
}

// A window below the least size when it is turned on, or when a larger skin comes, grows to it.
TEST_F(KorvelMinSizeTest, ASmallerWindowGrowsToTheLeastSize) {
    Use(Shapes[0]);
    Show();
    SetClientSize(20, 20);
    K->SetASkinMinSize(true);
    Settle();
    EXPECT_EQ(Window().Bounds().Width(), 93);
    EXPECT_EQ(Window().Bounds().Height(), 50);
    K->ImgMinimizePos()->SetRight(153);
    Settle();
    EXPECT_EQ(Window().Bounds().Width(), 193);
}

// The form's own limits win, and the screen bounds the least size.
TEST_F(KorvelMinSizeTest, TheFormsConstraintsAndTheScreenWin) {
    Use(Shapes[0]);
    K->SetASkinMinSize(true);
    Show();
    Form->Constraints()->SetMaxWidth(60);
    Form->Constraints()->SetMinHeight(300);
    DragGrip(1, 1);
    EXPECT_EQ(Window().Bounds().Width(), 60);
    EXPECT_EQ(Window().Bounds().Height(), 300);
    EXPECT_EQ(Window().SizeLimits().MinWidth, 60);
    EXPECT_EQ(Window().SizeLimits().MinHeight, 300);

    Form->Constraints()->SetMaxWidth(0);
    Form->Constraints()->SetMinHeight(0);
    K->ImgMinimizePos()->SetRight(100000);
    Settle();
    EXPECT_EQ(Window().Bounds().Width(), WindowSystem().ScreenRect().Width());
}
