// The present counter: loaded into a program with LD_PRELOAD, it stands in front of the SDL and
// X calls that put window pixels and shape masks on the screen, counts them into the driver's
// shared counters (BenchShared.h) and hands each call on unchanged. The program itself is not
// changed: the demo and the reference programs are measured as they are, whichever way they show
// their pixels: through SDL's window surface, or straight to the X server with XShmPutImage or
// XPutImage. SDL's own puts, made inside its present, are counted once, as that present.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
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

// Where the pixels of one present are: window pixel (X, Y) is the 32-bit pixel at
// Base + (Y + DY) * Pitch + (X + DX) * 4.
struct TSource {
    const uint8_t* Base;
    ptrdiff_t Pitch;
    int DX, DY;
};

// The pixels shown last, to tell changed pixels from pixels sent again.
struct TShown {
    int Width = 0, Height = 0;
    std::vector<uint32_t> Pixels;
};

// Counts the pixels of the rectangles (window coordinates, inside a window of Width x Height
// that the source covers) that differ from what was shown there, and remembers them as shown.
uint64_t CountChanged(int Width, int Height, const TSource& Source, const SDL_Rect* Rects,
                      int Count) {
    static TShown Shown;
    if (Width != Shown.Width || Height != Shown.Height) {
        // A new size shows everything anew.
        Shown.Width = Width;
        Shown.Height = Height;
        Shown.Pixels.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height), 0xFF000000);
    }
    uint64_t Changed = 0;
    const SDL_Rect All{0, 0, Width, Height};
    for (int I = 0; I < Count; ++I) {
        SDL_Rect R{};
        if (!SDL_IntersectRect(&Rects[I], &All, &R)) continue;
        for (int Y = R.y; Y < R.y + R.h; ++Y) {
            const auto* Row = reinterpret_cast<const uint32_t*>(
                Source.Base + static_cast<ptrdiff_t>(Y + Source.DY) * Source.Pitch);
            uint32_t* Old = &Shown.Pixels[static_cast<size_t>(Y) * static_cast<size_t>(Width)];
            for (int X = R.x; X < R.x + R.w; ++X) {
                const uint32_t P = Row[X + Source.DX] & 0xFFFFFF;
                if (Old[X] != P) ++Changed;
                Old[X] = P;
            }
        }
    }
    return Changed;
}

// Counts one present of the rectangles into a window of Width x Height. Source, when given, is
// where the pixels are, for the changed-pixel count.
void Count(int Width, int Height, const TSource* Source, const SDL_Rect* Rects, int RectCount) {
    TBenchCounters* C = Counters();
    if (C == nullptr) return;
    uint64_t Area = 0;
    for (int I = 0; I < RectCount; ++I)
        Area += static_cast<uint64_t>(Rects[I].w) * static_cast<uint64_t>(Rects[I].h);
    if (Source != nullptr && Flag(ComparePixelsVariable))
        C->ChangedPixels += CountChanged(Width, Height, *Source, Rects, RectCount);
    C->Presents += 1;
    C->PresentedPixels += Area;
    C->LastWidth = Width;
    C->LastHeight = Height;
    if (Area >= static_cast<uint64_t>(Width) * static_cast<uint64_t>(Height) &&
        C->FirstFrameNs == 0) {
        C->FirstFrameNs = MonotonicNs();
        if (Flag(ExitAtFirstFrameVariable)) _exit(0);
    }
}

void CountSdl(SDL_Window* Window, const SDL_Rect* Rects, int RectCount) {
    int W = 0, H = 0;
    SDL_GetWindowSize(Window, &W, &H);
    SDL_Surface* S = SDL_GetWindowSurface(Window);
    if (S != nullptr && S->format->BytesPerPixel == 4 && S->w == W && S->h == H) {
        const TSource Source{static_cast<const uint8_t*>(S->pixels), S->pitch, 0, 0};
        Count(W, H, &Source, Rects, RectCount);
    } else {
        Count(W, H, nullptr, Rects, RectCount);
    }
}

