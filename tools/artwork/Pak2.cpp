// The file skin "pak2": a dark blue title bar, a slightly lighter border, a light background. Its
// pieces are drawn at 1x and again at 2x, natively: every length below is in skin pixels, a piece
// at scale K is drawn on a canvas K times larger, its shapes' edges anti-aliased at the device
// pixel and its gradients sampled at every device pixel, so the 2x pieces are finer than the 1x
// ones enlarged. At K = 1 the drawing is the same, to the byte, as the 1x pieces have always been.
#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Canvas.h"
#include "Files.h"
#include "Noise.h"
#include "Shapes.h"
#include "Skins.h"

namespace artwork::pak2 {

namespace fs = std::filesystem;

namespace {

constexpr int BarHeight = 34;
constexpr int Side = 6;
constexpr int Bottom = 6;
constexpr int TopCornerWidth = 24;
constexpr int BottomCorner = 16;
constexpr int Stretch = 8;
constexpr float TopRadius = 7;
constexpr float BottomRadius = 4;

constexpr int ButtonWidth = 26;
constexpr int ButtonHeight = 22;
constexpr int ButtonTop = 6;
constexpr int CloseRight = 32;
constexpr int MaximizeRight = 60;
constexpr int MinimizeRight = 88;
constexpr int IconLeft = 9;
constexpr int IconTop = 9;
constexpr int CaptionLeft = 32;
constexpr int CaptionTop = 8;

constexpr TFloatColor InnerDark = Hex(0x132848);
constexpr TFloatColor InnerLight = Hex(0x5A7DB5);
constexpr TFloatColor Separator = Hex(0x0D1B36);

// The title bar's colour at height y in skin pixels (a pixel row's own y is its top edge), before
// edge shading.
TFloatColor BarColor(float Y) {
    const float T = Clamp01((Y - 1.0f) / 32.0f);
    TFloatColor C = Mix(Hex(0x3A63A6), Hex(0x17315F), T);
    C = Lighten(C, 0.07f * (1 - Smooth(0, 16, Y)));
    return C;
}

// The whole frame of W x H skin pixels drawn at scale K; the pieces are cut from it. Distances are
// in skin pixels, and a pixel's coverage is taken at the device pixel (times K).
TFloatCanvas RenderFrame(int W, int H, int K) {
    TFloatCanvas Cv(W * K, H * K);
    const float Unit = float(K);
    auto Outer = [=](float X, float Y) {
        return SdBox(X, Y, 0, 0, float(W), float(H), Y < H / 2.0f ? TopRadius : BottomRadius);
    };
    for (int Yd = 0; Yd < H * K; ++Yd)
        for (int Xd = 0; Xd < W * K; ++Xd) {
            const int X = Xd / K, Y = Yd / K; // the skin pixel the device pixel lies in
            const float Px = (Xd + 0.5f) / Unit, Py = (Yd + 0.5f) / Unit, S = Outer(Px, Py);
            const float CoverOuter = Clamp01(0.5f - S * Unit);
            if (CoverOuter <= 0) continue;
            Cv.Blend(Xd, Yd, Outline, CoverOuter);
            const float CoverInner = Clamp01(0.5f - (S + 1) * Unit);
            if (CoverInner <= 0) continue;
            TFloatColor C;
            if (Y < BarHeight) {
                C = BarColor(Py - 0.5f);
                if (Y == BarHeight - 1 && X >= Side - 1 && X <= W - Side) C = Separator;
            } else {
                C = Border;
                if (Y == H - Bottom && X >= Side - 1 && X <= W - Side)
                    C = InnerLight;
                else if (X == Side - 1 && Y < H - Bottom)
                    C = InnerDark;
                else if (X == W - Side && Y < H - Bottom)
                    C = InnerLight;
            }
            const float Rim = Clamp01(2.5f + S);
            if (Rim > 0) C = ShadeByNormal(C, Gradient(Outer, Px, Py), 0.42f * Rim);
            Cv.Blend(Xd, Yd, C, CoverInner);
        }
    for (int Y = BarHeight * K; Y < (H - Bottom) * K; ++Y)
        for (int X = Side * K; X < (W - Side) * K; ++X) Cv.Set(X, Y, {}, 0);

    // Resize grip: a small gusset in the bottom-right corner with diagonal ridges, each one skin
    // pixel thick across the diagonal (Sum counts skin pixels).
    const int Corner = BottomCorner * K;
    for (int V = 0; V < Corner; ++V)
        for (int U = 0; U < Corner; ++U) {
            const int X = W * K - Corner + U, Y = H * K - Corner + V, Sum = (U + V) / K;
            const bool InClient = X < (W - Side) * K && Y < (H - Bottom) * K;
            if (InClient && Sum >= 16) Cv.Set(X, Y, Sum == 16 ? InnerLight : Border);
            if (Cv.Alpha(X, Y) < 1 || Outer((X + 0.5f) / Unit, (Y + 0.5f) / Unit) > -2) continue;
            if (U < 6 * K || V < 6 * K) continue;
            if (Sum == 18 || Sum == 22 || Sum == 26) Cv.Set(X, Y, Hex(0x8FB0E0));
            if (Sum == 19 || Sum == 23 || Sum == 27) Cv.Set(X, Y, Hex(0x0F1F3C));
        }
    return Cv;
}

TFloatCanvas Crop(const TFloatCanvas& Cv, int X0, int Y0, int W, int H) {
    TFloatCanvas Out(W, H);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) Out.Set(X, Y, Cv.At(X0 + X, Y0 + Y), Cv.Alpha(X0 + X, Y0 + Y));
    return Out;
}

enum class TButtonGlyph { Minimize, Maximize, Restore, Close };
enum class TButtonState { Normal, Hot, Pressed };

struct TButtonLook {
    TFloatColor Outline, Top, Bottom, Glyph;
};

TButtonLook LookFor(TButtonGlyph Glyph, TButtonState State) {
    const bool Close = Glyph == TButtonGlyph::Close;
    switch (State) {
    case TButtonState::Normal:
        return {Hex(0x0B1730), Hex(0x4A6FA8), Hex(0x284A80), Hex(0xDCE6F5)};
    case TButtonState::Hot:
        if (Close) return {Hex(0x3E0B06), Hex(0xEE6A52), Hex(0xB52A1C), Hex(0xFFFFFF)};
        return {Hex(0x0B1730), Hex(0x6B97DA), Hex(0x3B66AE), Hex(0xFFFFFF)};
    case TButtonState::Pressed:
        if (Close) return {Hex(0x2E0804), Hex(0x7A170E), Hex(0x9E2B1C), Hex(0xE8C8C2)};
        return {Hex(0x081226), Hex(0x1A3360), Hex(0x294A7E), Hex(0xB9C9E2)};
    }
    return {};
}

// Glyphs are laid out in skin pixels and inked at scale K: rectangles on whole skin pixels, their
// shift (Dx, Dy) in skin pixels too.
struct TInk {
    TFloatCanvas& Cv;
    int K;
    TFloatColor C;
    float A;
    int Dx, Dy;

