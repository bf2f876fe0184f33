#include "graphics/Surface.h"

#include <SDL2/SDL.h>
#include <sys/mman.h>

#include <string>

#include "core/Exception.h"

namespace {

// Marks a surface whose pixels are a mapping of their own (SDL_Surface::userdata).
char MappedPixels;
// An image of a window's size is mapped with its pages in place: one call, where a fresh heap
// block costs a page fault for every 4 KB the first drawing touches (hundreds for a window). A
// larger one keeps SDL's allocation, whose pages are only taken as they are drawn on.
constexpr size_t MappedFrom = size_t(1) << 20, MappedUpTo = size_t(256) << 20;

SDL_Surface* CreateMapped(int Width, int Height) {
    const size_t Bytes = size_t(Width) * 4 * size_t(Height);
    if (Bytes < MappedFrom || Bytes > MappedUpTo) return nullptr;
    void* Pixels = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (Pixels == MAP_FAILED) return nullptr;
    // Fresh anonymous pages are zero: black, as SDL's own new surfaces are.
    SDL_Surface* S = SDL_CreateRGBSurfaceWithFormatFrom(Pixels, Width, Height, 32, Width * 4,
                                                        SDL_PIXELFORMAT_RGB888);
    if (S == nullptr) {
        munmap(Pixels, Bytes);
        return nullptr;
    }
    S->userdata = &MappedPixels;
    return S;
}

} // namespace

void SurfaceDeleter::operator()(SDL_Surface* S) const {
    if (S != nullptr && S->userdata == &MappedPixels) {
        void* Pixels = S->pixels;
        const size_t Bytes = size_t(S->pitch) * size_t(S->h);
        SDL_FreeSurface(S);
        munmap(Pixels, Bytes);
        return;
    }
    SDL_FreeSurface(S);
}

SurfacePtr CreateSurface(int Width, int Height) {
    if (Width <= 0 || Height <= 0) return nullptr;
    if (SDL_Surface* Mapped = CreateMapped(Width, Height)) return SurfacePtr(Mapped);
    SurfacePtr S(SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 32, SDL_PIXELFORMAT_RGB888));
    if (!S)
        throw EOutOfResources("Cannot create a " + std::to_string(Width) + "x" +
                              std::to_string(Height) + " image: " + SDL_GetError());
    return S;
}

SurfacePtr SurfaceView(SDL_Surface* Store, int Width, int Height) {
    SurfacePtr S(SDL_CreateRGBSurfaceWithFormatFrom(Store->pixels, Width, Height, 32, Store->pitch,
                                                    SDL_PIXELFORMAT_RGB888));
    if (!S) throw EOutOfResources(std::string("Cannot make a view of an image: ") + SDL_GetError());
    return S;
}

SurfacePtr ConvertToXrgb(SDL_Surface* Source) {
    return SurfacePtr(SDL_ConvertSurfaceFormat(Source, SDL_PIXELFORMAT_RGB888, 0));
}
