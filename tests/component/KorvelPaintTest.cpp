// The paint pass, pixel by pixel: background styles, the eight-piece frame, colour keys, the
// caption text and the icon.
#include "KorvelFixture.h"

#include <cstdint>
#include <functional>

namespace {
// One row of the gradient table. BandHeight is worked out by hand: in each row it equals Height
// divided by the starting blue plus one, rounded up. For Black600 that is 600 / 128 = 4.69, so 5.
struct GradientCase {
    const char* Name;
    TColor Gradient;
    int Height;
    int BandHeight;
    TColor TopBand;
    TColor BottomRow;
};
} // namespace

class KorvelGradientTest : public KorvelTest, public ::testing::WithParamInterface<GradientCase> {};

// Checks both corners first, then the first and last column of each row. A gradient that stops
// short of the right edge fails as well as one with wrong bands.
TEST_P(KorvelGradientTest, BandsRunFromTheTopBlueDownByOne) {
    const GradientCase& C = GetParam();
    Show();
    SetClientSize(64, C.Height);
    ASSERT_EQ(K->Height(), C.Height);
    K->SetATypeSkin(tsNone);
    K->SetACaption("");
    K->SetAGradient(C.Gradient);
    K->SetABackStyle(bsGradient);
    EXPECT_EQ(Px(0, 0), C.TopBand);
    EXPECT_EQ(Px(63, C.Height - 1), C.BottomRow);
    // Each band is BandHeight rows of one colour, one step of blue below the band above it; red
    // and green stay those of the gradient colour.
    for (int Y = 0; Y < C.Height; ++Y) {
        // A TColor holds blue in its third byte, so taking away 65536 lowers blue by one and
        // leaves red and green alone. For Black600 the last row is 599: 599 / 5 = 119 steps, and
        // 127 - 119 = 8, the blue of BottomRow. BottomRow's blue must not fall below 0, or the
        // subtraction would borrow from beyond the colour.
        const TColor Expected = C.TopBand - 65536 * (Y / C.BandHeight);
        ASSERT_EQ(Px(0, Y), Expected) << "row " << Y;
        ASSERT_EQ(Px(63, Y), Expected) << "row " << Y;
    }
}

