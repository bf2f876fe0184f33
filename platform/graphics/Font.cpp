/*
 * Keeps a font description and turns it into a text engine font on demand. Every setter, and
 * Assign from another font, stores its values and then calls Changed, which marks the cached
 * handle stale and notifies OnChange; the next Handle call opens the font again. The published
 * properties use the same setters, so values set through the class info follow that path too.
 */
#include "graphics/Font.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/PropInfo.h"
#include "core/SysUtils.h"
#include "graphics/TextEngine.h"

namespace {

struct CharsetName {
    int Charset;
    const char* Name;
};

constexpr CharsetName CharsetNames[] = {
    {0, "ANSI_CHARSET"},      {1, "DEFAULT_CHARSET"},    {2, "SYMBOL_CHARSET"},
    {77, "MAC_CHARSET"},      {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"},
    {130, "JOHAB_CHARSET"},   {134, "GB2312_CHARSET"},   {136, "CHINESEBIG5_CHARSET"},
    {161, "GREEK_CHARSET"},   {162, "TURKISH_CHARSET"},  {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"},  {178, "ARABIC_CHARSET"},   {186, "BALTIC_CHARSET"},
    {204, "RUSSIAN_CHARSET"}, {222, "THAI_CHARSET"},     {238, "EASTEUROPE_CHARSET"},
    {255, "OEM_CHARSET"},
};

constexpr int MinPoints = 1, MaxPoints = 1000;

// Adds half of Den before dividing, on the magnitude because integer division truncates towards
// zero: 144 / 96 gives 2 and -144 / 96 gives -2.
int RoundDiv(int64_t Num, int64_t Den) {
    // Rounds half away from zero; Den > 0.
    const int64_t Q = (std::llabs(Num) * 2 + Den) / (2 * Den);
    return static_cast<int>(Num < 0 ? -Q : Q);
}

} // namespace

// Any number is accepted, whether or not the table lists it, so the "200" that CharsetToIdent
// writes for an unnamed set reads back as 200.
std::optional<int> IdentToCharset(const std::string& Ident) {
    const std::string S = Trim(Ident);
    for (const CharsetName& N : CharsetNames)
        if (SameText(N.Name, S)) return N.Charset;
    const auto Number = TryStrToInt(S);
    if (Number) return *Number;
    return std::nullopt;
}

std::string CharsetToIdent(int Charset) {
    for (const CharsetName& N : CharsetNames)
        if (N.Charset == Charset) return N.Name;
    return IntToStr(Charset);
}

const TClassInfo& TFont::StaticClassInfo() {
    // The names stand in the order of the TFontStyle bits, fsBold being bit 0. The list is static
    // because Info is given its address.
    static const std::vector<std::string> StyleNames{"fsBold", "fsItalic", "fsUnderline",
                                                     "fsStrikeOut"};
    using C = TFont;
    using P = TPublished<C>;
    // Stored descriptions always carry the whole font, the empty style included.
    static const TClassInfo Info{
        "TFont",
        &TPersistent::StaticClassInfo(),
        {P::Integer("Charset", &C::Charset, &C::SetCharset, AlwaysStored(DEFAULT_CHARSET)),
         P::Color("Color", &C::Color, &C::SetColor, AlwaysStored(clWindowText)),
         P::Integer("Height", &C::Height, &C::SetHeight, AlwaysStored(-11)),
         P::String("Name", &C::Name, &C::SetName, AlwaysStored()),
         P::Set(
             "Style", &C::Style,
             [](C* F, int64_t V) { F->SetStyle(static_cast<TFontStyles>(V) & 0xF); }, &StyleNames,
             AlwaysStored())}};
    return Info;
}

void PrepareFonts() { PrepareTextEngine(); }

TFont::TFont() = default;

// Copies the description only: OnChange stays with this font, and listeners hear one change
// instead of five. A null or non-font source goes to the base class.
void TFont::Assign(TPersistent* Source) {
    if (auto* F = dynamic_cast<TFont*>(Source)) {
        FName = F->FName;
        FHeight = F->FHeight;
        FStyle = F->FStyle;
        FColor = F->FColor;
        FCharset = F->FCharset;
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

void TFont::SetName(const std::string& Value) {
    FName = Value;
    Changed();
}

void TFont::SetHeight(int Value) {
    FHeight = Value;
    Changed();
}

// Widened before negating, so the lowest int does not overflow. Height -11 gives 792 / 96 = 8.25,
// so 8 points.
int TFont::Size() const { return RoundDiv(-static_cast<int64_t>(FHeight) * 72, 96); }

// Size 8 gives 768 / 72 = 10.67, so Height becomes -11, which Size reads back as 8.
void TFont::SetSize(int Value) {
    const int64_t H = RoundDiv(static_cast<int64_t>(Value) * 96, 72);
    FHeight = static_cast<int>(std::clamp<int64_t>(-H, INT32_MIN + 1, INT32_MAX));
    Changed();
}

void TFont::SetStyle(TFontStyles Value) {
    FStyle = Value;
    Changed();
}

void TFont::SetColor(TColor Value) {
    FColor = Value;
    Changed();
}

void TFont::SetCharset(TFontCharset Value) {
    FCharset = Value;
    Changed();
}

// The flag is cleared before the callback, so a listener that calls Handle gets the font for the
// new description.
void TFont::Changed() {
    FHandleValid = false;
    if (OnChange) OnChange();
}

// The flag is separate from the pointer because null is a result worth keeping: a failed open is
// not tried again until the description changes.
TTextFont* TFont::Handle() const {
    if (!FHandleValid) {
        const TTextStyle Style{(FStyle & fsBold) != 0, (FStyle & fsItalic) != 0,
                               (FStyle & fsUnderline) != 0, (FStyle & fsStrikeOut) != 0};
        // The sign of the height makes no difference here, and a height of 0 opens at 1 point.
        FHandle = OpenTextFont(FName, std::clamp(std::abs(Size()), MinPoints, MaxPoints), Style);
        FHandleValid = true;
    }
    return FHandle;
}
