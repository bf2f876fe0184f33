// Where the chrome lies, as a table: a skin (the demo's file skin pak2, the demo's picture skin, a
// skin of odd places and strips), the component's size (down to nothing) and the display scale
// give the rectangles of the three buttons, the title bar, the caption's start, the icon and the
// grip. What is expected is worked out here from the skin's 1x measures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Korvel.h"
#include "KorvelLayout.h"
#include "Unit1.h"
#include "core/IniFile.h"
#include "ui/Application.h"
#include "window/Headless.h"

namespace {
// Rectangles and points as text, to compare them and read a mismatch.
std::string Text(const TRect& R) {
    return "(" + std::to_string(R.Left) + ", " + std::to_string(R.Top) + ", " +
           std::to_string(R.Right) + ", " + std::to_string(R.Bottom) + ")";
}
std::string Text(const TPoint& P) {
    return "(" + std::to_string(P.X) + ", " + std::to_string(P.Y) + ")";
}

constexpr TCaptionButton Buttons[] = {TCaptionButton::Minimize, TCaptionButton::Close,
                                      TCaptionButton::Maximize};
constexpr const char* ButtonNames[] = {"minimize", "close", "maximize"};

// A skin as the layout takes it, its pieces at their 1x sizes.
struct TSkinCase {
    std::string Name;
    TChromeSkin At1;
};

// The skin as drawn at Scale: every piece Scale times its 1x size (a file skin's @Sx piece is
// that size or is not used; the others are the 1x pieces enlarged).
TChromeSkin DrawnAt(TChromeSkin Skin, int Scale) {
    for (TChromeSkin::TButton& B : Skin.Buttons) {
        B.StripWidth *= Scale;
        B.StripHeight *= Scale;
    }
    Skin.IconWidth *= Scale;
    Skin.IconHeight *= Scale;
    return Skin;
}

// The places, from the 1x measures: a button stands Right skin pixels left of the right edge
// and Top below the top one (a place past what a screen holds is held at its end), one frame of
// its 1x strip wide (the strip's columns that make no whole frame are never shown), its strip's
// height high, S times; the title bar spans the width and the caption height; the caption and
// the icon start at their places; the grip is the 9 x 9 square at the bottom-right corner.
TChromeLayout Expected(const TChromeSkin& At1, int W, int H, int S) {
    const int Frames[] = {3, 3, 6};
    auto Screen = [](int64_t V) { return static_cast<int>(std::clamp<int64_t>(V, -32767, 32767)); };
    TChromeLayout L;
    for (size_t I = 0; I < 3; ++I) {
        const TChromeSkin::TButton& B = At1.Buttons[I];
        const int Left = Screen(int64_t{W} - int64_t{S} * B.Right),
                  Top = Screen(int64_t{S} * B.Top);
        L.Buttons[I] =
            Rect(Left, Top, Left + S * (B.StripWidth / Frames[I]), Top + S * B.StripHeight);
    }
    L.TitleBar = Rect(0, 0, W, S * At1.CaptionHeight);
    L.Caption = {S * At1.CaptionHpos, S * At1.CaptionVpos};
    L.Icon = Rect(S * At1.IconLeft, S * At1.IconTop, S * (At1.IconLeft + At1.IconWidth),
                  S * (At1.IconTop + At1.IconHeight));
    L.Grip = Rect(W - 9 * S, H - 9 * S, W, H);
    return L;
}

class KorvelLayout : public ::testing::Test {
protected:
    void SetUp() override {
        SetWindowSystem(std::make_unique<THeadlessWindowSystem>());
        Saved = Application;
        Application = &App;
    }
    void TearDown() override {
        while (App.ComponentCount() > 0) delete App.Components(App.ComponentCount() - 1);
        Application = Saved;
    }