// Black600 and Red600 have no blue and start at 127 instead. Blue50 has fewer rows than shades, so
// its bands are one row high and it ends at 255 - 49 = 206. Black128 and Olive300 come down to
// exactly 0. The names become part of the test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Gradients, KorvelGradientTest,
    ::testing::Values(GradientCase{"Black600", clBlack, 600, 5, RGB(0, 0, 127), RGB(0, 0, 8)},
                      GradientCase{"Navy600", clNavy, 600, 5, RGB(0, 0, 128), RGB(0, 0, 9)},
                      GradientCase{"Blue50", clBlue, 50, 1, RGB(0, 0, 255), RGB(0, 0, 206)},
                      GradientCase{"Red600", clRed, 600, 5, RGB(255, 0, 127), RGB(255, 0, 8)},
                      GradientCase{"Black128", clBlack, 128, 1, RGB(0, 0, 127), RGB(0, 0, 0)},
                      GradientCase{"Olive300", RGB(10, 200, 3), 300, 75, RGB(10, 200, 3),
                                   RGB(10, 200, 0)}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(KorvelTest, GradientTakesSystemColoursAsTheirRGBValue) {
    Show();
    K->SetATypeSkin(tsNone);
    K->SetAGradient(clBtnFace);
    K->SetABackStyle(bsGradient);
    const TColor Face = ColorToRGB(clBtnFace);
    // A system colour depends on the palette in use, so the expected blue is computed here, with
    // the same replacement of 0 by 127 as in the table above.
    const int N = GetBValue(Face) == 0 ? 127 : GetBValue(Face);
    EXPECT_EQ(Px(10, 0), RGB(GetRValue(Face), GetGValue(Face), static_cast<uint8_t>(N)));
}

// Eight pieces of distinct colours and unequal sizes.
struct FramePieces {
    struct P {
        TSkinPiece Piece;
        int W, H;
        TColor Color;
    };
    // No two widths and no two heights are equal, so an edge measured from the wrong corner, or a
    // swapped piece, moves a boundary in the expected picture.
    std::vector<P> Pieces = {
        {spLeftTop, 10, 20, RGB(200, 0, 0)},     {spRightTop, 30, 12, RGB(0, 200, 0)},
        {spCenterTop, 5, 8, RGB(0, 0, 200)},     {spLeftDown, 9, 11, RGB(200, 200, 0)},
        {spRightDown, 13, 14, RGB(0, 200, 200)}, {spCenterDown, 4, 5, RGB(200, 0, 200)},
        {spCenterLeft, 6, 4, RGB(100, 50, 0)},   {spCenterRight, 7, 3, RGB(0, 50, 100)}};
};

// The eight pieces as a picture skin on a W x H window, painted by a full paint cycle.
class KorvelFrameTest : public KorvelTest {
protected:
    void PaintFrame(int W, int H) {
        Show();
        SetClientSize(W, H);
        // The temporary FramePieces lives until the loop ends because the range binds directly to
        // its member. Going through a function that returns a reference to the vector would not
        // keep it alive under the rules before C++23.
        for (const auto& P : FramePieces().Pieces)
            SetPiece(P.Piece, *SolidBitmap(P.W, P.H, P.Color));
        K->SetACaption("");
        K->SetATypeSkin(tsPicture);
        Form->Repaint();
    }
};

TEST_F(KorvelFrameTest, FramePiecesGoToTheirPlacesInLayerOrder) {
    PaintFrame(200, 100);
    // Starts from the form's red, which must remain wherever no piece lies. Right and bottom
    // pieces are placed by their own size: RightTop at 200 - 30 = 170, LeftDown at 100 - 11 = 89,
    // RightDown at (187, 86). Each edge fills the gap between its two corners and keeps its own
    // thickness, so CenterTop runs from 10 to 170 and is 8 high.
    TExpected E(200, 100, clRed);
    E.Fill(Bounds(0, 0, 10, 20), RGB(200, 0, 0));
    E.Fill(Bounds(170, 0, 30, 12), RGB(0, 200, 0));
    E.Fill(Rect(10, 0, 170, 8), RGB(0, 0, 200));
    E.Fill(Bounds(0, 89, 9, 11), RGB(200, 200, 0));
    E.Fill(Bounds(187, 86, 13, 14), RGB(0, 200, 200));
    E.Fill(Rect(9, 95, 187, 100), RGB(200, 0, 200));
    E.Fill(Rect(0, 20, 6, 89), RGB(100, 50, 0));
    E.Fill(Rect(193, 12, 200, 86), RGB(0, 50, 100));
    ExpectBuffer(E.Pixels, 200, 100);
    // The edges were converted for stretching; the corners were not touched.
    EXPECT_EQ(K->PictImage()->CenterTop()->Bitmap()->PixelFormat(), pf24bit);
    EXPECT_EQ(K->PictImage()->CenterRight()->Bitmap()->PixelFormat(), pf24bit);
    EXPECT_NE(K->PictImage()->LeftTop()->Bitmap()->PixelFormat(), pf24bit);
}

// At width 30 the top edge would run from x = 10 to 30 - 30 = 0, so it has no rectangle below. The
// bottom edge still has room, from 9 to 30 - 13 = 17, and must be drawn. LeftTop shows only in
// rows 12 to 19, below RightTop.
TEST_F(KorvelFrameTest, AWindowNarrowerThanItsCornersDrawsNoInvertedEdges) {
    PaintFrame(30, 100);
    TExpected E(30, 100, clRed);
    E.Fill(Bounds(0, 0, 10, 20), RGB(200, 0, 0));
    E.Fill(Bounds(0, 0, 30, 12), RGB(0, 200, 0)); // RightTop lands at x = 0, over LeftTop
    E.Fill(Bounds(0, 89, 9, 11), RGB(200, 200, 0));
    E.Fill(Bounds(17, 86, 13, 14), RGB(0, 200, 200));
    E.Fill(Rect(9, 95, 17, 100), RGB(200, 0, 200));
    E.Fill(Rect(0, 20, 6, 89), RGB(100, 50, 0));
    E.Fill(Rect(23, 12, 30, 86), RGB(0, 50, 100));
    ExpectBuffer(E.Pixels, 30, 100);
}

// A picture skin whose layers overlap, on a 100 x 70 window, without colour keys. The top and
// bottom edges are thicker than their left corners; the left edge is wider than the window less
// its right corners, so it lies over both right corners, the top and the bottom edge, and the
// right edge lies over it. The three buttons overlap one another, and the icon lies over the close
// and the maximize button.
class KorvelLayerTest : public KorvelTest {
protected:
    static constexpr int W = 100, H = 70;
    struct Layer {
        const char* Name;
        TRect Rect;
        TColor Color;
    };
    // The frames of a button strip: normal, hot, pressed (maximize: twice each).
    const std::vector<TColor> MinimizeFrames = {RGB(10, 0, 0), RGB(11, 0, 0), RGB(12, 0, 0)};
    const std::vector<TColor> CloseFrames = {RGB(20, 0, 0), RGB(21, 0, 0), RGB(22, 0, 0)};
    const std::vector<TColor> MaximizeFrames = {RGB(30, 0, 0), RGB(31, 0, 0), RGB(32, 0, 0),
                                                RGB(33, 0, 0), RGB(34, 0, 0), RGB(35, 0, 0)};
    // What each layer paints, from the bottom up.
    const std::vector<Layer> Layers = {
        {"Background", Rect(0, 0, W, H), RGB(0, 0, 99)},
        {"LeftTop", Bounds(0, 0, 10, 8), RGB(200, 0, 0)},
        {"RightTop", Bounds(W - 12, 0, 12, 20), RGB(0, 200, 0)},
        {"CenterTop", Rect(10, 0, W - 12, 12), RGB(0, 0, 200)},
        {"LeftDown", Bounds(0, H - 10, 14, 10), RGB(200, 200, 0)},
        {"RightDown", Bounds(W - 10, H - 16, 10, 16), RGB(0, 200, 200)},
        {"CenterDown", Rect(14, H - 13, W - 10, H), RGB(200, 0, 200)},
        {"CenterLeft", Rect(0, 8, 92, H - 10), RGB(100, 50, 0)},
        {"CenterRight", Rect(W - 10, 20, W, H - 16), RGB(0, 50, 100)},
        {"Minimize", Bounds(60, 2, 12, 10), MinimizeFrames[0]},
        {"Close", Bounds(70, 4, 12, 10), CloseFrames[0]},
        {"Maximize", Bounds(80, 6, 12, 10), MaximizeFrames[0]},
        {"Icon", Bounds(76, 9, 8, 8), clYellow}};

    // Sizes the window first, then builds the pieces out of Layers, so the picture put in and the
    // picture expected come from one table. A changed rectangle of a frame piece carries over by
    // itself; the button and icon positions further down repeat their numbers and must be changed
    // along with the table.
    void SetUp() override {
        KorvelTest::SetUp();
        Show();
        SetClientSize(W, H);
        SetPiece(spBackground, *SolidBitmap(3, 3, Layers[0].Color));
        // Must keep the order of Layers[1] to Layers[8], since the loop pairs the two by index.
        // Layers[0] is the background, hence the I + 1.
        const TSkinPiece Frame[] = {spLeftTop,   spRightTop,   spCenterTop,  spLeftDown,
                                    spRightDown, spCenterDown, spCenterLeft, spCenterRight};
        for (size_t I = 0; I < std::size(Frame); ++I) {
            const Layer& L = Layers[I + 1];
            // The edges are stretched along their length: one pixel of it will do.
            const bool Horizontal = Frame[I] == spCenterTop || Frame[I] == spCenterDown;
            const bool Vertical = Frame[I] == spCenterLeft || Frame[I] == spCenterRight;
            SetPiece(Frame[I], *SolidBitmap(Horizontal ? 1 : L.Rect.Width(),
                                            Vertical ? 1 : L.Rect.Height(), L.Color));
        }
        SetPiece(spMinimize, *StripBitmap(12, 10, MinimizeFrames));
        SetPiece(spClose, *StripBitmap(12, 10, CloseFrames));
        SetPiece(spMaximize, *StripBitmap(12, 10, MaximizeFrames));
        // The Right value counts from the window's right edge to the button's left side: W - 60 =
        // 40 puts the left side at 100 - 40 = 60, as the Minimize layer says.
        K->PicMinimizePos()->SetRight(W - 60);
        K->PicMinimizePos()->SetTop(2);
        K->PicClosePos()->SetRight(W - 70);
        K->PicClosePos()->SetTop(4);
        K->PicMaximizePos()->SetRight(W - 80);
        K->PicMaximizePos()->SetTop(6);
        TIcon Icon;
        Icon.SetImage(*SolidBitmap(8, 8, clYellow));
        K->SetAIcon(&Icon);
        K->SetAIconLeft(76);
        K->SetAIconTop(9);
        K->SetACaption("");
        K->SetATC(false);
        K->SetATypeSkin(tsPicture);
        Settle();
    }

    // The bounding box of the pixels that differ between two snapshots.
    static TRect Changed(const std::vector<uint32_t>& A, const std::vector<uint32_t>& B) {
        // Starts inside out, so the first differing pixel sets all four sides. Right and Bottom
        // are exclusive: a lone difference at (6, 3) gives (6, 3, 7, 4). Equal snapshots leave the
        // box inside out, which the caller sees as empty. Both snapshots must be W x H.
        TRect Box{W, H, 0, 0};
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X)
                if (A[static_cast<size_t>(Y * W + X)] != B[static_cast<size_t>(Y * W + X)])
                    Box = Rect(std::min(Box.Left, X), std::min(Box.Top, Y),
                               std::max(Box.Right, X + 1), std::max(Box.Bottom, Y + 1));
        return Box;
    }
};