// True while an SDL present runs: the X puts it makes are part of it.
thread_local bool InSdlPresent = false;

struct TSdlPresent {
    TSdlPresent() { InSdlPresent = true; }
    ~TSdlPresent() { InSdlPresent = false; }
};

// An image put straight to the X server. Only images of colour (not the one-bit images a shape
// mask is drawn from) are presents; the window's size is the drawable's size as the server has
// it now, asked after the put.
void CountPut(Display* D, Drawable Target, const XImage* Image, int SrcX, int SrcY, int DstX,
              int DstY, unsigned Width, unsigned Height) {
    if (InSdlPresent || Counters() == nullptr || Image == nullptr || Image->depth <= 1) return;
    Window Root = 0;
    int X = 0, Y = 0;
    unsigned W = 0, H = 0, Border = 0, Depth = 0;
    if (XGetGeometry(D, Target, &Root, &X, &Y, &W, &H, &Border, &Depth) == 0) return;
    const SDL_Rect Rect{DstX, DstY, static_cast<int>(Width), static_cast<int>(Height)};
    if (Image->bits_per_pixel == 32 && Image->data != nullptr) {
        const TSource Source{reinterpret_cast<const uint8_t*>(Image->data), Image->bytes_per_line,
                             SrcX - DstX, SrcY - DstY};
        Count(static_cast<int>(W), static_cast<int>(H), &Source, &Rect, 1);
    } else {
        Count(static_cast<int>(W), static_cast<int>(H), nullptr, &Rect, 1);
    }
}

} // namespace

extern "C" {

int SDL_UpdateWindowSurfaceRects(SDL_Window* Window, const SDL_Rect* Rects, int RectCount) {
    static const auto Real = Next<int (*)(SDL_Window*, const SDL_Rect*, int)>(__func__);
    int Result = 0;
    {
        const TSdlPresent Present;
        Result = Real(Window, Rects, RectCount);
    }
    if (Result == 0) CountSdl(Window, Rects, RectCount);
    return Result;
}

int SDL_UpdateWindowSurface(SDL_Window* Window) {
    static const auto Real = Next<int (*)(SDL_Window*)>(__func__);
    int Result = 0;
    {
        const TSdlPresent Present;
        Result = Real(Window);
    }
    if (Result == 0) {
        SDL_Rect All{0, 0, 0, 0};
        SDL_GetWindowSize(Window, &All.w, &All.h);
        CountSdl(Window, &All, 1);
    }
    return Result;
}

Bool XShmPutImage(Display* D, Drawable Target, GC Gc, XImage* Image, int SrcX, int SrcY, int DstX,
                  int DstY, unsigned Width, unsigned Height, Bool SendEvent) {
    static const auto Real = Next<Bool (*)(Display*, Drawable, GC, XImage*, int, int, int, int,
                                           unsigned, unsigned, Bool)>(__func__);
    const Bool Result =
        Real(D, Target, Gc, Image, SrcX, SrcY, DstX, DstY, Width, Height, SendEvent);
    if (Result) CountPut(D, Target, Image, SrcX, SrcY, DstX, DstY, Width, Height);
    return Result;
}

int XPutImage(Display* D, Drawable Target, GC Gc, XImage* Image, int SrcX, int SrcY, int DstX,
              int DstY, unsigned Width, unsigned Height) {
    static const auto Real =
        Next<int (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned)>(
            __func__);
    const int Result = Real(D, Target, Gc, Image, SrcX, SrcY, DstX, DstY, Width, Height);
    CountPut(D, Target, Image, SrcX, SrcY, DstX, DstY, Width, Height);
    return Result;
}

void XShapeCombineMask(Display* D, Window W, int Kind, int X, int Y, Pixmap Mask, int Op) {
    static const auto Real = Next<void (*)(Display*, Window, int, int, int, Pixmap, int)>(__func__);
    Real(D, W, Kind, X, Y, Mask, Op);
    if (TBenchCounters* C = Counters(); C != nullptr && Mask != None) C->MaskUploads += 1;
}

} // extern "C"
