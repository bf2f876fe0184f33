#pragma once
// TBitmap: a raster image. The pixels live in a 32-bit XRGB SDL surface (none while the bitmap is
// empty), the format every canvas draws with; PixelFormat records the format the image stands
// for (the file's bit depth, or the one set), which SaveToStream writes back.
#include <cstdint>
#include <memory>
#include <vector>

#include "Brush.h"
#include "Canvas.h"
#include "Color.h"
#include "Graphic.h"
#include "Surface.h"

enum TTransparentMode { tmAuto, tmFixed };

class TBitmap : public TGraphic, public IBrushPattern {
    KORVEL_CLASS_INFO
public:
    TBitmap();
    ~TBitmap() override;

    // Copies another bitmap (pixels, pixel format, palette and transparency settings); nullptr
    // empties this one. A picture or an icon hands over its bitmap (their AssignTo).
    void Assign(TPersistent* Source) override;
    // Copies Source as Assign does, its pixels enlarged Factor times (EnlargeSurface: each pixel a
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
    // Converts the image to the format. 24 and 32 bits keep every colour; 15 and 16 bits drop
    // low bits; 1, 4 and 8 bits map each colour to the nearest entry of a standard palette.
    // Setting the format the image already has costs nothing.
    void SetPixelFormat(TPixelFormat Value);

    // Colour key. With tmAuto the key is the bottom-left pixel (clDefault while the bitmap is
    // empty); setting TransparentColor makes the mode tmFixed, except that clDefault makes it
    // tmAuto.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor Value);
    TTransparentMode TransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode Value);

    TCanvas* Canvas();                     // bound to the pixels, created on first use
    SDL_Surface* Surface() const override; // null while empty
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
    void SetImage(SurfacePtr Pixels, TPixelFormat Format, std::vector<uint32_t> Palette = {});

private:
    void LoadImage(std::vector<uint8_t> Data, int64_t MaxPixels);
    void Changed();
    void Clear(); // no pixels, no palette
    // Size, format and palette (the format's standard one when empty), then Changed.
    void Describe(int Width, int Height, TPixelFormat Format, std::vector<uint32_t> Palette);
    // A BMP read from a file or stream is checked whole at once, but its pixels are decoded when
    // they are first needed (a form holds pictures it may never show): until then FEncoded holds
    // its bytes and FSurface is null.
    SDL_Surface* Pixels() const;
    mutable SurfacePtr FSurface;
    mutable std::vector<uint8_t> FEncoded;
    int FWidth = 0, FHeight = 0;
    TPixelFormat FPixelFormat = pfDevice;
    std::vector<uint32_t> FPalette;
    TColor FTransparentColor = clDefault;
    TTransparentMode FTransparentMode = tmAuto;
    std::unique_ptr<TCanvas> FCanvas;
};