TEST_F(KorvelLayerTest, EachLayerLiesOverTheOnesBeforeIt) {
    TExpected E(W, H, clRed);
    // Later fills overwrite earlier ones, just as the layers should. At (80, 10) the background,
    // CenterTop, CenterLeft, Close, Maximize and Icon all lie on top of one another, and yellow
    // must win.
    for (const Layer& L : Layers) E.Fill(L.Rect, L.Color);
    ExpectBuffer(E.Pixels, W, H);
}

TEST_F(KorvelLayerTest, TheCaptionStartsAtItsPositionInTheTitleBand) {
    K->Font()->SetName("DejaVu Sans");
    K->Font()->SetColor(clBlack);
    K->Font()->SetSize(10);
    // The caption is clipped to the title band, so the band must be high enough for the text at y
    // = 12 too. Otherwise the lower boxes would come out shorter and the comparison by pure shift
    // would fail.
    K->SetAC(40);
    const auto Plain = Snapshot();
    const TPoint Positions[] = {{6, 3}, {6, 12}, {20, 12}};
    std::vector<TRect> Boxes;
    for (const TPoint& P : Positions) {
        K->SetATp(P.X);
        K->SetATv(P.Y);
        K->SetACaption("Mj");
        Settle();
        Boxes.push_back(Changed(Plain, Snapshot()));
        K->SetACaption("");
        Settle();
    }
    // An inside-out box has Left 100 and Top 70 and would pass both lower-bound checks below, so
    // missing text has to be caught here.
    ASSERT_FALSE(Boxes[0].IsEmpty());
    EXPECT_GE(Boxes[0].Top, 3);
    EXPECT_GE(Boxes[0].Left, 6);
    // The same glyphs, moved by exactly the change of position.
    EXPECT_EQ(Boxes[1], Rect(Boxes[0].Left, Boxes[0].Top + 9, Boxes[0].Right, Boxes[0].Bottom + 9));
    EXPECT_EQ(Boxes[2],
              Rect(Boxes[1].Left + 14, Boxes[1].Top, Boxes[1].Right + 14, Boxes[1].Bottom));
}

