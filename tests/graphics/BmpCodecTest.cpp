#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "TestPixels.h"
#include "core/Exception.h"
#include "graphics/Bitmap.h"
#include "graphics/BmpCodec.h"
#include "graphics/Canvas.h"
#include "graphics/ImageFiles.h"

using namespace ImageFiles;
using TestPixels::ExactPixelsMatch;
using TestPixels::PixelsMatch;

namespace {

// A file and the image it must decode to (pixels top row first).
struct DecodeCase {
    std::string Name;
    Bytes File;
    int W = 0, H = 0;
    std::vector<uint32_t> Expected; // colours, 0x00RRGGBB
    // The alpha every decoded pixel carries: opaque, but for a 32-bit file's fourth byte (as
    // stored, straight) or its alpha channel.
    uint32_t Alpha = 0xFF000000;
    TPixelFormat Format = pfDevice;
    std::vector<uint32_t> Palette; // expected for indexed files
};

const std::vector<uint32_t> SomeColors{0x102030, 0xF0E0D0, 0x00FF00, 0x0000FF, 0xFF0000, 0x123456,
                                       0xABCDEF, 0x808080, 0x7F007F, 0x00FFFF, 0x010203, 0xFEFDFC,
                                       0x405060, 0x999999, 0x5A5A00, 0xFFFFFF};

// N distinct colours: the list above, then more made up.
std::vector<uint32_t> Colors(size_t N) {
    std::vector<uint32_t> P;
    for (size_t I = 0; I < N; ++I)
        P.push_back(I < SomeColors.size() ? SomeColors[I]
                                          : (uint32_t(I) * 0x010307u ^ 0x5A5A5Au) & 0xFFFFFFu);
    return P;
}

// Indexed image: index (x + 2y) % palette size; rows stored bottom-up unless TopDown.
DecodeCase Indexed(const std::string& Name, int W, int H, int Bits, size_t PaletteSize,
                   uint32_t HeaderSize = 40, int64_t ClrUsed = -1) {
    DecodeCase C{Name};
    C.W = W;
    C.H = H;
    C.Palette = Colors(PaletteSize);
    auto Index = [&](int X, int Y) { return int((X + 2 * Y) % int(PaletteSize)); };
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) C.Expected.push_back(C.Palette[size_t(Index(X, Y))]);
    Dib D;
    D.HeaderSize = HeaderSize;
    D.Width = W;
    D.Height = H;
    D.Bits = uint16_t(Bits);
    D.Palette = C.Palette;
    D.ClrUsed = ClrUsed;
    D.Pixels = Rows(H, [&](int Line) {
        std::vector<int> Idx;
        for (int X = 0; X < W; ++X) Idx.push_back(Index(X, H - 1 - Line));
        return PackIndexes(Idx, Bits);
    });
    C.File = BmpFile(D);
    C.Format = Bits == 1 ? pf1bit : Bits <= 4 ? pf4bit : pf8bit;
    return C;
}

// Direct colour: the test pixel (x, y), then how a stored pixel is written.
uint32_t Direct(int X, int Y) {
    return (uint32_t(X * 70 + 5) & 0xFF) << 16 | (uint32_t(Y * 90 + 7) & 0xFF) << 8 |
           (uint32_t(X * Y * 33 + 11) & 0xFF);
}

DecodeCase DirectCase(const std::string& Name, int W, int H, const Dib& Base,
                      const std::function<Bytes(uint32_t)>& Store, bool TopDown = false) {
    DecodeCase C{Name};
    C.W = W;
    C.H = H;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) C.Expected.push_back(Direct(X, Y));
    Dib D = Base;
    D.Width = W;
    D.Height = TopDown ? -H : H;
    D.Pixels = Rows(H, [&](int Line) {
        Bytes R;
        const int Y = TopDown ? Line : H - 1 - Line;
        for (int X = 0; X < W; ++X) {
            const Bytes P = Store(Direct(X, Y));
            R.insert(R.end(), P.begin(), P.end());
        }
        return R;
    });
    C.File = BmpFile(D);
    return C;
}

Bytes Bgr(uint32_t P) { return {uint8_t(P), uint8_t(P >> 8), uint8_t(P >> 16)}; }

