/*
 * Matches a font description to a face through fontconfig, shapes lines of text with HarfBuzz and
 * blends the glyphs onto 32-bit pixels. A process-wide engine owns the fonts, the faces they share
 * and the glyph cache. Measuring and drawing both use the font's cached layout: the text is
 * decoded, given a face per character, shaped in pieces of one face and placed on whole pixels, so
 * the measured width and the drawn cell agree. Fallback faces are sorted and opened when a
 * character first needs them. Nothing here takes a lock, so calls must not overlap.
 */
#include "graphics/TextEngine.h"

#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <algorithm>
#include <climits>
#include <list>
#include <map>
#include <memory>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "graphics/FontFace.h"
#include "graphics/GlyphCache.h"

namespace {

// Lines kept per font. Layout searches them one by one, so the number also bounds the cost of a
// miss.
constexpr size_t LayoutCacheSize = 16;
// Fallback choices kept per font. FaceFor empties the whole map when it is full, and the choices
// are then worked out again.
constexpr size_t ChoiceCacheSize = 4096;

// What fontconfig answered for one face: how to open it and what it holds.
struct TCandidate {
    // Copies share the raw Charset pointer and there is no destructor, so whoever ends up holding
    // the list has to release each Charset once.
    TFaceSpec Spec;
    FcCharSet* Charset = nullptr; // a reference of our own
};

// A pattern for the family, weight and slant, with the configuration's substitutions.
FcPattern* FamilyPattern(const std::string& Family, TTextStyle Style) {
    // The caller owns the pattern. Substitution comes after the requested values, because the
    // configuration's rules edit what is already there; FcDefaultSubstitute then fills in what is
    // still unset, which matching and sorting expect.
    FcPattern* Pattern = FcPatternCreate();
    if (Pattern == nullptr) return nullptr;
    FcPatternAddString(Pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.c_str()));
    FcPatternAddInteger(Pattern, FC_WEIGHT, Style.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(Pattern, FC_SLANT, Style.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(Pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, Pattern, FcMatchPattern);
    FcDefaultSubstitute(Pattern);
    return Pattern;
}

// How to open a matched (render-prepared) face: its file, and fontconfig's rendering settings for
// it; bold and oblique synthesised where the style asks for more than the face has.
bool SpecFrom(FcPattern* Match, int Points, TTextStyle Style, TFaceSpec& Spec) {
    FcChar8* File = nullptr;
    if (FcPatternGetString(Match, FC_FILE, 0, &File) != FcResultMatch || File == nullptr)
        return false;
    Spec.File = reinterpret_cast<const char*>(File);
    Spec.Points = Points;
    if (FcPatternGetInteger(Match, FC_INDEX, 0, &Spec.Index) != FcResultMatch) Spec.Index = 0;
    // These defaults stand when the pattern lacks a value: a failed lookup leaves its variable as
    // it was, so the results need no check.
    int Weight = FC_WEIGHT_REGULAR, Slant = FC_SLANT_ROMAN, HintStyle = FC_HINT_FULL;
    FcPatternGetInteger(Match, FC_WEIGHT, 0, &Weight);
    FcPatternGetInteger(Match, FC_SLANT, 0, &Slant);
    FcPatternGetInteger(Match, FC_HINT_STYLE, 0, &HintStyle);
    FcBool Hinting = FcTrue, AutoHint = FcFalse, Antialias = FcTrue;
    FcPatternGetBool(Match, FC_HINTING, 0, &Hinting);
    FcPatternGetBool(Match, FC_AUTOHINT, 0, &AutoHint);
    FcPatternGetBool(Match, FC_ANTIALIAS, 0, &Antialias);
    Spec.Hinting = Hinting != FcFalse;
    Spec.AutoHint = AutoHint != FcFalse;
    Spec.Antialias = Antialias != FcFalse;
    Spec.HintStyle = HintStyle;
    // Fontconfig's own rules for synthesis, where the configuration has them, ask for an
    // embolden and a slanting matrix and report the weight and slant asked for.
    FcBool Embolden = FcFalse;
    FcPatternGetBool(Match, FC_EMBOLDEN, 0, &Embolden);
    FcMatrix* Matrix = nullptr;
    // A matrix with an xy of zero scales without shearing, so it does not count as slanted.
    const bool Slanted =
        FcPatternGetMatrix(Match, FC_MATRIX, 0, &Matrix) == FcResultMatch && Matrix->xy != 0;
    // Bold asked for and a regular face matched gives a weight of 80, below demibold's 180, so the
    // bold is synthesised. A face that is demibold or heavier is left alone unless the
    // configuration asks for an embolden.
    Spec.SyntheticBold = Style.Bold && (Embolden != FcFalse || Weight < FC_WEIGHT_DEMIBOLD);
    // An italic or oblique face needs no slanting of ours. The matrix covers a configuration that
    // reports the slant asked for on an upright face.
    Spec.SyntheticOblique = Style.Italic && (Slanted || Slant == FC_SLANT_ROMAN);
    return true;
}

// The faces fontconfig sorts for the family, best first, less those that add no characters;
// colour faces (bitmap emoji) and faces without outlines are left out, so that a monochrome
// outline face draws what they would.
std::vector<TCandidate> SortedFaces(FcPattern* Pattern, int Points, TTextStyle Style) {
    std::vector<TCandidate> Faces;
    FcResult Result = FcResultNoMatch;
    FcFontSet* Set = FcFontSort(nullptr, Pattern, FcTrue, nullptr, &Result);
    if (Set == nullptr) return Faces;
    for (int I = 0; I < Set->nfont; ++I) {
        FcPattern* Font = Set->fonts[I];
        FcBool Flag = FcFalse;
        // A face that does not state the property is kept: this test and the next skip a face when
        // the value is there and unwanted.
        if (FcPatternGetBool(Font, FC_COLOR, 0, &Flag) == FcResultMatch && Flag) continue;
        if (FcPatternGetBool(Font, FC_SCALABLE, 0, &Flag) == FcResultMatch && !Flag) continue;
        FcCharSet* Charset = nullptr;
        if (FcPatternGetCharSet(Font, FC_CHARSET, 0, &Charset) != FcResultMatch) continue;
        // The sorted patterns are bare font entries. Preparing one merges in the request and the
        // configuration's rendering rules, which is where SpecFrom finds the hinting and synthesis
        // values.
        FcPattern* Ready = FcFontRenderPrepare(nullptr, Pattern, Font);
        if (Ready == nullptr) continue;
        TCandidate C;
        if (SpecFrom(Ready, Points, Style, C.Spec)) {
            // Set owns Font and its charset and is destroyed below, so the candidate takes a
            // reference that outlives it. The caller has to release it.
            C.Charset = FcCharSetCopy(Charset);
            Faces.push_back(std::move(C));
        }
        FcPatternDestroy(Ready);
    }
    FcFontSetDestroy(Set);
    return Faces;
}

// Goes by the character's general category in the Unicode data HarfBuzz uses by default, so no
// table is kept here.
bool IsMark(uint32_t C) {
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), C)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
        return true;
    default:
        return false;
    }
}

