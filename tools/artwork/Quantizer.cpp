/*
 * Reduces a float canvas to one palette index per pixel. Quantize gathers the unreserved pixels
 * into a coarse histogram, BuildPalette turns its bins into at most 255 colours, and a second pass
 * gives each pixel its nearest entry, optionally spreading the rounding error to its neighbours.
 * Slot 0 stays out of every search, so index 0 marks reserved pixels and nothing else. Expand goes
 * the other way, from indices back to colours.
 */
#include "Quantizer.h"

#include <algorithm>
#include <limits>

namespace artwork {

namespace {

// Squared and without a root, since callers only compare results. The weights add up to 1 and
// favour green, so an error there costs more than the same error in red or blue.
float Dist2(TFloatColor A, TFloatColor B) {
    const float Dr = A.R - B.R, Dg = A.G - B.G, Db = A.B - B.B;
    return Dr * Dr * 0.30f + Dg * Dg * 0.59f + Db * Db * 0.11f;
}

struct TWeightedColor {
    TFloatColor C;
    float Weight;
};

// Median cut over a weighted colour list, refined by a few rounds of k-means.
std::vector<TFloatColor> BuildPalette(std::vector<TWeightedColor> Colors, int Count) {
    struct TRange {
        std::size_t Begin, End;
        float Error;
        int Axis;
    };
    auto Channel = [](const TFloatColor& C, int Axis) {
        return Axis == 0 ? C.R : Axis == 1 ? C.G : C.B;
    };
    // Error is the weighted squared deviation, not divided by the weight, so a heavily populated
    // range outranks a sparse one with the same spread. Values 10 and 20 of weight 1 give 500 -
    // 900 / 2 = 50. Axis is the channel contributing most, where the range will be cut.
    auto Measure = [&](std::size_t Begin, std::size_t End) {
        double Sum[3] = {}, Sq[3] = {}, Weight = 0;
        for (std::size_t I = Begin; I < End; ++I)
            for (int A = 0; A < 3; ++A) {
                const double V = Channel(Colors[I].C, A), W = Colors[I].Weight;
                Sum[A] += V * W;
                Sq[A] += V * V * W;
                if (A == 0) Weight += W;
            }
        TRange R{Begin, End, 0, 0};
        double Best = -1;
        for (int A = 0; A < 3; ++A) {
            const double Var = Sq[A] - Sum[A] * Sum[A] / std::max(Weight, 1e-9);
            R.Error += float(Var);
            if (Var > Best) Best = Var, R.Axis = A;
        }
        return R;
    };
    std::vector<TRange> Ranges{Measure(0, Colors.size())};
    while (int(Ranges.size()) < Count) {
        auto Worst =
            std::max_element(Ranges.begin(), Ranges.end(),
                             [](const TRange& A, const TRange& B) { return A.Error < B.Error; });
        // If even the worst range holds a single colour or has no spread, more cuts gain nothing,
        // and the palette stays below Count. An empty list ends here too and yields one black
        // entry.
        if (Worst->End - Worst->Begin < 2 || Worst->Error <= 0) break;
        // A copy, because Worst is overwritten by the left half before Range.End is needed for the
        // right one.
        const TRange Range = *Worst;
        // Sorts inside this range only, so the bounds held by the other ranges still name the same
        // colours.
        std::sort(Colors.begin() + long(Range.Begin), Colors.begin() + long(Range.End),
                  [&](const TWeightedColor& A, const TWeightedColor& B) {
                      return Channel(A.C, Range.Axis) < Channel(B.C, Range.Axis);
                  });
        double Total = 0;
        for (std::size_t I = Range.Begin; I < Range.End; ++I) Total += Colors[I].Weight;
        double Run = 0;
        // Cuts at the weighted median. Stopping before the last colour keeps both halves
        // non-empty: weights 1, 1, 6 never reach half of 8 in the loop, and the cut falls before
        // the 6.
        std::size_t Split = Range.Begin + 1;
        for (std::size_t I = Range.Begin; I < Range.End - 1; ++I) {
            Run += Colors[I].Weight;
            Split = I + 1;
            if (Run >= Total / 2) break;
        }
        *Worst = Measure(Range.Begin, Split);
        Ranges.push_back(Measure(Split, Range.End));
    }
    std::vector<TFloatColor> Palette;
    for (const TRange& R : Ranges) {
        TFloatColor Sum{};
        float Weight = 0;
        for (std::size_t I = R.Begin; I < R.End; ++I) {
            Sum = Add(Sum, Scale(Colors[I].C, Colors[I].Weight));
            Weight += Colors[I].Weight;
        }
        Palette.push_back(Scale(Sum, 1 / std::max(Weight, 1e-9f)));
    }
    for (int Round = 0; Round < 6; ++Round) {
        std::vector<TFloatColor> Sum(Palette.size());
        std::vector<float> Weight(Palette.size(), 0);
        for (const TWeightedColor& Wc : Colors) {
            std::size_t Best = 0;
            float BestDist = std::numeric_limits<float>::max();
            for (std::size_t I = 0; I < Palette.size(); ++I) {
                const float D = Dist2(Wc.C, Palette[I]);
                if (D < BestDist) BestDist = D, Best = I;
            }
            Sum[Best] = Add(Sum[Best], Scale(Wc.C, Wc.Weight));
            Weight[Best] += Wc.Weight;
        }
        // An entry that attracted no colour keeps its previous value instead of being divided by
        // zero.
        for (std::size_t I = 0; I < Palette.size(); ++I)
            if (Weight[I] > 0) Palette[I] = Scale(Sum[I], 1 / Weight[I]);
    }
    return Palette;
}

} // namespace

TIndexed Quantize(const TFloatCanvas& Cv, const std::function<bool(int, int)>& Reserved,
                  TRgb8 ReservedColor, bool Dither) {
    TIndexed Out;
    Out.W = Cv.Width();
    Out.H = Cv.Height();
    Out.Index.assign(std::size_t(Out.W) * Out.H, 0);

    // Histogram over 5 bits per channel, each bin holding its mean colour.
    std::vector<TFloatColor> BinSum(32768);
    std::vector<float> BinCount(32768, 0);
    for (int Y = 0; Y < Out.H; ++Y)
        for (int X = 0; X < Out.W; ++X) {
            if (Reserved(X, Y)) continue;
            const TRgb8 C = To8(Cv.At(X, Y));
            // Five bits from each channel make a 15-bit number: (255, 128, 8) gives 31744 + 512 +
            // 1 = 32257, below the 32768 bins.
            const int Bin = (C.R >> 3) << 10 | (C.G >> 3) << 5 | (C.B >> 3);
            BinSum[Bin] = Add(BinSum[Bin], FromRgb8(C));
            BinCount[Bin] += 1;
        }
    std::vector<TWeightedColor> Colors;
    for (int I = 0; I < 32768; ++I)
        if (BinCount[I] > 0) Colors.push_back({Scale(BinSum[I], 1 / BinCount[I]), BinCount[I]});
    // 255 rather than 256, since slot 0 belongs to the reserved colour.
    std::vector<TFloatColor> Built = BuildPalette(std::move(Colors), 255);

    std::vector<TRgb8> Entries;
    for (const TFloatColor& C : Built) {
        TRgb8 E = To8(C);
        // One step in one channel is enough to keep an ordinary entry from equalling a key colour.
        if (E == PureRed) E.R = 254;
        if (E == Lime) E.G = 254;
        Entries.push_back(E);
    }
    Out.Palette.fill(TRgb8{0, 0, 0});
    Out.Palette[0] = ReservedColor;
    for (std::size_t I = 0; I < Entries.size(); ++I) Out.Palette[I + 1] = Entries[I];
    // Entries from Used upward are black filler and must not be searched.
    const int Used = int(Entries.size()) + 1;

    auto Nearest = [&](TFloatColor C) {
        int Best = 1;
        float BestDist = std::numeric_limits<float>::max();
        for (int I = 1; I < Used; ++I) {
            const float D = Dist2(C, FromRgb8(Out.Palette[I]));
            if (D < BestDist) BestDist = D, Best = I;
        }
        return Best;
    };

    // Two rows of pending error, picked by the row's parity, with a spare cell at either end so
    // that spreading from an edge pixel stays in bounds.
    std::vector<TFloatColor> Errors(std::size_t(Out.W + 2) * 2);
    auto Err = [&](int Row, int X) -> TFloatColor& {
        return Errors[std::size_t(Row & 1) * (Out.W + 2) + X + 1];
    };
    for (int Y = 0; Y < Out.H; ++Y) {
        // This half still holds the errors of row Y - 1, so it is cleared before row Y adds to it.
        for (int X = -1; X <= Out.W; ++X) Err(Y + 1, X) = {};
        // Rows alternate direction so the diffused error does not drift to one side.
        const bool Forward = Y % 2 == 0;
        for (int I = 0; I < Out.W; ++I) {
            const int X = Forward ? I : Out.W - 1 - I, Step = Forward ? 1 : -1;
            if (Reserved(X, Y)) {
                Out.Index[std::size_t(Y) * Out.W + X] = 0;
                continue;
            }
            TFloatColor Want = Cv.At(X, Y);
            if (Dither) Want = Add(Want, Err(Y, X));
            // Clamping bounds the error carried on where the palette cannot reach the wanted
            // colour.
            Want = {std::clamp(Want.R, 0.0f, 255.0f), std::clamp(Want.G, 0.0f, 255.0f),
                    std::clamp(Want.B, 0.0f, 255.0f)};
            const int Idx = Nearest(Want);
            Out.Index[std::size_t(Y) * Out.W + X] = std::uint8_t(Idx);
            if (!Dither) continue;
            const TFloatColor Got = FromRgb8(Out.Palette[Idx]);
            // Only 85% of the error is passed on, which damps its build-up. The shares add up to
            // 16/16: a miss of 16 sends 5.95 ahead and 2.55, 4.25 and 0.85 to the row below.
            const TFloatColor E = Scale({Want.R - Got.R, Want.G - Got.G, Want.B - Got.B}, 0.85f);
            Err(Y, X + Step) = Add(Err(Y, X + Step), Scale(E, 7.0f / 16));
            Err(Y + 1, X - Step) = Add(Err(Y + 1, X - Step), Scale(E, 3.0f / 16));
            Err(Y + 1, X) = Add(Err(Y + 1, X), Scale(E, 5.0f / 16));
            Err(Y + 1, X + Step) = Add(Err(Y + 1, X + Step), Scale(E, 1.0f / 16));
        }
    }
    return Out;
}

TPixels Expand(const TIndexed& Img) {
    TPixels P = MakePixels(Img.W, Img.H);
    for (int Y = 0; Y < Img.H; ++Y)
        for (int X = 0; X < Img.W; ++X) P.At(X, Y) = Img.At(X, Y);
    return P;
}

} // namespace artwork
