// The pixels of true-colour visuals: which visual the native backend takes, and the XRGB pixels
// it converts into each layout, byte for byte.
#include "window/VisualPixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {
struct TLayoutCase {
    const char* Name;
    TVisualLayout Layout;
    uint32_t Xrgb;
    std::vector<uint8_t> Bytes; // the pixel in memory
};

std::vector<uint8_t> Converted(const TPixelConverter& C, uint32_t Xrgb) {
    std::vector<uint8_t> Out(static_cast<size_t>(C.BytesPerPixel()), 0xEE);
    C.Convert(&Xrgb, 1, 1, 1, Out.data(), Out.size());
    return Out;
}
} // namespace

TEST(VisualPixels, EachLayoutGetsTheTopBitsOfEachChannelOrAllOfThemRepeated) {
    const TLayoutCase Cases[] = {
        // 0x336699: 5-6-5 keeps 00110 011001 10011.
        {"16-bit 5-6-5", {0xF800, 0x7E0, 0x1F, 16, 16, false}, 0x336699, {0x33, 0x33}},
        {"16-bit red", {0xF800, 0x7E0, 0x1F, 16, 16, false}, 0xFF0000, {0x00, 0xF8}},
        {"16-bit red, most significant byte first",
         {0xF800, 0x7E0, 0x1F, 16, 16, true},
         0xFF0000,
         {0xF8, 0x00}},
        {"16-bit white", {0xF800, 0x7E0, 0x1F, 16, 16, false}, 0xFFFFFF, {0xFF, 0xFF}},
        {"16-bit pure green", {0xF800, 0x7E0, 0x1F, 16, 16, false}, 0x00FF00, {0xE0, 0x07}},
        // 15-bit 5-5-5: 00110 01100 10011 = 0x1993.
        {"15-bit 5-5-5", {0x7C00, 0x3E0, 0x1F, 15, 16, false}, 0x336699, {0x93, 0x19}},
        // 30-bit 10-10-10: each value with its top two bits repeated below it (0x33 -> 0x0CC,
        // 0x66 -> 0x199, 0x99 -> 0x266): 0x0CC 0x199 0x266 = 0x0CC66666.
        {"30-bit 10-10-10",
         {0x3FF00000, 0xFFC00, 0x3FF, 30, 32, false},
         0x336699,
         {0x66, 0x66, 0xC6, 0x0C}},
        {"30-bit white",
         {0x3FF00000, 0xFFC00, 0x3FF, 30, 32, false},
         0xFFFFFF,
         {0xFF, 0xFF, 0xFF, 0x3F}},
        // 8-bit with red in the low bits: blue 10, green 011, red 001.
        {"8-bit 3-3-2, red low", {0x7, 0x38, 0xC0, 8, 8, false}, 0x336699, {0x99}},
        {"24-bit, blue first",
         {0xFF, 0xFF00, 0xFF0000, 24, 32, false},
         0x336699,
         {0x33, 0x66, 0x99, 0x00}},
        {"24-bit, most significant byte first",
         {0xFF0000, 0xFF00, 0xFF, 24, 32, true},
         0x336699,
         {0x00, 0x33, 0x66, 0x99}},
        {"24-bit in three bytes",
         {0xFF0000, 0xFF00, 0xFF, 24, 24, false},
         0x336699,
         {0x99, 0x66, 0x33}},
        // Depth 32 with alpha in the top byte: opaque.
        {"32-bit with alpha",
         {0xFF0000, 0xFF00, 0xFF, 32, 32, false},
         0x336699,
         {0x99, 0x66, 0x33, 0xFF}},
    };
    for (const TLayoutCase& Case : Cases) {
        const TPixelConverter C(Case.Layout);
        EXPECT_FALSE(C.Identity()) << Case.Name;
        EXPECT_EQ(Converted(C, Case.Xrgb), Case.Bytes) << Case.Name;
    }
    // The store's own layout is copied as it is, the unused top byte too.
    const TPixelConverter Same({0xFF0000, 0xFF00, 0xFF, 24, 32, false});
    EXPECT_TRUE(Same.Identity());
    EXPECT_EQ(Converted(Same, 0x336699), (std::vector<uint8_t>{0x99, 0x66, 0x33, 0x00}));
}

