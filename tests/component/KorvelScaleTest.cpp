// The component at display scale 2: every skin length doubled, each piece its Name@2x.bmp (of
// exactly twice the 1x size) or the 1x piece enlarged pixel for pixel, the grip and the buttons
// hit at their doubled places, the caption text drawn by the font engine.
#include "KorvelFixture.h"
#include "TestPixels.h"
#include "graphics/ImageFiles.h"
#include "graphics/PngFiles.h"
#include "ui/Scale.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <map>

namespace {
constexpr TColor Key = clLime;

// A piece whose pixels all differ from their neighbours, so that a wrong place, a wrong
// enlargement or a swapped piece shows. Across, when set, makes the colour depend only on the
// coordinate across an edge (rows for a top or bottom edge, columns for a side), as the edges are
// stretched along their length. Keyed pixels, given as (x, y), take the key colour.
std::unique_ptr<TBitmap> PatternBitmap(int W, int H, int Seed, char Across = 0,
                                       std::vector<std::pair<int, int>> Keyed = {}) {
    auto B = std::make_unique<TBitmap>();
    B->SetSize(W, H);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            const int U = Across == 'y' ? 0 : X, V = Across == 'x' ? 0 : Y;
            B->Canvas()->SetPixel(X, Y,
                                  RGB(static_cast<uint8_t>(40 + Seed * 17),
                                      static_cast<uint8_t>(U * 29 + V * 3),
                                      static_cast<uint8_t>(V * 23 + U * 5 + Seed)));
        }
    for (auto [X, Y] : Keyed) B->Canvas()->SetPixel(X, Y, Key);
    return B;
}

// Piece P enlarged twice by hand, then given device detail the 1x piece cannot have: every
// non-key pixel whose device row (top and bottom edges), column (sides) or both (the rest) is odd
// changes colour.
std::unique_ptr<TBitmap> Native2x(const TBitmap& OneX, TSkinPiece P) {
    auto& Src = const_cast<TBitmap&>(OneX);
    auto B = std::make_unique<TBitmap>();
    B->SetSize(OneX.Width() * 2, OneX.Height() * 2);
    for (int Y = 0; Y < B->Height(); ++Y)
        for (int X = 0; X < B->Width(); ++X) {
            const TColor C = Src.Canvas()->Pixel(X / 2, Y / 2);
            const bool Rows = P == spCenterTop || P == spCenterDown;
            const bool Cols = P == spCenterLeft || P == spCenterRight;
            const bool Odd = Rows ? Y % 2 == 1 : Cols ? X % 2 == 1 : (X + Y) % 2 == 1;
            B->Canvas()->SetPixel(X, Y, C != Key && Odd ? C ^ 0x3C3C3C : C);
        }
    return B;
}

std::string Name(TSkinPiece P) { return SkinPieceNames[static_cast<size_t>(P)]; }

struct TShot {
    int W = 0, H = 0;
    std::vector<uint32_t> Pixels;
    uint32_t At(int X, int Y) const { return Pixels[size_t(Y) * size_t(W) + size_t(X)] & 0xFFFFFF; }
};
} // namespace

// A 160 x 100 window (skin pixels) with a file skin whose pieces do not overlap: corners with key
// pixels, edges, a background tile, three button strips (close's with two spare columns) and an
// icon with a masked pixel.
class KorvelScaleTest : public KorvelTest {
protected:
    static constexpr int W = 160, H = 100;

