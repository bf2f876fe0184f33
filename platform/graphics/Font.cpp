#include "graphics/Font.h"

#include <SDL_pixels.h>
#include <SDL_surface.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <list>
#include <map>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

#include "core/PropInfo.h"
#include "core/SysUtils.h"
#include "graphics/Pixels.h"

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
constexpr size_t TextCacheSize = 32;

struct TtfFontCloser {
    void operator()(TTF_Font* F) const { TTF_CloseFont(F); }
};
using TtfFontPtr = std::unique_ptr<TTF_Font, TtfFontCloser>;

// What fontconfig answered for a family name and the requested weight and slant.
struct MatchedFace {
    bool Found = false;
    std::string File;
    int Index = 0;
    int Weight = FC_WEIGHT_REGULAR;
    int Slant = FC_SLANT_ROMAN;
};

MatchedFace MatchFace(const std::string& Family, bool Bold, bool Italic) {
    MatchedFace Face;
    FcPattern* Pattern = FcPatternCreate();
    if (Pattern == nullptr) return Face;
    FcPatternAddString(Pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.c_str()));
    FcPatternAddInteger(Pattern, FC_WEIGHT, Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(Pattern, FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(Pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, Pattern, FcMatchPattern);
    FcDefaultSubstitute(Pattern);
    FcResult Result = FcResultNoMatch;
    FcPattern* Match = FcFontMatch(nullptr, Pattern, &Result);
    FcPatternDestroy(Pattern);
    if (Match == nullptr) return Face;
    FcChar8* File = nullptr;
    if (FcPatternGetString(Match, FC_FILE, 0, &File) == FcResultMatch && File != nullptr) {
        Face.Found = true;
        Face.File = reinterpret_cast<const char*>(File);
        if (FcPatternGetInteger(Match, FC_INDEX, 0, &Face.Index) != FcResultMatch) Face.Index = 0;
        if (FcPatternGetInteger(Match, FC_WEIGHT, 0, &Face.Weight) != FcResultMatch)
            Face.Weight = FC_WEIGHT_REGULAR;
        if (FcPatternGetInteger(Match, FC_SLANT, 0, &Face.Slant) != FcResultMatch)
            Face.Slant = FC_SLANT_ROMAN;
    }
    FcPatternDestroy(Match);
    return Face;
}

// Matched faces, opened fonts and recently rendered texts, shared by the whole process and
// released at exit. Fonts stay open once opened: a program uses a handful of descriptions.
class FontCache {
public:
    ~FontCache() {
        FinishPreparing();
        Texts.clear();
        Fonts.clear();
        if (TtfStarted) TTF_Quit();
        // Fontconfig's configuration is only released by FcFini; without it leak checkers
        // report it. No pattern of ours outlives a match.
        if (FontconfigUsed) FcFini();
        Gone() = true;
    }

    // Null once the process has begun to shut the cache down.
    static FontCache* Instance() {
        if (Gone()) return nullptr;
        static FontCache Cache;
        return &Cache;
    }

    TTF_Font* Open(const std::string& Family, int Points, TFontStyles Style) {
        if (!StartTtf()) return nullptr;
        const bool Bold = (Style & fsBold) != 0, Italic = (Style & fsItalic) != 0;
        const auto FaceKey = std::make_tuple(Family, Bold, Italic);
        auto FaceIt = Faces.find(FaceKey);
        if (FaceIt == Faces.end()) {
            FinishPreparing();
            FontconfigUsed = true;
            FaceIt = Faces.emplace(FaceKey, MatchFace(Family, Bold, Italic)).first;
        }
        const MatchedFace& Face = FaceIt->second;
        if (!Face.Found) return nullptr;

        int TtfStyle = TTF_STYLE_NORMAL;
        if (Bold && Face.Weight < FC_WEIGHT_DEMIBOLD) TtfStyle |= TTF_STYLE_BOLD;
        if (Italic && Face.Slant == FC_SLANT_ROMAN) TtfStyle |= TTF_STYLE_ITALIC;
        if (Style & fsUnderline) TtfStyle |= TTF_STYLE_UNDERLINE;
        if (Style & fsStrikeOut) TtfStyle |= TTF_STYLE_STRIKETHROUGH;

        const auto FontKey = std::make_tuple(Face.File, Face.Index, Points, TtfStyle);
        auto FontIt = Fonts.find(FontKey);
        if (FontIt == Fonts.end()) {
            // A face that fails to open is remembered as null, so that it is not retried.
            TtfFontPtr Font(TTF_OpenFontIndexDPI(Face.File.c_str(), Points, Face.Index, 96, 96));
            if (Font) TTF_SetFontStyle(Font.get(), TtfStyle);
            FontIt = Fonts.emplace(FontKey, std::move(Font)).first;
        }
        return FontIt->second.get();
    }

    const TPixelImage* Render(TTF_Font* Font, uint32_t Pixel, const std::string& Text) {
        for (auto It = Texts.begin(); It != Texts.end(); ++It) {
            if (It->Font == Font && It->Pixel == Pixel && It->Text == Text) {
                if (It != Texts.begin()) Texts.splice(Texts.begin(), Texts, It);
                return &Texts.front().Pixels;
            }
        }
        struct SurfaceDeleter {
            void operator()(SDL_Surface* S) const { SDL_FreeSurface(S); }
        };
        using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
        const SDL_Color Color{static_cast<Uint8>(Pixel >> 16), static_cast<Uint8>(Pixel >> 8),
                              static_cast<Uint8>(Pixel), 255};
        SurfacePtr Rendered(TTF_RenderUTF8_Blended(Font, Text.c_str(), Color));
        if (!Rendered) return nullptr;
        if (Rendered->format->format != SDL_PIXELFORMAT_ARGB8888) {
            Rendered.reset(SDL_ConvertSurfaceFormat(Rendered.get(), SDL_PIXELFORMAT_ARGB8888, 0));
            if (!Rendered) return nullptr;
        }
        // The glyphs as ARGB with straight alpha, in pixels of the class layer's own.
        TPixelImage Pixels(Rendered->w, Rendered->h);
        for (int Y = 0; Y < Rendered->h; ++Y)
            std::memcpy(Pixels.Row(Y),
                        static_cast<const uint8_t*>(Rendered->pixels) +
                            static_cast<ptrdiff_t>(Y) * Rendered->pitch,
                        size_t(Rendered->w) * 4);
        if (Texts.size() >= TextCacheSize) Texts.pop_back();
        Texts.push_front(CachedText{Font, Pixel, Text, std::move(Pixels)});
        return &Texts.front().Pixels;
    }

    // Fontconfig reads its whole configuration, dozens of files, on first use. That is started
    // here on a thread of its own; the first match waits for it.
    void Prepare() {
        if (FontconfigUsed || Preparing.joinable()) return;
        FontconfigUsed = true;
        Preparing = std::thread([] { FcInit(); });
    }

private:
    void FinishPreparing() {
        if (Preparing.joinable()) Preparing.join();
    }

    struct CachedText {
        TTF_Font* Font;
        uint32_t Pixel;
        std::string Text;
        TPixelImage Pixels;
    };

    static bool& Gone() {
        static bool Flag = false;
        return Flag;
    }

    bool StartTtf() {
        if (TtfStarted) return true;
        if (TtfFailed) return false;
        if (TTF_Init() != 0) {
            TtfFailed = true;
            return false;
        }
        TtfStarted = true;
        return true;
    }

    bool TtfStarted = false, TtfFailed = false, FontconfigUsed = false;
    std::thread Preparing;
    std::map<std::tuple<std::string, bool, bool>, MatchedFace> Faces;
    std::map<std::tuple<std::string, int, int, int>, TtfFontPtr> Fonts;
    std::list<CachedText> Texts; // the most recently used first
};

int RoundDiv(int64_t Num, int64_t Den) {
    // Rounds half away from zero; Den > 0.
    const int64_t Q = (std::llabs(Num) * 2 + Den) / (2 * Den);
    return static_cast<int>(Num < 0 ? -Q : Q);
}

} // namespace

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

