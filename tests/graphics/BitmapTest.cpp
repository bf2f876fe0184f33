/*
 * Exercises TBitmap through its public calls: resizing, drawing on its canvas, pixel formats, the
 * transparent colour, loading and saving, and the stored Data property. Several tests fill a small
 * bitmap with a pattern that gives each position its own colour, act on it and compare the pixels
 * with the pattern again, so a pixel that moved or was lost shows up. The file tests write what
 * they load under temporary names and remove it at the end. A load that fails is expected to leave
 * the bitmap empty.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "NamedPipe.h"
#include "TestPixels.h"
#include "core/Exception.h"
#include "core/PropInfo.h"
#include "graphics/Bitmap.h"
#include "graphics/BmpCodec.h"
#include "graphics/ImageFiles.h"

using TestPixels::GetPixel;
using TestPixels::PixelsMatch;

namespace {

// Red follows from X, green from Y and blue from both, so no two positions share a colour while X
// is 0 to 8 and Y is 0 to 7. Pattern(2, 1) is 0x3E0000 + 0x2300 + 3 * 0x11 = 0x3E2333.
uint32_t Pattern(int X, int Y) {
    return uint32_t(X * 0x1F0000 + Y * 0x002300 + (X ^ Y) * 0x11) & 0xFFFFFF;
}

void Fill(TBitmap& B, int W, int H, uint32_t (*F)(int, int) = Pattern) {
    std::vector<uint32_t> Pixels;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) Pixels.push_back(F(X, Y));
    B.SetImage(TestPixels::ImageFrom(W, H, Pixels), pf24bit);
}

std::string TempPath(const std::string& Name) {
    return ::testing::TempDir() + "korvel_gfx_" + std::to_string(::getpid()) + "_" + Name;
}

// The stream is a temporary, so the file is closed when the call returns and can be loaded at
// once.
void WriteFile(const std::string& Path, const std::vector<uint8_t>& Bytes) {
    std::ofstream(Path, std::ios::binary)
        .write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
}

TEST(Bitmap, ResizingKeepsThePixelsThatFitAndAddsWhite) {
    TBitmap B;
    Fill(B, 5, 4);
    B.SetSize(7, 3);
    EXPECT_TRUE(
        PixelsMatch(B.Pixels(), [](int X, int Y) { return X < 5 ? Pattern(X, Y) : 0xFFFFFFu; }));
    B.SetWidth(2);
    // Row 3 was cut off by the resize to 7 by 3 and comes back white: what a smaller size drops is
    // gone.
    B.SetHeight(6);
    ASSERT_EQ(B.Width(), 2);
    ASSERT_EQ(B.Height(), 6);
    EXPECT_TRUE(
        PixelsMatch(B.Pixels(), [](int X, int Y) { return Y < 3 ? Pattern(X, Y) : 0xFFFFFFu; }));

    // A width alone holds no pixels; the height given later completes the size.
    TBitmap C;
    C.SetWidth(4);
    EXPECT_TRUE(C.Empty());
    EXPECT_TRUE(C.Pixels().Empty());
    C.SetHeight(2);
    ASSERT_FALSE(C.Pixels().Empty());
    EXPECT_EQ(C.Pixels().Width, 4);
    // A negative side empties the bitmap instead of raising an error.
    C.SetSize(-3, 5);
    EXPECT_TRUE(C.Empty());
}

TEST(Bitmap, ItsCanvasFollowsTheImageAcrossResizesAndLoads) {
    TBitmap B;
    B.SetSize(3, 3);
    TCanvas* C = B.Canvas();
    B.SetSize(10, 8);
    EXPECT_EQ(B.Canvas(), C);
    C->Brush()->SetColor(clRed);
    // The canvas was taken at 3 by 3. Had it stayed on those pixels, this fill, clipped to the
    // bitmap, would not turn all 10 by 8 red.
    C->FillRect(Rect(0, 0, 100, 100));
    EXPECT_TRUE(PixelsMatch(B.Pixels(), [](int, int) { return 0xFF0000u; }));
    B.SetSize(0, 0);
    C->FillRect(Rect(0, 0, 100, 100)); // bound to nothing now
    EXPECT_TRUE(C->Target().Empty());
}

TEST(Bitmap, SettingTheCurrentFormatChangesNothing) {
    TBitmap B;
    Fill(B, 6, 4);
    B.SetPixelFormat(pf8bit);
    // The same buffer address afterwards shows that the pixels were not even converted into an
    // equal copy.
    const uint32_t* Before = B.Pixels().Pixels;
    TPixelImage Pixels = TestPixels::CopyOf(B.Pixels());
    int Changes = 0;
    B.OnChange = [&] { ++Changes; };
    ImageFiles::AllocationWatch Watch;
    B.SetPixelFormat(pf8bit);
    if (Watch.Supported()) {
        EXPECT_EQ(Watch.LargestAllocation(), 0u);
    }
    EXPECT_EQ(B.Pixels().Pixels, Before);
    EXPECT_EQ(Changes, 0);
    EXPECT_TRUE(TestPixels::ImagesEqual(B.Pixels(), Pixels.View()));
}

TEST(Bitmap, FormatConversionsKeepOrReduceColoursAsTheFormatSays) {
    // 24 and 32 bits keep every colour.
    for (TPixelFormat F : {pf32bit, pf24bit, pfDevice, pf32bit}) {
        TBitmap B;
        Fill(B, 6, 4);
        B.SetPixelFormat(F);
        EXPECT_TRUE(PixelsMatch(B.Pixels(), Pattern)) << F;
        EXPECT_TRUE(B.Palette().empty());
    }

    // 15 and 16 bits: colours that differ only in dropped low bits become one; 16 bits keeps
    // one more bit of green.
    auto Reduce = [](TPixelFormat F, uint32_t P) {
        TBitmap B;
        B.SetSize(1, 1);
        B.Canvas()->SetPixel(0, 0, PixelToColor(P));
        B.SetPixelFormat(F);
        return GetPixel(B.Pixels(), 0, 0);
    };
    // Five bits drop the low three: F8 and FF both become 31, while F0 becomes 30. With six bits
    // for green, F8 becomes 62 and FC 63, so the 16-bit format tells them apart.
    EXPECT_EQ(Reduce(pf15bit, 0x0000F8), Reduce(pf15bit, 0x0000FF));
    EXPECT_EQ(Reduce(pf15bit, 0x00F800), Reduce(pf15bit, 0x00FC00));
    EXPECT_NE(Reduce(pf16bit, 0x00F800), Reduce(pf16bit, 0x00FC00));
    EXPECT_NE(Reduce(pf15bit, 0x0000F0), Reduce(pf15bit, 0x0000F8));
    for (TPixelFormat F : {pf15bit, pf16bit}) {
        EXPECT_EQ(Reduce(F, 0x000000), 0x000000u);
        // Full channels must come back as FF, not as F8 with the dropped bits left at zero.
        EXPECT_EQ(Reduce(F, 0xFFFFFF), 0xFFFFFFu);
        EXPECT_EQ(Reduce(F, 0xFF0000), 0xFF0000u);
    }

    // Indexed formats: the nearest entry of the standard palette.
    struct Case {
        TPixelFormat Format;
        uint32_t In, Out;
        size_t PaletteSize;
    };
    for (const Case C :
         {Case{pf1bit, 0x303030, 0x000000, 2}, Case{pf1bit, 0xC0D0B0, 0xFFFFFF, 2},
          Case{pf4bit, 0x7F0003, 0x800000, 16}, Case{pf4bit, 0xFE01FF, 0xFF00FF, 16},
          Case{pf8bit, 0x336699, 0x336699, 256}, Case{pf8bit, 0x346598, 0x336699, 256},
          Case{pf8bit, 0x787878, 0x767676, 256}}) {
        TBitmap B;
        B.SetSize(2, 1);
        B.Canvas()->SetPixel(1, 0, PixelToColor(C.In));
        B.SetPixelFormat(C.Format);
        EXPECT_EQ(GetPixel(B.Pixels(), 1, 0), C.Out) << C.Format << " " << TestPixels::Hex(C.In);
        EXPECT_EQ(B.Palette().size(), C.PaletteSize);
        // The palette is the format's standard one, not one built from the colours in the image.
        EXPECT_EQ(B.Palette(), StandardPalette(C.Format));
    }
}

TEST(Bitmap, TransparentColourAutoFixedAndCopied) {
    TBitmap B;
    EXPECT_EQ(B.TransparentColor(), clDefault);
    Fill(B, 4, 3);
    EXPECT_EQ(B.TransparentMode(), tmAuto);
    EXPECT_EQ(B.TransparentColor(), PixelToColor(Pattern(0, 2))); // bottom-left
    // Automatic mode follows the corner pixel as it is now, so painting it changes the answer.
    B.Canvas()->SetPixel(0, 2, clLime);
    EXPECT_EQ(B.TransparentColor(), clLime);

    B.SetTransparentColor(clRed);
    EXPECT_EQ(B.TransparentMode(), tmFixed);
    EXPECT_EQ(B.TransparentColor(), clRed);
    B.SetTransparentMode(tmAuto);
    EXPECT_EQ(B.TransparentColor(), clLime);
    B.SetTransparentMode(tmFixed); // fixes the colour it had
    B.Canvas()->SetPixel(0, 2, clBlue);
    EXPECT_EQ(B.TransparentColor(), clLime);
    B.SetTransparentColor(clDefault);
    EXPECT_EQ(B.TransparentMode(), tmAuto);

    // Each setting checked on the copy is first moved off its default, so one that Assign missed
    // would show.
    B.SetTransparentColor(clAqua);
    B.SetTransparent(true);
    B.SetPixelFormat(pf32bit);
    TBitmap Copy;
    Copy.Assign(&B);
    EXPECT_TRUE(Copy.Transparent());
    EXPECT_EQ(Copy.TransparentColor(), clAqua);
    EXPECT_EQ(Copy.TransparentMode(), tmFixed);
    EXPECT_EQ(Copy.PixelFormat(), pf32bit);
    EXPECT_TRUE(TestPixels::ImagesEqual(Copy.Pixels(), B.Pixels()));
    EXPECT_NE(Copy.Pixels().Pixels, B.Pixels().Pixels);
    B.Canvas()->SetPixel(1, 1, clWhite); // the copy has pixels of its own
    EXPECT_EQ(GetPixel(Copy.Pixels(), 1, 1), Pattern(1, 1));

    // An empty source gives the settings of a new bitmap.
    TBitmap Empty;
    Copy.Assign(&Empty);
    EXPECT_TRUE(Copy.Empty());
    EXPECT_FALSE(Copy.Transparent());
    EXPECT_EQ(Copy.TransparentMode(), tmAuto);
    EXPECT_EQ(Copy.TransparentColor(), clDefault);
    EXPECT_EQ(Copy.PixelFormat(), pfDevice);
    B.Assign(nullptr);
    EXPECT_TRUE(B.Empty());
    EXPECT_FALSE(B.Transparent());
}

TEST(Bitmap, LoadFromFileMapsBackslashesAndFailsCleanly) {
    TBitmap Source;
    Fill(Source, 3, 2);
    std::vector<uint8_t> Bytes;
    Source.SaveToStream(Bytes);
    const std::string Dir = TempPath("dir");
    ASSERT_EQ(::mkdir(Dir.c_str(), 0700), 0);
    WriteFile(Dir + "/good.bmp", Bytes);
    WriteFile(Dir + "/bad.bmp", {'B', 'M', 1, 2, 3});
    WriteFile(Dir + "/empty.bmp", {});

    TBitmap B;
    // On Linux a backslash is an ordinary character in a name, so this file is found only if it is
    // turned into a slash.
    B.LoadFromFile(Dir + "\\good.bmp");
    EXPECT_TRUE(TestPixels::ImagesEqual(B.Pixels(), Source.Pixels()));

    // B holds a picture before this load and the next two, so Empty() afterwards shows that the
    // failure cleared it.
    EXPECT_THROW(B.LoadFromFile(Dir + "/missing.bmp"), EFOpenError);
    EXPECT_TRUE(B.Empty());
    B.LoadFromFile(Dir + "/good.bmp");
    EXPECT_THROW(B.LoadFromFile(Dir + "/bad.bmp"), EInvalidGraphic);
    EXPECT_TRUE(B.Empty());
    B.LoadFromFile(Dir + "/good.bmp");
    EXPECT_THROW(B.LoadFromFile(Dir + "/empty.bmp"), EInvalidGraphic);
    EXPECT_TRUE(B.Empty());
    EXPECT_THROW(B.LoadFromFile(Dir), EFOpenError); // a directory

    for (const char* Name : {"/good.bmp", "/bad.bmp", "/empty.bmp"})
        std::remove((Dir + Name).c_str());
    ::rmdir(Dir.c_str());
}

TEST(Bitmap, LoadFromFileTakesBytesAfterThePixelsThatTheStatedSizeCounts) {
    // The demo's background, read whole from a stream, against the same file with bytes after
    // its pixels, read from disk as a skin piece is: as far as its head says the image reaches.
    std::ifstream In(KORVEL_SOURCE_DIR "/demo/pak2/Background.bmp", std::ios::binary);
    const std::vector<uint8_t> Original{std::istreambuf_iterator<char>(In), {}};
    // The two BMP headers take 14 + 40 = 54 bytes, so a longer file shows that the demo's picture
    // was found and read.
    ASSERT_GT(Original.size(), 54u);
    TBitmap Whole;
    Whole.LoadFromStream(Original);
    // Overwrites the file size in the BMP header: four bytes from offset 2, lowest first, so
    // 0x1234 is stored as 34 12 00 00.
    auto Stated = [](std::vector<uint8_t>& B, uint32_t Size) {
        for (int I = 0; I < 4; ++I) B[size_t(2 + I)] = uint8_t(Size >> (8 * I));
    };
    struct Case {
        const char* Name;
        size_t Appended;  // bytes after the pixels
        int64_t SizeSaid; // the stated size less the file's (what it counts of the bytes)
        bool Read;
    } Cases[] = {
        {"two bytes, counted", 2, 0, true},
        {"a profile's 4 KB, counted", 4096, 0, true},
        {"two bytes, not counted", 2, -2, true},
        {"a stated size past the end", 0, 1, false},
        {"a stated size past the appended bytes", 2, 1, false},
    };
    const std::string Path = TempPath("after.bmp");
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::vector<uint8_t> File = Original;
        File.resize(File.size() + C.Appended, 0x5A);
        // For an original of N bytes, two appended but not counted state N + 2 - 2 = N, which is
        // accepted. The stated size may fall short of the file but not pass its end: N + 1 with
        // nothing appended and N + 3 with two appended are both refused.
        Stated(File, uint32_t(int64_t(File.size()) + C.SizeSaid));
        WriteFile(Path, File);
        TBitmap B;
        if (!C.Read) {
            EXPECT_THROW(B.LoadFromFile(Path, BmpMaxPixels), EInvalidGraphic);
            EXPECT_TRUE(B.Empty());
            continue;
        }
        EXPECT_NO_THROW(B.LoadFromFile(Path, BmpMaxPixels));
        EXPECT_TRUE(TestPixels::ImagesEqual(B.Pixels(), Whole.Pixels()));
    }
    std::remove(Path.c_str());
}

TEST(Bitmap, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
    const std::string Pipe = TempPath("pipe.bmp");
    ASSERT_EQ(::mkfifo(Pipe.c_str(), 0600), 0);
    TBitmap B;
    Fill(B, 2, 2);
    // Opening a pipe for reading normally blocks until some process opens it for writing, so the
    // load runs under a helper that tells whether it came back without one.
    EXPECT_TRUE(NamedPipe::ReturnsWithoutAWriter(
        Pipe, [&] { EXPECT_THROW(B.LoadFromFile(Pipe), EFOpenError); }));
    EXPECT_TRUE(B.Empty());
    std::remove(Pipe.c_str());
}

TEST(Bitmap, RefusesAHugeFileBeforeReadingIt) {
    // A sparse file: large on paper, no disk space.
    const std::string Path = TempPath("huge.bmp");
    { std::ofstream(Path, std::ios::binary) << "BM"; }
    // Growing the file this way leaves a hole, and one byte over the limit is the smallest size
    // that must be refused.
    ASSERT_EQ(::truncate(Path.c_str(), MaxGraphicFileSize + 1), 0);
    TBitmap B;
    Fill(B, 2, 2);
    {
        ImageFiles::AllocationWatch Watch;
        EXPECT_THROW(B.LoadFromFile(Path), EInvalidGraphic);
        if (Watch.Supported()) {
            // With less than 1 MiB asked for at a time, the file was refused for its size and not
            // after being read into memory.
            EXPECT_LT(Watch.LargestAllocation(), size_t(1) << 20);
        }
    }
    EXPECT_TRUE(B.Empty());
    std::remove(Path.c_str());
}

TEST(Bitmap, DataPropertyRoundTripsThePixels) {
    TBitmap B;
    Fill(B, 5, 3);
    const TPropInfo* Data = TBitmap::StaticClassInfo().FindProp("Data");
    ASSERT_NE(Data, nullptr);
    const std::vector<uint8_t> Bytes = Data->GetData(&B);
    TBitmap C;
    Data->SetData(&C, Bytes);
    EXPECT_TRUE(TestPixels::ImagesEqual(C.Pixels(), B.Pixels()));
    // The property reports bad bytes as EReadError, where loading a file gives EInvalidGraphic.
    EXPECT_THROW(Data->SetData(&C, {'B', 'M', 0}), EReadError);
    EXPECT_TRUE(C.Empty());
    // No bytes mean an empty bitmap, not an error, and an empty bitmap gives no bytes in return.
    Data->SetData(&C, {});
    EXPECT_TRUE(C.Empty());
    EXPECT_TRUE(Data->GetData(&C).empty());
}

TEST(Bitmap, DrawingOntoItselfReadsTheOldPixels) {
    TBitmap B;
    Fill(B, 8, 6);
    // Source and target overlap. Target (3, 2) must take the original colour of (6, 4), and pixels
    // outside the 4 by 3 corner stay as they were.
    B.Canvas()->StretchDraw(Rect(0, 0, 4, 3), &B); // halve into the top-left quarter
    EXPECT_TRUE(PixelsMatch(B.Pixels(), [](int X, int Y) {
        return X < 4 && Y < 3 ? Pattern(X * 2, Y * 2) : Pattern(X, Y);
    }));
}

} // namespace