// Characters that only join or select: they go with the character before them.
bool IsJoiner(uint32_t C) {
    // The zero-width non-joiner and joiner, then the two ranges of variation selectors. Fonts
    // often have no glyph for them, and choosing a face for one by itself would split the piece it
    // has to be shaped in.
    return C == 0x200C || C == 0x200D || (C >= 0xFE00 && C <= 0xFE0F) ||
           (C >= 0xE0100 && C <= 0xE01EF);
}

// UTF-8 to code points; a byte that starts no valid sequence is U+FFFD.
std::vector<uint32_t> Decode(const std::string& Text) {
    std::vector<uint32_t> Out;
    const size_t N = std::min(Text.size(), MaxTextBytes);
    Out.reserve(N);
    const auto* S = reinterpret_cast<const unsigned char*>(Text.data());
    for (size_t I = 0; I < N;) {
        const unsigned char B = S[I];
        // The lead byte's high bits give the length; a continuation byte, or anything from 0xF8
        // up, gives 0. For E2 82 AC the length is 3 and C builds up as 0x2, 0x82 and 0x20AC.
        int Len = B < 0x80 ? 1 : (B >> 5) == 6 ? 2 : (B >> 4) == 14 ? 3 : (B >> 3) == 30 ? 4 : 0;
        uint32_t C = Len == 1 ? B : Len == 2 ? B & 0x1F : Len == 3 ? B & 0x0F : B & 0x07;
        // The length is checked against the end first, so the loop below reads no byte past it.
        bool Valid = Len > 0 && I + size_t(Len) <= N;
        for (int K = 1; Valid && K < Len; ++K) {
            Valid = (S[I + K] & 0xC0) == 0x80;
            C = (C << 6) | (S[I + K] & 0x3F);
        }
        // The smallest value each length may encode. C0 80 decodes to 0, below 0x80, so it is
        // refused as overlong; surrogates and values past U+10FFFF are refused as well.
        static constexpr uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (Valid && (C < Least[Len] || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)))
            Valid = false;
        Out.push_back(Valid ? C : 0xFFFD);
        // A bad sequence costs one byte, so a valid character right after it is still found: C0 41
        // gives U+FFFD and then the letter A.
        I += Valid ? size_t(Len) : 1;
    }
    return Out;
}

} // namespace

