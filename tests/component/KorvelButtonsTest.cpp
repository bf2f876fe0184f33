// Caption buttons: frames cut from their strips, hit rectangles, states and the colour key.
#include "KorvelFixture.h"

namespace {
// The number of colours sets the number of frames StripBitmap() makes, and each frame has its own
// colour, so one pixel tells which frame was drawn.
const std::vector<TColor> Three = {RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0)};
const std::vector<TColor> Six = {RGB(0, 10, 0), RGB(0, 20, 0), RGB(0, 30, 0),
                                 RGB(0, 40, 0), RGB(0, 50, 0), RGB(0, 60, 0)};
} // namespace

// Right is the distance from the client's right edge to the button's left edge: 800 - 115 = 685.
// The strip is 3 * 83 = 249 wide, so the rectangle ends at 685 + 83 = 768 and 24 + 83 = 107.
TEST_F(KorvelTest, TheCloseStripCaseOfTheDemo) {
    SetPiece(spClose, *StripBitmap(83, 83, Three));
    K->PicClosePos()->SetRight(115);
    K->PicClosePos()->SetTop(24);
    K->SetACaption("");
    K->SetATypeSkin(tsPicture);
    Show();
    EXPECT_EQ(K->CloseRect(), Rect(685, 24, 768, 107));
    for (int State = 0; State < 3; ++State) {
        K->DrawClosePic(State);
        EXPECT_EQ(Px(685, 24), Three[static_cast<size_t>(State)]);
        EXPECT_EQ(Px(767, 106), Three[static_cast<size_t>(State)]);
        // Right and Bottom are exclusive, so the first pixel past each must still show the form's
        // colour.
        EXPECT_EQ(Px(768, 106), clRed);
        EXPECT_EQ(Px(767, 107), clRed);
    }
}

struct StripCase {
    const char* Name;
    TSkinPiece Piece;
    // Extra has to stay below Frames, or dividing the strip's width by Frames would no longer give
    // FrameWidth.
    int FrameWidth, Extra;
    int Frames;
};

class KorvelStripTest : public KorvelTest, public ::testing::WithParamInterface<StripCase> {};

TEST_P(KorvelStripTest, FramesAreCutFromTheLeftAndLeftoverColumnsNeverShow) {
    const StripCase& C = GetParam();
    const auto& Colors = C.Frames == 3 ? Three : Six;
    SetPiece(C.Piece, *StripBitmap(C.FrameWidth, 10, Colors, C.Extra, clBlue));
    K->SetACaption("");
    K->SetATypeSkin(tsPicture);
    Show();
    // Any piece other than spMinimize is treated as the maximize button, here and in the loop
    // below.
    TButtonPosition* Pos = C.Piece == spMinimize ? K->PicMinimizePos() : K->PicMaximizePos();
    Pos->SetRight(300);
    Pos->SetTop(40);
    for (int State = 0; State < C.Frames; ++State) {
        C.Piece == spMinimize ? K->DrawMinimizePic(State) : K->DrawMaximizePic(State);
        const TRect R = C.Piece == spMinimize ? K->MinimizeRect() : K->MaximizeRect();
        EXPECT_EQ(R, Bounds(500, 40, C.FrameWidth, 10));
        for (int X = 500; X < 500 + C.FrameWidth; ++X)
            ASSERT_EQ(Px(X, 45), Colors[static_cast<size_t>(State)]);
        // A frame cut too wide would show here: the next frame's colour, or blue after the last
        // frame.
        EXPECT_EQ(Px(500 + C.FrameWidth, 45), clRed) << "leftover columns shown";
    }
}

