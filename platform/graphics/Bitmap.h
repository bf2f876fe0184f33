#pragma once
// TBitmap: a raster image. Its pixels (none while the bitmap is empty) are 32 bits, 0xAARRGGBB,
// kept as they were loaded: a 32-bit picture keeps its fourth byte as straight alpha, with the
// colour under alpha 0 as it was, so that what it saves is what it read; the other formats have no
// alpha and load opaque, as do new pixels. Its canvas draws opaque pixels on them. A bitmap draws
// opaque whatever alpha its pixels hold (the canvas sets alpha 0xFF as it copies them), so a
// 32-bit picture whose alpha bytes are all zero shows its colours. PixelFormat records the format
// the image stands for (the file's bit depth and palette, or the one set), which SaveToStream
// writes back.
#include <cstdint>
#include <memory>
#include <vector>

#include "Brush.h"
#include "Canvas.h"
#include "Color.h"
#include "Graphic.h"
#include "Pixels.h"

enum TTransparentMode { tmAuto, tmFixed };

class TBitmap : public TGraphic, public IBrushPattern {
    KORVEL_CLASS_INFO
public:
    TBitmap();
    ~TBitmap() override;

    // Copies another bitmap (pixels, pixel format, palette and transparency settings); nullptr
    // empties this one. A picture or an icon hands over its bitmap (their AssignTo).
    void Assign(TPersistent* Source) override;
    // Copies Source as Assign does, its pixels enlarged Factor times (EnlargePixels: each pixel a
    // Factor x Factor block). Factor 1 is Assign.
    void AssignEnlarged(const TBitmap& Source, int Factor);

    // A bitmap may have a width without a height (or the reverse); it holds pixels once both
    // are positive.
    int Width() const override;
    int Height() const override;
    void SetWidth(int Value);
    void SetHeight(int Value);
    // Keeps the pixels that still fit; new pixels are white.
    void SetSize(int AWidth, int AHeight);

    TPixelFormat PixelFormat() const { return FPixelFormat; }
    // Converts the image to the format. 24 and 32 bits keep every pixel; 15 and 16 bits drop
    // low bits; 1, 4 and 8 bits map each colour to the nearest entry of a standard palette; the
    // pixels of these are opaque.
    // Setting the format the image already has costs nothing.
    void SetPixelFormat(TPixelFormat Value);

    // Colour key. With tmAuto the key is the bottom-left pixel (clDefault while the bitmap is
    // empty); setting TransparentColor makes the mode tmFixed, except that clDefault makes it
    // tmAuto.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor Value);
    TTransparentMode TransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode Value);

    TCanvas* Canvas(); // bound to the pixels, created on first use
    // The pixels, decoded here if they were not yet; empty while the bitmap is.
    TMutablePixelView Pixels() const;
    TPixelView PatternPixels() const override { return Pixels(); }
    const std::vector<uint32_t>& Palette() const { return FPalette; } // 0x00RRGGBB, indexed formats

    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    using TGraphic::LoadFromFile;
    // LoadFromFile for a file whose image may hold at most MaxPixels pixels: a larger one is
    // refused with EInvalidGraphic before its pixels are decoded.
    void LoadFromFile(const std::string& FileName, int64_t MaxPixels);
    void LoadFromStream(const std::vector<uint8_t>& Data) override;
    void LoadFromStream(std::vector<uint8_t>&& Data) override; // keeps the bytes until decoded
    void SaveToStream(std::vector<uint8_t>& Data) const override;

    // Takes over a decoded image (the BMP codec and tests use it).
    void SetImage(TPixelImage Pixels, TPixelFormat Format, std::vector<uint32_t> Palette = {});

private:
    void LoadImage(std::vector<uint8_t> Data, int64_t MaxPixels);
    void Changed();
    void Clear(); // no pixels, no palette
    // Size, format and palette (the format's standard one when empty), then Changed.
    void Describe(int Width, int Height, TPixelFormat Format, std::vector<uint32_t> Palette);
    // A BMP read from a file or stream is checked whole at once, but its pixels are decoded when
    // they are first needed (a form holds pictures it may never show): until then FEncoded holds
    // its bytes and FImage is empty.
    mutable TPixelImage FImage;
    mutable std::vector<uint8_t> FEncoded;
    int FWidth = 0, FHeight = 0;
    TPixelFormat FPixelFormat = pfDevice;
    std::vector<uint32_t> FPalette;
    TColor FTransparentColor = clDefault;
    TTransparentMode FTransparentMode = tmAuto;
    std::unique_ptr<TCanvas> FCanvas;
};
