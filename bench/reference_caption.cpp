// The caption reference: the least a program does to show the demo's first sight with text, in
// SDL, fontconfig and SDL2_ttf straight: a borderless 800x600 window, the caption's face found
// through fontconfig, the caption rendered with SDL2_ttf into the window surface, one present.
// Then it waits to be closed, as reference_startup does. The caption is the demo's own (the
// Korvel1 component of demo/Unit1.dfm): 'Test komponentu Korvel' in Verdana bold, Font.Height
// -15 (11 points at 96 dpi), yellow, 50 pixels from the left, on the form's red.
// Usage: reference_caption
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <string>

namespace {

constexpr const char* Family = "Verdana";
constexpr int Points = 11;
constexpr const char* Caption = "Test komponentu Korvel";
constexpr int CaptionLeft = 50, CaptionHeight = 50;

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

} // namespace

int main(int argc, char**) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: reference_caption\n");
        return 2;
    }
    // As the demo does: SDL's software OpenGL path would only slow the reference down.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "%s\n", SDL_GetError());
        return 1;
    }
    int Index = 0;
    const std::string File = MatchBold(Family, Index);
    if (File.empty()) {
        std::fprintf(stderr, "fontconfig has no face for %s\n", Family);
        return 1;
    }
    TTF_Font* Font = TTF_OpenFontIndexDPI(File.c_str(), Points, Index, 96, 96);
    SDL_Window* Window =
        SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600,
                         SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE);
    SDL_Surface* Surface = Window != nullptr ? SDL_GetWindowSurface(Window) : nullptr;
    SDL_Surface* Text = Font != nullptr
                            ? TTF_RenderUTF8_Blended(Font, Caption, SDL_Color{255, 255, 0, 255})
                            : nullptr;
    if (Surface == nullptr || Text == nullptr) {
        std::fprintf(stderr, "%s\n", SDL_GetError());
        return 1;
    }
    SDL_FillRect(Surface, nullptr, SDL_MapRGB(Surface->format, 255, 0, 0));
    SDL_Rect Where{CaptionLeft, (CaptionHeight - Text->h) / 2, Text->w, Text->h};
    SDL_BlitSurface(Text, nullptr, Surface, &Where);
    SDL_UpdateWindowSurface(Window);
    for (SDL_Event E; SDL_WaitEvent(&E) && E.type != SDL_QUIT;) {
        if (E.type == SDL_WINDOWEVENT && E.window.event == SDL_WINDOWEVENT_EXPOSED)
            SDL_UpdateWindowSurface(Window);
    }
    SDL_FreeSurface(Text);
    TTF_CloseFont(Font);
    SDL_DestroyWindow(Window);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
