// The text engine: faces through fontconfig with fallbacks for missing characters, shaping,
// styles, the glyph cache's bound, and faces or text it cannot use.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestPixels.h"
#include "graphics/Canvas.h"
#include "graphics/FontFace.h"
#include "graphics/GlyphCache.h"
#include "graphics/TextEngine.h"

using TestPixels::GetPixel;
using TestPixels::MakeImage;
using TestPixels::PixelsMatch;

namespace {

constexpr uint32_t Back = 0x203040, Ink = 0xFFFF00;
const std::string DejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string Sawarabi = "/usr/share/fonts/truetype/sawarabi-gothic/sawarabi-gothic-medium.ttf";
const std::string Symbola = "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf";
// A code point no font has: the primary face's missing-glyph box.
const std::string Missing = "\u0378";

// One line of text drawn on a surface of its own, and what the engine says of it.
struct TLine {
    TLine(const std::string& Family, int Height, TFontStyles Style, const std::string& Text,
          int X = 6, int Y = 4, int W = 420, int H = 90)
        : Surface(MakeImage(W, H, Back)), X(X), Y(Y) {
        Canvas.Bind(Surface.View(), {}, Rect(0, 0, W, H));
        Canvas.Font()->SetName(Family);
        Canvas.Font()->SetHeight(Height);
        Canvas.Font()->SetStyle(Style);
        Canvas.Font()->SetColor(clYellow);
        Canvas.Brush()->SetStyle(bsClear);
        Width = Canvas.TextWidth(Text);
        Height_ = Canvas.TextHeight(Text);
        Canvas.TextOut(X, Y, Text);
    }
    bool Inked(int PX, int PY) const { return GetPixel(Surface.View(), PX, PY) != Back; }
    // The bounds of the pixels that differ from the background.
    TRect InkBox() const {
        TRect Box;
        for (int PY = 0; PY < Surface.Height(); ++PY)
            for (int PX = 0; PX < Surface.Width(); ++PX)
                if (Inked(PX, PY)) Box = UnionRect(Box, Rect(PX, PY, PX + 1, PY + 1));
        return Box;
    }
    int InkCount() const {
        int N = 0;
        for (int PY = 0; PY < Surface.Height(); ++PY)
            for (int PX = 0; PX < Surface.Width(); ++PX) N += Inked(PX, PY);
        return N;
    }
    TPixelImage Surface;
    TCanvas Canvas;
    int X, Y, Width = 0, Height_ = 0;
};

// Whether B's pixels are A's moved so that their ink boxes meet, pixel for pixel.
::testing::AssertionResult SameInkMoved(const TLine& A, const TLine& B) {
    const TRect BoxA = A.InkBox(), BoxB = B.InkBox();
    if (BoxA.IsEmpty()) return ::testing::AssertionFailure() << "no ink";
    const int DX = BoxB.Left - BoxA.Left, DY = BoxB.Top - BoxA.Top;
    return PixelsMatch(B.Surface.View(), [&](int X, int Y) {
        const int SX = X - DX, SY = Y - DY;
        return SX >= 0 && SY >= 0 && SX < A.Surface.Width() && SY < A.Surface.Height()
                   ? GetPixel(A.Surface.View(), SX, SY)
                   : Back;
    });
}

// The caption's size at display scale 1 and 2, as the form's reader scales it.
class TextAtScale : public ::testing::TestWithParam<int> {
protected:
    int Height() const { return -15 * GetParam(); }
};

TEST_P(TextAtScale, LatinAndPolishComeFromThePrimaryFaceAndNoneIsABox) {
    TTextFont* Font = TLine("Verdana", Height(), 0, "").Canvas.Font()->Handle();
    const TLine Box("Verdana", Height(), 0, Missing);
    ASSERT_GT(Box.InkCount(), 0);
    const std::vector<std::pair<std::string, uint32_t>> Chars = {
        {"K", 'K'},        {"W", 'W'},        {"g", 'g'},        {"\u017B", 0x17B},
        {"\u00F3", 0xF3},  {"\u0141", 0x141}, {"\u0107", 0x107}, {"\u0119", 0x119},
        {"\u0105", 0x105}, {"\u015B", 0x15B}, {"\u017A", 0x17A}, {"\u0144", 0x144}};
    for (const auto& [Text, Code] : Chars) {
        EXPECT_EQ(TextFontFileFor(Font, Code), DejaVu) << Text;
        const TLine One("Verdana", Height(), 0, Text);
        EXPECT_GT(One.InkCount(), 0) << Text;
        EXPECT_FALSE(SameInkMoved(Box, One)) << Text << " drawn as the missing-glyph box";
    }
    // A letter with its mark is its base letter and more.
    const std::vector<std::pair<std::string, std::string>> Marked = {
        {"\u017C", "z"}, {"\u0105", "a"}, {"\u0119", "e"}, {"\u0142", "l"}, {"\u0144", "n"}};
    for (const auto& [With, Base] : Marked) {
        const TLine A("Verdana", Height(), 0, With), B("Verdana", Height(), 0, Base);
        EXPECT_GT(A.InkCount(), B.InkCount()) << With;
    }
    // A sentence is as wide as its pieces less kerning, and every piece shows in it.
    const TLine Sentence("Verdana", Height(), 0, "Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105");
    EXPECT_GE(Sentence.InkBox().Width(), Sentence.Width - 2);
    EXPECT_LE(Sentence.InkBox().Width(), Sentence.Width);
}

TEST_P(TextAtScale, ACharacterThePrimaryFaceLacksIsDrawnByItsFallbackFace) {
    struct Case {
        std::string Text;
        uint32_t Code;
        std::string Family, File;
    };
    const std::vector<Case> Cases = {{"\u65E5", 0x65E5, "Sawarabi Gothic", Sawarabi},
                                     {"\u30AB", 0x30AB, "Sawarabi Gothic", Sawarabi},
                                     {"\U0001F680", 0x1F680, "Symbola", Symbola}};
    TTextFont* Font = TLine("Verdana", Height(), 0, "").Canvas.Font()->Handle();
    const TLine Box("Verdana", Height(), 0, Missing);
    for (const Case& C : Cases) {
        ASSERT_EQ(TextFontFileFor(Font, C.Code), C.File) << C.Text;
        // Only the fallback's ink: the line less its Latin start, drawn on its own.
        const TLine Lead("Verdana", Height(), 0, "Ab");
        TLine Mixed("Verdana", Height(), 0, "Ab" + C.Text);
        const TLine Direct(C.Family, Height(), 0, C.Text);
        for (int Y = 0; Y < Mixed.Surface.Height(); ++Y)
            for (int X = 0; X < Lead.X + Lead.Width; ++X) {
                ASSERT_EQ(GetPixel(Mixed.Surface.View(), X, Y), GetPixel(Lead.Surface.View(), X, Y))
                    << C.Text << " moved the text before it at " << X << ", " << Y;
            }
        const TMutablePixelView Left =
            Mixed.Surface.View().Part(0, 0, Lead.X + Lead.Width, Mixed.Surface.Height());
        for (int Y = 0; Y < Left.Height; ++Y)
            std::fill_n(Left.Row(Y), Left.Width, Back | OpaqueAlpha);
        EXPECT_GT(Direct.InkCount(), 10 * GetParam()) << C.Text;
        EXPECT_TRUE(SameInkMoved(Direct, Mixed)) << C.Text;
        EXPECT_FALSE(SameInkMoved(Box, Direct)) << C.Text;
        // Its place: right after the pen of the text before it (pens keep fractions of a pixel
        // between pieces), inside the line.
        EXPECT_GE(Mixed.InkBox().Left, Lead.X + Lead.Width - 1) << C.Text;
        EXPECT_LE(Mixed.InkBox().Bottom, Mixed.Y + Mixed.Height_ + 2 * GetParam()) << C.Text;
        EXPECT_NEAR(Mixed.Width, Lead.Width + Direct.Width, 1) << C.Text;
    }
}

TEST_P(TextAtScale, BoldAndItalicComeFromTheFamilysFacesOrAreSynthesised) {
    const std::string Text = "IIII";
    // DejaVu has both faces: they are used as they are.
    for (const auto& [Style, File] :
         {std::pair<TFontStyles, std::string>{fsBold, "DejaVuSans-Bold.ttf"},
          {fsItalic, "DejaVuSans-Oblique.ttf"}}) {
        const TLine L("DejaVu Sans", Height(), Style, Text);
        TTextFont* Font = L.Canvas.Font()->Handle();
        EXPECT_EQ(std::filesystem::path(TextFontFile(Font)).filename(), File);
        EXPECT_FALSE(TextFontSynthesises(Font, Style == fsBold));
    }
    // The Japanese face has neither.
    const TLine Regular("Sawarabi Gothic", Height(), 0, Text);
    const TLine Bold("Sawarabi Gothic", Height(), fsBold, Text);
    const TLine Italic("Sawarabi Gothic", Height(), fsItalic, Text);
    EXPECT_TRUE(TextFontSynthesises(Bold.Canvas.Font()->Handle(), true));
    EXPECT_TRUE(TextFontSynthesises(Italic.Canvas.Font()->Handle(), false));
    // Bold: each glyph wider by the same whole pixels, and its stems carry more ink.
    const int Extra = Bold.Width - Regular.Width;
    EXPECT_GE(Extra, 4);
    EXPECT_EQ(Extra % 4, 0);
    EXPECT_GE(Bold.InkCount(), Regular.InkCount() + Regular.InkBox().Height() * 3);
    // Italic: the stems lean right, the ink's top rows lie right of its bottom rows.
    auto MeanX = [](const TLine& L, int Top, int Bottom) {
        double Sum = 0;
        int N = 0;
        for (int Y = Top; Y < Bottom; ++Y)
            for (int X = 0; X < L.Surface.Width(); ++X)
                if (L.Inked(X, Y)) Sum += X, ++N;
        return N > 0 ? Sum / N : 0.0;
    };
    auto Lean = [&](const TLine& L) {
        const TRect B = L.InkBox();
        const int Third = B.Height() / 3;
        return MeanX(L, B.Top, B.Top + Third) - MeanX(L, B.Bottom - Third, B.Bottom);
    };
    EXPECT_LT(std::abs(Lean(Regular)), 0.5);
    EXPECT_GT(Lean(Italic), 1.0 * GetParam());
}

TEST_P(TextAtScale, UnderlineLiesBelowTheBaselineAndStrikeOutThroughTheLetters) {
    const std::string Text = "xxxx";
    const TLine Plain("Verdana", Height(), 0, Text);
    const TLine Under("Verdana", Height(), fsUnderline, Text);
    const TLine Struck("Verdana", Height(), fsStrikeOut, Text);
    // The rows in the font colour across the whole cell.
    auto FullRows = [](const TLine& L) {
        std::vector<int> Rows;
        for (int Y = 0; Y < L.Surface.Height(); ++Y) {
            bool Full = true;
            for (int X = L.X; X < L.X + L.Width && Full; ++X)
                Full = GetPixel(L.Surface.View(), X, Y) == Ink;
            if (Full) Rows.push_back(Y);
        }
        return Rows;
    };
    const TRect Letters = Plain.InkBox();
    EXPECT_TRUE(FullRows(Plain).empty());
    const std::vector<int> U = FullRows(Under), S = FullRows(Struck);
    ASSERT_FALSE(U.empty());
    ASSERT_FALSE(S.empty());
    EXPECT_LE(int(U.size()), 2 * GetParam());
    EXPECT_LE(int(S.size()), 2 * GetParam());
    EXPECT_GE(U.front(), Letters.Bottom); // the x's stand on the baseline
    EXPECT_LT(U.back(), Under.Y + Under.Height_);
    EXPECT_GT(S.front(), Letters.Top);
    EXPECT_LT(S.back(), Letters.Bottom - 1);
    // Outside the line, the letters are the plain ones.
    for (const TLine* L : {&Under, &Struck}) {
        const std::vector<int> Rows = L == &Under ? U : S;
        EXPECT_TRUE(PixelsMatch(L->Surface.View(), [&](int X, int Y) {
            const bool OnLine = std::find(Rows.begin(), Rows.end(), Y) != Rows.end() && X >= L->X &&
                                X < L->X + L->Width;
            return OnLine ? Ink : GetPixel(Plain.Surface.View(), X, Y);
        }));
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, TextAtScale, ::testing::Values(1, 2),
                         [](const auto& Info) { return "x" + std::to_string(Info.param); });

TEST(TextShaping, KerningMarksAndLigatures) {
    const int H = -15;
    auto Width = [&](const std::string& T) { return TLine("DejaVu Sans", H, 0, T).Width; };
    // Kerning pulls A and V together.
    EXPECT_LT(Width("AV"), Width("A") + Width("V"));
    EXPECT_EQ(Width("AH"), Width("A") + Width("H"));
    // A combining mark takes no room of its own and lands over its letter, as the precomposed
    // letter's does.
    const TLine E("DejaVu Sans", H, 0, "e"), Combined("DejaVu Sans", H, 0, "e\u0301");
    const TLine Precomposed("DejaVu Sans", H, 0, "\u00E9");
    EXPECT_EQ(Combined.Width, E.Width);
    EXPECT_LT(Combined.InkBox().Top, E.InkBox().Top - 1);
    EXPECT_EQ(Combined.InkBox().Bottom, E.InkBox().Bottom);
    EXPECT_LE(std::abs(Combined.InkBox().Top - Precomposed.InkBox().Top), 1);
    EXPECT_LE(std::abs(Combined.InkBox().Left - Precomposed.InkBox().Left), 1);
    // DejaVu Serif joins f and i in one glyph: the line draws as the ligature does.
    const TLine Joined("DejaVu Serif", H, 0, "fi"), Ligature("DejaVu Serif", H, 0, "\uFB01");
    EXPECT_TRUE(SameInkMoved(Ligature, Joined));
}

// Fontconfig's rendering settings for the face reach the glyphs: with antialiasing off every
// pixel is the text's colour or the background.
// The rule changes fontconfig's settings and the fonts opened under it for the whole process: it
// is tried in a process of its own, so that no other test draws with it.
TEST(TextSettingsDeathTest, AntialiasingFollowsFontconfig) {
    EXPECT_EXIT(
        {
            if (!FcInit()) std::_Exit(2);
            const char* Rule = R"(<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd">
        <fontconfig><match target="font"><edit name="antialias" mode="assign"><bool>false</bool>
        </edit></match></fontconfig>)";
            if (!FcConfigParseAndLoadFromMemory(FcConfigGetCurrent(),
                                                reinterpret_cast<const FcChar8*>(Rule), FcTrue))
                std::_Exit(3);
            const TLine L("Verdana", -15, 0, "Korvel W\u00F3g");
            int Solid = 0;
            for (int Y = 0; Y < L.Surface.Height(); ++Y)
                for (int X = 0; X < L.Surface.Width(); ++X) {
                    const uint32_t P = GetPixel(L.Surface.View(), X, Y);
                    if (P != Back && P != Ink) {
                        std::fprintf(stderr, "a pixel between: %d, %d\n", X, Y);
                        std::_Exit(4);
                    }
                    Solid += P == Ink;
                }
            std::_Exit(Solid > 40 ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

std::string TempFile(const std::string& Name) {
    return (std::filesystem::path(::testing::TempDir()) / Name).string();
}

void WriteFile(const std::string& Path, const std::string& Bytes) {
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Bytes;
}

std::string ReadFile(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

TEST(TextFaces, FilesThatAreNoFontDoNotOpen) {
    const std::string Font = ReadFile(DejaVu);
    ASSERT_GT(Font.size(), 10000u);
    struct Case {
        const char* Name;
        std::string Bytes;
    };
    const std::vector<Case> Cases = {{"empty", ""},
                                     {"text", "not a font at all\n"},
                                     {"truncated", Font.substr(0, 600)},
                                     {"tables cut off", Font.substr(0, Font.size() / 3)}};
    for (const Case& C : Cases) {
        const std::string Path = TempFile(std::string("bad-") + C.Name + ".ttf");
        WriteFile(Path, C.Bytes);
        TFaceSpec Spec;
        Spec.File = Path;
        std::unique_ptr<TFontFace> Face = TFontFace::Open(Spec);
        if (Face) {
            // FreeType may accept what it reads lazily; drawing must still be safe.
            for (uint32_t G = 0; G < 64; ++G) Face->Render(G);
        }
        EXPECT_FALSE(Face && std::string(C.Name) != "tables cut off") << C.Name;
    }
    TFaceSpec Spec;
    Spec.File = TempFile("no-such-font.ttf");
    EXPECT_EQ(TFontFace::Open(Spec), nullptr);
}

// A face that fontconfig knows but that no longer opens (damaged since it was scanned): the next
// face in fontconfig's order draws; with none left, nothing is drawn and nothing is measured.
// fontconfig's settings change for the whole process here, and the fonts opened under them stay:
// tried in a process of its own, so that no other test draws with them.
TEST(TextFacesDeathTest, AFaceThatCannotBeOpenedGivesWayOrDrawsNothing) {
    EXPECT_EXIT(
        {
            const std::string Copy = TempFile("damaged-symbola.ttf");
            WriteFile(Copy, ReadFile(Symbola));
            FcConfig* Config = FcConfigCreate();
            if (!FcConfigAppFontAddFile(Config, reinterpret_cast<const FcChar8*>(Copy.c_str())))
                std::_Exit(2);
            WriteFile(Copy, "damaged");
            if (!FcConfigSetCurrent(Config)) std::_Exit(3);
            FcConfigDestroy(Config);

            const TLine Nothing("Symbola", -15, 0, "Korvel");
            if (Nothing.Canvas.Font()->Handle() != nullptr || Nothing.Width != 0 ||
                Nothing.Height_ != 0 || Nothing.InkCount() != 0) {
                std::fprintf(stderr, "a face that cannot be opened drew or measured\n");
                std::_Exit(4);
            }
            if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(DejaVu.c_str())))
                std::_Exit(5);
            const TLine GivesWay("Symbola", -15, fsItalic, "Korvel");
            if (TextFontFile(GivesWay.Canvas.Font()->Handle()) != DejaVu) {
                std::fprintf(stderr, "the face did not give way to the next\n");
                std::_Exit(6);
            }
            std::_Exit(GivesWay.InkCount() > 50 ? 0 : 7);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(TextCache, HoldsAtMostItsBound) {
    TFaceSpec Spec;
    Spec.File = DejaVu;
    Spec.Points = 20;
    std::unique_ptr<TFontFace> Face = TFontFace::Open(Spec);
    ASSERT_NE(Face, nullptr);
    TGlyphCache Cache(16, 4000);
    std::vector<uint8_t> First = Cache.Get(*Face, 36).Coverage;
    ASSERT_FALSE(First.empty());
    for (uint32_t G = 36; G < 336; ++G) {
        Cache.Get(*Face, G);
        ASSERT_LE(Cache.Count(), 16u);
        ASSERT_LE(Cache.Bytes(), 4000u);
    }
    // A glyph dropped is rendered again the same; the one just used stays.
    EXPECT_EQ(Cache.Get(*Face, 36).Coverage, First);
    const TGlyphImage* Kept = &Cache.Get(*Face, 37);
    EXPECT_EQ(&Cache.Get(*Face, 37), Kept);
    Cache.Forget(Face.get());
    EXPECT_EQ(Cache.Count(), 0u);
    EXPECT_EQ(Cache.Bytes(), 0u);

    // The process's cache keeps its bound while thousands of glyphs are drawn.
    TLine L("DejaVu Sans", -12, 0, "");
    const TGlyphCache& Shared = TextGlyphCache();
    for (uint32_t Start = 0x100; Start < 0x2200; Start += 256) {
        std::string Text;
        for (uint32_t C = Start; C < Start + 256; ++C) {
            if (C >= 0x800) {
                Text += char(0xE0 | (C >> 12));
                Text += char(0x80 | ((C >> 6) & 0x3F));
            } else {
                Text += char(0xC0 | (C >> 6));
            }
            Text += char(0x80 | (C & 0x3F));
        }
        L.Canvas.TextOut(0, 0, Text);
        ASSERT_LE(Shared.Count(), Shared.MaxGlyphs());
        ASSERT_LE(Shared.Bytes(), Shared.MaxBytes());
    }
    EXPECT_GT(Shared.Count(), Shared.MaxGlyphs() / 2);
}

TEST(TextInput, HugeBrokenAndEmptyTextsAreSafe) {
    const std::string Huge(4 << 20, 'W');
    TLine L("Verdana", -15, 0, Huge, 0, 0, 200, 30);
    EXPECT_GT(L.Width, 1000);
    EXPECT_GT(L.InkCount(), 100);
    // Bytes that are no UTF-8 draw as replacement characters, one each.
    const TLine Broken("Verdana", -15, 0, "\xFF\xC3\x28\xE2\x82\xF0\x9F\x98");
    const TLine Replacement("Verdana", -15, 0, "\uFFFD");
    EXPECT_GT(Broken.Width, 4 * Replacement.Width);
    const TLine Empty("Verdana", -15, fsUnderline | fsStrikeOut, "");
    EXPECT_EQ(Empty.Width, 0);
    EXPECT_EQ(Empty.InkCount(), 0);
    // Far off the surface, at the ends of int.
    L.Canvas.TextOut(INT32_MAX - 5, INT32_MIN + 3, "Korvel");
    L.Canvas.TextRect(Rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), INT32_MIN, 0, "Korvel");
}

} // namespace
