// The resize reference: an SDL program that resizes its borderless window step by step and fills
// it once per step, as little as a live-resize step can cost. One step: the size request, the
// window's report of the new size, one fill of the new window surface, one present, and whatever
// events the step left queued. Prints the time of each timed step in nanoseconds, one per line.
// Usage: reference_resize <width> <height> <warm-up steps> <timed steps>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "side_by_side/BenchShared.h"

namespace {
// Waits for the window's report of its new size.
bool WaitForSize(int W, int H) {
    const Uint64 Deadline = SDL_GetTicks64() + 5000;
    for (SDL_Event E; SDL_GetTicks64() < Deadline;) {
        if (!SDL_WaitEventTimeout(&E, 100)) continue;
        if (E.type == SDL_WINDOWEVENT && E.window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
            E.window.data1 == W && E.window.data2 == H)
            return true;
    }
    return false;
}

void Fill(SDL_Window* Window, int Step) {
    SDL_Surface* S = SDL_GetWindowSurface(Window);
    if (S == nullptr) return;
    SDL_FillRect(S, nullptr, Step % 2 == 0 ? 0x3A6EA5 : 0xA56E3A);
    SDL_UpdateWindowSurface(Window);
}

void Drain() {
    for (SDL_Event E; SDL_PollEvent(&E);) {
    }
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: reference_resize <width> <height> <warm-up> <steps>\n");
        return 2;
    }
    const int Width = std::atoi(argv[1]), Height = std::atoi(argv[2]);
    const int WarmUp = std::atoi(argv[3]), Steps = std::atoi(argv[4]);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "%s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* Window = SDL_CreateWindow("reference resize", 0, 0, Width, Height,
                                          SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE);
    if (Window == nullptr) {
        std::fprintf(stderr, "%s\n", SDL_GetError());
        return 1;
    }
    Fill(Window, 0);
    SDL_Delay(300);
    Drain();
    for (int Step = 1; Step <= WarmUp + Steps; ++Step) {
        const TStepSize Size = ResizeStepSize(Width, Height, Step);
        const int64_t Start = MonotonicNs();
        SDL_SetWindowSize(Window, Size.Width, Size.Height);
        if (!WaitForSize(Size.Width, Size.Height)) {
            std::fprintf(stderr, "the window did not take %dx%d\n", Size.Width, Size.Height);
            return 1;
        }
        Fill(Window, Step);
        Drain();
        const int64_t End = MonotonicNs();
        if (Step > WarmUp) std::printf("%lld\n", static_cast<long long>(End - Start));
    }
    SDL_DestroyWindow(Window);
    SDL_Quit();
    return 0;
}