    void SetUp() override {
        KorvelTest::SetUp();
        Saved = Application;
        Application = &App;
        Pieces[spLeftTop] = PatternBitmap(12, 16, 1, 0, {{0, 0}, {1, 0}, {0, 1}});
        Pieces[spRightTop] = PatternBitmap(10, 14, 2, 0, {{9, 0}});
        Pieces[spLeftDown] = PatternBitmap(9, 11, 3, 0, {{0, 10}});
        Pieces[spRightDown] = PatternBitmap(13, 12, 4, 0, {{12, 11}, {11, 11}});
        Pieces[spCenterTop] = PatternBitmap(3, 6, 5, 'y');
        Pieces[spCenterDown] = PatternBitmap(2, 5, 6, 'y');
        Pieces[spCenterLeft] = PatternBitmap(4, 3, 7, 'x');
        Pieces[spCenterRight] = PatternBitmap(5, 2, 8, 'x');
        Pieces[spBackground] = PatternBitmap(7, 5, 9);
        // Strips of frames 8 x 6; each frame has a key pixel at its top-left.
        Pieces[spMinimize] = PatternBitmap(24, 6, 10, 0, {{0, 0}, {8, 0}, {16, 0}});
        Pieces[spClose] = PatternBitmap(26, 6, 11, 0, {{0, 0}, {8, 0}, {16, 0}});
        Pieces[spMaximize] =
            PatternBitmap(48, 6, 12, 0, {{0, 0}, {8, 0}, {16, 0}, {24, 0}, {32, 0}, {40, 0}});
        for (int P = 0; P < SkinPieceCount; ++P)
            WritePiece(static_cast<TSkinPiece>(P), *Pieces[size_t(P)]);
        auto IconImage = PatternBitmap(4, 3, 13);
        std::vector<uint8_t> Mask(12, 0);
        Mask[5] = 1;
        K->Icon()->SetImage(*IconImage, Mask);
        K->SetAIconLeft(30);
        K->SetAIconTop(20);
        K->SetATranspColor(Key);
        K->SetACaption("");
        K->SetAC(20);
    }
    void TearDown() override {
        SetDisplayScale(0);
        Application = Saved;
        KorvelTest::TearDown();
    }

    void Write2x(TSkinPiece P, const TBitmap& B) { SaveBitmap(B, Dir / (Name(P) + "@2x.bmp")); }
    // Every piece but those listed gets its @2x file.
    void WriteAll2x(std::vector<TSkinPiece> Except = {}) {
        for (int P = 0; P < SkinPieceCount; ++P) {
            const auto Piece = static_cast<TSkinPiece>(P);
            if (std::find(Except.begin(), Except.end(), Piece) == Except.end())
                Write2x(Piece, *Native2x(*Pieces[size_t(P)], Piece));
        }
    }

