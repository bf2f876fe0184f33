// The present counter: loaded into a program with LD_PRELOAD, it stands in front of the SDL and
// X calls that put window pixels and shape masks on the screen, counts them into the driver's
// shared counters (BenchShared.h) and hands each call on unchanged. The program itself is not
// changed: the demo and the reference programs are measured as they are, whichever way they show
// their pixels: through SDL's window surface, or straight to the X server with XShmPutImage or
// XPutImage. SDL's own puts, made inside its present, are counted once, as that present.
//
// It links no library of its own: what it calls of SDL and of the X libraries it finds in the
// program, so a program maps with it loaded the same libraries as without it (the driver counts
// them), and the SDL calls are there only for a program that has SDL.
#if __has_include(<SDL.h>)
#include <SDL.h>
#define KORVEL_COUNT_SDL 1
#endif
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/shape.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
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

// The function the program would have called without the counter: the next one of the name, or
// else the one of the library that holds it, when the program loaded that library for itself
// alone (a backend module's libraries).
template <class F> F Next(const char* Name, const char* Library) {
    if (void* Found = dlsym(RTLD_NEXT, Name)) return reinterpret_cast<F>(Found);
    void* Handle = dlopen(Library, RTLD_LAZY | RTLD_NOLOAD);
    return reinterpret_cast<F>(Handle != nullptr ? dlsym(Handle, Name) : nullptr);
}
constexpr const char* X11Library = "libX11.so.6";
constexpr const char* XextLibrary = "libXext.so.6";
constexpr const char* SdlLibrary = "libSDL2-2.0.so.0";

// A rectangle of window pixels, laid out as SDL_Rect is.
struct TArea {
    int x, y, w, h;
};

