/*
 * Picks the visual to draw on and turns 32-bit XRGB pixels into its layout. The converter's
 * constructor builds a 256-entry table per channel, so a pixel costs three lookups ORed with the
 * spare bits. Convert applies that row by row, as a plain copy, as whole 16- or 32-bit stores, or
 * byte by byte.
 */
#include "window/VisualPixels.h"

#include <algorithm>
#include <bit>
#include <cstring>

int ChooseVisual(const std::vector<TVisualCandidate>& Visuals) {
    int Best = -1;
    const auto Spare = [](const TVisualCandidate& V) {
        // Depth 32 is split off because shifting a 32-bit unsigned long by 32 is undefined. With
        // 8-bit channels, depth 24 leaves nothing spare and depth 32 leaves the top byte.
        const unsigned long All = V.Depth >= 32 ? ~0ul : (1ul << V.Depth) - 1;
        return (All & ~(V.RedMask | V.GreenMask | V.BlueMask)) != 0;
    };
    for (size_t I = 0; I < Visuals.size(); ++I) {
        const TVisualCandidate& V = Visuals[I];
        if (!V.TrueColour || V.RedMask == 0 || V.GreenMask == 0 || V.BlueMask == 0) continue;
        if (V.Default) return static_cast<int>(I);
        if (Best < 0) {
            Best = static_cast<int>(I);
            continue;
        }
        const TVisualCandidate& B = Visuals[static_cast<size_t>(Best)];
        // Spare bits outrank depth, so 24 bits without them beat 32 with them; on a full tie the
        // earlier visual stays.
        if (Spare(V) != Spare(B) ? !Spare(V) : V.Depth > B.Depth) Best = static_cast<int>(I);
    }
    return Best;
}

std::string NoTrueColourAdvice(bool DefaultOnly) {
    return std::string(DefaultOnly ? "its default visual is not true colour, and SDL draws on no "
                                     "other (the native backend, KORVEL_BACKEND=x11, takes a "
                                     "true-colour visual beside it)"
                                   : "it has no true-colour visual") +
           " (the program draws on 8-, 15-, 16-, 24- and 30-bit true colour); start its X server "
           "with one, such as `Xvfb :1 -screen 0 1280x1024x24` or `vncserver -depth 24`";
}

namespace {
// The values of an 8-bit channel in a channel of Mask, in place.
void ChannelTable(unsigned long Mask, uint32_t (&Table)[256]) {
    // countr_zero of 0 is the type's full width, too far to shift by; an empty mask gets shift 0
    // and a table of zeros.
    const int Shift = Mask == 0 ? 0 : std::countr_zero(Mask);
    const int Bits = std::popcount(Mask);
    for (uint32_t V = 0; V < 256; ++V) {
        // Five bits take V >> 3, so 0xFF gives 0x1F. Ten bits take V << 2 | V >> 6, so 0x80 gives
        // 0x202.
        uint64_t Out = 0;
        // The value's bits from the top of the channel down, as often as they fit.
        for (int Top = Bits; Top > 0; Top -= 8)
            Out |= Top >= 8 ? uint64_t{V} << (Top - 8) : uint64_t{V} >> (8 - Top);
        Table[V] = static_cast<uint32_t>((Out << Shift) & Mask);
    }
}
} // namespace

TPixelConverter::TPixelConverter(const TVisualLayout& Layout) {
    ChannelTable(Layout.RedMask, FRed);
    ChannelTable(Layout.GreenMask, FGreen);
    ChannelTable(Layout.BlueMask, FBlue);
    const unsigned long Channels = Layout.RedMask | Layout.GreenMask | Layout.BlueMask;
    const unsigned long All =
        Layout.Depth >= 32 ? 0xFFFFFFFFul : (1ul << std::max(Layout.Depth, 0)) - 1;
    FSpare = static_cast<uint32_t>(All & ~Channels);
    FBytes = std::clamp(Layout.BitsPerPixel / 8, 1, 4);
    FMsbFirst = Layout.MostSignificantFirst;
    // Spare bits rule out the plain copy, which would carry over the source's top byte instead of
    // setting them.
    FIdentity = FBytes == 4 && !FMsbFirst && FSpare == 0 && Layout.RedMask == 0xFF0000 &&
                Layout.GreenMask == 0xFF00 && Layout.BlueMask == 0xFF &&
                std::endian::native == std::endian::little;
}

void TPixelConverter::Convert(const uint32_t* Source, int SourcePitch, int Width, int Height,
                              uint8_t* Target, size_t TargetPitch) const {
    // Whole-integer stores are right only when the visual's byte order is the host's.
    const bool Native = FMsbFirst == (std::endian::native == std::endian::big);
    for (int Y = 0; Y < Height; ++Y) {
        const uint32_t* In = Source + static_cast<size_t>(Y) * SourcePitch;
        uint8_t* Out = Target + static_cast<size_t>(Y) * TargetPitch;
        if (FIdentity) {
            std::memcpy(Out, In, static_cast<size_t>(Width) * 4);
            continue;
        }
        if (Native && FBytes == 2) {
            for (int X = 0; X < Width; ++X) {
                const auto P = static_cast<uint16_t>(Pixel(In[X]));
                std::memcpy(Out + 2 * X, &P, 2);
            }
            continue;
        }
        if (Native && FBytes == 4) {
            for (int X = 0; X < Width; ++X) {
                const uint32_t P = Pixel(In[X]);
                std::memcpy(Out + 4 * X, &P, 4);
            }
            continue;
        }
        // Handles 1- and 3-byte pixels and the foreign byte order: 0x123456 in three bytes goes
        // out as 56 34 12, or 12 34 56 when most significant first.
        for (int X = 0; X < Width; ++X, Out += FBytes) {
            const uint32_t P = Pixel(In[X]);
            for (int B = 0; B < FBytes; ++B)
                Out[FMsbFirst ? FBytes - 1 - B : B] = static_cast<uint8_t>(P >> (8 * B));
        }
    }
}
