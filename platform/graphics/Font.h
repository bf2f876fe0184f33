#pragma once
// TFont: a font description (family name, height, style, colour, character set). Family names
// resolve through fontconfig to an installed face, and the text engine draws with it
// (TextEngine.h); sizes are points at 96 dots per inch.
#include <functional>
#include <optional>
#include <string>

#include "../core/Object.h"
#include "Color.h"

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned; // a set of TFontStyle bits
using TFontCharset = int;
constexpr TFontCharset ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, EASTEUROPE_CHARSET = 238;

// Character-set identifiers as stored descriptions write them (DEFAULT_CHARSET,
// EASTEUROPE_CHARSET, ...). A value without a name is written as its number, and numbers are
// read back.
std::optional<int> IdentToCharset(const std::string& Ident);
std::string CharsetToIdent(int Charset);

// Starts the font set-up (fontconfig reading its configuration) in the background, so that the
// first text drawn does not wait for all of it. The first text drawn does the set-up anyway.
void PrepareFonts();

class TTextFont;

class TFont : public TPersistent {
    KORVEL_CLASS_INFO
public:
    TFont();
    void Assign(TPersistent* Source) override;

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value);
    // Height in pixels: negative for the character height (the usual form), as stored.
    int Height() const { return FHeight; }
    void SetHeight(int Value);
    // Size in points at 96 dpi: Size = -Height * 72 / 96, rounded; setting Size sets Height, and
    // reading it back gives the size set while that height fits an int. A positive Height (a cell
    // height) reads as a negative size. Faces open at |Size| points, within 1 to 1000.
    int Size() const;
    void SetSize(int Value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset Value);

    // Called after every change.
    std::function<void()> OnChange;

    // The text engine's font for the current description, from a process-wide cache; null when
    // no face at all can be opened. Bold is synthesised when the matched face is lighter than
    // demibold, italic when it is upright.
    TTextFont* Handle() const;

private:
    void Changed();
    mutable TTextFont* FHandle = nullptr;
    mutable bool FHandleValid = false;
    std::string FName = "Sans";
    int FHeight = -11;
    TFontStyles FStyle = 0;
    TColor FColor = clWindowText;
    TFontCharset FCharset = DEFAULT_CHARSET;
};
