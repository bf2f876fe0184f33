#pragma once
// TFont: a font description (family name, height, style, colour, character set). Family names
// resolve through fontconfig to an installed face; sizes are points at 96 dots per inch.
#include <functional>
#include <string>

#include "core/Object.h"
#include "graphics/Color.h"

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned; // a set of TFontStyle bits
using TFontCharset = int;
constexpr TFontCharset ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, EASTEUROPE_CHARSET = 238;

struct _TTF_Font;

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
    // Size in points at 96 dpi: Size = -Height * 72 / 96, rounded; setting Size sets Height.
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

    // The opened face for the current description, from a process-wide cache; null when no
    // face at all can be found. Bold is synthesised when the matched face is lighter than demibold.
    _TTF_Font* Handle() const;

private:
    void Changed();
    std::string FName = "Sans";
    int FHeight = -11;
    TFontStyles FStyle = 0;
    TColor FColor = clWindowText;
    TFontCharset FCharset = DEFAULT_CHARSET;
};