// 16-bit pixels whose channels take levels whose 8-bit value is known by hand:
// 5 bits {0, 16, 31} -> {0, 132, 255}, 6 bits {0, 32, 63} -> {0, 130, 255},
// 4 bits {0, 8, 15} -> {0, 136, 255}.
DecodeCase SixteenBit(const std::string& Name, const Dib& Base, int RBits, int GBits, int BBits,
                      int RShift, int GShift, int BShift) {
    auto Level = [](int Bits, int Step, uint32_t& Eight) -> uint32_t {
        const uint32_t Max = (1u << Bits) - 1;
        const uint32_t Stored[3] = {0, (Max + 1) / 2, Max};
        const uint32_t Value5[3] = {0, 132, 255}, Value6[3] = {0, 130, 255},
                       Value4[3] = {0, 136, 255};
        Eight = Bits == 5 ? Value5[Step] : Bits == 6 ? Value6[Step] : Value4[Step];
        return Stored[Step];
    };
    DecodeCase C{Name};
    C.W = 5;
    C.H = 3;
    std::vector<uint32_t> Stored;
    for (int Y = 0; Y < C.H; ++Y)
        for (int X = 0; X < C.W; ++X) {
            uint32_t R8, G8, B8;
            const uint32_t R = Level(RBits, X % 3, R8), G = Level(GBits, Y % 3, G8),
                           B = Level(BBits, (X + Y) % 3, B8);
            C.Expected.push_back(R8 << 16 | G8 << 8 | B8);
            Stored.push_back(R << RShift | G << GShift | B << BShift);
        }
    Dib D = Base;
    D.Width = C.W;
    D.Height = C.H;
    D.Bits = 16;
    D.Pixels = Rows(C.H, [&](int Line) {
        Bytes R;
        for (int X = 0; X < C.W; ++X) Put16(R, Stored[size_t(C.H - 1 - Line) * 5 + size_t(X)]);
        return R;
    });
    C.File = BmpFile(D);
    return C;
}

