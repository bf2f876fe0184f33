/*
 * Opens a scalable font file through FreeType, works out its line metrics and renders glyphs into
 * images of one coverage byte per pixel. Open does all the set-up and returns null when a required
 * step fails, so a face that exists is ready to use. Render relies on the load flags and bold
 * width computed there, and HarfBuzz gets the same flags so that shaping measures glyphs as they
 * are hinted for drawing. Each face shares ownership of the one FreeType library.
 */
#include "graphics/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// One FreeType library for the process, released with the last face.
std::shared_ptr<FT_LibraryRec_> Library() {
    // Only a weak reference is kept here; the faces own the library. Once the last is gone, lock()
    // gives null and the next call starts a new library.
    static std::weak_ptr<FT_LibraryRec_> Shared;
    std::shared_ptr<FT_LibraryRec_> Lib = Shared.lock();
    if (Lib) return Lib;
    FT_Library Raw = nullptr;
    if (FT_Init_FreeType(&Raw) != 0) return nullptr;
    Lib = std::shared_ptr<FT_LibraryRec_>(Raw, [](FT_Library L) { FT_Done_FreeType(L); });
    Shared = Lib;
    return Lib;
}

// Both take 26.6 fixed point, 64 units to a pixel: Ceil26(65) is 2, Round26(95) is 1 and
// Round26(96) is 2.
int Ceil26(int64_t V) { return static_cast<int>((V + 63) >> 6); }
int Round26(int64_t V) { return static_cast<int>((V + 32) >> 6); }

// FreeType's load flags for fontconfig's settings, as desktop toolkits map them: no hinting, the
// light (vertical only) hinter for "slight", the full one for "medium" and "full"; a face drawn
// without antialiasing is hinted for one bit per pixel.
int32_t LoadFlags(const TFaceSpec& S) {
    int32_t Flags = FT_LOAD_DEFAULT;
    // Tested first, so switched-off hinting wins over the antialiasing setting.
    if (!S.Hinting || S.HintStyle <= 0) {
        Flags |= FT_LOAD_NO_HINTING;
    } else if (!S.Antialias) {
        Flags |= FT_LOAD_TARGET_MONO;
    } else if (S.HintStyle == 1) {
        Flags |= FT_LOAD_TARGET_LIGHT;
    } else {
        Flags |= FT_LOAD_TARGET_NORMAL;
    }
    if (S.AutoHint && S.Hinting) Flags |= FT_LOAD_FORCE_AUTOHINT;
    return Flags;
}

} // namespace

// The destructor body runs before Lib is released, so the face is closed while its library still
// exists.
struct TFontFace::TFreeType {
    std::shared_ptr<FT_LibraryRec_> Lib;
    FT_Face Face = nullptr;
    ~TFreeType() {
        if (Face != nullptr) FT_Done_Face(Face);
    }
};

std::unique_ptr<TFontFace> TFontFace::Open(const TFaceSpec& Spec) {
    auto FT = std::make_unique<TFreeType>();
    FT->Lib = Library();
    if (!FT->Lib) return nullptr;
    if (FT_New_Face(FT->Lib.get(), Spec.File.c_str(), Spec.Index, &FT->Face) != 0) {
        FT->Face = nullptr;
        return nullptr;
    }
    FT_Face F = FT->Face;
    // Bitmap-only faces are refused, since the metrics below are scaled from font units. FT closes
    // the face on this and later early returns.
    if (!FT_IS_SCALABLE(F) || F->units_per_EM == 0) return nullptr;
    // The size is in 1/64 points, and width 0 means the same as the height. At 96 dpi, 9 points
    // make 12 pixels per em.
    if (FT_Set_Char_Size(F, 0, FT_F26Dot6(std::clamp(Spec.Points, 1, 1000)) * 64, 96, 96) != 0)
        return nullptr;

    std::unique_ptr<TFontFace> Face(new TFontFace);
    Face->FSpec = Spec;
    Face->FLoadFlags = LoadFlags(Spec);
    // The scale takes font units to 26.6 pixels. With 2048 units per em at 12 pixels, an ascender
    // of 1900 comes to about 11.1 pixels and is rounded up to 12 rows.
    const FT_Fixed Scale = F->size->metrics.y_scale;
    const int64_t Asc = FT_MulFix(F->ascender, Scale), Desc = FT_MulFix(F->descender, Scale);
    Face->FAscent = std::max(1, Ceil26(Asc));
    Face->FHeight = std::max(Face->FAscent, Ceil26(Asc - Desc));
    const int Ppem = std::max<int>(1, F->size->metrics.y_ppem);
    // A tenth of the em in whole pixels, at least one, in 26.6 units: 12 pixels per em gives 64,
    // 25 gives 128.
    if (Spec.SyntheticBold) Face->FBoldExtra = 64 * std::max(1, Ppem / 10);

    // Lines: the face's own figures where it has them, rounded to whole rows, at least one row.
    auto Line = [&](int64_t Position, int64_t Thickness, int& Offset, int& Rows) {
        Rows = std::max(1, Round26(FT_MulFix(Thickness, Scale)));
        // Font positions count upwards and offsets downwards, hence the minus; the position is
        // taken as the line's middle. At 1000 units per em and 16 pixels, position -150 and
        // thickness 100 give 2 rows at offset 1.
        Offset = -Round26(FT_MulFix(Position, Scale)) - Rows / 2;
    };
    if (F->underline_thickness > 0)
        Line(F->underline_position, F->underline_thickness, Face->FUnderlineOffset,
             Face->FUnderlineThickness);
    else
        Line(-F->units_per_EM / 10, F->units_per_EM / 20, Face->FUnderlineOffset,
             Face->FUnderlineThickness);
    // The table is null for fonts that are not SFNT, and FreeType marks a missing one with version
    // 0xFFFF. Either way the strike-out falls back to a quarter em above the baseline.
    const auto* OS2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(F, FT_SFNT_OS2));
    if (OS2 != nullptr && OS2->version != 0xFFFF && OS2->yStrikeoutSize > 0)
        Line(OS2->yStrikeoutPosition, OS2->yStrikeoutSize, Face->FStrikeOffset,
             Face->FStrikeThickness);
    else
        Line(F->units_per_EM / 4, F->units_per_EM / 20, Face->FStrikeOffset,
             Face->FStrikeThickness);
    // Both stay inside the line.
    const int Below = Face->FHeight - Face->FAscent;
    // The inner max keeps the upper bound from dropping under 0, as std::clamp needs: 3 rows below
    // the baseline and a thickness of 4 would give -1.
    Face->FUnderlineOffset =
        std::clamp(Face->FUnderlineOffset, 0, std::max(0, Below - Face->FUnderlineThickness));
    Face->FStrikeOffset = std::clamp(Face->FStrikeOffset, -Face->FAscent, Below - 1);

    // HarfBuzz takes its scale from the face's current size, so the size must be set before this.
    // It also holds its own reference to the face.
    Face->FShaper = hb_ft_font_create_referenced(F);
    if (Face->FShaper == nullptr) return nullptr;
    hb_ft_font_set_load_flags(Face->FShaper, Face->FLoadFlags);
    Face->FFace = std::move(FT);
    return Face;
}

