#pragma once
// Where the skin component's chrome lies: the caption buttons, the title bar with its caption
// text, the icon and the resize grip, worked out from the skin, the component's size and the
// display scale in one place. The paint draws there and keeps the buttons' places as their hit
// rectangles; the pointer handlers read those, and take the title bar and the grip from here.
#include <array>
#include <cstdint>

#include "graphics/Rect.h"

// What of a skin decides the places: where it puts each part, in skin pixels as stored (the
// button positions, the settings file's and the properties' lengths), and the sizes of the
// pieces placed there, as drawn (device pixels). A piece not measured counts as empty.
struct TChromeSkin {
    struct TButton {
        int32_t Right = 0, Top = 0;          // its TButtonPosition
        int StripWidth = 0, StripHeight = 0; // its strip as drawn
    };
    // Minimize, close, maximize: TCaptionButton's order.
    std::array<TButton, 3> Buttons;
    int32_t CaptionHeight = 0, CaptionHpos = 0, CaptionVpos = 0;
    int32_t IconLeft = 0, IconTop = 0;
    int IconWidth = 0, IconHeight = 0; // the icon as drawn
};

// The places of the chrome, in device pixels, in the component's coordinates.
struct TChromeLayout {
    // Minimize, close, maximize: where each button's frame is drawn, one frame of its strip wide.
    // The pointer handlers test a point against it inclusively on all four sides.
    std::array<TRect, 3> Buttons;
    // The band the caption text is clipped to: the whole width, the caption height down. The
    // pointer's caption area is every point off the buttons down to its Bottom, inclusive.
    TRect TitleBar;
    // Where the caption text starts.
    TPoint Caption;
    // Where the icon is drawn, at its size as drawn.
    TRect Icon;
    // The resize grip, the 9 x 9 skin pixels at the bottom-right corner. The pointer is in it
    // anywhere right of and below its top-left corner, past the component's edges too.
    TRect Grip;
};

// A length of the skin (skin pixels) in device pixels at Scale, as the places are scaled: kept
// as it is at scale 1, brought within the coordinates a screen holds above it.
int ScaledLength(int32_t Value, int Scale);

// The frame width of a strip of Frames frames, StripWidth device pixels wide as drawn at Scale:
// the 1x strip's frame width, Scale times. The 1x strip's last columns that make up no whole
// frame are never shown, at any scale.
int StripFrameWidth(int StripWidth, int Frames, int Scale);

// The layout of Skin on a component Width x Height device pixels at display scale Scale. A
// button's left edge stands Right skin pixels left of the right edge and its top Top skin pixels
// below the top edge; a position beyond what a screen holds puts it there, out of sight and
// reach. Nothing is clipped to the component: a part may lie past its edges, and a title bar of
// a height below 0 is inverted.
TChromeLayout ChromeLayout(const TChromeSkin& Skin, int Width, int Height, int Scale);