std::vector<DecodeCase> DecodeCases() {
    std::vector<DecodeCase> Cases;
    Cases.push_back(Indexed("1bit_odd_width", 11, 3, 1, 2));
    Cases.push_back(Indexed("2bit", 7, 3, 2, 4));
    Cases.push_back(Indexed("4bit_full_palette", 5, 3, 4, 16));
    Cases.push_back(Indexed("4bit_short_palette", 5, 3, 4, 3));
    Cases.push_back(Indexed("8bit_row_padding", 3, 4, 8, 6));
    Cases.push_back(Indexed("8bit_v5_header", 6, 2, 8, 9, 124));
    Cases.push_back(Indexed("os2_v1_8bit", 3, 2, 8, 256, 12));
    Cases.push_back(Indexed("os2_v1_1bit", 9, 2, 1, 2, 12));
    // No colour count in this header: the pixel offset says how many entries there are.
    Cases.push_back(Indexed("os2_v1_8bit_short_palette", 5, 3, 8, 5, 12));
    Cases.push_back(Indexed("os2_v1_4bit_short_palette", 7, 2, 4, 3, 12));
    Cases.push_back(Indexed("os2_v2_4bit", 5, 2, 4, 16, 64));

    Dib Rgb;
    Rgb.Bits = 24;
    DecodeCase C = DirectCase("24bit_row_padding", 3, 4, Rgb, Bgr);
    C.Format = pf24bit;
    Cases.push_back(C);
    C = DirectCase("24bit_top_down", 3, 4, Rgb, Bgr, true);
    C.Format = pf24bit;
    Cases.push_back(C);
    Dib Os2 = Rgb;
    Os2.HeaderSize = 12;
    C = DirectCase("os2_v1_24bit", 5, 2, Os2, Bgr);
    C.Format = pf24bit;
    Cases.push_back(C);

    Dib X32;
    X32.Bits = 32;
    C = DirectCase("32bit_keeps_fourth_byte_as_alpha", 4, 3, X32, [](uint32_t P) {
        Bytes B = Bgr(P);
        B.push_back(0xAB);
        return B;
    });
    C.Alpha = 0xAB000000;
    C.Format = pf32bit;
    Cases.push_back(C);
    C = DirectCase(
        "32bit_top_down", 4, 3, X32,
        [](uint32_t P) {
            Bytes B = Bgr(P);
            B.push_back(0);
            return B;
        },
        true);
    C.Alpha = 0;
    C.Format = pf32bit;
    Cases.push_back(C);
    Dib V5 = X32;
    V5.HeaderSize = 124;
    V5.Compression = 3;
    V5.Masks = {0x000000FF, 0x0000FF00, 0x00FF0000}; // red in the first byte
    C = DirectCase("32bit_bitfields_v5", 4, 3, V5, [](uint32_t P) {
        return Bytes{uint8_t(P >> 16), uint8_t(P >> 8), uint8_t(P), 0x5A};
    });
    C.Format = pf32bit;
    Cases.push_back(C);
    Dib Alpha = X32;
    Alpha.Compression = 6;
    Alpha.Masks = {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF};
    C = DirectCase("32bit_alpha_bitfields", 4, 3, Alpha, [](uint32_t P) {
        return Bytes{0x77, uint8_t(P >> 16), uint8_t(P >> 8), uint8_t(P)};
    });
    C.Alpha = 0x77000000;
    C.Format = pf32bit;
    Cases.push_back(C);

    Dib Plain16;
    C = SixteenBit("16bit_555", Plain16, 5, 5, 5, 10, 5, 0);
    C.Format = pf15bit;
    Cases.push_back(C);
    Dib Fields565;
    Fields565.Compression = 3;
    Fields565.Masks = {0xF800, 0x07E0, 0x001F};
    C = SixteenBit("16bit_565_bitfields", Fields565, 5, 6, 5, 11, 5, 0);
    C.Format = pf16bit;
    Cases.push_back(C);
    Dib V4 = Fields565;
    V4.HeaderSize = 108;
    V4.Masks = {0x7C00, 0x03E0, 0x001F};
    C = SixteenBit("16bit_555_v4_header", V4, 5, 5, 5, 10, 5, 0);
    C.Format = pf15bit;
    Cases.push_back(C);
    Dib Fields444;
    Fields444.HeaderSize = 52;
    Fields444.Compression = 3;
    Fields444.Masks = {0x000F, 0x00F0, 0x0F00}; // blue highest
    C = SixteenBit("16bit_444_52_header", Fields444, 4, 4, 4, 0, 4, 8);
    C.Format = pfCustom;
    Cases.push_back(C);

    // Channels wider than 8 bits, rounded to the nearest 8-bit level: a 10-bit level v is
    // v * 255 / 1023 (3 -> 0.75 -> 1, 7 -> 1.74 -> 2, 600 -> 149.56 -> 150), a 16-bit one
    // v * 255 / 65535 (0xC0 -> 0.75 -> 1, 0x182 -> 1.50 -> 2, 0x7FFF -> 127.50 -> 127).
    {
        struct Level {
            uint32_t Stored[3], Eight[3];
        };
        auto Wide = [](const std::string& Name, std::vector<uint32_t> Masks,
                       const std::vector<Level>& Levels) {
            DecodeCase W{Name};
            W.W = int(Levels.size());
            W.H = 1;
            Dib D;
            D.Width = W.W;
            D.Bits = 32;
            D.Compression = 3;
            D.Masks = Masks;
            for (const Level& L : Levels) {
                uint32_t P = 0;
                for (int C = 0; C < 3; ++C) P |= L.Stored[C] << std::countr_zero(Masks[size_t(C)]);
                Put32(D.Pixels, P);
                W.Expected.push_back(L.Eight[0] << 16 | L.Eight[1] << 8 | L.Eight[2]);
            }
            W.File = BmpFile(D);
            W.Format = pf32bit;
            return W;
        };
        Cases.push_back(Wide("32bit_10bit_channels", {0x3FF00000, 0x000FFC00, 0x000003FF},
                             {{{0, 3, 7}, {0, 1, 2}},
                              {{11, 600, 1023}, {3, 150, 255}},
                              {{1023, 0, 3}, {255, 0, 1}},
                              {{7, 11, 600}, {2, 3, 150}}}));
        Cases.push_back(Wide("32bit_16bit_red", {0xFFFF0000, 0x0000FF00, 0x000000FF},
                             {{{0xC0, 0x12, 0x34}, {1, 0x12, 0x34}},
                              {{0x182, 0, 0xFF}, {2, 0, 0xFF}},
                              {{0x7FFF, 1, 2}, {127, 1, 2}},
                              {{0x8080, 3, 4}, {128, 3, 4}},
                              {{0xFFFF, 5, 6}, {255, 5, 6}}}));
    }

    // RLE8, 6x4. Stream, bottom row first: a run and an odd literal run; a full-row run; a
    // delta over the rest of that row and into the top row; a run there; end of bitmap.
    // Skipped pixels take palette entry 0.
    {
        DecodeCase R{"rle8"};
        R.W = 6;
        R.H = 4;
        R.Palette.assign(SomeColors.begin(), SomeColors.begin() + 5);
        const int Grid[4][6] = {
            {0, 0, 4, 4, 0, 0}, {0, 0, 0, 0, 0, 0}, {2, 2, 2, 2, 2, 2}, {1, 1, 1, 2, 3, 1}};
        for (auto& Line : Grid)
            for (int I : Line) R.Expected.push_back(R.Palette[size_t(I)]);
        Dib D;
        D.Width = 6;
        D.Height = 4;
        D.Bits = 8;
        D.Compression = 1;
        D.Palette = R.Palette;
        D.Pixels = {3, 1, 0, 3, 2, 3, 1, 0, 0, 0, 6, 2, 0, 0, 0, 2, 2, 1, 2, 4, 0, 1};
        R.File = BmpFile(D);
        R.Format = pf8bit;
        Cases.push_back(R);
    }
    // RLE4, 5x2: a run of alternating nibbles; then a five-nibble literal padded to four bytes.
    {
        DecodeCase R{"rle4"};
        R.W = 5;
        R.H = 2;
        R.Palette.assign(SomeColors.begin(), SomeColors.begin() + 8);
        const int Grid[2][5] = {{3, 4, 5, 6, 7}, {1, 2, 1, 2, 1}};
        for (auto& Line : Grid)
            for (int I : Line) R.Expected.push_back(R.Palette[size_t(I)]);
        Dib D;
        D.Width = 5;
        D.Height = 2;
        D.Bits = 4;
        D.Compression = 2;
        D.Palette = R.Palette;
        D.Pixels = {5, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0x00, 0, 1};
        R.File = BmpFile(D);
        R.Format = pf4bit;
        Cases.push_back(R);
    }
    // Pixels placed after a gap, where the file header says.
    {
        Dib D = Rgb;
        DecodeCase G = DirectCase("pixel_offset_after_gap", 2, 2, D, Bgr);
        D.Width = 2;
        D.Height = 2;
        D.Pixels = Bytes(G.File.begin() + 54, G.File.end());
        G.File = BmpFile(D, 54 + 10);
        G.Format = pf24bit;
        Cases.push_back(G);
    }
    // Bytes after the pixels that the stated file size counts: a V5 header's ICC profile (its
    // offset from the header in the header) and two bytes of padding at the end of a plain file.
    {
        Dib D = Rgb;
        D.HeaderSize = 124;
        DecodeCase P = DirectCase("icc_profile_after_the_pixels", 3, 2, D, Bgr);
        const Bytes Profile(600, 0x5A);
        Poke32(P.File, 14 + 112, uint32_t(P.File.size() - 14)); // profile data
        Poke32(P.File, 14 + 116, uint32_t(Profile.size()));     // profile size
        P.File.insert(P.File.end(), Profile.begin(), Profile.end());
        Poke32(P.File, 2, uint32_t(P.File.size()));
        P.Format = pf24bit;
        Cases.push_back(P);
        DecodeCase Padded = DirectCase("padding_after_the_pixels", 3, 2, Rgb, Bgr);
        Padded.File.insert(Padded.File.end(), {0, 0});
        Poke32(Padded.File, 2, uint32_t(Padded.File.size()));
        Padded.Format = pf24bit;
        Cases.push_back(Padded);
    }
    return Cases;
}