    // Fills a pixel-aligned rectangle.
    void Rect(int X0, int Y0, int X1, int Y1) const {
        for (int Y = Y0 * K; Y < Y1 * K; ++Y)
            for (int X = X0 * K; X < X1 * K; ++X) Cv.Blend(X + Dx * K, Y + Dy * K, C, A);
    }
    // A square outline with a thick top, as on a window's maximize symbol.
    void Frame(int X0, int Y0, int X1, int Y1) const {
        Rect(X0, Y0, X1, Y0 + 2);
        Rect(X0, Y0 + 2, X0 + 1, Y1);
        Rect(X1 - 1, Y0 + 2, X1, Y1);
        Rect(X0 + 1, Y1 - 1, X1 - 1, Y1);
    }
};

void DrawGlyph(const TInk& Ink, TButtonGlyph Glyph) {
    const int K = Ink.K;
    switch (Glyph) {
    case TButtonGlyph::Minimize:
        Ink.Rect(8, 14, 18, 16);
        break;
    case TButtonGlyph::Maximize:
        Ink.Frame(8, 6, 18, 16);
        break;
    case TButtonGlyph::Restore: {
        // The back window shows only where the front one does not cover it.
        TFloatCanvas Back(ButtonWidth * K, ButtonHeight * K);
        TInk{Back, K, Ink.C, 1, 0, 0}.Frame(11, 5, 19, 12);
        for (int Y = 0; Y < ButtonHeight * K; ++Y)
            for (int X = 0; X < ButtonWidth * K; ++X) {
                const bool Covered = X >= 7 * K && X < 15 * K && Y >= 9 * K && Y < 17 * K;
                if (Back.Alpha(X, Y) > 0 && !Covered)
                    Ink.Cv.Blend(X + Ink.Dx * K, Y + Ink.Dy * K, Ink.C, Ink.A);
            }
        Ink.Frame(7, 9, 15, 17);
        break;
    }
    case TButtonGlyph::Close: {
        auto Cross = [](float X, float Y) {
            return std::min(DistSegment(X, Y, 8.5f, 6.5f, 17.5f, 15.5f),
                            DistSegment(X, Y, 17.5f, 6.5f, 8.5f, 15.5f)) -
                   1.05f;
        };
        const float Unit = float(K);
        Fill(
            Ink.Cv,
            {Ink.Dx * K, Ink.Dy * K, (ButtonWidth + Ink.Dx) * K, (ButtonHeight + Ink.Dy) * K},
            [&](float X, float Y) { return Cross(X / Unit - Ink.Dx, Y / Unit - Ink.Dy) * Unit; },
            [&](float, float) { return Ink.C; }, Ink.A);
        break;
    }
    }
}

TFloatCanvas RenderButton(TButtonGlyph Glyph, TButtonState State, int K) {
    TFloatCanvas Cv(ButtonWidth * K, ButtonHeight * K);
    const TButtonLook Look = LookFor(Glyph, State);
    const float Unit = float(K);
    // In device pixels, for Fill, which samples at device pixel centres.
    auto Shape = [=](float X, float Y) {
        return SdBox(X / Unit, Y / Unit, 0, 0, float(ButtonWidth), float(ButtonHeight), 4.5f) *
               Unit;
    };
    const TBox All{0, 0, ButtonWidth * K, ButtonHeight * K};
    Fill(Cv, All, Shape, [&](float, float) { return Look.Outline; });
    const bool Pressed = State == TButtonState::Pressed;
    Fill(
        Cv, All, [&](float X, float Y) { return Shape(X, Y) + Unit; },
        [&](float, float Yd) {
            const float Y = Yd / Unit;
            TFloatColor C = Mix(Look.Top, Look.Bottom, Smooth(1, 21, Y));
            if (!Pressed && Y < 2.5f) C = Lighten(C, 0.28f);
            if (Pressed && Y < 3.5f) C = Darken(C, 0.3f * (3.5f - Y) / 2);
            return C;
        });
    const int Shift = Pressed ? 1 : 0;
    if (!Pressed) DrawGlyph({Cv, K, Hex(0x06101F), 0.55f, 0, 1}, Glyph);
    DrawGlyph({Cv, K, Look.Glyph, 1, Shift, Shift}, Glyph);
    return Cv;
}

// A strip of frames side by side, keyed against the title bar beneath.
TPixels ButtonStrip(const std::vector<std::pair<TButtonGlyph, TButtonState>>& Frames,
                    const TFloatCanvas& Frame, int K) {
    const int W = ButtonWidth * K, H = ButtonHeight * K;
    TPixels Strip = MakePixels(W * int(Frames.size()), H);
    for (std::size_t I = 0; I < Frames.size(); ++I) {
        const TFloatCanvas Cv = RenderButton(Frames[I].first, Frames[I].second, K);
        const TPixels Keyed = KeyedOver(Cv, [&](int, int Y) {
            return Frame.At((TopCornerWidth + 2) * K, Y + ButtonTop * K); // the bar beneath
        });
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X) Strip.At(int(I) * W + X, Y) = Keyed.At(X, Y);
    }
    return Strip;
}