TEST_F(KorvelLayerTest, AStateOutsideTheStripDrawsNothing) {
    struct Case {
        const char* Button;
        std::function<void(int)> Draw;
        int Pressed;
        std::vector<int> Outside;
    };
    // The outside states are the nearest ones on either side: -1, and the number of frames, 3 or
    // 6. INT32_MIN is added because multiplying it by a frame width does not fit an int.
    const Case Cases[] = {
        {"minimize", [this](int S) { K->DrawMinimizePic(S); }, 2, {-1, 3, INT32_MIN}},
        {"close", [this](int S) { K->DrawClosePic(S); }, 2, {-1, 3}},
        {"maximize", [this](int S) { K->DrawMaximizePic(S); }, 5, {-1, 6}}};
    for (const Case& C : Cases) {
        // The pressed frame is put on screen first. Drawing the normal frame for a bad state would
        // then change pixels and be noticed.
        C.Draw(C.Pressed);
        const auto Pressed = Snapshot();
        for (int State : C.Outside) {
            C.Draw(State);
            EXPECT_EQ(Snapshot(), Pressed) << C.Button << " in state " << State;
        }
    }
}

TEST_F(KorvelTest, FileSkinFrameStretchesItsEdges) {
    // A top edge of two columns: the left half of the stretched edge takes the first column.
    auto Top = SolidBitmap(2, 4, clBlue);
    Top->Canvas()->SetPixel(1, 0, clGreen);
    Top->Canvas()->SetPixel(1, 1, clGreen);
    Top->Canvas()->SetPixel(1, 2, clGreen);
    Top->Canvas()->SetPixel(1, 3, clGreen);
    WritePiece(spCenterTop, *Top);
    WritePiece(spLeftTop, *SolidBitmap(10, 4, clYellow));
    WritePiece(spRightTop, *SolidBitmap(10, 4, clYellow));
    K->SetACaption("");
    // The pieces must be in the folder before this call, which reads them.
    K->SetBitmapDir(DirPath());
    Show();
    SetClientSize(120, 50);
    // The edge spans 120 - 10 - 10 = 100 pixels for two source columns, 50 each: x = 10 to 59 is
    // blue and 60 to 109 is green.
    for (int X = 10; X < 110; ++X) ASSERT_EQ(Px(X, 2), X < 60 ? clBlue : clGreen) << X;
    EXPECT_EQ(Px(9, 2), clYellow);
    EXPECT_EQ(Px(110, 2), clYellow);
}