// Read back at the visual's precision, every value of every channel is what was drawn: the top
// n bits of an 8-bit value where the channel has n < 8, all 8 bits where it has more.
TEST(VisualPixels, EveryChannelValueReadsBackAtTheVisualsPrecision) {
    const TVisualLayout Layouts[] = {{0xF800, 0x7E0, 0x1F, 16, 16, false},
                                     {0x3FF00000, 0xFFC00, 0x3FF, 30, 32, false},
                                     {0x7, 0x38, 0xC0, 8, 8, false}};
    for (const TVisualLayout& L : Layouts) {
        const TPixelConverter C(L);
        const unsigned long Masks[3] = {L.RedMask, L.GreenMask, L.BlueMask};
        for (int Channel = 0; Channel < 3; ++Channel) {
            const unsigned long Mask = Masks[Channel];
            const int Shift = __builtin_ctzl(Mask), Bits = __builtin_popcountl(Mask);
            for (uint32_t V = 0; V < 256; ++V) {
                const uint32_t P = C.Pixel(V << (16 - 8 * Channel));
                const uint32_t Got = (P & Mask) >> Shift;
                const uint32_t Read = Bits >= 8 ? Got >> (Bits - 8) : Got;
                const uint32_t Want = Bits >= 8 ? V : V >> (8 - Bits);
                ASSERT_EQ(Read, Want)
                    << "depth " << L.Depth << " channel " << Channel << " value " << V;
                // Nothing spills into the other channels.
                ASSERT_EQ(P & ~Mask, 0u);
            }
        }
    }
}

// Rows of a rectangle go to their place in the target, whatever both pitches are.
TEST(VisualPixels, ARectangleIsConvertedRowByRowAtBothPitches) {
    const TPixelConverter C({0xF800, 0x7E0, 0x1F, 16, 16, false});
    const uint32_t Source[2 * 5] = {0xFFFFFF, 0x000000, 0xFF0000, 9, 9,
                                    0x00FF00, 0x0000FF, 0x336699, 9, 9};
    std::vector<uint8_t> Target(2 * 8, 0xEE);
    C.Convert(Source, 5, 3, 2, Target.data(), 8);
    EXPECT_EQ(Target, (std::vector<uint8_t>{0xFF, 0xFF, 0x00, 0x00, 0x00, 0xF8, 0xEE, 0xEE, //
                                            0xE0, 0x07, 0x1F, 0x00, 0x33, 0x33, 0xEE, 0xEE}));
}

struct TChoiceCase {
    const char* Name;
    std::vector<TVisualCandidate> Visuals;
    int Chosen;
};

TEST(VisualPixels, TheDefaultTrueColourVisualIsTakenElseTheDeepestWithoutAlpha) {
    const TVisualCandidate PseudoDefault{false, true, 8, 0, 0, 0};
    const TVisualCandidate True8{true, false, 8, 0x7, 0x38, 0xC0};
    const TVisualCandidate True16{true, false, 16, 0xF800, 0x7E0, 0x1F};
    const TVisualCandidate True16Default{true, true, 16, 0xF800, 0x7E0, 0x1F};
    const TVisualCandidate True24{true, false, 24, 0xFF0000, 0xFF00, 0xFF};
    const TVisualCandidate Argb32{true, false, 32, 0xFF0000, 0xFF00, 0xFF};
    const TVisualCandidate Direct24{false, false, 24, 0xFF0000, 0xFF00, 0xFF};
    const TChoiceCase Cases[] = {
        {"a 16-bit screen with an ARGB visual", {True16Default, Argb32}, 0},
        {"a 16-bit default before a deeper one", {True24, True16Default}, 1},
        {"default pseudo-colour, true colour beside it", {PseudoDefault, True8, True24, True16}, 2},
        {"alpha only where nothing else is true colour", {PseudoDefault, Argb32}, 1},
        {"a visual with alpha after one without", {PseudoDefault, Argb32, True16}, 2},
        {"no true colour at all", {PseudoDefault, Direct24}, -1},
        {"no visuals", {}, -1},
    };
    for (const TChoiceCase& Case : Cases)
        EXPECT_EQ(ChooseVisual(Case.Visuals), Case.Chosen) << Case.Name;
    // Where there is none, the user learns how to get one.
    EXPECT_NE(NoTrueColourAdvice().find("x24"), std::string::npos);
}