// 100 / 3 gives 33 with one column left over, and 249 / 6 gives 41 with three left over.
INSTANTIATE_TEST_SUITE_P(Strips, KorvelStripTest,
                         ::testing::Values(StripCase{"Minimize100", spMinimize, 33, 1, 3},
                                           StripCase{"Maximize249", spMaximize, 41, 3, 6},
                                           StripCase{"MinimizeExact", spMinimize, 20, 0, 3}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(KorvelTest, StatesOutOfRangeDrawNothingButMoveTheRectangle) {
    WritePiece(spMinimize, *StripBitmap(10, 10, Three));
    WritePiece(spMaximize, *StripBitmap(10, 10, Six));
    K->SetACaption("");
    K->SetBitmapDir(DirPath());
    Show();
    // No Settle() follows, so the buffer can differ from this only by what the calls below draw
    // themselves.
    const auto Before = Snapshot();
    K->ImgMinimizePos()->SetRight(100);
    // Valid states run from 0 to 2 here, so 3 is the first one past the end; the rectangle still
    // moves to 800 - 100 = 700.
    K->DrawMinimize(3);
    EXPECT_EQ(K->MinimizeRect(), Bounds(700, 8, 10, 10));
    for (int State : {6, -1}) K->DrawMaximize(State);
    EXPECT_EQ(Snapshot(), Before);
}

TEST_F(KorvelTest, ButtonsFollowTheRightEdge) {
    WritePiece(spClose, *StripBitmap(10, 10, Three));
    K->SetACaption("");
    K->SetBitmapDir(DirPath());
    Show();
    EXPECT_EQ(K->CloseRect(), Bounds(777, 8, 10, 10));
    SetClientSize(500, 300);
    EXPECT_EQ(K->CloseRect(), Bounds(477, 8, 10, 10));
    EXPECT_EQ(Px(477, 8), Three[0]);
}

TEST_F(KorvelTest, AButtonPastTheRightEdgeIsClipped) {
    WritePiece(spClose, *StripBitmap(40, 10, Three));
    K->SetACaption("");
    K->SetBitmapDir(DirPath());
    Show();
    // The rectangle itself is not clipped: 777 + 40 = 817 lies past the client width of 800, and
    // only the drawing stops at column 799.
    EXPECT_EQ(K->CloseRect(), Rect(777, 8, 817, 18));
    EXPECT_EQ(Px(799, 8), Three[0]);
}

TEST_F(KorvelTest, ButtonFramesHonourTheColourKey) {
    auto Strip = StripBitmap(10, 10, Three);
    Strip->Canvas()->SetPixel(2, 2, clLime); // in frame 0
    WritePiece(spClose, *Strip);
    WritePiece(spBackground, *SolidBitmap(5, 5, clYellow));
    K->SetACaption("");
    K->SetATranspColor(clLime);
    K->SetBitmapDir(DirPath());
    Show();
    EXPECT_EQ(Px(777 + 2, 8 + 2), clYellow);
    EXPECT_EQ(Px(777 + 3, 8 + 2), Three[0]);
    // The pixel is read without Settle(), so the setter has to bring the buffer up to date itself.
    K->SetATC(false);
    EXPECT_EQ(Px(777 + 2, 8 + 2), clLime);
}

TEST_F(KorvelTest, LockedSizesHideTheMaximizeButtonButKeepItsRectangle) {
    WritePiece(spMaximize, *StripBitmap(41, 12, Six, 3, clBlue));
    K->SetACaption("");
    K->SetBitmapDir(DirPath());
    Show();
    EXPECT_EQ(Px(762, 10), Six[0]);
    K->SetALockSize(true);
    Form->Repaint();
    EXPECT_EQ(Px(762, 10), clRed);
    // The left edge is 800 - 38 = 762, whether or not the button is drawn.
    EXPECT_EQ(K->MaximizeRect(), Bounds(762, 8, 41, 12));
}

TEST_F(KorvelTest, AnEmptyOrNarrowStripGivesAPointOrAThinRectangle) {
    WritePiece(spMinimize, *SolidBitmap(2, 9, clBlue)); // narrower than three frames
    K->SetACaption("");
    K->SetBitmapDir(DirPath());
    Show();
    // A frame is 2 / 3 = 0 columns wide but keeps the strip's height, 8 + 9 = 17. The close piece
    // has no file, so both its sizes are 0 and the rectangle is a point.
    EXPECT_EQ(K->MinimizeRect(), Rect(747, 8, 747, 17));
    EXPECT_EQ(K->CloseRect(), Rect(777, 8, 777, 8));
    EXPECT_EQ(Px(747, 10), clRed);
}
