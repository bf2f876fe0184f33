/*
 * Checks DecodePng against PNG files built in memory, so no image files on disk are needed.
 * Cases() pairs each file description with a function giving the pixel expected at (X, Y); PngFile
 * encodes the description and PngDecode compares the decoded pixels and alpha bytes with that
 * function. BadFiles() goes the other way: it damages copies of one good 40 x 30 file, or tightens
 * the caller's caps, and PngReject expects EInvalidGraphic without a large allocation. A last test
 * reads the undamaged file, which shows that the refusals come from the changes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestPixels.h"
#include "core/Exception.h"
#include "graphics/ImageFiles.h"
#include "graphics/PngCodec.h"
#include "graphics/PngFiles.h"

#include <zlib.h>

using namespace PngFiles;
using TestPixels::PixelsMatch;

namespace {

// A file and the image it must decode to: 0xAARRGGBB for each pixel, top row first.
struct PngCase {
    std::string Name;
    PngSpec Spec;
    std::function<uint32_t(int, int)> Expected;
};

// googletest finds this overload by argument type and prints the case's name instead of the
// object's raw bytes.
void PrintTo(const PngCase& C, std::ostream* Out) { *Out << C.Name; }

// Large coordinates overflow a channel harmlessly: at X = 8 red is 323 = 0x143, whose carry falls
// in the alpha byte that is already 0xFF, leaving 0x43. File and expectation both call this
// function, so they agree on the result.
uint32_t Colour(int X, int Y) {
    return 0xFF000000u | uint32_t(X * 40 + 3) << 16 | uint32_t(Y * 50 + 5) << 8 | uint32_t(X ^ Y);
}

// Starts from the RGBA rows and drops the fourth byte of each pixel, since a PNG RGB row stores
// three bytes a pixel.
PngSpec Rgb(int W, int H, bool Interlaced) {
    PngSpec S = Rgba(W, H, Colour);
    S.ColorType = PNG_COLOR_TYPE_RGB;
    S.Interlaced = Interlaced;
    for (Bytes& R : S.Rows) {
        Bytes Three;
        for (size_t I = 0; I < R.size(); I += 4)
            Three.insert(Three.end(), {R[I], R[I + 1], R[I + 2]});
        R = Three;
    }
    return S;
}

std::vector<PngCase> Cases() {
    std::vector<PngCase> Cases;
    Cases.push_back({"rgb", Rgb(5, 3, false), Colour});
    // Adam7 works in 8 x 8 tiles, so 9 x 10 runs past one tile in both directions and leaves
    // partial ones.
    Cases.push_back({"rgb_interlaced", Rgb(9, 10, true), Colour});
    // Alpha goes from 0 at (0, 0) to 3 * 60 + 2 = 182 at (3, 2), so it never overflows its byte;
    // the mask removes the opaque alpha of Colour.
    auto Translucent = [](int X, int Y) {
        return uint32_t(X * 60 + Y) << 24 | (Colour(X, Y) & 0xFFFFFF);
    };
    Cases.push_back({"rgba", Rgba(4, 3, Translucent), Translucent});
    {
        // Four bits of palette index, two entries made translucent by the transparency chunk.
        PngSpec S;
        S.Width = 3;
        S.Height = 2;
        S.ColorType = PNG_COLOR_TYPE_PALETTE;
        S.BitDepth = 4;
        S.Palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
        // Shorter than the palette: entries 2 and 3 have no alpha of their own and count as
        // opaque, hence the 255 expected below.
        S.PaletteAlpha = {0, 128};
        S.Rows = {{0x01, 0x20}, {0x33, 0x10}}; // indexes 0 1 2 / 3 3 1
        const int Index[2][3] = {{0, 1, 2}, {3, 3, 1}};
        // Captures by value, because S and Index end with this block while the function lives on
        // in the case.
        Cases.push_back({"palette_4bit_with_alpha", S, [=](int X, int Y) {
                             const int I = Index[Y][X];
                             const uint32_t A = I == 0 ? 0 : I == 1 ? 128 : 255;
                             const png_color C = S.Palette[size_t(I)];
                             return A << 24 | uint32_t(C.red) << 16 | uint32_t(C.green) << 8 |
                                    C.blue;
                         }});
    }
    {
        PngSpec S;
        S.Width = 10;
        S.Height = 2;
        S.ColorType = PNG_COLOR_TYPE_GRAY;
        S.BitDepth = 1;
        // Ten one-bit pixels fill one byte and the top two bits of the next. The expectation joins
        // both bytes and reads from bit 15 down: row 0 at X = 8 is bit 7 of 0xA580, which is 1, so
        // white.
        S.Rows = {{0xA5, 0x80}, {0x0F, 0x40}};
        Cases.push_back({"grey_1bit", S, [](int X, int Y) {
                             const uint16_t Bits[2] = {0xA580, 0x0F40};
                             return (Bits[Y] >> (15 - X)) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
                         }});
    }
    {
        // 16-bit grey and alpha, taken to 8 bits: 0x0000, 0x8080 and 0xFFFF are 0, 128, 255.
        PngSpec S;
        S.Width = 3;
        S.Height = 1;
        S.ColorType = PNG_COLOR_TYPE_GRAY_ALPHA;
        S.BitDepth = 16;
        S.Rows = {{0x00, 0x00, 0xFF, 0xFF, 0x80, 0x80, 0x80, 0x80, 0xFF, 0xFF, 0x00, 0x00}};
        Cases.push_back({"grey_alpha_16bit", S, [](int X, int) {
                             // The last pixel keeps its white under zero alpha, so colours must
                             // not be multiplied by alpha.
                             const uint32_t Pixels[3] = {0xFF000000, 0x80808080, 0x00FFFFFF};
                             return Pixels[X];
                         }});
    }
    {
        // One RGB colour made transparent by the transparency chunk.
        PngSpec S = Rgb(3, 2, false);
        S.HasTransparentColor = true;
        // Colour(1, 1) is red 43, green 55, blue 0. Red differs in each column and green in each
        // row, so no other pixel of the 3 x 2 image matches.
        S.TransparentColor.red = uint16_t((Colour(1, 1) >> 16) & 0xFF);
        S.TransparentColor.green = uint16_t((Colour(1, 1) >> 8) & 0xFF);
        S.TransparentColor.blue = uint16_t(Colour(1, 1) & 0xFF);
        Cases.push_back({"rgb_transparent_colour", S, [](int X, int Y) {
                             return X == 1 && Y == 1 ? Colour(X, Y) & 0xFFFFFF : Colour(X, Y);
                         }});
    }
    return Cases;
}

class PngDecode : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngDecode, GivesThePixelsAndTheirAlpha) {
    const PngCase& C = GetParam();
    const Bytes File = PngFile(C.Spec);
    // PngFile returns nothing when libpng reports an error, so a failure here points at the
    // description, not the decoder.
    ASSERT_FALSE(File.empty());
    EXPECT_TRUE(IsPngData(File.data(), File.size()));
    const TPngImage Image = DecodePng(File.data(), File.size());
    ASSERT_TRUE(Image.Pixels);
    ASSERT_EQ(Image.Width, C.Spec.Width);
    ASSERT_EQ(Image.Height, C.Spec.Height);
    // The pixels as read: straight alpha in the top byte.
    EXPECT_TRUE(TestPixels::ExactPixelsMatch(Image.Pixels.View(),
                                             [&](int X, int Y) { return C.Expected(X, Y); }));
    // Whether an alpha plane is due is worked out from the expected pixels: a fully opaque image
    // must come back with Alpha empty, any other with one byte per pixel, row by row.
    bool Opaque = true;
    for (int Y = 0; Y < C.Spec.Height; ++Y)
        for (int X = 0; X < C.Spec.Width; ++X) Opaque = Opaque && C.Expected(X, Y) >> 24 == 0xFF;
    if (Opaque) {
        EXPECT_TRUE(Image.Alpha.empty());
        return;
    }
    ASSERT_EQ(Image.Alpha.size(), size_t(C.Spec.Width) * size_t(C.Spec.Height));
    for (int Y = 0; Y < C.Spec.Height; ++Y)
        for (int X = 0; X < C.Spec.Width; ++X)
            EXPECT_EQ(Image.Alpha[size_t(Y * C.Spec.Width + X)], C.Expected(X, Y) >> 24)
                << X << "," << Y;
}

INSTANTIATE_TEST_SUITE_P(Files, PngDecode, ::testing::ValuesIn(Cases()),
                         [](const auto& Info) { return Info.param.Name; });

// Sets the big-endian field at At and the CRC of the chunk it lies in, whose type starts at Type.
void Poke(Bytes& B, size_t At, uint32_t V, size_t Type) {
    // The CRC is redone after the change so that the reader gets as far as the changed field. It
    // covers the type and the data, Length + 4 bytes, and is stored right after them: for IHDR,
    // type at 12 and 13 bytes of data, that is 12 + 4 + 13 = 29.
    for (int I = 0; I < 4; ++I) B[At + size_t(I)] = uint8_t(V >> (24 - 8 * I));
    const uint32_t Length = png_get_uint_32(B.data() + Type - 4);
    const uint32_t Crc = uint32_t(crc32(crc32(0, nullptr, 0), B.data() + Type, Length + 4));
    for (int I = 0; I < 4; ++I) B[Type + 4 + Length + size_t(I)] = uint8_t(Crc >> (24 - 8 * I));
}

struct BadPng {
    std::string Name;
    Bytes File;
    std::string Why; // in the message, where the reader's own check must be the one that fails
    int64_t MaxPixels = PngMaxPixels;
    int MaxSide = PngMaxSide;
};

void PrintTo(const BadPng& C, std::ostream* Out) { *Out << C.Name; }

// IHDR of a file: its type at 12, width at 16, height at 20.
std::vector<BadPng> BadFiles() {
    const Bytes Good = PngFile(Rgb(40, 30, false));
    // Each change works on a fresh copy of Good, and the caps keep their defaults.
    auto Mutated = [&](const std::string& Name, const std::function<void(Bytes&)>& Change,
                       const std::string& Why = "") {
        Bytes B = Good;
        Change(B);
        return BadPng{Name, B, Why};
    };
    std::vector<BadPng> Cases;
    Cases.push_back(Mutated("no_signature", [](Bytes& B) { B[1] = 'Q'; }));
    Cases.push_back(Mutated("signature_only", [](Bytes& B) { B.resize(8); }));
    Cases.push_back(Mutated("cut_in_the_header", [](Bytes& B) { B.resize(20); }));
    // The end chunk takes 12 bytes and the CRC before it 4, so cutting 40 reaches into the
    // compressed data.
    Cases.push_back(Mutated("cut_in_the_image_data", [](Bytes& B) { B.resize(B.size() - 40); }));
    Cases.push_back(Mutated("header_crc", [](Bytes& B) { B[29] ^= 1; }));
    Cases.push_back(Mutated("width_0", [](Bytes& B) { Poke(B, 16, 0, 12); }));
    Cases.push_back(Mutated("colour_type_5", [](Bytes& B) {
        B[25] = 5;
        // Writes the width it already has, only to renew the CRC after the colour type at 25 was
        // changed.
        Poke(B, 16, 40, 12);
    }));
    // Sizes past the caps, with the image data of the small file: refused from the header.
    Cases.push_back(Mutated("width_over_the_side_cap", [](Bytes& B) { Poke(B, 16, 40000, 12); }));
    Cases.push_back(Mutated(
        "over_the_pixel_cap",
        [](Bytes& B) {
            Poke(B, 16, 10000, 12);
            Poke(B, 20, 10000, 12);
        },
        "too many pixels"));
    // Within the caps, but its data cannot inflate to 4000 x 4000 pixels.
    Cases.push_back(Mutated(
        "too_little_data_for_its_size",
        [](Bytes& B) {
            Poke(B, 16, 4000, 12);
            Poke(B, 20, 4000, 12);
        },
        "too little image data"));
    // One less than the 1200 pixels of the file; the next case likewise sets the side cap one
    // below the width of 40.
    Cases.push_back({"over_a_callers_pixel_cap", Good, "too many pixels", 40 * 30 - 1});
    Cases.push_back({"over_a_callers_side_cap", Good, "over 39 pixels a side", PngMaxPixels, 39});
    return Cases;
}

class PngReject : public ::testing::TestWithParam<BadPng> {};

TEST_P(PngReject, FailsCleanlyBeforeTheImageIsAllocated) {
    const BadPng& C = GetParam();
    // Must exist before the decoding starts, to see its allocations. At four bytes a pixel, the
    // 4000 x 4000 case would need 64,000,000 bytes, far above the 1 MB limit below.
    ImageFiles::AllocationWatch Watch;
    try {
        DecodePng(C.File.data(), C.File.size(), C.MaxPixels, C.MaxSide);
        ADD_FAILURE() << "read";
    } catch (const EInvalidGraphic& E) {
        EXPECT_NE(E.Message().find(C.Why), std::string::npos) << E.Message();
    }
    if (Watch.Supported()) {
        EXPECT_LT(Watch.LargestAllocation(), size_t(1) << 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PngReject, ::testing::ValuesIn(BadFiles()),
                         [](const auto& Info) { return Info.param.Name; });

// The caps equal the file's own 1200 pixels and 40 columns, so this also fixes them as inclusive.
TEST(PngReject, TheGoodFileTheseAreMadeFromIsRead) {
    const Bytes Good = PngFile(Rgb(40, 30, false));
    EXPECT_EQ(DecodePng(Good.data(), Good.size(), 40 * 30, 40).Width, 40);
}

} // namespace