    // The window at Scale, the skin read again, after Act (given the scale) has run.
    TShot Render(int Scale, const std::function<void(int)>& Act = {}) {
        SetDisplayScale(Scale);
        Show();
        SetClientSize(W * Scale, H * Scale);
        Up(W * Scale / 2, H * Scale / 2); // a press left by the last look ends off the buttons
        Move(W * Scale / 2, H * Scale / 2);
        K->SetBitmapDir(DirPath());
        Form->Repaint();
        Settle();
        if (Act) Act(Scale);
        return Snap();
    }
    TShot Snap() const {
        const TPixelView S = Form->Buffer();
        return {S.Width, S.Height, Snapshot()};
    }

public:
    // The pointer, delivered through the form's event dispatch.
    void Send(TWindowEventKind Kind, int X, int Y, unsigned Buttons = 0, int Clicks = 1) {
        Headless().Push(PointerEvent(Kind, X, Y, wbLeft, Buttons, Clicks));
        App.ProcessMessages();
    }
    void Move(int X, int Y) { Send(TWindowEventKind::MouseMove, X, Y); }
    void Down(int X, int Y) { Send(TWindowEventKind::MouseDown, X, Y, ButtonBit(wbLeft)); }
    void Up(int X, int Y) { Send(TWindowEventKind::MouseUp, X, Y); }

protected:
    // What the window at scale 2 must show, built from the pieces by hand: the layers in paint
    // order, each a device rectangle and the device pixel it shows there (nullopt: a key pixel,
    // the layer below shows).
    struct TLayer {
        TRect R;
        std::function<std::optional<uint32_t>(int, int)> Pixel; // local device coordinates
    };
    // Piece P as drawn at scale 2: its @2x file when Native holds it, else the 1x piece enlarged.
    std::function<uint32_t(int, int)> Drawn(TSkinPiece P, const std::vector<TSkinPiece>& Native) {
        const bool Has = std::find(Native.begin(), Native.end(), P) != Native.end();
        auto Big = Has ? Native2x(*Pieces[size_t(P)], P) : nullptr;
        std::shared_ptr<TBitmap> Keep(Big.release());
        TBitmap* One = Pieces[size_t(P)].get();
        return [Keep, One](int X, int Y) -> uint32_t {
            return Keep ? ColorToPixel(Keep->Canvas()->Pixel(X, Y))
                        : ColorToPixel(One->Canvas()->Pixel(X / 2, Y / 2));
        };
    }
    TShot Expected2x(const std::vector<TSkinPiece>& Native,
                     const std::map<TSkinPiece, int>& Frames) {
        const int DW = 2 * W, DH = 2 * H;
        std::vector<TLayer> Layers;
        auto Piece = [&](TSkinPiece P, int X, int Y, int PW, int PH, bool Keyed, int SrcX = 0,
                         char Stretch = 0) {
            auto F = Drawn(P, Native);
            Layers.push_back({Bounds(X, Y, PW, PH), [=](int U, int V) -> std::optional<uint32_t> {
                                  const uint32_t C =
                                      F(Stretch == 'x' ? 0 : U + SrcX, Stretch == 'y' ? 0 : V);
                                  if (Keyed && C == ColorToPixel(Key)) return std::nullopt;
                                  return C;
                              }});
        };
        auto Bg = Drawn(spBackground, Native);
        Layers.push_back({Rect(0, 0, DW, DH), [=](int U, int V) -> std::optional<uint32_t> {
                              return Bg(U % 14, V % 10);
                          }});
        Piece(spLeftTop, 0, 0, 24, 32, true);
        Piece(spRightTop, DW - 20, 0, 20, 28, true);
        Piece(spCenterTop, 24, 0, DW - 44, 12, true, 0, 'x');
        Piece(spLeftDown, 0, DH - 22, 18, 22, true);
        Piece(spRightDown, DW - 26, DH - 24, 26, 24, true);
        Piece(spCenterDown, 18, DH - 10, DW - 44, 10, true, 0, 'x');
        Piece(spCenterLeft, 0, 32, 8, DH - 54, true, 0, 'y');
        Piece(spCenterRight, DW - 10, 28, 10, DH - 52, true, 0, 'y');
        // Buttons at Right 53, 23, 38 and Top 8 (the defaults), frames of 8 x 6 skin pixels.
        const std::pair<TSkinPiece, int> Buttons[] = {
            {spMinimize, 53}, {spClose, 23}, {spMaximize, 38}};
        for (auto [P, Right] : Buttons) {
            const auto It = Frames.find(P);
            const int Frame = It == Frames.end() ? 0 : It->second;
            Piece(P, DW - 2 * Right, 16, 16, 12, true, Frame * 16);
        }
        // The icon, enlarged, its masked pixel (1, 1) left undrawn.
        auto* IconImage = K->Icon()->Image();
        Layers.push_back({Bounds(60, 40, 8, 6), [=](int U, int V) -> std::optional<uint32_t> {
                              if (U / 2 == 1 && V / 2 == 1) return std::nullopt;
                              return ColorToPixel(IconImage->Canvas()->Pixel(U / 2, V / 2));
                          }});
        TShot E{DW, DH, std::vector<uint32_t>(size_t(DW) * DH)};
        for (int Y = 0; Y < DH; ++Y)
            for (int X = 0; X < DW; ++X)
                for (auto L = Layers.rbegin(); L != Layers.rend(); ++L) {
                    if (!(X >= L->R.Left && X < L->R.Right && Y >= L->R.Top && Y < L->R.Bottom))
                        continue;
                    if (auto C = L->Pixel(X - L->R.Left, Y - L->R.Top)) {
                        E.Pixels[size_t(Y) * DW + X] = *C;
                        break;
                    }
                }
        return E;
    }

    ::testing::AssertionResult Matches(const TShot& Actual,
                                       const std::function<uint32_t(int, int)>& Expected) {
        return TestPixels::PixelsMatch(Form->Buffer(), [&](int X, int Y) {
            return X < Actual.W && Y < Actual.H ? Expected(X, Y) : 0xFFFFFFFFu;
        });
    }