void PrepareFonts() {
    if (FontCache* Cache = FontCache::Instance()) Cache->Prepare();
}

TFont::TFont() = default;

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

int TFont::Size() const { return RoundDiv(-static_cast<int64_t>(FHeight) * 72, 96); }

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

void TFont::Changed() {
    FHandleValid = false;
    if (OnChange) OnChange();
}

_TTF_Font* TFont::Handle() const {
    FontCache* Cache = FontCache::Instance();
    if (Cache == nullptr) return nullptr;
    if (!FHandleValid) {
        const std::string Family = FName.empty() ? std::string("Sans") : FName;
        FHandle = Cache->Open(Family, std::clamp(std::abs(Size()), MinPoints, MaxPoints), FStyle);
        FHandleValid = true;
    }
    return FHandle;
}

int TFont::TextWidth(const std::string& Text) const {
    TTF_Font* Font = Handle();
    if (Font == nullptr || Text.empty()) return 0;
    int W = 0, H = 0;
    if (TTF_SizeUTF8(Font, Text.c_str(), &W, &H) != 0) return 0;
    return W;
}

int TFont::LineHeight() const {
    TTF_Font* Font = Handle();
    return Font == nullptr ? 0 : TTF_FontHeight(Font);
}

const TPixelImage* TFont::RenderText(const std::string& Text) const {
    if (Text.empty()) return nullptr;
    TTF_Font* Font = Handle();
    FontCache* Cache = FontCache::Instance();
    if (Font == nullptr || Cache == nullptr) return nullptr;
    return Cache->Render(Font, ColorToPixel(FColor), Text);
}