void PrintTo(const DecodeCase& C, std::ostream* Out) { *Out << C.Name; }

class BmpDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(BmpDecode, GivesThePixelsFormatAndPalette) {
    const DecodeCase& C = GetParam();
    TBmpImage Image = DecodeBmp(C.File.data(), C.File.size());
    ASSERT_TRUE(Image.Pixels);
    ASSERT_EQ(Image.Pixels.Width(), C.W);
    ASSERT_EQ(Image.Pixels.Height(), C.H);
    EXPECT_TRUE(ExactPixelsMatch(Image.Pixels.View(), [&](int X, int Y) {
        return C.Alpha | C.Expected[size_t(Y * C.W + X)];
    }));
    EXPECT_EQ(Image.Format, C.Format);
    EXPECT_EQ(Image.Palette, C.Palette);

    // Checking a file without decoding it tells the same size, format and palette.
    const TBmpImage Info = InspectBmp(C.File.data(), C.File.size());
    EXPECT_TRUE(Info.Pixels.Empty());
    EXPECT_EQ(Info.Width, C.W);
    EXPECT_EQ(Info.Height, C.H);
    EXPECT_EQ(Info.Format, C.Format);
    EXPECT_EQ(Info.Palette, C.Palette);

    // A file is read only as far as its head says the image can need: that much, stating its
    // own size, decodes alike.
    const uint64_t Needed =
        BmpBytesNeeded(C.File.data(), std::min(C.File.size(), BmpHeadSize), C.File.size());
    ASSERT_LE(Needed, C.File.size());
    Bytes Kept(C.File.begin(), C.File.begin() + ptrdiff_t(Needed));
    StateKeptBmpSize(Kept);
    EXPECT_TRUE(TestPixels::ImagesEqual(DecodeBmp(Kept.data(), Kept.size()).Pixels.View(),
                                        Image.Pixels.View()));

    // The bitmap class reads the same file to the same pixels, decoded when they are first
    // needed; what it tells before that is already the file's.
    TBitmap B;
    B.LoadFromStream(C.File);
    EXPECT_EQ(B.Width(), C.W);
    EXPECT_EQ(B.Height(), C.H);
    EXPECT_EQ(B.PixelFormat(), C.Format);
    EXPECT_EQ(B.Palette(), C.Palette.empty() ? StandardPalette(C.Format) : C.Palette);
    EXPECT_TRUE(TestPixels::ImagesEqual(B.Pixels(), Image.Pixels.View()));
}

INSTANTIATE_TEST_SUITE_P(Files, BmpDecode, ::testing::ValuesIn(DecodeCases()),
                         [](const auto& Info) { return Info.param.Name; });

// A small valid 8-bit file (4x2, four palette entries) for the broken variants. Offsets in
// it: file size 2, pixel offset 10, header 14, width 18, height 22, planes 26, bits 28,
// compression 30, colours used 46, palette 54, pixels 70.
Bytes Base8() {
    Dib D;
    D.Width = 4;
    D.Height = 2;
    D.Bits = 8;
    D.Palette = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000};
    D.Pixels = {0, 1, 2, 3, 3, 2, 1, 0};
    return BmpFile(D);
}

