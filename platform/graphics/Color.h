#pragma once
// TColor: red in the low byte, then green, then blue. Values with the top bit set name a system
// colour (clBtnFace, clWindowText, ...); ColorToRGB turns them into their RGB value.
#include <cstdint>
#include <optional>
#include <string>

using TColor = int32_t;

constexpr TColor SysColor(uint32_t Index) { return static_cast<TColor>(0x80000000u | Index); }

constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;

constexpr TColor clScrollBar = SysColor(0), clBackground = SysColor(1),
                 clActiveCaption = SysColor(2), clInactiveCaption = SysColor(3),
                 clMenu = SysColor(4), clWindow = SysColor(5), clWindowFrame = SysColor(6),
                 clMenuText = SysColor(7), clWindowText = SysColor(8), clCaptionText = SysColor(9),
                 clActiveBorder = SysColor(10), clInactiveBorder = SysColor(11),
                 clAppWorkSpace = SysColor(12), clHighlight = SysColor(13),
                 clHighlightText = SysColor(14), clBtnFace = SysColor(15),
                 clBtnShadow = SysColor(16), clGrayText = SysColor(17), clBtnText = SysColor(18),
                 clInactiveCaptionText = SysColor(19), clBtnHighlight = SysColor(20),
                 cl3DDkShadow = SysColor(21), cl3DLight = SysColor(22), clInfoText = SysColor(23),
                 clInfoBk = SysColor(24);
constexpr TColor clNone = 0x1FFFFFFF, clDefault = 0x20000000;

// The RGB value of a colour; system colours map to this platform's fixed scheme.
TColor ColorToRGB(TColor Color);
constexpr uint8_t GetRValue(TColor C) { return static_cast<uint8_t>(C & 0xFF); }
constexpr uint8_t GetGValue(TColor C) { return static_cast<uint8_t>((C >> 8) & 0xFF); }
constexpr uint8_t GetBValue(TColor C) { return static_cast<uint8_t>((C >> 16) & 0xFF); }
constexpr TColor RGB(uint8_t R, uint8_t G, uint8_t B) { return R | (G << 8) | (B << 16); }

// The pixel a canvas draws for a colour: opaque, 0xFFRRGGBB (Pixels.h). A colour key compares
// the low 24 bits only.
inline uint32_t ColorToPixel(TColor Color) {
    const TColor C = ColorToRGB(Color);
    return 0xFF000000u | (uint32_t(GetRValue(C)) << 16) | (uint32_t(GetGValue(C)) << 8) |
           GetBValue(C);
}
inline TColor PixelToColor(uint32_t Pixel) {
    return RGB(uint8_t(Pixel >> 16), uint8_t(Pixel >> 8), uint8_t(Pixel));
}

// Identifiers used in stored descriptions ("clRed", "clBtnFace"): names for the standard and
// system colours, numbers otherwise.
std::string ColorToString(TColor Color);
std::optional<TColor> IdentToColor(const std::string& Ident);