    std::array<std::unique_ptr<TBitmap>, SkinPieceCount> Pieces;
    TApplication App{nullptr};
    TApplication* Saved = nullptr;
};

// The looks of the buttons, each made by the pointer at the button's place at the scale: the
// window at scale 2 is the window at scale 1 enlarged, and, with @2x pieces, the @2x pieces in
// the same places.
struct TLookCase {
    const char* Name;
    std::function<void(KorvelScaleTest&, int)> Act; // given the scale
    std::map<TSkinPiece, int> Frames;               // the frame each strip shows
};

class KorvelScaleLookTest : public KorvelScaleTest,
                            public ::testing::WithParamInterface<TLookCase> {
protected:
    std::function<void(int)> Act() {
        if (!GetParam().Act) return {};
        return [this](int S) { GetParam().Act(*this, S); };
    }
};

TEST_P(KorvelScaleLookTest, IsThe1xWindowEnlargedWithout2xPieces) {
    const TShot One = Render(1, Act());
    ASSERT_EQ(One.W, W);
    const TShot Two = Render(2, Act());
    ASSERT_EQ(Two.W, 2 * W);
    EXPECT_TRUE(Matches(Two, [&](int X, int Y) { return One.At(X / 2, Y / 2); }));
    // The hand-built picture agrees, so the next test's expectation is built the same way.
    const TShot E = Expected2x({}, GetParam().Frames);
    EXPECT_TRUE(Matches(Two, [&](int X, int Y) { return E.At(X, Y); }));
}

TEST_P(KorvelScaleLookTest, ShowsThe2xPiecesWhereTheFolderHasThem) {
    WriteAll2x();
    Render(2, Act());
    const std::vector<TSkinPiece> All = {spLeftTop,     spCenterTop, spRightTop,   spCenterLeft,
                                         spCenterRight, spLeftDown,  spCenterDown, spRightDown,
                                         spBackground,  spMinimize,  spMaximize,   spClose};
    const TShot E = Expected2x(All, GetParam().Frames);
    EXPECT_TRUE(Matches(Snap(), [&](int X, int Y) { return E.At(X, Y); }));
}