Bytes Rle8(const Bytes& Stream) {
    Dib D;
    D.Width = 4;
    D.Height = 2;
    D.Bits = 8;
    D.Compression = 1;
    D.Palette = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000};
    D.Pixels = Stream;
    return BmpFile(D);
}

struct BadCase {
    std::string Name;
    Bytes File;
};

BadCase Mutated(const std::string& Name, const std::function<void(Bytes&)>& Change) {
    Bytes B = Base8();
    Change(B);
    return {Name, B};
}

std::vector<BadCase> BadCases() {
    std::vector<BadCase> Cases;
    Cases.push_back({"empty", {}});
    Cases.push_back(Mutated("shorter_than_file_header", [](Bytes& B) { B.resize(10); }));
    Cases.push_back(Mutated("magic", [](Bytes& B) { B[1] = 'X'; }));
    Cases.push_back(
        Mutated("file_size_beyond_file", [](Bytes& B) { Poke32(B, 2, uint32_t(B.size() + 1)); }));
    Cases.push_back(Mutated("header_size_20", [](Bytes& B) { Poke32(B, 14, 20); }));
    Cases.push_back(Mutated("header_size_past_file", [](Bytes& B) {
        Poke32(B, 14, 124);
        B.resize(14 + 60);
        Poke32(B, 2, 0);
    }));
    Cases.push_back(Mutated("planes_2", [](Bytes& B) { Poke16(B, 26, 2); }));
    for (uint32_t Bits : {0u, 3u, 64u})
        Cases.push_back(
            Mutated("bits_" + std::to_string(Bits), [Bits](Bytes& B) { Poke16(B, 28, Bits); }));
    Cases.push_back(Mutated("rle8_with_4_bits", [](Bytes& B) {
        Poke16(B, 28, 4);
        Poke32(B, 30, 1);
    }));
    Cases.push_back(Mutated("rle4_with_8_bits", [](Bytes& B) { Poke32(B, 30, 2); }));
    Cases.push_back(Mutated("bitfields_with_8_bits", [](Bytes& B) { Poke32(B, 30, 3); }));
    for (uint32_t Compression : {4u, 5u, 99u})
        Cases.push_back(Mutated("compression_" + std::to_string(Compression),
                                [Compression](Bytes& B) { Poke32(B, 30, Compression); }));
    Cases.push_back(Mutated("width_0", [](Bytes& B) { Poke32(B, 18, 0); }));
    Cases.push_back(Mutated("width_negative", [](Bytes& B) { Poke32(B, 18, uint32_t(-4)); }));
    Cases.push_back(Mutated("height_0", [](Bytes& B) { Poke32(B, 22, 0); }));
    Cases.push_back(
        Mutated("height_int32_min", [](Bytes& B) { Poke32(B, 22, uint32_t(INT32_MIN)); }));
    Cases.push_back(Mutated("absurd_dimensions", [](Bytes& B) {
        Poke32(B, 18, 100000);
        Poke32(B, 22, 100000);
    }));
    Cases.push_back(Mutated("one_row_over_the_pixel_cap", [](Bytes& B) {
        Poke32(B, 18, 8192);
        Poke32(B, 22, uint32_t(-8193));
    }));
    Cases.push_back(Mutated("at_the_pixel_cap_without_the_pixels", [](Bytes& B) {
        Poke32(B, 18, 8192);
        Poke32(B, 22, 8192);
    }));
    Cases.push_back(Mutated("wide_and_flat_without_the_pixels", [](Bytes& B) {
        Poke32(B, 18, 64 * 1024 * 1024);
        Poke32(B, 22, 1);
    }));
    Cases.push_back(
        Mutated("offset_past_file", [](Bytes& B) { Poke32(B, 10, uint32_t(B.size() + 100)); }));
    Cases.push_back(
        Mutated("offset_at_end_of_file", [](Bytes& B) { Poke32(B, 10, uint32_t(B.size())); }));
    Cases.push_back(Mutated("offset_inside_header", [](Bytes& B) { Poke32(B, 10, 20); }));
    Cases.push_back(Mutated("offset_inside_palette", [](Bytes& B) { Poke32(B, 10, 58); }));
    Cases.push_back(
        Mutated("palette_larger_than_bits_allow", [](Bytes& B) { Poke32(B, 46, 300); }));
    Cases.push_back(Mutated("palette_past_pixel_offset", [](Bytes& B) { Poke32(B, 46, 200); }));
    Cases.push_back(Mutated("truncated_pixels", [](Bytes& B) {
        B.pop_back();
        Poke32(B, 2, 0);
    }));
    Cases.push_back(Mutated("palette_index_out_of_range", [](Bytes& B) { B[72] = 4; }));
    {
        Dib D;
        D.Width = 8;
        D.Height = 1;
        D.Bits = 1;
        D.Palette = {0x000000};
        D.Pixels = {0x01, 0, 0, 0}; // the last pixel uses index 1
        Cases.push_back({"1bit_index_past_one_entry_palette", BmpFile(D)});
    }
    Cases.push_back({"rle8_run_past_row_end", Rle8({5, 1, 0, 1})});
    Cases.push_back({"rle8_literal_past_row_end", Rle8({2, 1, 0, 3, 1, 2, 3, 0, 0, 1})});
    Cases.push_back({"rle8_delta_past_row_end", Rle8({0, 2, 5, 0, 0, 1})});
    Cases.push_back({"rle8_delta_past_last_row", Rle8({0, 2, 0, 3, 0, 1})});
    Cases.push_back({"rle8_rows_past_last_row", Rle8({0, 0, 0, 0, 0, 0, 0, 1})});
    Cases.push_back({"rle8_run_on_row_past_image", Rle8({0, 0, 0, 0, 1, 1, 0, 1})});
    Cases.push_back({"rle8_without_end_of_bitmap", Rle8({4, 1, 0, 0, 4, 2})});
    Cases.push_back({"rle8_truncated_literal", Rle8({0, 4, 1, 2})});
    Cases.push_back({"rle8_truncated_delta", Rle8({0, 2, 1})});
    // A delta that moves nowhere could make a stream of any length for a tiny image.
    Cases.push_back({"rle8_delta_of_nothing", Rle8({2, 1, 0, 2, 0, 0, 0, 1})});
    Cases.push_back({"rle8_index_out_of_range", Rle8({2, 9, 0, 1})});
    Cases.push_back({"rle8_literal_index_out_of_range", Rle8({0, 3, 1, 2, 7, 0, 0, 1})});
    {
        Bytes B = Rle8({2, 1, 0, 1});
        Poke32(B, 22, uint32_t(-2));
        Cases.push_back({"rle8_top_down", B});
    }
    // Small files that claim a large image and fail late in their pixel data: nothing is
    // allocated for the image before the whole stream or every index is checked.
    Cases.push_back({"rle8_8192x8192_cut_before_its_end", RleSkipFile(8192, 8192, {})});
    Cases.push_back({"rle8_8192x8192_index_out_of_range_at_its_end",
                     RleSkipFile(8192, 8192, {5, 2, 0, 1})}); // entry 2 of 2
    {
        Dib D;
        D.Width = 2048;
        D.Height = 1024;
        D.Bits = 8;
        D.Palette = {0x000000, 0xFFFFFF};
        D.Pixels.assign(2048 * 1024, 1);
        D.Pixels.back() = 2;
        Cases.push_back({"8bit_2048x1024_index_out_of_range_at_its_end", BmpFile(D)});
    }
    {
        Dib D;
        D.Width = 5;
        D.Height = 1;
        D.Bits = 4;
        D.Compression = 2;
        D.Palette = {0, 1, 2, 3};
        D.Pixels = {6, 0x12, 0, 1};
        Cases.push_back({"rle4_run_past_row_end", BmpFile(D)});
    }
    {
        Dib D;
        D.Width = 1;
        D.Height = 1;
        D.Bits = 16;
        D.Compression = 3;
        D.Masks = {0xF0F0, 0x0F00, 0x000F};
        D.Pixels = {0, 0, 0, 0};
        Cases.push_back({"bitfields_mask_with_a_gap", BmpFile(D)});
        D.Masks = {0x1F0000, 0x07E0, 0x001F};
        Cases.push_back({"bitfields_16bit_mask_past_16_bits", BmpFile(D)});
        D.Masks = {}; // the pixels follow the header where the masks belong
        Cases.push_back({"bitfields_masks_missing", BmpFile(D)});
    }
    {
        Dib D;
        D.HeaderSize = 64;
        D.Width = 1;
        D.Height = 1;
        D.Bits = 32;
        D.Compression = 3; // Huffman coding in this header
        D.Pixels = {1, 2, 3, 0};
        Cases.push_back({"os2_v2_huffman", BmpFile(D)});
    }
    {
        Dib D;
        D.HeaderSize = 12;
        D.Width = 2;
        D.Height = 1;
        D.Bits = 8;
        D.Pixels = {0, 0, 0, 0};
        Cases.push_back({"os2_v1_8bit_without_a_palette", BmpFile(D)});
    }
    {
        Dib D;
        D.HeaderSize = 12;
        D.Width = 0;
        D.Height = 1;
        D.Bits = 24;
        D.Pixels = {1, 2, 3, 0};
        Cases.push_back({"os2_v1_width_0", BmpFile(D)});
    }
    return Cases;
}