// A font description opened: its primary face, and the fallback faces in fontconfig's order,
// each opened the first time a character needs it.
class TTextFont {
public:
    struct TPlaced {
        TFontFace* Face;
        uint32_t Glyph;
        int64_t X; // the pen, in pixels from the cell's left
        int Y;     // downwards from the baseline
    };
    struct TLayout {
        std::vector<TPlaced> Glyphs;
        int64_t Advance = 0, Width = 0;
    };

    // Takes over Pattern and the candidates' charset references, which the destructor releases.
    // Primary stays the engine's and must not be null, since the other methods use it unchecked.
    TTextFont(std::string Family, TTextStyle Style, FcPattern* Pattern, TFontFace* Primary,
              std::vector<TCandidate> Candidates)
        : FFamily(std::move(Family)), FStyle(Style), FPattern(Pattern), FPrimary(Primary),
          FCandidates(std::move(Candidates)) {}
    ~TTextFont() {
        for (TCandidate& C : FCandidates)
            if (C.Charset != nullptr) FcCharSetDestroy(C.Charset);
        if (FPattern != nullptr) FcPatternDestroy(FPattern);
    }
    // A copy would release the same pattern and charsets twice.
    TTextFont(const TTextFont&) = delete;
    TTextFont& operator=(const TTextFont&) = delete;

    TFontFace* Primary() const { return FPrimary; }
    TTextStyle Style() const { return FStyle; }
    TFontFace* FaceFor(uint32_t C, TFontFace* Previous);
    // The reference holds until a later call for another text drops this layout from the cache.
    const TLayout& Layout(const std::string& Text);

private:
    void LoadCandidates();
    TLayout Build(const std::string& Text);

    std::string FFamily;
    TTextStyle FStyle;
    // Kept after the match so that the fallbacks can still be sorted later.
    FcPattern* FPattern;
    TFontFace* FPrimary;
    // Filled from the start when Match had to sort to find a primary face, otherwise by
    // LoadCandidates.
    std::vector<TCandidate> FCandidates;
    // Set even when the sort finds nothing, so that an empty list is not sorted for again.
    bool FCandidatesSorted = false;
    std::vector<TFontFace*> FOpened; // per candidate, once tried
    std::vector<bool> FTried;
    std::unordered_map<uint32_t, TFontFace*> FChoices;
    std::list<std::pair<std::string, TLayout>> FLayouts; // the most recently used first
};

namespace {

// The engine's process-wide state, released at exit.
class TEngine {
public:
    // The order matters. The set-up thread is joined first, as it may still be inside fontconfig.
    // The fonts point to faces and hold fontconfig objects, so they go next; the glyph cache goes
    // before the faces its images came from; FcFini comes after the last pattern and charset is
    // released.
    ~TEngine() {
        FinishPreparing();
        Fonts.clear();
        Glyphs.Clear();
        Faces.clear();
        // Fontconfig's configuration is only released by FcFini; without it leak checkers
        // report it. No pattern of ours outlives this.
        if (FontconfigUsed) FcFini();
        Gone() = true;
    }

    // Null once the process has begun to shut the engine down.
    static TEngine* Instance() {
        // Checked before the static is touched, so a call from a destructor that runs later gets
        // null instead of a destroyed engine.
        if (Gone()) return nullptr;
        static TEngine Engine;
        return &Engine;
    }