// A light tile that repeats without seams: linen-like threads over soft mottling. At scale K the
// threads are K device pixels wide, the mottling as smooth, and the grain as fine as the pixels.
TPixels Background(int K) {
    const float Unit = float(K);
    TFloatCanvas Cv(64 * K, 64 * K, {}, 1);
    std::array<float, 64> Row{}, Col{};
    for (int I = 0; I < 64; ++I) {
        Row[std::size_t(I)] = Lattice(I, 0, 71) * 2 - 1;
        Col[std::size_t(I)] = Lattice(0, I, 73) * 2 - 1;
    }
    for (int Y = 0; Y < 64 * K; ++Y)
        for (int X = 0; X < 64 * K; ++X) {
            const float Mottle = Fbm(X / (16.0f * Unit), Y / (16.0f * Unit), 17, 3, 4);
            const float Grain = Lattice(X, Y, 19) * 2 - 1;
            const float V = Mottle * 2.6f +
                            (Row[std::size_t(Y / K)] + Col[std::size_t(X / K)]) * 1.1f +
                            Grain * 1.0f;
            Cv.At(X, Y) = Add(Hex(0xE6EBF1), {V, V, V * 0.9f});
        }
    return Opaque(Cv);
}

struct TPiece {
    const char* Name;
    TPixels Pixels;
};