void PrintTo(const BadCase& C, std::ostream* Out) { *Out << C.Name; }

class BmpReject : public ::testing::TestWithParam<BadCase> {};

TEST_P(BmpReject, FailsWithoutALargeAllocationAndEmptiesTheBitmap) {
    const Bytes& File = GetParam().File;
    {
        AllocationWatch Watch;
        EXPECT_THROW(DecodeBmp(File.data(), File.size()), EInvalidGraphic);
        EXPECT_THROW(InspectBmp(File.data(), File.size()), EInvalidGraphic);
        if (Watch.Supported()) {
            EXPECT_LT(Watch.LargestAllocation(), size_t(1) << 20);
        }
    }
    TBitmap B;
    B.SetSize(3, 3);
    if (File.empty()) {
        // An empty stream stands for an empty bitmap, as picture data stores one.
        EXPECT_NO_THROW(B.LoadFromStream(File));
    } else {
        EXPECT_THROW(B.LoadFromStream(File), EInvalidGraphic);
    }
    EXPECT_TRUE(B.Empty());
    EXPECT_TRUE(B.Pixels().Empty());
}

INSTANTIATE_TEST_SUITE_P(Files, BmpReject, ::testing::ValuesIn(BadCases()),
                         [](const auto& Info) { return Info.param.Name; });