// The shaper goes first, giving up its reference to the face before the members release the face
// and library.
TFontFace::~TFontFace() {
    if (FShaper != nullptr) hb_font_destroy(FShaper);
}

// Glyph index 0 stands for a missing character.
bool TFontFace::HasChar(uint32_t CodePoint) const {
    return FT_Get_Char_Index(FFace->Face, CodePoint) != 0;
}

// Index is a glyph index, not a code point. A glyph that fails to load or has no pixels, such as a
// space, gives an empty image.
TGlyphImage TFontFace::Render(uint32_t Index) const {
    TGlyphImage Image;
    FT_Face F = FFace->Face;
    if (FT_Load_Glyph(F, Index, FLoadFlags) != 0) return Image;
    FT_GlyphSlot Slot = F->glyph;
    if (Slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (FSpec.SyntheticOblique) {
            // A slant of about 12 degrees, leaning right from the baseline.
            const FT_Matrix Shear{0x10000, 0x0366A, 0, 0x10000};
            FT_Outline_Transform(&Slot->outline, &Shear);
        }
        // Widens horizontally only, so bold glyphs do not outgrow the line height.
        if (FBoldExtra > 0) FT_Outline_EmboldenXY(&Slot->outline, FBoldExtra, 0);
    }
    const FT_Render_Mode Mode = !FSpec.Antialias ? FT_RENDER_MODE_MONO
                                : FT_LOAD_TARGET_MODE(FLoadFlags) == FT_RENDER_MODE_LIGHT
                                    ? FT_RENDER_MODE_LIGHT
                                    : FT_RENDER_MODE_NORMAL;
    // An embedded bitmap arrives already drawn and skips this step, as it skipped the slant and
    // bold above.
    if (Slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(Slot, Mode) != 0) return Image;
    const FT_Bitmap& B = Slot->bitmap;
    if (B.pixel_mode != FT_PIXEL_MODE_GRAY && B.pixel_mode != FT_PIXEL_MODE_MONO) return Image;
    if (B.width == 0 || B.rows == 0 || B.buffer == nullptr) return Image;
    Image.Left = Slot->bitmap_left;
    Image.Top = Slot->bitmap_top;
    Image.Width = static_cast<int>(B.width);
    Image.Height = static_cast<int>(B.rows);
    Image.Coverage.resize(size_t(B.width) * B.rows);
    for (unsigned Y = 0; Y < B.rows; ++Y) {
        // A negative pitch stores the rows from the bottom up.
        const ptrdiff_t Pitch = std::abs(B.pitch);
        const unsigned char* Src = B.buffer + ptrdiff_t(B.pitch < 0 ? B.rows - 1 - Y : Y) * Pitch;
        uint8_t* Dst = Image.Coverage.data() + size_t(Y) * B.width;
        if (B.pixel_mode == FT_PIXEL_MODE_GRAY) {
            // Scales other grey depths to 0..255: with 5 greys, Levels is 4 and a value of 2
            // becomes 127.
            const unsigned Levels = B.num_grays > 1 ? B.num_grays - 1 : 255;
            for (unsigned X = 0; X < B.width; ++X)
                Dst[X] = Levels == 255 ? Src[X] : static_cast<uint8_t>(Src[X] * 255u / Levels);
        } else {
            // One bit per pixel, leftmost in the high bit: X = 10 reads byte 1 with mask 0x20.
            for (unsigned X = 0; X < B.width; ++X)
                Dst[X] = (Src[X >> 3] & (0x80 >> (X & 7))) != 0 ? 255 : 0;
        }
    }
    return Image;
}
