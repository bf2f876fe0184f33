#pragma once
// TFontFace: one font file opened with FreeType at one size, with its HarfBuzz shaping font, its
// metrics and the glyph renderer. Hinting and antialiasing follow the settings fontconfig gives
// for the face; a bold or italic asked of a face that has none is synthesised (outlines widened,
// or slanted).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct hb_font_t;

// How a face is opened: the file and face index, the size, and fontconfig's rendering settings.
struct TFaceSpec {
    std::string File;
    int Index = 0;
    int Points = 11; // at 96 dots per inch
    bool Hinting = true, AutoHint = false, Antialias = true;
    int HintStyle = 1; // fontconfig's FC_HINT_NONE (0) ... FC_HINT_FULL (3)
    bool SyntheticBold = false, SyntheticOblique = false;
};

// A glyph's coverage: one byte per pixel (0 none, 255 full), Left and Top place its top-left
// pixel relative to the pen on the baseline (Top upwards, as FreeType counts).
struct TGlyphImage {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::vector<uint8_t> Coverage;
};

class TFontFace {
public:
    // Null when the file cannot be opened as a font or the size cannot be set.
    static std::unique_ptr<TFontFace> Open(const TFaceSpec& Spec);
    ~TFontFace();
    TFontFace(const TFontFace&) = delete;
    TFontFace& operator=(const TFontFace&) = delete;

    const TFaceSpec& Spec() const { return FSpec; }
    // Whole pixels: the baseline lies Ascent below the top of a line, a line is Height tall.
    int Ascent() const { return FAscent; }
    int Height() const { return FHeight; }
    // Underline and strike-out: the first row below (positive) or above (negative) the baseline
    // and the thickness, in whole pixels.
    int UnderlineOffset() const { return FUnderlineOffset; }
    int UnderlineThickness() const { return FUnderlineThickness; }
    int StrikeOffset() const { return FStrikeOffset; }
    int StrikeThickness() const { return FStrikeThickness; }
    // What synthetic bold adds to each advance, in 1/64 pixels.
    int BoldExtra() const { return FBoldExtra; }

    bool HasChar(uint32_t CodePoint) const;
    hb_font_t* Shaper() const { return FShaper; }
    // Renders glyph Index; an empty image for a glyph without ink or one that fails to load.
    TGlyphImage Render(uint32_t Index) const;

private:
    struct TFreeType;
    TFontFace() = default;

    TFaceSpec FSpec;
    std::unique_ptr<TFreeType> FFace;
    hb_font_t* FShaper = nullptr;
    int32_t FLoadFlags = 0;
    int FAscent = 0, FHeight = 0, FBoldExtra = 0;
    int FUnderlineOffset = 1, FUnderlineThickness = 1, FStrikeOffset = -4, FStrikeThickness = 1;
};