bool Intersect(const TArea& A, const TArea& B, TArea& Out) {
    const int Left = std::max(A.x, B.x), Top = std::max(A.y, B.y);
    const int Right = std::min(A.x + A.w, B.x + B.w), Bottom = std::min(A.y + A.h, B.y + B.h);
    if (Right <= Left || Bottom <= Top) return false;
    Out = {Left, Top, Right - Left, Bottom - Top};
    return true;
}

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
uint64_t CountChanged(int Width, int Height, const TSource& Source, const TArea* Rects, int Count) {
    static TShown Shown;
    if (Width != Shown.Width || Height != Shown.Height) {
        // A new size shows everything anew.
        Shown.Width = Width;
        Shown.Height = Height;
        Shown.Pixels.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height), 0xFF000000);
    }
    uint64_t Changed = 0;
    const TArea All{0, 0, Width, Height};
    for (int I = 0; I < Count; ++I) {
        TArea R{};
        if (!Intersect(Rects[I], All, R)) continue;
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
void Count(int Width, int Height, const TSource* Source, const TArea* Rects, int RectCount) {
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

// True while an SDL present runs: the X puts it makes are part of it.
thread_local bool InSdlPresent = false;

#ifdef KORVEL_COUNT_SDL
static_assert(sizeof(TArea) == sizeof(SDL_Rect) && offsetof(SDL_Rect, h) == offsetof(TArea, h));

struct TSdlPresent {
    TSdlPresent() { InSdlPresent = true; }
    ~TSdlPresent() { InSdlPresent = false; }
};

void SdlWindowSize(SDL_Window* Window, int& W, int& H) {
    static const auto Size =
        Next<void (*)(SDL_Window*, int*, int*)>("SDL_GetWindowSize", SdlLibrary);
    if (Size != nullptr) Size(Window, &W, &H);
}

void CountSdl(SDL_Window* Window, const TArea* Rects, int RectCount) {
    static const auto Surface =
        Next<SDL_Surface* (*)(SDL_Window*)>("SDL_GetWindowSurface", SdlLibrary);
    int W = 0, H = 0;
    SdlWindowSize(Window, W, H);
    SDL_Surface* S = Surface != nullptr ? Surface(Window) : nullptr;
    if (S != nullptr && S->format->BytesPerPixel == 4 && S->w == W && S->h == H) {
        const TSource Source{static_cast<const uint8_t*>(S->pixels), S->pitch, 0, 0};
        Count(W, H, &Source, Rects, RectCount);
    } else {
        Count(W, H, nullptr, Rects, RectCount);
    }
}
#endif

// An image put straight to the X server. Only images of colour (not the one-bit images a shape
// mask is drawn from) are presents; the window's size is the drawable's size as the server has
// it now, asked after the put.
void CountPut(Display* D, Drawable Target, const XImage* Image, int SrcX, int SrcY, int DstX,
              int DstY, unsigned Width, unsigned Height) {
    static const auto Geometry =
        Next<Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*,
                        unsigned*)>("XGetGeometry", X11Library);
    if (InSdlPresent || Counters() == nullptr || Image == nullptr || Image->depth <= 1 ||
        Geometry == nullptr)
        return;
    Window Root = 0;
    int X = 0, Y = 0;
    unsigned W = 0, H = 0, Border = 0, Depth = 0;
    if (Geometry(D, Target, &Root, &X, &Y, &W, &H, &Border, &Depth) == 0) return;
    const TArea Rect{DstX, DstY, static_cast<int>(Width), static_cast<int>(Height)};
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

#ifdef KORVEL_COUNT_SDL
int SDL_UpdateWindowSurfaceRects(SDL_Window* Window, const SDL_Rect* Rects, int RectCount) {
    static const auto Real = Next<int (*)(SDL_Window*, const SDL_Rect*, int)>(__func__, SdlLibrary);
    int Result = 0;
    {
        const TSdlPresent Present;
        Result = Real(Window, Rects, RectCount);
    }
    if (Result == 0) CountSdl(Window, reinterpret_cast<const TArea*>(Rects), RectCount);
    return Result;
}

int SDL_UpdateWindowSurface(SDL_Window* Window) {
    static const auto Real = Next<int (*)(SDL_Window*)>(__func__, SdlLibrary);
    int Result = 0;
    {
        const TSdlPresent Present;
        Result = Real(Window);
    }
    if (Result == 0) {
        TArea All{0, 0, 0, 0};
        SdlWindowSize(Window, All.w, All.h);
        CountSdl(Window, &All, 1);
    }
    return Result;
}
#endif

Bool XShmPutImage(Display* D, Drawable Target, GC Gc, XImage* Image, int SrcX, int SrcY, int DstX,
                  int DstY, unsigned Width, unsigned Height, Bool SendEvent) {
    static const auto Real = Next<Bool (*)(Display*, Drawable, GC, XImage*, int, int, int, int,
                                           unsigned, unsigned, Bool)>(__func__, XextLibrary);
    const Bool Result =
        Real(D, Target, Gc, Image, SrcX, SrcY, DstX, DstY, Width, Height, SendEvent);
    if (Result) CountPut(D, Target, Image, SrcX, SrcY, DstX, DstY, Width, Height);
    return Result;
}

int XPutImage(Display* D, Drawable Target, GC Gc, XImage* Image, int SrcX, int SrcY, int DstX,
              int DstY, unsigned Width, unsigned Height) {
    static const auto Real =
        Next<int (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned)>(
            __func__, X11Library);
    const int Result = Real(D, Target, Gc, Image, SrcX, SrcY, DstX, DstY, Width, Height);
    CountPut(D, Target, Image, SrcX, SrcY, DstX, DstY, Width, Height);
    return Result;
}

void XShapeCombineMask(Display* D, Window W, int Kind, int X, int Y, Pixmap Mask, int Op) {
    static const auto Real =
        Next<void (*)(Display*, Window, int, int, int, Pixmap, int)>(__func__, XextLibrary);
    Real(D, W, Kind, X, Y, Mask, Op);
    if (TBenchCounters* C = Counters(); C != nullptr && Mask != None) C->MaskUploads += 1;
}

} // extern "C"
