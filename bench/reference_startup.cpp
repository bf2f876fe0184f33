// The start-up reference: the least an Xlib program does to show the demo's first sight with its
// caption. It maps a borderless 800x600 window, finds the caption's face through fontconfig,
// draws the form's red and the caption with FreeType (each glyph loaded and rendered, blended in
// its colour) into one MIT-SHM image, and puts the whole frame once the window is exposed. Then
// it waits to be closed, putting the frame again where the window is exposed. The caption is the
// demo's own (the Korvel1 component of demo/Unit1.dfm): 'Test komponentu Korvel' in Verdana
// bold, Font.Height -15 (15 pixels to the em), yellow, 50 pixels from the left, centred in a
// caption 50 pixels high.
// Usage: reference_startup
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ReferenceWindow.h"

namespace {

constexpr int Width = 800, Height = 600;
constexpr const char* Family = "Verdana";
constexpr int PixelsPerEm = 15;
constexpr const char* Caption = "Test komponentu Korvel";
constexpr int CaptionLeft = 50, CaptionHeight = 50;
constexpr uint32_t Red = 0xFF0000, Yellow = 0xFFFF00;

// The file and face index fontconfig gives for the family in bold; empty when none.
std::string MatchBold(const char* Name, int& Index) {
    std::string File;
    FcPattern* Pattern = FcPatternCreate();
    if (Pattern == nullptr) return File;
    FcPatternAddString(Pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Name));
    FcPatternAddInteger(Pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    FcPatternAddInteger(Pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(Pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, Pattern, FcMatchPattern);
    FcDefaultSubstitute(Pattern);
    FcResult Result = FcResultNoMatch;
    FcPattern* Match = FcFontMatch(nullptr, Pattern, &Result);
    FcPatternDestroy(Pattern);
    if (Match == nullptr) return File;
    FcChar8* Path = nullptr;
    if (FcPatternGetString(Match, FC_FILE, 0, &Path) == FcResultMatch && Path != nullptr) {
        File = reinterpret_cast<const char*>(Path);
        if (FcPatternGetInteger(Match, FC_INDEX, 0, &Index) != FcResultMatch) Index = 0;
    }
    FcPatternDestroy(Match);
    return File;
}

uint32_t Blend(uint32_t Under, uint32_t Over, unsigned Coverage) {
    uint32_t Out = 0;
    for (int Shift = 0; Shift <= 16; Shift += 8) {
        const unsigned U = Under >> Shift & 0xFF, O = Over >> Shift & 0xFF;
        Out |= ((O * Coverage + U * (255 - Coverage) + 127) / 255) << Shift;
    }
    return Out;
}

// Draws the caption into the image, a glyph at a time, with the face's kerning.
bool DrawCaption(XImage* Image, FT_Face Face) {
    const FT_Size_Metrics& M = Face->size->metrics;
    const int Ascent = static_cast<int>(M.ascender >> 6),
              Descent = static_cast<int>(-M.descender >> 6);
    const int Baseline = (CaptionHeight - (Ascent + Descent)) / 2 + Ascent;
    int Pen = CaptionLeft;
    FT_UInt Previous = 0;
    for (const char* C = Caption; *C != '\0'; ++C) {
        const FT_UInt Glyph = FT_Get_Char_Index(Face, static_cast<unsigned char>(*C));
        if (FT_HAS_KERNING(Face) && Previous != 0 && Glyph != 0) {
            FT_Vector Kern{};
            FT_Get_Kerning(Face, Previous, Glyph, FT_KERNING_DEFAULT, &Kern);
            Pen += static_cast<int>(Kern.x >> 6);
        }
        Previous = Glyph;
        if (FT_Load_Char(Face, static_cast<unsigned char>(*C), FT_LOAD_DEFAULT) != 0 ||
            FT_Render_Glyph(Face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return false;
        const FT_GlyphSlot Slot = Face->glyph;
        const FT_Bitmap& B = Slot->bitmap;
        const int Left = Pen + Slot->bitmap_left, Top = Baseline - Slot->bitmap_top;
        for (int Y = std::max(0, -Top); Y < static_cast<int>(B.rows) && Top + Y < Height; ++Y) {
            auto* Row =
                reinterpret_cast<uint32_t*>(Image->data + (Top + Y) * Image->bytes_per_line);
            const unsigned char* Cover = B.buffer + Y * B.pitch;
            for (int X = std::max(0, -Left); X < static_cast<int>(B.width) && Left + X < Width; ++X)
                if (Cover[X] != 0) Row[Left + X] = Blend(Row[Left + X], Yellow, Cover[X]);
        }
        Pen += static_cast<int>(Slot->advance.x >> 6);
    }
    return true;
}

} // namespace

int main(int argc, char**) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: reference_startup\n");
        return 2;
    }
    Display* D = XOpenDisplay(nullptr);
    if (D == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const int Screen = DefaultScreen(D);
    // Centred on the screen, as the demo's form (poDesktopCenter).
    const Window Win = MakeBorderlessWindow(D, (DisplayWidth(D, Screen) - Width) / 2,
                                            (DisplayHeight(D, Screen) - Height) / 2, Width, Height);
    XMapWindow(D, Win);
    XFlush(D);

    // The frame is drawn while the server and the window manager map the window.
    XShmSegmentInfo Info{};
    XImage* Image = MakeSharedImage(D, Info, Width, Height);
    if (Image == nullptr) return 1;
    int Index = 0;
    const std::string File = MatchBold(Family, Index);
    FT_Library Library = nullptr;
    FT_Face Face = nullptr;
    if (File.empty() || FT_Init_FreeType(&Library) != 0 ||
        FT_New_Face(Library, File.c_str(), Index, &Face) != 0 ||
        FT_Set_Pixel_Sizes(Face, 0, PixelsPerEm) != 0) {
        std::fprintf(stderr, "no face for %s\n", Family);
        return 1;
    }
    for (int Y = 0; Y < Height; ++Y) {
        auto* Row = reinterpret_cast<uint32_t*>(Image->data + Y * Image->bytes_per_line);
        std::fill(Row, Row + Width, Red);
    }
    if (!DrawCaption(Image, Face)) {
        std::fprintf(stderr, "the caption cannot be rendered\n");
        return 1;
    }
    const GC Gc = XCreateGC(D, Win, 0, nullptr);
    const Atom Delete = XInternAtom(D, "WM_DELETE_WINDOW", False);
    for (XEvent E;;) {
        XNextEvent(D, &E);
        if (E.type == ClientMessage && static_cast<Atom>(E.xclient.data.l[0]) == Delete) break;
        if (E.type != Expose) continue;
        // One put of the whole frame answers the exposes queued with this one.
        while (XCheckTypedWindowEvent(D, Win, Expose, &E)) {
        }
        XShmPutImage(D, Win, Gc, Image, 0, 0, 0, 0, Width, Height, True);
        XFlush(D);
        WaitForCompletion(D);
    }
    FT_Done_Face(Face);
    FT_Done_FreeType(Library);
    XShmDetach(D, &Info);
    XDestroyImage(Image);
    shmdt(Info.shmaddr);
    XCloseDisplay(D);
    return 0;
}