// A coding the reader does not decode is named in the error, also where the bit count is 0 as
// in JPEG and PNG images.
TEST(BmpReject, NamesTheCompressionItDoesNotDecode) {
    const struct {
        uint32_t HeaderSize, Compression;
        uint16_t Bits;
        const char* Named;
    } Cases[] = {
        {40, 4, 0, "JPEG compression"},       {40, 5, 0, "PNG compression"},
        {124, 4, 0, "JPEG compression"},      {108, 5, 0, "PNG compression"},
        {64, 3, 1, "Huffman 1D compression"}, {64, 4, 24, "RLE24 compression"},
        {40, 99, 8, "compression 99"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Named);
        Dib D;
        D.HeaderSize = C.HeaderSize;
        D.Bits = C.Bits;
        D.Compression = C.Compression;
        D.Pixels = {0xFF, 0xD8, 0xFF, 0xE0};
        const Bytes File = BmpFile(D);
        try {
            DecodeBmp(File.data(), File.size());
            ADD_FAILURE() << "read";
        } catch (const EInvalidGraphic& E) {
            EXPECT_NE(std::string(E.what()).find(C.Named), std::string::npos) << E.what();
        }
    }
}

TEST(BmpDecode, ACallerMayLowerThePixelCap) {
    const Bytes Small = Base8(); // 4 x 2
    EXPECT_THROW(DecodeBmp(Small.data(), Small.size(), 7), EInvalidGraphic);
    EXPECT_FALSE(DecodeBmp(Small.data(), Small.size(), 8).Pixels.Empty());
    // Not raise it.
    const Bytes Big = RleSkipFile(8192, 8193);
    EXPECT_THROW(DecodeBmp(Big.data(), Big.size(), BmpMaxPixels * 2), EInvalidGraphic);
}

TEST(BmpReject, TheBaseOfTheBrokenFilesIsValid) {
    const Bytes B = Base8();
    TBmpImage Image = DecodeBmp(B.data(), B.size());
    ASSERT_TRUE(Image.Pixels);
    EXPECT_EQ(TestPixels::GetPixel(Image.Pixels.View(), 1, 1), 0x0000FFu);
    const Bytes R = Rle8({4, 1, 0, 0, 4, 2, 0, 1});
    EXPECT_NO_THROW(DecodeBmp(R.data(), R.size()));
    const Bytes Skip = RleSkipFile(300, 600);
    EXPECT_NO_THROW(DecodeBmp(Skip.data(), Skip.size()));
}

// A picture with many colours, whose pixels differ in every channel.
void Paint(TBitmap& B, int W, int H) {
    B.SetSize(W, H);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            B.Canvas()->SetPixel(
                X, Y, RGB(uint8_t(X * 37 + 3), uint8_t(Y * 53 + 200), uint8_t((X + Y) * 29)));
}

struct RoundTrip {
    TPixelFormat Format;
    int FileBits;
    TPixelFormat Reloaded;
};

class BmpRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(BmpRoundTrip, WritesTheFormatsDepthAndReadsBackTheSamePixels) {
    const RoundTrip& R = GetParam();
    TBitmap B;
    Paint(B, 7, 5); // odd width: every depth needs row padding
    B.SetPixelFormat(R.Format);
    TPixelImage Before = TestPixels::CopyOf(B.Pixels());

    std::vector<uint8_t> File;
    B.SaveToStream(File);
    ASSERT_GE(File.size(), 54u);
    EXPECT_EQ(File[0], 'B');
    EXPECT_EQ(File[28] | File[29] << 8, R.FileBits);
    EXPECT_EQ(File[30] | File[31] << 8 | File[32] << 16 | File[33] << 24, 0); // BI_RGB

