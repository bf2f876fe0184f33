// The start-up reference: the least an SDL program does to show one bitmap in a borderless
// 800x600 window, the demo's first sight. Usage: reference_startup <bitmap.bmp>
#include <SDL.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: reference_startup <bitmap.bmp>\n");
        return 2;
    }
    // As the demo does: SDL's software OpenGL path would only slow the reference down.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "%s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* Window =
        SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600,
                         SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE);
    SDL_Surface* Bitmap = SDL_LoadBMP(argv[1]);
    SDL_Surface* Surface = Window != nullptr ? SDL_GetWindowSurface(Window) : nullptr;
    if (Bitmap == nullptr || Surface == nullptr) {
        std::fprintf(stderr, "%s\n", SDL_GetError());
        return 1;
    }
    SDL_BlitSurface(Bitmap, nullptr, Surface, nullptr);
    SDL_UpdateWindowSurface(Window);
    for (SDL_Event E; SDL_WaitEvent(&E) && E.type != SDL_QUIT;) {
        if (E.type == SDL_WINDOWEVENT && E.window.event == SDL_WINDOWEVENT_EXPOSED)
            SDL_UpdateWindowSurface(Window);
    }
    SDL_FreeSurface(Bitmap);
    SDL_DestroyWindow(Window);
    SDL_Quit();
    return 0;
}