TEST_F(KorvelTest, BackgroundTilesFromTheTopLeftCornerOrIsDrawnOnce) {
    auto Tile = SolidBitmap(7, 5, clBlue);
    Tile->Canvas()->SetPixel(0, 0, clYellow);
    Tile->Canvas()->SetPixel(6, 4, clLime); // a key pixel: a pattern fill ignores the key
    SetPiece(spBackground, *Tile);
    K->SetATranspColor(clLime);
    K->SetACaption("");
    K->SetATypeSkin(tsPicture);
    Show();
    SetClientSize(50, 40);
    for (int Y = 0; Y < 40; ++Y)
        for (int X = 0; X < 50; ++X) {
            // Tiling from (0, 0) repeats every 7 columns and 5 rows, so the remainders give the
            // place within the tile. The window is no multiple of 7 wide, so a cut-off tile is
            // covered as well.
            const TColor Expected = (X % 7 == 0 && Y % 5 == 0)   ? clYellow
                                    : (X % 7 == 6 && Y % 5 == 4) ? clLime
                                                                 : clBlue;
            ASSERT_EQ(Px(X, Y), Expected) << X << "," << Y;
        }
    K->SetABackStyle(bsDraw);
    Settle(); // the direct paint draws over the old pattern; the queued one starts from the form
    TExpected E(50, 40, clRed);
    E.Fill(Bounds(0, 0, 7, 5), clBlue);
    E.Fill(Bounds(0, 0, 1, 1), clYellow);
    E.Pixels[4 * 50 + 6] = clRed; // drawn with its key
    ExpectBuffer(E.Pixels, 50, 40);
}