// The twelve pieces at scale K.
std::vector<TPiece> Make(int K) {
    const int W = 80, H = 80;
    const TFloatCanvas Frame = RenderFrame(W, H, K);
    auto Piece = [&](int X, int Y, int Pw, int Ph) {
        return KeyedHard(Crop(Frame, X * K, Y * K, Pw * K, Ph * K));
    };
    auto Strip = [&](const std::vector<std::pair<TButtonGlyph, TButtonState>>& Frames) {
        return ButtonStrip(Frames, Frame, K);
    };
    std::vector<TPiece> Pieces;
    Pieces.push_back({"LeftTop", Piece(0, 0, TopCornerWidth, BarHeight)});
    Pieces.push_back({"CenterTop", Piece(TopCornerWidth, 0, Stretch, BarHeight)});
    Pieces.push_back({"RightTop", Piece(W - TopCornerWidth, 0, TopCornerWidth, BarHeight)});
    Pieces.push_back({"CenterLeft", Piece(0, BarHeight + 4, Side, Stretch)});
    Pieces.push_back({"CenterRight", Piece(W - Side, BarHeight + 4, Side, Stretch)});
    Pieces.push_back({"LeftDown", Piece(0, H - BottomCorner, BottomCorner, BottomCorner)});
    Pieces.push_back({"CenterDown", Piece(BottomCorner + 4, H - Bottom, Stretch, Bottom)});
    Pieces.push_back(
        {"RightDown", Piece(W - BottomCorner, H - BottomCorner, BottomCorner, BottomCorner)});
    Pieces.push_back({"Background", Background(K)});
    Pieces.push_back({"Minimize", Strip({{TButtonGlyph::Minimize, TButtonState::Normal},
                                         {TButtonGlyph::Minimize, TButtonState::Hot},
                                         {TButtonGlyph::Minimize, TButtonState::Pressed}})});
    Pieces.push_back({"Maximize", Strip({{TButtonGlyph::Maximize, TButtonState::Normal},
                                         {TButtonGlyph::Restore, TButtonState::Normal},
                                         {TButtonGlyph::Maximize, TButtonState::Hot},
                                         {TButtonGlyph::Restore, TButtonState::Hot},
                                         {TButtonGlyph::Maximize, TButtonState::Pressed},
                                         {TButtonGlyph::Restore, TButtonState::Pressed}})});
    Pieces.push_back({"Close", Strip({{TButtonGlyph::Close, TButtonState::Normal},
                                      {TButtonGlyph::Close, TButtonState::Hot},
                                      {TButtonGlyph::Close, TButtonState::Pressed}})});
    return Pieces;
}