INSTANTIATE_TEST_SUITE_P(Looks, KorvelScaleLookTest,
                         ::testing::Values(TLookCase{"Normal", {}, {}},
                                           // Minimize spans x 107..114 and y 8..13 at scale 1.
                                           TLookCase{"MinimizeHot",
                                                     [](KorvelScaleTest& T, int S) {
                                                         T.Move(110 * S, 10 * S);
                                                     },
                                                     {{spMinimize, 1}}},
                                           TLookCase{"ClosePressed",
                                                     [](KorvelScaleTest& T, int S) {
                                                         T.Move(140 * S, 10 * S);
                                                         T.Down(140 * S, 10 * S);
                                                     },
                                                     {{spClose, 2}}},
                                           TLookCase{"MaximizeHotAtItsLastPixel",
                                                     [](KorvelScaleTest& T, int S) {
                                                         T.Move(129 * S + S - 1, 13 * S + S - 1);
                                                     },
                                                     {{spMaximize, 2}}}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The Name@2x.bmp file is used piece by piece: a wrong size (one pixel short, or the 1x size) is
// left for the enlarged 1x piece, and so is an @2x file without its 1x piece.
TEST_F(KorvelScaleTest, A2xPieceOfTheWrongSizeIsLeftForThe1xPieceEnlarged) {
    WriteAll2x({spLeftTop, spRightDown, spClose});
    Write2x(spLeftTop, *PatternBitmap(23, 32, 20));
    Write2x(spRightDown, *Pieces[spRightDown]);
    Write2x(spClose, *PatternBitmap(50, 13, 21));
    std::vector<std::pair<int, std::string>> Failures;
    Render(2);
    const std::vector<TSkinPiece> Used = {spCenterTop,   spRightTop, spCenterLeft,
                                          spCenterRight, spLeftDown, spCenterDown,
                                          spBackground,  spMinimize, spMaximize};
    const TShot E = Expected2x(Used, {});
    EXPECT_TRUE(Matches(Snap(), [&](int X, int Y) { return E.At(X, Y); }));

    // What the loader tells of them.
    std::array<TBitmap, SkinPieceCount> One, Two;
    std::array<TBitmap*, SkinPieceCount> OneP{}, TwoP{};
    for (size_t I = 0; I < One.size(); ++I) {
        OneP[I] = &One[I];
        TwoP[I] = &Two[I];
    }
    std::filesystem::remove(Dir / "Minimize.bmp");
    LoadSkinPieces(OneP, TwoP, DirPath(), 2, [&](int I, int, const std::exception_ptr& E) {
        try {
            std::rethrow_exception(E);
        } catch (const std::exception& X) {
            Failures.emplace_back(I, X.what());
        }
    });
    ASSERT_EQ(Failures.size(), 5u);
    EXPECT_EQ(Failures[0].first, spLeftTop);
    EXPECT_NE(Failures[0].second.find("LeftTop@2x.bmp is 23x32, not 2 times LeftTop.bmp's 12x16"),
              std::string::npos)
        << Failures[0].second;
    EXPECT_EQ(Failures[1].first, spRightDown);
    EXPECT_NE(Failures[1].second.find("is 13x12, not 2 times"), std::string::npos);
    EXPECT_EQ(Failures[2].first, spMinimize); // the 1x file is gone
    EXPECT_EQ(Failures[3].first, spMinimize);
    EXPECT_NE(Failures[3].second.find("Minimize@2x.bmp is not used"), std::string::npos);
    EXPECT_EQ(Failures[4].first, spClose); // over its one size: refused before it is decoded
    EXPECT_NE(Failures[4].second.find("too many pixels"), std::string::npos) << Failures[4].second;
    EXPECT_TRUE(TwoP[spMinimize]->Empty());
    EXPECT_EQ(TwoP[spMaximize]->Width(), 96);
    EXPECT_TRUE(TwoP[spLeftTop]->Empty());
}

// Pieces are made once per skin load: painting again uses what the load made, and a load picks
// up a changed folder.
TEST_F(KorvelScaleTest, PiecesAreMadeOncePerSkinLoad) {
    Render(2);
    // A mark drawn on the piece as drawn (drawing on a canvas is no change of the piece) stays
    // through paints: the piece is not made again.
    TBitmap* Drawn = K->DrawnPiece(false, spLeftTop);
    ASSERT_EQ(Drawn->Width(), 24);
    Drawn->Canvas()->SetPixel(5, 5, RGB(9, 9, 9));
    for (int I = 0; I < 2; ++I) {
        Form->Repaint();
        Settle();
        EXPECT_EQ(Px(5, 5), RGB(9, 9, 9)) << "made again by paint " << I;
    }
    // A skin load reads the folder again: the mark is gone, and an @2x file written since is
    // taken.
    const auto Native = Native2x(*Pieces[spLeftTop], spLeftTop);
    Write2x(spLeftTop, *Native);
    K->SetBitmapDir(DirPath());
    Settle();
    EXPECT_EQ(Px(5, 4), Native->Canvas()->Pixel(5, 4));
    EXPECT_NE(Px(5, 4), Pieces[spLeftTop]->Canvas()->Pixel(2, 2));
}

// The picture skin's pictures are enlarged as the file pieces are, and made again only when a
// picture changes.
TEST_F(KorvelScaleTest, PicturesAreEnlargedOnceUntilTheyChange) {
    for (int P = 0; P < SkinPieceCount; ++P)
        SetPiece(static_cast<TSkinPiece>(P), *Pieces[size_t(P)]);
    K->SetATypeSkin(tsPicture);
    const TShot One = Render(1);
    const TShot Two = Render(2);
    EXPECT_TRUE(Matches(Two, [&](int X, int Y) { return One.At(X / 2, Y / 2); }));
    K->DrawnPiece(true, spRightTop)->Canvas()->SetPixel(15, 5, RGB(9, 9, 9));
    Form->Repaint();
    Settle();
    EXPECT_EQ(Px(2 * W - 5, 5), RGB(9, 9, 9)) << "made again by a paint";
    SetPiece(spRightTop, *SolidBitmap(10, 14, RGB(1, 2, 3)));
    Form->Repaint();
    Settle();
    EXPECT_EQ(Px(2 * W - 5, 5), RGB(1, 2, 3));
}

// The buttons' hit rectangles, the caption area and the grip are where the enlarged window has
// them.
TEST_F(KorvelScaleTest, ButtonsCaptionAndGripAreHitAtTheirDoubledPlaces) {
    Render(2);
    EXPECT_EQ(K->MinimizeRect(), Bounds(2 * 107, 16, 16, 12));
    EXPECT_EQ(K->CloseRect(), Bounds(2 * 137, 16, 16, 12));
    EXPECT_EQ(K->MaximizeRect(), Bounds(2 * 122, 16, 16, 12));
    const int DW = 2 * W, DH = 2 * H;
    struct {
        int X, Y;
        bool Grip;
    } Cases[] = {{DW - 18, DH - 18, true},
                 {DW - 1, DH - 1, true},
                 {DW - 19, DH - 1, false},
                 {DW - 1, DH - 19, false},
                 {DW - 10, DH - 10, true}};
    for (const auto& C : Cases) {
        Move(DW / 2, DH / 2);
        Move(C.X, C.Y);
        EXPECT_EQ(K->Cursor(), C.Grip ? crSizeNWSE : crDefault) << C.X << "," << C.Y;
        Down(C.X, C.Y);
        EXPECT_EQ(TKorvel::Resizing(), C.Grip) << C.X << "," << C.Y;
        Up(C.X, C.Y);
    }
    // The caption area is the title bar's 2 x 20 rows (and the row below, as at scale 1).
    Headless().ClearRequests();
    Down(60, 40);
    EXPECT_EQ(Headless().Count("BeginMove"), 1);
    Up(60, 40);
    Headless().ClearRequests();
    Down(60, 41);
    EXPECT_EQ(Headless().Count("BeginMove"), 0);
    Up(60, 41);
}

TEST_F(KorvelScaleTest, StableSizeIsInSkinPixels) {
    Render(2);
    K->SetAStableWidth(300);
    K->SetAStableHeight(200);
    K->StableSize();
    EXPECT_EQ(Form->ClientWidth(), 600);
    EXPECT_EQ(Form->ClientHeight(), 400);
    EXPECT_EQ(K->StableWidth(), 300);
}

// The caption text: its place is doubled, and it is drawn in the component's font as it is (the
// form's reader has doubled a stored font's height): sharp glyphs from the font engine, twice as
// tall as at scale 1, never the 1x text enlarged.
class KorvelScaleTextTest : public KorvelScaleTest {
protected:
    struct TBox {
        int Left = INT32_MAX, Top = INT32_MAX, Right = -1, Bottom = -1;
        int Height() const { return Bottom - Top + 1; }
    };
    // The window with only the caption on the form's colour, and the box of its text pixels.
    TShot Caption(int Scale, int FontHeight, TBox& Box) {
        K->SetATypeSkin(tsNone);
        K->Icon()->Assign(nullptr);
        K->Font()->SetName("DejaVu Sans");
        K->Font()->SetColor(clYellow);
        K->Font()->SetHeight(FontHeight);
        K->SetAC(60); // no text clipped by the title bar
        K->SetATp(12);
        K->SetATv(3);
        K->SetACaption("Hg");
        const TShot S = Render(Scale);
        Box = {};
        for (int Y = 0; Y < S.H; ++Y)
            for (int X = 0; X < S.W; ++X)
                if (S.At(X, Y) != S.At(S.W - 1, S.H - 1)) {
                    Box.Left = std::min(Box.Left, X);
                    Box.Right = std::max(Box.Right, X);
                    Box.Top = std::min(Box.Top, Y);
                    Box.Bottom = std::max(Box.Bottom, Y);
                }
        return S;
    }
};

TEST_F(KorvelScaleTextTest, IsTwiceAsTallAndNotThe1xTextEnlarged) {
    TBox One, Two;
    const TShot A = Caption(1, -15, One);
    const TShot B = Caption(2, -30, Two);
    ASSERT_GE(One.Right, 0) << "no text drawn";
    EXPECT_GE(Two.Height(), 2 * One.Height() - 3);
    EXPECT_LE(Two.Height(), 2 * One.Height() + 3);
    EXPECT_NEAR(Two.Left, 2 * One.Left, 3);
    EXPECT_NEAR(Two.Top, 2 * One.Top, 4);
    int Differ = 0;
    for (int Y = One.Top; Y <= One.Bottom; ++Y)
        for (int X = One.Left; X <= One.Right; ++X)
            for (int K2 = 0; K2 < 4; ++K2)
                Differ += B.At(2 * X + K2 % 2, 2 * Y + K2 / 2) != A.At(X, Y);
    EXPECT_GT(Differ, One.Height() * 4) << "the scale-2 text is the 1x text enlarged";
}

TEST_F(KorvelScaleTextTest, TheComponentDoesNotScaleTheFontAgain) {
    TBox One, Two;
    const TShot A = Caption(1, -30, One);
    const TShot B = Caption(2, -30, Two);
    ASSERT_GE(One.Right, 0) << "no text drawn";
    // The same glyphs, at the doubled caption place.
    const int DX = 12, DY = 3;
    EXPECT_EQ(Two.Height(), One.Height());
    EXPECT_EQ(Two.Left - One.Left, DX);
    for (int Y = One.Top; Y <= One.Bottom; ++Y)
        for (int X = One.Left; X <= One.Right; ++X)
            ASSERT_EQ(B.At(X + DX, Y + DY), A.At(X, Y)) << X << "," << Y;
}

// The window's shape at scale 2 is its shape at scale 1 doubled: the key colour shows where the
// enlarged pieces show it (here a background tile with key pixels, which tiles draw unkeyed).
TEST_F(KorvelScaleTest, TheShapedOutlineIsThe1xOutlineDoubled) {
    Form->SetTransparentColorValue(Key);
    Form->SetTransparentColor(true);
    WritePiece(spBackground, *PatternBitmap(7, 5, 9, 0, {{0, 0}, {3, 2}, {6, 4}}));
    Render(1);
    const TShapeMask One = Window().ShapeMask();
    ASSERT_EQ(One.Width(), W);
    Render(2);
    const TShapeMask& Two = Window().ShapeMask();
    ASSERT_EQ(Two.Width(), 2 * W);
    ASSERT_EQ(Two.Height(), 2 * H);
    int Hidden = 0;
    for (int Y = 0; Y < 2 * H; ++Y)
        for (int X = 0; X < 2 * W; ++X) {
            ASSERT_EQ(Two.Shown(X, Y), One.Shown(X / 2, Y / 2)) << X << "," << Y;
            Hidden += !Two.Shown(X, Y);
        }
    EXPECT_GT(Hidden, 100) << "no outline to compare";
}

// The caps count the pieces as drawn: at scale 2 a 1x piece is taken when its enlargement fits
// SkinPieceMaxPixels, a quarter of what scale 1 takes.
TEST_F(KorvelScaleTest, AtScale2TheCapsCountThePiecesAsDrawn) {
    const int PW = 4096, Quarter = int(SkinPieceMaxPixels / PW / 4);
    auto Write = [&](TSkinPiece Piece, const ImageFiles::Bytes& File) {
        std::ofstream(Dir / (Name(Piece) + ".bmp"), std::ios::binary)
            .write(reinterpret_cast<const char*>(File.data()), std::streamsize(File.size()));
    };
    Write(spBackground, ImageFiles::RleSkipFile(PW, Quarter));
    Write(spCenterTop, ImageFiles::RleSkipFile(PW, Quarter + 1));
    SetDisplayScale(2);
    K->SetBitmapDir(DirPath());
    EXPECT_EQ(K->SkinBitmaps(spBackground)->Height(), Quarter);
    EXPECT_EQ(K->DrawnPiece(false, spBackground)->Height(), 2 * Quarter);
    EXPECT_TRUE(K->SkinBitmaps(spCenterTop)->Empty());
    EXPECT_TRUE(K->DrawnPiece(false, spCenterTop)->Empty());
    SetDisplayScale(1);
    K->SetBitmapDir(DirPath());
    EXPECT_EQ(K->SkinBitmaps(spCenterTop)->Height(), Quarter + 1);
}

// A scale set after the skin was read (a tool drawing at a scale of its choice) reads the @Sx
// pieces for it at the next paint.
TEST_F(KorvelScaleTest, AScaleSetAfterTheSkinWasReadTakesItsPieces) {
    WriteAll2x();
    Render(1);
    SetDisplayScale(2);
    SetClientSize(2 * W, 2 * H);
    Form->Repaint();
    Settle();
    const std::vector<TSkinPiece> All = {spLeftTop,     spCenterTop, spRightTop,   spCenterLeft,
                                         spCenterRight, spLeftDown,  spCenterDown, spRightDown,
                                         spBackground,  spMinimize,  spMaximize,   spClose};
    const TShot E = Expected2x(All, {});
    EXPECT_TRUE(Matches(Snap(), [&](int X, int Y) { return E.At(X, Y); }));
}

// The title bar draws the icon file's image nearest the large-icon size (32 x 32), and at scale 2
// the file's image twice that size where it holds one, else that image enlarged. The taskbar gets
// every size whatever is drawn.
TEST_F(KorvelScaleTest, TheTitleBarsIconIsTheImageNearestTheLargeIconSizeAtTheScale) {
    // Opaque PNG-coded images whose every pixel tells its size and place.
    auto Image = [](int Side) {
        return [Side](int X, int Y) {
            return 0xFF000000u | uint32_t(Side) << 16 | uint32_t(X * 4) << 8 | uint32_t(Y * 4);
        };
    };
    auto Png = [&](int Side) {
        return ImageFiles::IcoImage{uint8_t(Side), uint8_t(Side), 32,
                                    PngFiles::PngFile(PngFiles::Rgba(Side, Side, Image(Side)))};
    };
    struct Case {
        const char* Name;
        std::vector<int> Sides;
        int Scale, Drawn, Factor; // the side of the image drawn, and its enlargement
    } Cases[] = {
        {"16, 32 and 64 at scale 1", {64, 16, 32}, 1, 32, 1},
        {"16, 32 and 64 at scale 2", {64, 16, 32}, 2, 64, 1},
        {"16 and 32 at scale 2", {16, 32}, 2, 32, 2},
        {"16 and 64 at scale 1", {64, 16}, 1, 16, 1},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::vector<ImageFiles::IcoImage> Images;
        for (int Side : C.Sides) Images.push_back(Png(Side));
        K->Icon()->LoadFromStream(ImageFiles::IcoFile(Images));
        const TShot S = Render(C.Scale);
        const int Left = 30 * C.Scale, Top = 20 * C.Scale, Side = C.Drawn * C.Factor;
        int Wrong = 0;
        for (int Y = 0; Y < Side; ++Y)
            for (int X = 0; X < Side; ++X)
                if (S.At(Left + X, Top + Y) !=
                    (Image(C.Drawn)(X / C.Factor, Y / C.Factor) & 0xFFFFFF))
                    ++Wrong;
        EXPECT_EQ(Wrong, 0);
        // Nothing of it past its side.
        EXPECT_NE(S.At(Left + Side, Top) >> 16, uint32_t(C.Drawn));
        EXPECT_NE(S.At(Left, Top + Side) >> 16, uint32_t(C.Drawn));
        // The taskbar: each size of the file.
        ASSERT_EQ(Window().Icon().size(), C.Sides.size());
        for (size_t I = 0; I < C.Sides.size(); ++I) EXPECT_EQ(Window().Icon()[I].Width, C.Sides[I]);
    }
}
