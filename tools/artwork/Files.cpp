/*
 * Carries images through the project's encoders into file bytes, and moves bytes and text to and
 * from the disk. The encoders here first turn the 8-bit pixels into an opaque TPixelImage.
 * RequireBmp reads header fields back out of finished bytes, so it checks what will be stored and
 * not what was asked for. A failed check, like a file that cannot be read or written, ends in an
 * exception.
 */
#include "Files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "graphics/Bitmap.h"
#include "graphics/BmpCodec.h"
#include "graphics/Icon.h"
#include "graphics/Pixels.h"

namespace artwork {

namespace fs = std::filesystem;

namespace {

// The bytes of one row of a BMP file of W pixels at Bits bits each.
std::uint32_t RowBytes(int W, int Bits) { return std::uint32_t((W * Bits + 31) / 32 * 4); }

// The pixels as the class layer's, opaque, the form a TBitmap holds.
TPixelImage ImageOf(const TPixels& P) {
    TPixelImage S(P.W, P.H);
    for (int Y = 0; Y < P.H; ++Y) {
        std::uint32_t* Line = S.Row(Y);
        for (int X = 0; X < P.W; ++X) {
            const TRgb8 C = P.At(X, Y);
            Line[X] = OpaqueAlpha | std::uint32_t(C.R) << 16 | std::uint32_t(C.G) << 8 | C.B;
        }
    }
    return S;
}

// The stored artwork carries 72 dpi in its BMP headers.
constexpr std::uint32_t ArtworkPixelsPerMetre = 2835;

} // namespace

void Require(bool Ok, const std::string& What) {
    if (!Ok) throw std::runtime_error("check failed: " + What);
}

std::vector<std::uint8_t> EncodeBmp24(const TPixels& P) {
    return EncodeBmp(ImageOf(P).View(), pf24bit, {}, ArtworkPixelsPerMetre);
}

std::vector<std::uint8_t> EncodeBmp8(const TIndexed& Img) {
    std::vector<std::uint32_t> Palette;
    for (const TRgb8& C : Img.Palette)
        Palette.push_back(std::uint32_t(C.R) << 16 | std::uint32_t(C.G) << 8 | C.B);
    // Img is expanded to colours first, so EncodeBmp receives pixels and a palette but not the
    // indices.
    return EncodeBmp(ImageOf(Expand(Img)).View(), pf8bit, Palette, ArtworkPixelsPerMetre);
}

std::vector<std::uint8_t> EncodeIcon(const TPixels& P) {
    TBitmap Image;
    Image.SetImage(ImageOf(P), pf24bit);
    TIcon Icon;
    Icon.SetImage(Image);
    std::vector<std::uint8_t> File;
    Icon.SaveToStream(File);
    return File;
}

void WriteFile(const fs::path& Path, const std::vector<std::uint8_t>& Bytes) {
    fs::create_directories(Path.parent_path());
    std::ofstream F(Path, std::ios::binary | std::ios::trunc);
    F.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
    // One test is enough for opening and writing, because a write to a stream that did not open
    // leaves it failed.
    if (!F) throw std::runtime_error("cannot write " + Path.string());
}

void WriteText(const fs::path& Path, const std::string& Text) {
    WriteFile(Path, std::vector<std::uint8_t>(Text.begin(), Text.end()));
}

std::string ReadText(const fs::path& Path) {
    // Binary mode keeps \r\n as it is, which PatchFormDescription needs to recognise the file's
    // line ends.
    std::ifstream F(Path, std::ios::binary);
    if (!F) throw std::runtime_error("cannot read " + Path.string());
    return {std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>()};
}

int CountColor(const TPixels& P, TRgb8 C) { return int(std::count(P.Px.begin(), P.Px.end(), C)); }

void RequireBmp(const std::vector<std::uint8_t>& File, int W, int H, int Bits,
                const std::string& Name) {
    // The size test comes first because the reads below reach up to byte 33.
    Require(File.size() >= 54 && File[0] == 'B' && File[1] == 'M', Name + ": BMP header");
    auto U32 = [&](std::size_t At) { return BmpBytes::U32(File.data() + At); };
    Require(U32(2) == File.size(), Name + ": file size field");
    // Compared as signed numbers, so a top-down BMP, which stores its height as a negative number,
    // does not pass.
    Require(int(U32(18)) == W && int(U32(22)) == H,
            Name + ": size " + std::to_string(W) + "x" + std::to_string(H));
    Require(BmpBytes::U16(File.data() + 28) == Bits,
            Name + ": " + std::to_string(Bits) + " bits per pixel");
    Require(U32(30) == 0, Name + ": uncompressed");
    // Rows are padded to 4 bytes: 249 pixels of 24 bits need 747 bytes, and RowBytes gives 748.
    // The data offset plus all rows must end exactly at the end of the file.
    Require(U32(10) + RowBytes(W, Bits) * H == File.size(), Name + ": pixel data size");
}

} // namespace artwork