    // The demo's two skins as its form and its pak2 folder hold them: the picture skin's
    // pictures and places are stored with the form; pak2's pieces are its files and its places
    // its settings file. Both draw the form's icon.
    std::vector<TSkinCase> DemoSkins() {
        TForm1* F = nullptr;
        App.CreateForm(&F);
        const TKorvel* K = F->Korvel1;
        TSkinCase Picture{"picture skin", {}};
        const TButtonPosition* PicPos[] = {K->PicMinimizePos(), K->PicClosePos(),
                                           K->PicMaximizePos()};
        for (size_t I = 0; I < 3; ++I) {
            TPicture* Strip = K->PictImage()->Picture(StripOf(Buttons[I]));
            Picture.At1.Buttons[I] = {PicPos[I]->Right(), PicPos[I]->Top(), Strip->Width(),
                                      Strip->Height()};
        }
        Picture.At1.CaptionHeight = K->Caption_Height();
        Picture.At1.CaptionHpos = K->Caption_Hpos();
        Picture.At1.CaptionVpos = K->Caption_Vpos();
        Picture.At1.IconLeft = K->IconLeft();
        Picture.At1.IconTop = K->IconTop();
        Picture.At1.IconWidth = K->Icon()->Width();
        Picture.At1.IconHeight = K->Icon()->Height();

        const std::string Pak2 = std::string(KORVEL_SOURCE_DIR) + "/demo/pak2";
        TSkinCase File{"pak2", {}};
        std::array<std::unique_ptr<TBitmap>, SkinPieceCount> Owned;
        std::array<TBitmap*, SkinPieceCount> Pieces{};
        for (size_t I = 0; I < Owned.size(); ++I) {
            Owned[I] = std::make_unique<TBitmap>();
            Pieces[I] = Owned[I].get();
        }
        LoadSkinPieces(Pieces, Pak2);
        TIniFile Ini(SkinSettingsPath(Pak2));
        auto Read = [&Ini](TSkinSettingKey Key) {
            return Ini.ReadInteger(SkinSettingsSection, SkinSettings[Key].Key, -1);
        };
        const TSkinSettingKey Places[3][2] = {{skImgMinimizePosRight, skImgMinimizePosTop},
                                              {skImgClosePosRight, skImgClosePosTop},
                                              {skImgMaximizePosRight, skImgMaximizePosTop}};
        for (size_t I = 0; I < 3; ++I) {
            const TBitmap* Strip = Pieces[StripOf(Buttons[I])];
            File.At1.Buttons[I] = {Read(Places[I][0]), Read(Places[I][1]), Strip->Width(),
                                   Strip->Height()};
        }
        File.At1.CaptionHeight = Read(skCaptionHeight);
        File.At1.CaptionHpos = Read(skCaptionHpos);
        File.At1.CaptionVpos = Read(skCaptionVpos);
        File.At1.IconLeft = Read(skIconLeft);
        File.At1.IconTop = Read(skIconTop);
        File.At1.IconWidth = K->Icon()->Width();
        File.At1.IconHeight = K->Icon()->Height();
        return {File, Picture};
    }

    static TSkinPiece StripOf(TCaptionButton B) {
        return B == TCaptionButton::Minimize ? spMinimize
               : B == TCaptionButton::Close  ? spClose
                                             : spMaximize;
    }

    TApplication App{nullptr};
    TApplication* Saved = nullptr;
};

// Places to the left and above the component, beyond its right edge and beyond what a screen
// holds; strips whose widths are no multiple of their frames, one narrower than its frames, one
// empty; a caption that starts left of the component, an empty title bar; an icon off the top.
TSkinCase OddSkin() {
    TSkinCase C{"odd places", {}};
    C.At1.Buttons[0] = {800, -5, 100, 17};  // minimize: at the left edge of an 800 wide one
    C.At1.Buttons[1] = {-40000, 3, 5, 9};   // close: far past the right edge, narrower than 3
    C.At1.Buttons[2] = {12, 20000, 249, 7}; // maximize: 41 wide (6 x 41 = 246), far below
    C.At1.CaptionHeight = 0;
    C.At1.CaptionHpos = -7;
    C.At1.CaptionVpos = 30;
    C.At1.IconLeft = 3;
    C.At1.IconTop = -2;
    C.At1.IconWidth = 16;
    C.At1.IconHeight = 16;
    return C;
}

TSkinCase EmptySkin() {
    TSkinCase C{"no pieces (tsNone)", {}};
    C.At1.Buttons[0] = {53, 8, 0, 0};
    C.At1.Buttons[1] = {23, 8, 0, 0};
    C.At1.Buttons[2] = {38, 8, 0, 0};
    C.At1.CaptionHeight = 18;
    C.At1.CaptionHpos = 20;
    C.At1.CaptionVpos = -2;
    return C;
}
} // namespace

