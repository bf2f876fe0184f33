#pragma once
// Pixels of 32 bits: the image memory of every graphics class, the window's backing store and
// what is presented. A pixel is 0xAARRGGBB. What a canvas draws and a window shows is
// premultiplied ARGB, and opaque drawing writes alpha 0xFF (X's 24-bit visuals ignore the top
// byte). A bitmap keeps its pixels as its file had them: a 32-bit picture's fourth byte as
// straight alpha, other formats opaque (see TBitmap). Also the pixel formats an image stands for
// (a file's bit depth) and the standard palettes of the indexed ones.
#include <cstddef>
#include <cstdint>
#include <vector>

enum TPixelFormat {
    pfDevice,
    pf1bit,
    pf4bit,
    pf8bit,
    pf15bit,
    pf16bit,
    pf24bit,
    pf32bit,
    pfCustom
};

// The alpha of an opaque pixel.
constexpr uint32_t OpaqueAlpha = 0xFF000000;

// The palettes that indexed formats quantize to: black and white for pf1bit, the 16 standard
// colours for pf4bit, and for pf8bit those 16, a 6x6x6 colour cube and 24 greys. Empty for the
// other formats.
const std::vector<uint32_t>& StandardPalette(TPixelFormat Format);
// The index of the entry nearest to Pixel (squared RGB distance, the first of equals); 0 for an
// empty palette.
int NearestPaletteIndex(const std::vector<uint32_t>& Palette, uint32_t Pixel);

// A rectangle of pixels in memory it does not own: Width x Height pixels, each row Pitch pixels
// after the one above. TPixel is uint32_t for pixels that may be written, const uint32_t for
// pixels only read; a writable view becomes a read-only one. Empty (no pixels) when Width or
// Height is not positive. Row and At check no bounds.
template <typename TPixel> struct TBasicPixelView {
    TPixel* Pixels = nullptr;
    int Width = 0, Height = 0, Pitch = 0;

    bool Empty() const { return Pixels == nullptr || Width <= 0 || Height <= 0; }
    explicit operator bool() const { return !Empty(); }
    TPixel* Row(int Y) const { return Pixels + static_cast<ptrdiff_t>(Y) * Pitch; }
    TPixel& At(int X, int Y) const { return Row(Y)[X]; }
    // The part of this view from (X, Y), W x H pixels, cut to the view; empty where none is left.
    TBasicPixelView Part(int X, int Y, int W, int H) const {
        const int64_t L = X < 0 ? 0 : X, T = Y < 0 ? 0 : Y;
        int64_t R = int64_t(X) + W, B = int64_t(Y) + H;
        if (R > Width) R = Width;
        if (B > Height) B = Height;
        if (Empty() || L >= R || T >= B) return {};
        return {Row(static_cast<int>(T)) + L, static_cast<int>(R - L), static_cast<int>(B - T),
                Pitch};
    }
    operator TBasicPixelView<const TPixel>() const { return {Pixels, Width, Height, Pitch}; }
};
using TPixelView = TBasicPixelView<const uint32_t>;
using TMutablePixelView = TBasicPixelView<uint32_t>;

// An image of Width x Height pixels that owns its memory, rows with no gap (Pitch is Width).
// New pixels are 0: transparent black. Moved, not copied (Copy copies). An image of a window's
// size is a mapping of its own with its pages in place (on huge pages where the system has them):
// one call, where a fresh heap block costs a page fault for every 4 KB that drawing first touches.
class TPixelImage {
public:
    TPixelImage() = default;
    // Raises EOutOfResources when the memory cannot be had; an empty size gives an empty image.
    TPixelImage(int Width, int Height);
    ~TPixelImage();
    TPixelImage(TPixelImage&& Other) noexcept;
    TPixelImage& operator=(TPixelImage&& Other) noexcept;
    TPixelImage(const TPixelImage&) = delete;
    TPixelImage& operator=(const TPixelImage&) = delete;

    // A copy of Source's pixels in an image of its own; empty for an empty view.
    static TPixelImage Copy(TPixelView Source);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Pitch() const { return FWidth; }
    bool Empty() const { return FPixels == nullptr; }
    explicit operator bool() const { return !Empty(); }
    // Whether the pixels are a mapping of their own (the window-sized path above).
    bool Mapped() const { return FMapped; }
    uint32_t* Row(int Y) { return FPixels + static_cast<ptrdiff_t>(Y) * FWidth; }
    const uint32_t* Row(int Y) const { return FPixels + static_cast<ptrdiff_t>(Y) * FWidth; }
    uint32_t* Data() { return FPixels; }
    const uint32_t* Data() const { return FPixels; }
    TMutablePixelView View() { return {FPixels, FWidth, FHeight, FWidth}; }
    TPixelView View() const { return {FPixels, FWidth, FHeight, FWidth}; }
    void Fill(uint32_t Pixel);

private:
    void Free();
    uint32_t* FPixels = nullptr;
    int FWidth = 0, FHeight = 0;
    bool FMapped = false, FCalloced = false; // how the pixels were had, for their release
};

// Source enlarged Factor times: each pixel becomes a Factor x Factor block of its value (nearest
// neighbour, whole pixels, so edges stay sharp). Empty for an empty source or a Factor below 1.
// Raises EOutOfResources on failure.
TPixelImage EnlargePixels(TPixelView Source, int Factor);
// The same for one byte a pixel (masks, alpha), Width x Height bytes row by row; empty when
// Bytes does not hold Width x Height.
std::vector<uint8_t> EnlargeBytes(const std::vector<uint8_t>& Bytes, int Width, int Height,
                                  int Factor);