    TBitmap Back;
    Back.LoadFromStream(File);
    EXPECT_TRUE(TestPixels::ImagesEqual(Back.Pixels(), Before.View()));
    EXPECT_EQ(Back.PixelFormat(), R.Reloaded);
    if (R.FileBits <= 8) {
        EXPECT_EQ(Back.Palette(), B.Palette());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, BmpRoundTrip,
    ::testing::Values(RoundTrip{pf1bit, 1, pf1bit}, RoundTrip{pf4bit, 4, pf4bit},
                      RoundTrip{pf8bit, 8, pf8bit}, RoundTrip{pf15bit, 24, pf24bit},
                      RoundTrip{pf16bit, 24, pf24bit}, RoundTrip{pf24bit, 24, pf24bit},
                      RoundTrip{pf32bit, 32, pf32bit}, RoundTrip{pfDevice, 24, pf24bit}));

TEST(BmpEncode, KeepsAFilesOwnPaletteAndMapsStrayColoursToTheNearestEntry) {
    // A 4-bit file with a palette of its own.
    const DecodeCase C = Indexed("custom", 5, 3, 4, 16);
    TBitmap B;
    B.LoadFromStream(C.File);
    ASSERT_EQ(B.PixelFormat(), pf4bit);
    // A colour close to palette entry 5 (0x123456) but not in the palette.
    B.Canvas()->SetPixel(0, 0, RGB(0x14, 0x33, 0x57));
    std::vector<uint8_t> File;
    B.SaveToStream(File);
    TBitmap Back;
    Back.LoadFromStream(File);
    EXPECT_EQ(Back.Palette(), C.Palette);
    EXPECT_TRUE(PixelsMatch(Back.Pixels(), [&](int X, int Y) {
        return X == 0 && Y == 0 ? 0x123456u : C.Expected[size_t(Y * C.W + X)];
    }));
}

TEST(BmpEncode, AnEmptyBitmapWritesNothing) {
    TBitmap B;
    std::vector<uint8_t> File{1, 2, 3};
    B.SaveToStream(File);
    EXPECT_TRUE(File.empty());
    B.SetWidth(5); // a width without a height holds no pixels either
    EXPECT_TRUE(EncodeBmp(B.Pixels(), B.PixelFormat(), B.Palette()).empty());
}

} // namespace

// A 32-bit picture keeps its fourth byte: the bitmap holds it as each pixel's alpha (straight,
// the colour under alpha 0 as stored) and saves the file byte for byte as it was read, while it
// draws opaque in the colours stored, whatever the alpha, all zero included.
TEST(BmpAlpha, A32BitPictureSavesAsReadAndDrawsOpaque) {
    struct TAlphaCase {
        const char* Name;
        uint8_t (*Alpha)(int X, int Y);
    };
    const TAlphaCase Cases[] = {
        {"all_zero", [](int, int) -> uint8_t { return 0; }},
        {"all_opaque", [](int, int) -> uint8_t { return 0xFF; }},
        {"mixed", [](int X, int Y) -> uint8_t { return uint8_t((X * 3 + Y) % 4 * 85); }},
    };
    for (const TAlphaCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const int W = 5, H = 3;
        Dib D;
        D.Width = W;
        D.Height = H;
        D.Bits = 32;
        D.Pixels = Rows(H, [&](int Line) {
            Bytes R;
            for (int X = 0; X < W; ++X) {
                const Bytes P = Bgr(Direct(X, H - 1 - Line));
                R.insert(R.end(), P.begin(), P.end());
                R.push_back(C.Alpha(X, H - 1 - Line));
            }
            return R;
        });
        Bytes File = BmpFile(D);
        Poke32(File, 38, 3780); // the resolution the encoder states (96 dpi)
        Poke32(File, 42, 3780);

        TBitmap B;
        B.LoadFromStream(File);
        EXPECT_EQ(B.PixelFormat(), pf32bit);
        EXPECT_TRUE(ExactPixelsMatch(B.Pixels(), [&](int X, int Y) {
            return uint32_t(C.Alpha(X, Y)) << 24 | Direct(X, Y);
        }));
        std::vector<uint8_t> Saved;
        B.SaveToStream(Saved);
        EXPECT_EQ(Saved, File);

        TPixelImage Target = TestPixels::MakeImage(W + 2, H + 2, 0x203040);
        TCanvas Canvas;
        Canvas.Bind(Target.View(), {}, Rect(0, 0, W + 2, H + 2));
        Canvas.Draw(1, 1, &B);
        EXPECT_TRUE(PixelsMatch(Target.View(), [&](int X, int Y) {
            return X >= 1 && Y >= 1 && X <= W && Y <= H ? Direct(X - 1, Y - 1) : 0x203040u;
        }));
        // Stretched and as a brush's pattern alike.
        Canvas.StretchDraw(Rect(0, 0, W * 2, H * 2), &B);
        EXPECT_TRUE(PixelsMatch(Target.View(), [&](int X, int Y) { return Direct(X / 2, Y / 2); }));
        Canvas.Brush()->SetBitmap(&B);
        Canvas.FillRect(Rect(0, 0, W + 2, H + 2));
        EXPECT_TRUE(PixelsMatch(Target.View(), [&](int X, int Y) { return Direct(X % W, Y % H); }));
    }
}