TEST_F(KorvelLayout, TheChromeLiesWhereTheSkinsMeasuresPutItAtEverySizeAndScale) {
    std::vector<TSkinCase> Skins = DemoSkins();
    Skins.push_back(OddSkin());
    Skins.push_back(EmptySkin());
    // The measures the expectations stand on, as the demo's files and form hold them.
    ASSERT_EQ(Skins[0].At1.Buttons[1].StripWidth, 78);
    ASSERT_EQ(Skins[0].At1.Buttons[2].StripWidth, 156);
    ASSERT_EQ(Skins[0].At1.Buttons[1].Right, 32);
    ASSERT_EQ(Skins[1].At1.Buttons[1].StripWidth, 249);
    ASSERT_EQ(Skins[1].At1.Buttons[0].StripWidth, 0) << "the picture skin has no minimize strip";
    ASSERT_EQ(Skins[1].At1.IconWidth, 16);

    const struct {
        int W, H;
    } Sizes[] = {{800, 600}, {1920, 1080}, {100, 40}, {9, 9}, {1, 1}, {0, 0}};
    for (const TSkinCase& Skin : Skins)
        for (const auto& Size : Sizes)
            for (const int S : {1, 2}) {
                const int W = Size.W * S, H = Size.H * S;
                SCOPED_TRACE(Skin.Name + " at " + std::to_string(W) + "x" + std::to_string(H) +
                             ", scale " + std::to_string(S));
                const TChromeLayout Got = ChromeLayout(DrawnAt(Skin.At1, S), W, H, S);
                const TChromeLayout Want = Expected(Skin.At1, W, H, S);
                for (size_t I = 0; I < 3; ++I)
                    EXPECT_EQ(Text(Got.Buttons[I]), Text(Want.Buttons[I])) << ButtonNames[I];
                EXPECT_EQ(Text(Got.TitleBar), Text(Want.TitleBar)) << "title bar";
                EXPECT_EQ(Text(Got.Caption), Text(Want.Caption)) << "caption";
                EXPECT_EQ(Text(Got.Icon), Text(Want.Icon)) << "icon";
                EXPECT_EQ(Text(Got.Grip), Text(Want.Grip)) << "grip";
            }
}

// A few of the table's places written out, as a reader checks them against the skin by hand.
TEST_F(KorvelLayout, TheDemosButtonsStandWhereItsSkinsSay) {
    const std::vector<TSkinCase> Skins = DemoSkins();
    // pak2's close strip is 78 x 22: three frames of 26, 32 left of the right edge, 6 down.
    const TChromeLayout File = ChromeLayout(Skins[0].At1, 800, 600, 1);
    EXPECT_EQ(Text(File.Buttons[1]), Text(Rect(768, 6, 794, 28)));
    EXPECT_EQ(Text(File.Grip), Text(Rect(791, 591, 800, 600)));
    EXPECT_EQ(Text(ChromeLayout(DrawnAt(Skins[0].At1, 2), 1600, 1200, 2).Buttons[1]),
              Text(Rect(1536, 12, 1588, 56)));
    // The picture skin's close strip is 249 x 83 at 115 from the right edge, 24 down.
    const TChromeLayout Picture = ChromeLayout(Skins[1].At1, 800, 600, 1);
    EXPECT_EQ(Text(Picture.Buttons[1]), Text(Rect(685, 24, 768, 107)));
    EXPECT_EQ(Text(Picture.TitleBar), Text(Rect(0, 0, 800, 50)));
    // The form's icon is 16 x 16, at 4, 4.
    EXPECT_EQ(Text(Picture.Icon), Text(Rect(4, 4, 20, 20)));
}
