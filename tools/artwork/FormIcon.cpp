// The form's icon: a K on a square teal gem.
#include <algorithm>

#include "Canvas.h"
#include "Files.h"
#include "Relief.h"
#include "Shapes.h"
#include "Skins.h"

namespace artwork {

namespace {

// Describes the icon as a height and a material at each point, has RenderRelief light it, and
// passes the pixels on once their size and the absence of both key colours are checked. The
// distance to the border shapes the gem, the distance to three strokes the letter.
TPixels MakeIcon() {
    auto Surface = [](float X, float Y) {
        TReliefSample S;
        const float Edge = std::min(std::min(X, 16 - X), std::min(Y, 16 - Y));
        if (Edge < 1) return TReliefSample{0, Hex(0x0C1F22), 0, White, true};
        // The bevel is two pixels wide: 2 pixels from the border the height is 1.2, from 3 pixels
        // on it is 2.4.
        S.Z = std::min(Edge - 1, 2.0f) * 1.2f;
        S.Albedo = Mix(Hex(0x35B0B2), Hex(0x0E5961), Clamp01((X + Y - 4) / 24));
        S.Shine = 0.6f;
        S.Sheen = White;
        const float K = std::min({DistSegment(X, Y, 5.0f, 3.8f, 5.0f, 12.2f),
                                  DistSegment(X, Y, 11.0f, 3.8f, 6.2f, 8.6f),
                                  DistSegment(X, Y, 7.6f, 7.6f, 11.2f, 12.2f)});
        if (K < 1.0f) {
            // The letter starts at the gem's full height of 2.4 and rises by another 0.5.
            S.Z = 2.4f + 0.5f * Smooth(0, 0.6f, 1.0f - K);
            S.Albedo = Hex(0xF6E2A4);
            S.Shine = 0.4f;
            S.Sheen = MetalSheen;
        }
        return S;
    };
    return Opaque(RenderRelief(16, 16, 6, 30, Surface));
}

} // namespace

TPixels CheckedIcon() {
    const TPixels Icon = MakeIcon();
    Require(Icon.W == 16 && Icon.H == 16, "icon size 16x16");
    Require(CountColor(Icon, PureRed) == 0 && CountColor(Icon, Lime) == 0, "icon: no key colours");
    return Icon;
}

} // namespace artwork