    void Prepare() {
        // A second call, or one after a match has already set fontconfig up, starts no thread.
        if (FontconfigUsed || Preparing.joinable()) return;
        FontconfigUsed = true;
        Preparing = std::thread([] { FcInit(); });
    }

    TTextFont* Open(const std::string& Family, int Points, TTextStyle Style) {
        // Underline and strike-out do not change the face but belong to the key, because the font
        // carries its style into DrawTextLine.
        const auto Key = std::make_tuple(Family, Points, Style.Bold, Style.Italic, Style.Underline,
                                         Style.StrikeOut);
        auto It = Fonts.find(Key);
        // A match that fails is stored as null too, so the same description is not matched again.
        if (It == Fonts.end()) It = Fonts.emplace(Key, Match(Family, Points, Style)).first;
        return It->second.get();
    }

    // The face for Spec, shared by every font that uses it; null (and not retried) when the
    // file does not open.
    TFontFace* Face(const TFaceSpec& S) {
        const auto Key =
            std::make_tuple(S.File, S.Index, S.Points, S.Hinting, S.AutoHint, S.Antialias,
                            S.HintStyle, S.SyntheticBold, S.SyntheticOblique);
        auto It = Faces.find(Key);
        if (It == Faces.end()) It = Faces.emplace(Key, TFontFace::Open(S)).first;
        return It->second.get();
    }

    TGlyphCache Glyphs;

private:
    std::unique_ptr<TTextFont> Match(const std::string& Family, int Points, TTextStyle Style) {
        FinishPreparing();
        // Covers a match without an earlier Prepare: fontconfig then sets itself up, and the
        // destructor still has to call FcFini.
        FontconfigUsed = true;
        FcPattern* Pattern = FamilyPattern(Family, Style);
        if (Pattern == nullptr) return nullptr;
        TFontFace* Primary = nullptr;
        FcResult Result = FcResultNoMatch;
        // FcFontMatch gives an already prepared pattern, so SpecFrom can read it directly, unlike
        // the entries of a sort.
        if (FcPattern* M = FcFontMatch(nullptr, Pattern, &Result)) {
            TFaceSpec Spec;
            if (SpecFrom(M, Points, Style, Spec)) Primary = Face(Spec);
            FcPatternDestroy(M);
        }
        std::vector<TCandidate> Sorted;
        if (Primary == nullptr) {
            // The best face does not open (a damaged file): the next one in fontconfig's order
            // that does.
            Sorted = SortedFaces(Pattern, Points, Style);
            for (const TCandidate& C : Sorted)
                if ((Primary = Face(C.Spec)) != nullptr) break;
            if (Primary == nullptr) {
                // No font takes over the list or the pattern on this path, so both are released by
                // hand.
                for (TCandidate& C : Sorted) FcCharSetDestroy(C.Charset);
                FcPatternDestroy(Pattern);
                return nullptr;
            }
        }
        // Sorted is empty when the best face opened, which leaves the sort to the first character
        // that face lacks.
        return std::make_unique<TTextFont>(Family, Style, Pattern, Primary, std::move(Sorted));
    }

    void FinishPreparing() {
        if (Preparing.joinable()) Preparing.join();
    }

    static bool& Gone() {
        // A plain bool has no destructor, so the flag can still be read after the engine is gone.
        static bool Flag = false;
        return Flag;
    }