TEST_F(KorvelTest, AnEmptyBackgroundPictureFillsNothingAndBecomesAnEmptyBitmap) {
    Show();
    K->SetACaption("");
    K->SetATypeSkin(tsPicture);
    Form->Repaint();
    EXPECT_EQ(Px(400, 300), clRed);
    // The graphic is looked at before Bitmap() is called, so what is found here was left by the
    // paint.
    ASSERT_NE(K->PictImage()->Background()->Graphic(), nullptr);
    EXPECT_TRUE(K->PictImage()->Background()->Bitmap()->Empty());
}

TEST_F(KorvelTest, TheColourKeyLeavesKeyPixelsUndrawnOnlyWhileSet) {
    auto Corner = SolidBitmap(8, 8, clBlue);
    Corner->Canvas()->SetPixel(0, 0, clLime);
    Corner->Canvas()->SetPixel(3, 3, clLime);
    SetPiece(spLeftTop, *Corner);
    SetPiece(spBackground, *SolidBitmap(4, 4, clYellow));
    K->SetACaption("");
    K->SetATypeSkin(tsPicture);
    Show();
    // No Settle follows this setter or the SetATC calls below: the pixels are read straight away,
    // so each setter has to repaint by itself.
    K->SetATranspColor(clLime);
    EXPECT_EQ(Px(0, 0), clYellow);
    EXPECT_EQ(Px(3, 3), clYellow);
    EXPECT_EQ(Px(1, 1), clBlue);
    K->SetATC(false);
    EXPECT_EQ(Px(0, 0), clLime);
    EXPECT_EQ(Px(3, 3), clLime);
    // The settings are applied to the pieces at every pass.
    EXPECT_FALSE(K->PictImage()->LeftTop()->Bitmap()->Transparent());
    K->SetATC(true);
    EXPECT_TRUE(K->PictImage()->LeftTop()->Bitmap()->Transparent());
    EXPECT_EQ(K->PictImage()->LeftTop()->Bitmap()->TransparentColor(), clLime);
}

TEST_F(KorvelTest, WithTheValuesAfterConstructionBlackIsTheKey) {
    auto Corner = SolidBitmap(8, 8, clBlue);
    Corner->Canvas()->SetPixel(2, 2, clBlack);
    WritePiece(spLeftTop, *Corner);
    K->SetBitmapDir(DirPath());
    Show();
    // Neither the key colour nor its switch is set in this test, so both come from construction.
    // There is no background file, so the form's red shows through the key pixel.
    EXPECT_EQ(Px(2, 2), clRed);
    EXPECT_EQ(Px(3, 3), clBlue);
}

