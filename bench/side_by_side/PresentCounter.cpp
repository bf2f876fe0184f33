// The present counter: loaded into a program with LD_PRELOAD, it stands in front of the SDL and
// X calls that put window pixels and shape masks on the screen, counts them into the driver's
// shared counters (BenchShared.h) and hands each call on unchanged. The program itself is not
// changed: the demo and the reference programs are measured as they are.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "BenchShared.h"

namespace {

TBenchCounters* Counters() {
    static TBenchCounters* const Shared = MapCounters();
    return Shared;
}

bool Flag(const char* Variable) {
    const char* Value = std::getenv(Variable);
    return Value != nullptr && std::strcmp(Value, "1") == 0;
}

template <class F> F Next(const char* Name) { return reinterpret_cast<F>(dlsym(RTLD_NEXT, Name)); }

// The pixels shown last, to tell changed pixels from pixels sent again.
struct TShown {
    int Width = 0, Height = 0;
    std::vector<uint32_t> Pixels;
};

uint64_t CountChanged(SDL_Window* Window, const SDL_Rect* Rects, int Count) {
    static TShown Shown;
    SDL_Surface* S = SDL_GetWindowSurface(Window);
    if (S == nullptr || S->format->BytesPerPixel != 4) return 0;
    if (S->w != Shown.Width || S->h != Shown.Height) {
        // A new size shows everything anew.
        Shown.Width = S->w;
        Shown.Height = S->h;
        Shown.Pixels.assign(static_cast<size_t>(S->w) * static_cast<size_t>(S->h), 0xFF000000);
    }
    uint64_t Changed = 0;
    for (int I = 0; I < Count; ++I) {
        SDL_Rect R{};
        const SDL_Rect All{0, 0, S->w, S->h};
        if (!SDL_IntersectRect(&Rects[I], &All, &R)) continue;
        for (int Y = R.y; Y < R.y + R.h; ++Y) {
            const auto* Row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(S->pixels) + static_cast<ptrdiff_t>(Y) * S->pitch);
            uint32_t* Old = &Shown.Pixels[static_cast<size_t>(Y) * static_cast<size_t>(S->w)];
            for (int X = R.x; X < R.x + R.w; ++X) {
                const uint32_t P = Row[X] & 0xFFFFFF;
                if (Old[X] != P) ++Changed;
                Old[X] = P;
            }
        }
    }
    return Changed;
}

void Count(SDL_Window* Window, const SDL_Rect* Rects, int RectCount) {
    TBenchCounters* C = Counters();
    if (C == nullptr) return;
    int W = 0, H = 0;
    SDL_GetWindowSize(Window, &W, &H);
    uint64_t Area = 0;
    for (int I = 0; I < RectCount; ++I)
        Area += static_cast<uint64_t>(Rects[I].w) * static_cast<uint64_t>(Rects[I].h);
    if (Flag(ComparePixelsVariable)) C->ChangedPixels += CountChanged(Window, Rects, RectCount);
    C->Presents += 1;
    C->PresentedPixels += Area;
    C->LastWidth = W;
    C->LastHeight = H;
    if (Area >= static_cast<uint64_t>(W) * static_cast<uint64_t>(H) && C->FirstFrameNs == 0) {
        C->FirstFrameNs = MonotonicNs();
        if (Flag(ExitAtFirstFrameVariable)) _exit(0);
    }
}

} // namespace

extern "C" {

int SDL_UpdateWindowSurfaceRects(SDL_Window* Window, const SDL_Rect* Rects, int RectCount) {
    static const auto Real = Next<int (*)(SDL_Window*, const SDL_Rect*, int)>(__func__);
    const int Result = Real(Window, Rects, RectCount);
    if (Result == 0) Count(Window, Rects, RectCount);
    return Result;
}

int SDL_UpdateWindowSurface(SDL_Window* Window) {
    static const auto Real = Next<int (*)(SDL_Window*)>(__func__);
    const int Result = Real(Window);
    if (Result == 0) {
        SDL_Rect All{0, 0, 0, 0};
        SDL_GetWindowSize(Window, &All.w, &All.h);
        Count(Window, &All, 1);
    }
    return Result;
}

void XShapeCombineMask(Display* D, Window W, int Kind, int X, int Y, Pixmap Mask, int Op) {
    static const auto Real = Next<void (*)(Display*, Window, int, int, int, Pixmap, int)>(__func__);
    Real(D, W, Kind, X, Y, Mask, Op);
    if (TBenchCounters* C = Counters(); C != nullptr && Mask != None) C->MaskUploads += 1;
}

} // extern "C"