    bool FontconfigUsed = false;
    std::thread Preparing;
    std::map<std::tuple<std::string, int, int, bool, bool, bool, bool, bool, bool>,
             std::unique_ptr<TFontFace>>
        Faces;
    std::map<std::tuple<std::string, int, bool, bool, bool, bool>, std::unique_ptr<TTextFont>>
        Fonts;
};

// Color over Dst at coverage A, every channel alike (an opaque colour over premultiplied pixels).
uint32_t Blend(uint32_t Color, uint32_t Dst, uint32_t A) {
    uint32_t Out = 0;
    for (int Shift = 0; Shift <= 24; Shift += 8) {
        const uint32_t S = (Color >> Shift) & 0xFF, D = (Dst >> Shift) & 0xFF;
        // Divides by 255 with rounding, using shifts alone. With S 200, D 100 and A 51, T is 10200
        // + 20400 + 128 = 30728; adding T >> 8, which is 120, gives 30848, and the last shift
        // leaves 120, the same as 30600 / 255.
        uint32_t T = S * A + D * (255 - A) + 128;
        T = (T + (T >> 8)) >> 8;
        Out |= T << Shift;
    }
    return Out;
}

// Rect of 64-bit coordinates cut to an int rectangle.
TRect Cut(int64_t L, int64_t T, int64_t R, int64_t B, const TRect& Clip) {
    // Clamping comes before the narrowing, so coordinates beyond the range of int land on Clip's
    // edge instead of wrapping. Clip's edges must be in order, as std::clamp requires.
    const TRect Out{static_cast<int>(std::clamp<int64_t>(L, Clip.Left, Clip.Right)),
                    static_cast<int>(std::clamp<int64_t>(T, Clip.Top, Clip.Bottom)),
                    static_cast<int>(std::clamp<int64_t>(R, Clip.Left, Clip.Right)),
                    static_cast<int>(std::clamp<int64_t>(B, Clip.Top, Clip.Bottom))};
    return Out.IsEmpty() ? TRect{} : Out;
}

TRect Union(const TRect& A, const TRect& B) {
    // An empty rectangle must not take part, or its zero corner would stretch the bounds to the
    // origin.
    if (A.IsEmpty()) return B;
    if (B.IsEmpty()) return A;
    return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
            std::max(A.Bottom, B.Bottom)};
}

} // namespace

void TTextFont::LoadCandidates() {
    FCandidatesSorted = true;
    // Match may have handed the list over already; a second sort would repeat it.
    if (FCandidates.empty() && FPattern != nullptr)
        FCandidates = SortedFaces(FPattern, FPrimary->Spec().Points, FStyle);
    FOpened.assign(FCandidates.size(), nullptr);
    FTried.assign(FCandidates.size(), false);
}

// Tries the cheapest answer first: the previous character's face, then the primary face, then a
// remembered choice, and last a walk down the fallbacks.
TFontFace* TTextFont::FaceFor(uint32_t C, TFontFace* Previous) {
    // A mark shaped in another face than its base could not be positioned on it, so it stays where
    // that face has it. A joiner stays even when the face lacks it.
    if (Previous != nullptr && (IsJoiner(C) || (IsMark(C) && Previous->HasChar(C))))
        return Previous;
    if (C < 0x20 || FPrimary->HasChar(C)) return FPrimary;
    auto Known = FChoices.find(C);
    if (Known != FChoices.end()) return Known->second;
    if (!FCandidatesSorted) LoadCandidates();
    TEngine* Engine = TEngine::Instance();
    TFontFace* Chosen = FPrimary; // none has it: the primary face's missing-glyph box
    for (size_t I = 0; Engine != nullptr && I < FCandidates.size(); ++I) {
        // The charset answers without opening the file, so a face is opened only once it claims a
        // character that is needed.
        if (!FcCharSetHasChar(FCandidates[I].Charset, C)) continue;
        if (!FTried[I]) {
            FTried[I] = true;
            FOpened[I] = Engine->Face(FCandidates[I].Spec);
        }
        // The opened face is asked as well; if it did not open or lacks the character, the search
        // goes on.
        if (FOpened[I] != nullptr && FOpened[I]->HasChar(C)) {
            Chosen = FOpened[I];
            break;
        }
    }
    if (FChoices.size() >= ChoiceCacheSize) FChoices.clear();
    FChoices.emplace(C, Chosen);
    return Chosen;
}

const TTextFont::TLayout& TTextFont::Layout(const std::string& Text) {
    for (auto It = FLayouts.begin(); It != FLayouts.end(); ++It) {
        if (It->first != Text) continue;
        // Splicing moves the list node without copying it, so the layout keeps its address.
        if (It != FLayouts.begin()) FLayouts.splice(FLayouts.begin(), FLayouts, It);
        return FLayouts.front().second;
    }
    TLayout L = Build(Text);
    if (FLayouts.size() >= LayoutCacheSize) FLayouts.pop_back();
    FLayouts.emplace_front(Text.substr(0, MaxTextBytes), std::move(L));
    return FLayouts.front().second;
}

