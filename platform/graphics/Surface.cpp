#include "graphics/Surface.h"

#include <SDL2/SDL.h>

#include <string>

#include "core/Exception.h"

void SurfaceDeleter::operator()(SDL_Surface* S) const { SDL_FreeSurface(S); }

SurfacePtr CreateSurface(int Width, int Height) {
    if (Width <= 0 || Height <= 0) return nullptr;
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
