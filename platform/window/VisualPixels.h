#pragma once
// The pixels of an X true-colour visual, apart from Xlib: which of a screen's visuals the native
// backend draws on, and how the backing store's 32-bit XRGB pixels become the visual's on the way
// out (to 16-bit 5-6-5, 30-bit 10-10-10, 8-bit 3-3-2 and any other channel layout).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the backend needs to know of one visual of a screen.
struct TVisualCandidate {
    bool TrueColour = false;
    bool Default = false; // the screen's default visual
    int Depth = 0;
    unsigned long RedMask = 0, GreenMask = 0, BlueMask = 0;
};
// The index of the visual to draw on: the default one when it is true colour, else the deepest
// true-colour one, one without spare bits (alpha) before one with; -1 when there is none.
int ChooseVisual(const std::vector<TVisualCandidate>& Visuals);
// What to tell the user of a display that has no true-colour visual, after `cannot use display
// "NAME": `; with DefaultOnly, of one whose default visual is not true colour, for a backend that
// draws on no other (SDL's).
std::string NoTrueColourAdvice(bool DefaultOnly = false);

// How a visual's pixels lie in memory: the channels' masks, the bits a pixel takes (8, 16, 24
// or 32, as the X server's pixmap format for the depth says) and the byte order of a pixel.
struct TVisualLayout {
    unsigned long RedMask = 0xFF0000, GreenMask = 0xFF00, BlueMask = 0xFF;
    int Depth = 24;
    int BitsPerPixel = 32;
    bool MostSignificantFirst = false;
};

// Converts XRGB pixels into a visual's. Each channel keeps its top bits where the visual has
// fewer than 8 (an 8-bit value v shows as v >> (8 - n)), and where it has more, v's bits repeat
// below it (0xFF is all ones), so the visual shows each colour as closely as it can and reading
// its top 8 bits back gives v. Bits of the depth outside the three channels (alpha) are set.
class TPixelConverter {
public:
    explicit TPixelConverter(const TVisualLayout& Layout = {});
    // The visual's pixels are the store's as they are: nothing to convert.
    bool Identity() const { return FIdentity; }
    int BytesPerPixel() const { return FBytes; }
    uint32_t Pixel(uint32_t Xrgb) const {
        return FRed[(Xrgb >> 16) & 0xFF] | FGreen[(Xrgb >> 8) & 0xFF] | FBlue[Xrgb & 0xFF] | FSpare;
    }
    // Converts the Width x Height pixels at Source (SourcePitch pixels a row) into Target
    // (TargetPitch bytes a row).
    void Convert(const uint32_t* Source, int SourcePitch, int Width, int Height, uint8_t* Target,
                 size_t TargetPitch) const;

private:
    uint32_t FRed[256], FGreen[256], FBlue[256];
    uint32_t FSpare = 0;
    int FBytes = 4;
    bool FMsbFirst = false;
    bool FIdentity = false;
};