TEST_F(KorvelTest, NoSkinShowsOnlyTheFormColourTheIconAndTheCaption) {
    WritePiece(spLeftTop, *SolidBitmap(8, 8, clBlue));
    WritePiece(spBackground, *SolidBitmap(8, 8, clBlue));
    K->SetBitmapDir(DirPath());
    K->SetACaption("");
    Show();
    // Proves that the file skin was loaded and drawn. Without this, the all-red window expected
    // below could also come from a folder that was not read.
    ASSERT_EQ(Px(0, 0), clBlue);
    K->SetATypeSkin(tsNone);
    // The gradient style is left out because it paints without a skin, as the gradient tests show.
    for (TBackgroundStyle Style : {bsFill, bsDraw}) {
        K->SetABackStyle(Style);
        Settle();
        TExpected E(800, 600, clRed);
        ExpectBuffer(E.Pixels, 800, 600);
    }
    TIcon Icon;
    Icon.SetImage(*SolidBitmap(16, 16, clYellow));
    K->SetAIcon(&Icon);
    K->SetAIconLeft(30);
    Form->Repaint();
    EXPECT_EQ(Px(30, 0), clYellow);
    EXPECT_EQ(Px(29, 0), clRed);
    // The buttons collapse to their positions.
    EXPECT_EQ(K->CloseRect(), Rect(800 - 23, 8, 800 - 23, 8));
}

TEST_F(KorvelTest, CaptionIsDrawnOverEverythingAndClippedToTheTitleBand) {
    SetPiece(spClose, *StripBitmap(40, 40, {clBlue, clBlue, clBlue}));
    // Puts the button's left side at 800 - 780 = 20, so its 40 columns cover x = 20 to 59 and the
    // caption, starting at 22, runs across them.
    K->PicClosePos()->SetRight(780);
    K->PicClosePos()->SetTop(0);
    K->Font()->SetColor(clYellow);
    K->Font()->SetName("DejaVu Sans");
    K->Font()->SetSize(12);
    K->SetATypeSkin(tsPicture);
    K->SetATp(22);
    K->SetATv(4);
    // A band of 14 allows a font size of up to 12, so the size set above is kept and the text
    // stays tall enough to be clipped.
    K->SetAC(14); // the glyphs reach below the band
    K->SetACaption("MMMMMMMM");
    Show();
    int Yellow = 0, OverButton = 0;
    for (int Y = 0; Y < 60; ++Y)
        for (int X = 0; X < 200; ++X) {
            const TColor C = Px(X, Y);
            // Smoothed glyph edges are blends and not pure yellow, so whatever is neither form nor
            // button colour counts as text.
            if (C == clRed || C == clBlue) continue;
            ASSERT_LT(Y, 14) << "text below the title band at " << X << "," << Y;
            ASSERT_GE(X, 22) << "text left of its position at " << X << "," << Y;
            ++Yellow;
            if (X >= 20 && X < 60) ++OverButton;
        }
    // The checks in the loop also hold when no text is drawn at all; these two counts rule that
    // out.
    EXPECT_GT(Yellow, 50);
    EXPECT_GT(OverButton, 10) << "the caption must lie over the buttons";
}

TEST_F(KorvelTest, TheCaptionFontIsLoweredForGoodToTheBandLessTwo) {
    Show();
    K->Font()->SetSize(30);
    K->SetAC(20);
    // The limit is 20 - 2 = 18, so 30 comes down to it. Setting 18 again checks that a size at the
    // limit is not lowered a second time, and 11 with a band of 50 that a smaller size is not
    // raised.
    EXPECT_EQ(K->Font()->Size(), 18);
    K->Font()->SetSize(18);
    K->SetAC(20);
    EXPECT_EQ(K->Font()->Size(), 18);
    K->Font()->SetSize(11);
    K->SetAC(50);
    EXPECT_EQ(K->Font()->Size(), 11);
}

TEST_F(KorvelTest, ALowTitleBarLeavesAnIdleWindowAlone) {
    // The order matters. The font is lowered but not raised, so after bar 0 has left it at -2, bar
    // 1 could not bring it back to -1.
    for (const int Bar : {1, 0}) {
        K->SetAC(Bar);
        Show();
        EXPECT_EQ(K->Font()->Size(), Bar - 2);
        // Drops the presents of the first showing, so that only a repaint caused by the paint pass
        // itself can be counted. Lowering the font must therefore come to rest, even at sizes
        // below zero.
        Window().ClearPresents();
        Settle();
        EXPECT_TRUE(Window().Presents().empty()) << "a paint pass invalidated the window again";
    }
}
