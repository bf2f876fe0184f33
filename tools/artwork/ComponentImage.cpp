// The component's palette image: a tiny window with a skinned title bar.
#include <array>
#include <cstddef>

#include "Canvas.h"
#include "Quantizer.h"
#include "Shapes.h"
#include "Skins.h"

namespace artwork {

// Paints a 32 x 32 opaque canvas from back to front, so that each step covers part of what lies
// below: window shape, title bar and border, client area, then the small details. Quantize turns
// the result into an indexed image.
TIndexed MakeComponentImage() {
    TFloatCanvas Cv(32, 32, Hex(0xC0C0C0), 1);
    const TBox All{0, 0, 32, 32};
    auto Window = [](float X, float Y) { return SdBox(X, Y, 2, 3, 30, 29, Y < 10 ? 3.0f : 1.0f); };
    Fill(Cv, All, Window, [](float, float) { return pak2::Outline; });
    // Adding 1 to the distance shrinks the shape by a pixel, which leaves the outline filled above
    // as a rim.
    Fill(
        Cv, All, [&](float X, float Y) { return Window(X, Y) + 1; },
        [](float, float Y) {
            if (Y < 11) return Mix(Hex(0x4A74B8), Hex(0x17315F), Clamp01((Y - 4) / 7));
            return pak2::Border;
        });
    for (int Y = 11; Y < 27; ++Y)
        for (int X = 4; X < 28; ++X)
            Cv.Set(X, Y, Mix(Hex(0xF2F5F9), Hex(0xDDE3EB), (Y - 11) / 16.0f));
    for (int X = 5; X < 14; ++X) Cv.Set(X, 6, Hex(0xFFE24A)), Cv.Set(X, 7, Hex(0xD9B21C));
    const std::array<TFloatColor, 3> Buttons{Hex(0x5D84C2), Hex(0x5D84C2), Hex(0xD9442F)};
    // Each button takes 4 columns, the last a dark gap: button 1 fills x = 20..22 and leaves 23 as
    // the gap.
    for (int I = 0; I < 3; ++I)
        for (int Y = 5; Y < 9; ++Y)
            for (int X = 0; X < 4; ++X)
                Cv.Set(16 + I * 4 + X, Y, X == 3 ? Hex(0x17315F) : Buttons[std::size_t(I)]);
    for (int Y = 21; Y < 25; ++Y)
        for (int X = 17; X < 26; ++X) {
            const bool LightEdge = Y == 21 || X == 17, DarkEdge = Y == 24 || X == 25;
            Cv.Set(X, Y, LightEdge ? White : DarkEdge ? Hex(0x808080) : Hex(0xD4D0C8));
        }
    // The lines at y = 13, 15 and 17 stop before x = 20, 16 and 12.
    for (int Y = 13; Y < 19; Y += 2)
        for (int X = 6; X < 20 - (Y - 13) * 2; ++X) Cv.Set(X, Y, Hex(0x6E7F96));
    return Quantize(
        Cv, [](int, int) { return false; }, TRgb8{0, 0, 0}, false);
}

} // namespace artwork
