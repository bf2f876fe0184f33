/*
 * Converts colour values to RGB, and to and from the identifiers used in stored descriptions, with
 * two constant tables and no other state. A system colour holds an index in its low 31 bits that
 * picks a row of SystemScheme, so the rows must stay in the order of the SysColor numbers in
 * Color.h. ColorNames serves both directions of the text conversion.
 */
#include "graphics/Color.h"

#include <iterator>

#include "core/SysUtils.h"

namespace {

// The fixed system-colour scheme, by system-colour index: a light grey desktop look.
constexpr TColor SystemScheme[] = {
    RGB(0xD4, 0xD0, 0xC8), // clScrollBar
    RGB(0x3A, 0x6E, 0xA5), // clBackground
    RGB(0x0A, 0x24, 0x6A), // clActiveCaption
    RGB(0x80, 0x80, 0x80), // clInactiveCaption
    RGB(0xD4, 0xD0, 0xC8), // clMenu
    RGB(0xFF, 0xFF, 0xFF), // clWindow
    RGB(0x00, 0x00, 0x00), // clWindowFrame
    RGB(0x00, 0x00, 0x00), // clMenuText
    RGB(0x00, 0x00, 0x00), // clWindowText
    RGB(0xFF, 0xFF, 0xFF), // clCaptionText
    RGB(0xD4, 0xD0, 0xC8), // clActiveBorder
    RGB(0xD4, 0xD0, 0xC8), // clInactiveBorder
    RGB(0x80, 0x80, 0x80), // clAppWorkSpace
    RGB(0x0A, 0x24, 0x6A), // clHighlight
    RGB(0xFF, 0xFF, 0xFF), // clHighlightText
    RGB(0xD4, 0xD0, 0xC8), // clBtnFace
    RGB(0x80, 0x80, 0x80), // clBtnShadow
    RGB(0x80, 0x80, 0x80), // clGrayText
    RGB(0x00, 0x00, 0x00), // clBtnText
    RGB(0xD4, 0xD0, 0xC8), // clInactiveCaptionText
    RGB(0xFF, 0xFF, 0xFF), // clBtnHighlight
    RGB(0x40, 0x40, 0x40), // cl3DDkShadow
    RGB(0xE8, 0xE8, 0xE8), // cl3DLight
    RGB(0x00, 0x00, 0x00), // clInfoText
    RGB(0xFF, 0xFF, 0xE1), // clInfoBk
};

struct ColorName {
    TColor Color;
    const char* Name;
};

// Searched from the top, first match wins. Values and names are each unique here, so a name that
// is written reads back as the same colour.
constexpr ColorName ColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
};

} // namespace

// Only negative values, those with the top bit set, go through the scheme. clNone and clDefault
// are positive and come back unchanged.
TColor ColorToRGB(TColor Color) {
    if (Color >= 0) return Color;
    // clBtnFace is 0x8000000F, which leaves index 15 and so RGB(0xD4, 0xD0, 0xC8).
    const uint32_t Index = static_cast<uint32_t>(Color) & 0x7FFFFFFFu;
    // An unknown system colour has no value of its own; black keeps drawing defined.
    if (Index >= std::size(SystemScheme)) return clBlack;
    return SystemScheme[Index];
}

// Compares the stored value, not its RGB: clWindow keeps its own name although it shows as white.
// A colour not in the table, such as 0x123456, becomes the decimal "1193046".
std::string ColorToString(TColor Color) {
    for (const ColorName& N : ColorNames)
        if (N.Color == Color) return N.Name;
    return IntToStr(Color);
}

// Names are tried before numbers. Text that is neither gives whatever TryStrToInt reports, so
// callers must check the result.
std::optional<TColor> IdentToColor(const std::string& Ident) {
    const std::string S = Trim(Ident);
    for (const ColorName& N : ColorNames)
        if (SameText(N.Name, S)) return N.Color;
    return TryStrToInt(S);
}