// Edge pieces are stretched along their length, so every line across them must be the same.
bool UniformAlong(const TPixels& P, bool Horizontal) {
    for (int Y = 0; Y < P.H; ++Y)
        for (int X = 0; X < P.W; ++X)
            if (!(P.At(X, Y) == (Horizontal ? P.At(0, Y) : P.At(X, 0)))) return false;
    return true;
}

std::string SkinIni() {
    auto Line = [](const char* Key, int Value) {
        return std::string(Key) + "=" + std::to_string(Value) + "\r\n";
    };
    return "[SKIN]\r\n" + Line("CAPTION_HEIGHT", BarHeight) + Line("CAPTION_HPOS", CaptionLeft) +
           Line("CAPTION_VPOS", CaptionTop) + Line("STABLEHEIGHT", 600) + Line("STABLEWIDTH", 800) +
           Line("ICONLEFT", IconLeft) + Line("ICONTOP", IconTop) + Line("LOCKSIZE", 0) +
           Line("IMGCLOSEPOS_RIGHT", CloseRight) + Line("IMGCLOSEPOS_TOP", ButtonTop) +
           Line("IMGMAXIMIZEPOS_RIGHT", MaximizeRight) + Line("IMGMAXIMIZEPOS_TOP", ButtonTop) +
           Line("IMGMINIMIZEPOS_RIGHT", MinimizeRight) + Line("IMGMINIMIZEPOS_TOP", ButtonTop);
}

} // namespace

// The scales the pieces are drawn at besides 1x, each written as Name@Kx.bmp.
constexpr int HighScales[] = {2};

namespace {
// The window's outline is the skin's at every scale: a pixel of a piece drawn at K is the key
// colour exactly where the 1x pixel it enlarges is. A pixel the drawing at K left uncovered
// inside the outline takes the colour of its 1x pixel.
void KeepOutline(TPixels& High, const TPixels& Base, int K) {
    for (int Y = 0; Y < High.H; ++Y)
        for (int X = 0; X < High.W; ++X) {
            const TRgb8 Low = Base.At(X / K, Y / K);
            if (Low == Lime)
                High.At(X, Y) = Lime;
            else if (High.At(X, Y) == Lime)
                High.At(X, Y) = Low;
        }
}
} // namespace

void Write(const fs::path& Dir) {
    const std::vector<TPiece> Base = Make(1);
    auto Save = [&](const TPiece& P, const std::string& Name) {
        Require(CountColor(P.Pixels, PureRed) == 0, Name + ": no pure red");
        if (std::string(P.Name) == "CenterTop" || std::string(P.Name) == "CenterDown")
            Require(UniformAlong(P.Pixels, true), Name + ": uniform along its length");
        if (std::string(P.Name) == "CenterLeft" || std::string(P.Name) == "CenterRight")
            Require(UniformAlong(P.Pixels, false), Name + ": uniform along its length");
        if (std::string(P.Name) == "Background")
            Require(CountColor(P.Pixels, Lime) == 0, Name + ": no lime");
        const std::vector<std::uint8_t> Bytes = EncodeBmp24(P.Pixels);
        RequireBmp(Bytes, P.Pixels.W, P.Pixels.H, 24, Name);
        WriteFile(Dir / Name, Bytes);
    };
    for (const TPiece& P : Base) Save(P, std::string(P.Name) + ".bmp");
    for (const int K : HighScales) {
        std::vector<TPiece> High = Make(K);
        for (std::size_t I = 0; I < High.size(); ++I) {
            TPiece& P = High[I];
            const std::string Name = std::string(P.Name) + "@" + std::to_string(K) + "x.bmp";
            Require(P.Pixels.W == Base[I].Pixels.W * K && P.Pixels.H == Base[I].Pixels.H * K,
                    Name + ": exactly " + std::to_string(K) + " times its 1x piece");
            KeepOutline(P.Pixels, Base[I].Pixels, K);
            Save(P, Name);
        }
    }
    WriteText(Dir / "skin.ini", SkinIni());
    std::printf("pak2: 12 images at 1x, 12 at 2x and skin.ini written to %s\n",
                Dir.string().c_str());
}

} // namespace artwork::pak2
