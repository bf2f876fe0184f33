#pragma once
// The text engine: a font description matched through fontconfig to a face, with the faces
// fontconfig sorts after it as fallbacks for the characters it lacks; lines shaped with HarfBuzz
// (kerning, ligatures, combining marks), one piece per face, and drawn from the glyph cache onto
// 32-bit pixels.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Rect.h"

struct TTextStyle {
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
};

// Where text is drawn: Pixels holds Height rows of Stride 32-bit pixels (0xAARRGGBB); only the
// pixels inside Clip (cut to Width x Height) change.
struct TTextTarget {
    uint32_t* Pixels = nullptr;
    ptrdiff_t Stride = 0;
    int Width = 0, Height = 0;
    TRect Clip;
};

class TTextFont;
class TGlyphCache;

// Text past this many bytes of a line is neither measured nor drawn.
constexpr size_t MaxTextBytes = 64 * 1024;

// Starts fontconfig's set-up (reading its configuration) on a thread of its own; the first match
// waits for it.
void PrepareTextEngine();

// The font for a family (empty: "Sans"), a size in points at 96 dpi (brought within 1..1000) and
// a style, from a process-wide cache; null when fontconfig finds no face that opens.
TTextFont* OpenTextFont(const std::string& Family, int Points, TTextStyle Style);

// A line of text in Font: its cell's width (the pen's advance, widened by ink that reaches past
// either end) and height (the primary face's line); 0 without a font or for an empty text.
int TextLineWidth(TTextFont* Font, const std::string& Text);
int TextLineHeight(TTextFont* Font);

// Draws Text with its cell's top-left corner at (X, Y) of Target, each pixel's coverage blending
// Color over what is there; gives the changed pixels' bounds. Color is the opaque text colour as
// the target stores it (0xAARRGGBB, AA 0xFF in premultiplied ARGB); all four bytes blend alike.
TRect DrawTextLine(TTextFont* Font, const TTextTarget& Target, int64_t X, int64_t Y,
                   const std::string& Text, uint32_t Color);

// What the engine knows of a font, for tests and tools: the file of its primary face, and the
// file of the face that draws CodePoint (the primary or a fallback; empty when none has it).
std::string TextFontFile(TTextFont* Font);
std::string TextFontFileFor(TTextFont* Font, uint32_t CodePoint);
// Whether a bold or oblique is synthesised on the primary face.
bool TextFontSynthesises(TTextFont* Font, bool Bold);

// The process-wide glyph cache.
TGlyphCache& TextGlyphCache();