// Splits the text into pieces of one face each, shapes each piece in the context of the whole
// line, and places the glyphs on whole pixels.
TTextFont::TLayout TTextFont::Build(const std::string& Text) {
    TLayout L;
    const std::vector<uint32_t> Chars = Decode(Text);
    if (Chars.empty()) return L;
    std::vector<TFontFace*> Faces(Chars.size());
    // Each choice sees the one before it, which keeps a run of marks and joiners with its base
    // character.
    for (size_t I = 0; I < Chars.size(); ++I)
        Faces[I] = FaceFor(Chars[I], I > 0 ? Faces[I - 1] : nullptr);

    hb_buffer_t* Buffer = hb_buffer_create();
    // The pen is kept unrounded and the glyph positions are rounded from it, so the error does not
    // add up along the line.
    int64_t Pen = 0; // 1/64 pixels
    for (size_t Start = 0; Start < Chars.size();) {
        size_t End = Start + 1;
        while (End < Chars.size() && Faces[End] == Faces[Start]) ++End;
        TFontFace* Face = Faces[Start];
        // Clearing also drops the segment properties, so script and direction are guessed afresh
        // for each piece.
        hb_buffer_clear_contents(Buffer);
        hb_buffer_add_utf32(Buffer, Chars.data(), static_cast<int>(Chars.size()),
                            static_cast<unsigned>(Start), static_cast<int>(End - Start));
        hb_buffer_guess_segment_properties(Buffer);
        hb_shape(Face->Shaper(), Buffer, nullptr, 0);
        unsigned Count = 0;
        const hb_glyph_info_t* Info = hb_buffer_get_glyph_infos(Buffer, &Count);
        const hb_glyph_position_t* Pos = hb_buffer_get_glyph_positions(Buffer, &Count);
        for (unsigned G = 0; G < Count; ++G) {
            const int64_t X = Pen + Pos[G].x_offset;
            // After shaping, codepoint holds a glyph index. Adding 32 before the shift rounds to
            // the nearest pixel: an X of 100 gives 132 >> 6 = 2. HarfBuzz's y grows upwards, hence
            // the negation.
            L.Glyphs.push_back({Face, Info[G].codepoint, (X + 32) >> 6,
                                static_cast<int>((-int64_t(Pos[G].y_offset) + 32) >> 6)});
            // A zero advance is typical of a combining mark set over its base; widening it would
            // push the following glyphs away.
            Pen += Pos[G].x_advance + (Pos[G].x_advance != 0 ? Face->BoldExtra() : 0);
        }
        Start = End;
    }
    hb_buffer_destroy(Buffer);

    // The cell: the pen's advance, widened by ink that reaches past either end; ink left of the
    // start moves the whole line right.
    L.Advance = (Pen + 32) >> 6;
    // InkLeft stays at or below 0 and InkRight at or above the advance. With an advance of 50 and
    // ink from -3 to 52, the glyphs move right by 3 and the width is 55.
    int64_t InkLeft = 0, InkRight = L.Advance;
    TGlyphCache& Cache = TextGlyphCache();
    for (const TPlaced& P : L.Glyphs) {
        const TGlyphImage& Image = Cache.Get(*P.Face, P.Glyph);
        if (Image.Width == 0) continue;
        InkLeft = std::min(InkLeft, P.X + Image.Left);
        InkRight = std::max(InkRight, P.X + Image.Left + Image.Width);
    }
    for (TPlaced& P : L.Glyphs) P.X -= InkLeft;
    L.Width = InkRight - InkLeft;
    return L;
}

void PrepareTextEngine() {
    if (TEngine* Engine = TEngine::Instance()) Engine->Prepare();
}

TTextFont* OpenTextFont(const std::string& Family, int Points, TTextStyle Style) {
    TEngine* Engine = TEngine::Instance();
    if (Engine == nullptr) return nullptr;
    // Clamped before the lookup, so sizes 0 and 1 share one cached font.
    return Engine->Open(Family.empty() ? std::string("Sans") : Family, std::clamp(Points, 1, 1000),
                        Style);
}

int TextLineWidth(TTextFont* Font, const std::string& Text) {
    if (Font == nullptr || Text.empty()) return 0;
    return static_cast<int>(std::min<int64_t>(Font->Layout(Text).Width, INT_MAX));
}

