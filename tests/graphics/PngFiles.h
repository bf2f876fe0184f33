#pragma once
// PNG files for the tests, written with libpng's writer (not the reader under test): any colour
// type, depth, palette, transparency chunk and interlacing.
#include <png.h>

#include <cstdint>
#include <vector>

namespace PngFiles {

using Bytes = std::vector<uint8_t>;

struct PngSpec {
    int Width = 1, Height = 1;
    int ColorType = PNG_COLOR_TYPE_RGB, BitDepth = 8;
    bool Interlaced = false;
    std::vector<png_color> Palette;
    Bytes PaletteAlpha;               // tRNS of a palette image
    bool HasTransparentColor = false; // tRNS of a grey or RGB image
    png_color_16 TransparentColor{};  //   (gray, or red, green, blue)
    std::vector<Bytes> Rows;          // each row as stored (packed, 16-bit big-endian)
};

inline Bytes PngFile(const PngSpec& S) {
    Bytes Out;
    png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop Info = png_create_info_struct(Png);
    if (setjmp(png_jmpbuf(Png))) {
        png_destroy_write_struct(&Png, &Info);
        return {};
    }
    png_set_write_fn(
        Png, &Out,
        [](png_structp P, png_bytep Data, size_t Size) {
            auto* O = static_cast<Bytes*>(png_get_io_ptr(P));
            O->insert(O->end(), Data, Data + Size);
        },
        nullptr);
    png_set_IHDR(Png, Info, png_uint_32(S.Width), png_uint_32(S.Height), S.BitDepth, S.ColorType,
                 S.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!S.Palette.empty()) png_set_PLTE(Png, Info, S.Palette.data(), int(S.Palette.size()));
    if (!S.PaletteAlpha.empty())
        png_set_tRNS(Png, Info, S.PaletteAlpha.data(), int(S.PaletteAlpha.size()), nullptr);
    if (S.HasTransparentColor) png_set_tRNS(Png, Info, nullptr, 0, &S.TransparentColor);
    png_write_info(Png, Info);
    std::vector<png_bytep> Rows;
    for (const Bytes& R : S.Rows) Rows.push_back(const_cast<png_bytep>(R.data()));
    png_write_image(Png, Rows.data());
    png_write_end(Png, nullptr);
    png_destroy_write_struct(&Png, &Info);
    return Out;
}

// An 8-bit RGBA image of W x H whose pixel (x, y) is Pixel(x, y) as 0xAARRGGBB.
template <typename F> PngSpec Rgba(int W, int H, F Pixel) {
    PngSpec S;
    S.Width = W;
    S.Height = H;
    S.ColorType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (int Y = 0; Y < H; ++Y) {
        Bytes R;
        for (int X = 0; X < W; ++X) {
            const uint32_t P = Pixel(X, Y);
            R.insert(R.end(), {uint8_t(P >> 16), uint8_t(P >> 8), uint8_t(P), uint8_t(P >> 24)});
        }
        S.Rows.push_back(R);
    }
    return S;
}

} // namespace PngFiles
