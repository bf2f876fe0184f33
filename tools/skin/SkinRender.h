#pragma once
// A file skin on a host form, as `korvel-skin render` draws it off screen and `preview` shows it.
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/Color.h"
#include "skin/SkinCheck.h"

class TForm;
class TKorvel;

// The host program a skin is shown in: the demo's main form. The form's own colour, pure red, is
// keyed out of the window; Key is the colour the skin images leave out; the caption is drawn in
// the demo's font.
struct TSkinHost {
    TColor Key = DefaultSkinKey;
    std::string Caption;
    std::string IconFile; // an .ico file, or none
};

// Puts a skin component on Form, showing the file skin in Dir with its settings file applied, as
// the host does; the form owns the component.
TKorvel* HostSkin(TForm* Form, const std::string& Dir, const TSkinHost& Host);

// The window size the skin's settings file asks for (its stable size), as the component reads it.
void SkinStableSize(const std::string& Dir, int& Width, int& Height);

enum class TSkinButton { None, Minimize, Maximize, Close };

struct TRenderOptions {
    int Width = 0, Height = 0; // in skin pixels; 0: the skin's stable size
    int Scale = 1;             // the display scale: the window is Scale times the size in pixels
    TSkinButton Button = TSkinButton::None;
    bool Pressed = false; // the button is pressed rather than hot
    bool Maximized = false;
    TSkinHost Host;
};

// Rows of RGBA pixels; alpha is 0 where the window's shape leaves the pixel out, else 255.
struct TRgbaImage {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Pixels;
};

// The largest window that is drawn: each side, and the whole area.
constexpr int RenderMaxSide = 8192;
constexpr int64_t RenderMaxPixels = 4096ll * 4096;

// Shows the skin in Dir on a headless window system of the window's size (a maximized window
// fills it), at the display scale Options.Scale (the program's scale from then on: the window,
// the skin's lengths and pieces are Scale times larger in device pixels), moves the pointer onto
// the chosen button (and presses it) as a user would, and returns what the window shows. Raises
// EConvertError for a size, scale or button it cannot draw.
TRgbaImage RenderSkin(const std::string& Dir, const TRenderOptions& Options);

// Writes an 8-bit RGBA PNG file through libpng. Raises EInOutError.
void WritePng(const std::string& Path, const TRgbaImage& Image);