int TextLineHeight(TTextFont* Font) { return Font == nullptr ? 0 : Font->Primary()->Height(); }

TRect DrawTextLine(TTextFont* Font, const TTextTarget& Target, int64_t X, int64_t Y,
                   const std::string& Text, uint32_t Color) {
    if (Font == nullptr || Text.empty() || Target.Pixels == nullptr) return {};
    // Cutting the clip to the pixel area keeps the loops below inside Width and Height, whatever
    // Target.Clip holds.
    const TRect Clip = IntersectRect(Target.Clip, Rect(0, 0, Target.Width, Target.Height));
    if (Clip.IsEmpty()) return {};
    const TTextFont::TLayout& L = Font->Layout(Text);
    TFontFace* Primary = Font->Primary();
    // Fallback glyphs share the primary face's baseline, so that mixed faces line up.
    const int64_t Baseline = Y + Primary->Ascent();
    TRect Changed;
    TGlyphCache& Cache = TextGlyphCache();
    for (const TTextFont::TPlaced& P : L.Glyphs) {
        const TGlyphImage& G = Cache.Get(*P.Face, P.Glyph);
        if (G.Width == 0) continue;
        const int64_t GX = X + P.X + G.Left, GY = Baseline + P.Y - G.Top;
        const TRect R = Cut(GX, GY, GX + G.Width, GY + G.Height, Clip);
        if (R.IsEmpty()) continue;
        bool Inked = false;
        for (int Row = R.Top; Row < R.Bottom; ++Row) {
            // R lies inside the glyph's image, so Row - GY and Col - GX are valid indices into its
            // coverage, which has Width bytes to a row.
            const uint8_t* Src = G.Coverage.data() + size_t(Row - GY) * size_t(G.Width);
            uint32_t* Dst = Target.Pixels + ptrdiff_t(Row) * Target.Stride;
            for (int Col = R.Left; Col < R.Right; ++Col) {
                const uint32_t A = Src[Col - GX];
                if (A == 0) continue;
                Dst[Col] = A == 255 ? Color : Blend(Color, Dst[Col], A);
                Inked = true;
            }
        }
        // A glyph whose visible part has no coverage leaves the bounds alone; otherwise its whole
        // clipped image counts.
        if (Inked) Changed = Union(Changed, R);
    }
    const TTextStyle Style = Font->Style();
    auto Line = [&](int Offset, int Thickness) {
        // The line runs the full width of the cell, spaces and overhanging ink included.
        const TRect R = Cut(X, Baseline + Offset, X + L.Width, Baseline + Offset + Thickness, Clip);
        for (int Row = R.Top; Row < R.Bottom; ++Row)
            std::fill_n(Target.Pixels + ptrdiff_t(Row) * Target.Stride + R.Left, R.Width(), Color);
        Changed = Union(Changed, R);
    };
    if (Style.Underline) Line(Primary->UnderlineOffset(), Primary->UnderlineThickness());
    if (Style.StrikeOut) Line(Primary->StrikeOffset(), Primary->StrikeThickness());
    return Changed;
}

std::string TextFontFile(TTextFont* Font) {
    return Font == nullptr ? std::string() : Font->Primary()->Spec().File;
}

std::string TextFontFileFor(TTextFont* Font, uint32_t CodePoint) {
    if (Font == nullptr) return {};
    // FaceFor answers with the primary face when no face has the character, so HasChar is asked
    // again before a file is named.
    TFontFace* Face = Font->FaceFor(CodePoint, nullptr);
    return Face != nullptr && Face->HasChar(CodePoint) ? Face->Spec().File : std::string();
}

bool TextFontSynthesises(TTextFont* Font, bool Bold) {
    if (Font == nullptr) return false;
    const TFaceSpec& S = Font->Primary()->Spec();
    return Bold ? S.SyntheticBold : S.SyntheticOblique;
}

TGlyphCache& TextGlyphCache() {
    // Once the engine is gone, callers still get a cache to refer to.
    static TGlyphCache Fallback(1, 0);
    TEngine* Engine = TEngine::Instance();
    return Engine != nullptr ? Engine->Glyphs : Fallback;
}
