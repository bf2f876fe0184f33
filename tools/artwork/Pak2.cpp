// The file skin "pak2": a dark blue title bar, a slightly lighter border, a light background.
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

// The title bar's colour in row y, before edge shading.
TFloatColor BarColor(int Y) {
    const float T = Clamp01((Y - 1.0f) / 32.0f);
    TFloatColor C = Mix(Hex(0x3A63A6), Hex(0x17315F), T);
    C = Lighten(C, 0.07f * (1 - Smooth(0, 16, float(Y))));
    return C;
}

// The whole frame drawn at a small size; the pieces are cut from it.
TFloatCanvas RenderFrame(int W, int H) {
    TFloatCanvas Cv(W, H);
    auto Outer = [=](float X, float Y) {
        return SdBox(X, Y, 0, 0, float(W), float(H), Y < H / 2.0f ? TopRadius : BottomRadius);
    };
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            const float Px = X + 0.5f, Py = Y + 0.5f, S = Outer(Px, Py);
            const float CoverOuter = Clamp01(0.5f - S);
            if (CoverOuter <= 0) continue;
            Cv.Blend(X, Y, Outline, CoverOuter);
            const float CoverInner = Clamp01(0.5f - (S + 1));
            if (CoverInner <= 0) continue;
            TFloatColor C;
            if (Y < BarHeight) {
                C = BarColor(Y);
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
            Cv.Blend(X, Y, C, CoverInner);
        }
    for (int Y = BarHeight; Y < H - Bottom; ++Y)
        for (int X = Side; X < W - Side; ++X) Cv.Set(X, Y, {}, 0);

    // Resize grip: a small gusset in the bottom-right corner with diagonal ridges.
    for (int V = 0; V < BottomCorner; ++V)
        for (int U = 0; U < BottomCorner; ++U) {
            const int X = W - BottomCorner + U, Y = H - BottomCorner + V, Sum = U + V;
            const bool InClient = X < W - Side && Y < H - Bottom;
            if (InClient && Sum >= 16) Cv.Set(X, Y, Sum == 16 ? InnerLight : Border);
            if (Cv.Alpha(X, Y) < 1 || Outer(X + 0.5f, Y + 0.5f) > -2) continue;
            if (U < 6 || V < 6) continue;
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

// Fills a pixel-aligned rectangle of glyph ink.
void Ink(TFloatCanvas& Cv, int X0, int Y0, int X1, int Y1, TFloatColor C, float A, int Dx, int Dy) {
    for (int Y = Y0; Y < Y1; ++Y)
        for (int X = X0; X < X1; ++X) Cv.Blend(X + Dx, Y + Dy, C, A);
}

// A square outline with a thick top, as on a window's maximize symbol.
void InkFrame(TFloatCanvas& Cv, int X0, int Y0, int X1, int Y1, TFloatColor C, float A, int Dx,
              int Dy) {
    Ink(Cv, X0, Y0, X1, Y0 + 2, C, A, Dx, Dy);
    Ink(Cv, X0, Y0 + 2, X0 + 1, Y1, C, A, Dx, Dy);
    Ink(Cv, X1 - 1, Y0 + 2, X1, Y1, C, A, Dx, Dy);
    Ink(Cv, X0 + 1, Y1 - 1, X1 - 1, Y1, C, A, Dx, Dy);
}

void DrawGlyph(TFloatCanvas& Cv, TButtonGlyph Glyph, TFloatColor C, float A, int Dx, int Dy) {
    switch (Glyph) {
    case TButtonGlyph::Minimize:
        Ink(Cv, 8, 14, 18, 16, C, A, Dx, Dy);
        break;
    case TButtonGlyph::Maximize:
        InkFrame(Cv, 8, 6, 18, 16, C, A, Dx, Dy);
        break;
    case TButtonGlyph::Restore: {
        // The back window shows only where the front one does not cover it.
        TFloatCanvas Back(ButtonWidth, ButtonHeight);
        InkFrame(Back, 11, 5, 19, 12, C, 1, 0, 0);
        for (int Y = 0; Y < ButtonHeight; ++Y)
            for (int X = 0; X < ButtonWidth; ++X) {
                const bool Covered = X >= 7 && X < 15 && Y >= 9 && Y < 17;
                if (Back.Alpha(X, Y) > 0 && !Covered) Cv.Blend(X + Dx, Y + Dy, C, A);
            }
        InkFrame(Cv, 7, 9, 15, 17, C, A, Dx, Dy);
        break;
    }
    case TButtonGlyph::Close: {
        auto Cross = [](float X, float Y) {
            return std::min(DistSegment(X, Y, 8.5f, 6.5f, 17.5f, 15.5f),
                            DistSegment(X, Y, 17.5f, 6.5f, 8.5f, 15.5f)) -
                   1.05f;
        };
        Fill(
            Cv, {Dx, Dy, ButtonWidth + Dx, ButtonHeight + Dy},
            [&](float X, float Y) { return Cross(X - Dx, Y - Dy); },
            [&](float, float) { return C; }, A);
        break;
    }
    }
}

TFloatCanvas RenderButton(TButtonGlyph Glyph, TButtonState State) {
    TFloatCanvas Cv(ButtonWidth, ButtonHeight);
    const TButtonLook Look = LookFor(Glyph, State);
    auto Shape = [](float X, float Y) {
        return SdBox(X, Y, 0, 0, float(ButtonWidth), float(ButtonHeight), 4.5f);
    };
    const TBox All{0, 0, ButtonWidth, ButtonHeight};
    Fill(Cv, All, Shape, [&](float, float) { return Look.Outline; });
    const bool Pressed = State == TButtonState::Pressed;
    Fill(
        Cv, All, [&](float X, float Y) { return Shape(X, Y) + 1; },
        [&](float, float Y) {
            TFloatColor C = Mix(Look.Top, Look.Bottom, Smooth(1, 21, Y));
            if (!Pressed && Y < 2.5f) C = Lighten(C, 0.28f);
            if (Pressed && Y < 3.5f) C = Darken(C, 0.3f * (3.5f - Y) / 2);
            return C;
        });
    const int Shift = Pressed ? 1 : 0;
    if (!Pressed) DrawGlyph(Cv, Glyph, Hex(0x06101F), 0.55f, 0, 1);
    DrawGlyph(Cv, Glyph, Look.Glyph, 1, Shift, Shift);
    return Cv;
}

// A strip of frames side by side, keyed against the title bar beneath.
TPixels ButtonStrip(const std::vector<std::pair<TButtonGlyph, TButtonState>>& Frames,
                    const TFloatCanvas& Frame) {
    TPixels Strip = MakePixels(ButtonWidth * int(Frames.size()), ButtonHeight);
    for (std::size_t I = 0; I < Frames.size(); ++I) {
        const TFloatCanvas Cv = RenderButton(Frames[I].first, Frames[I].second);
        const TPixels Keyed = KeyedOver(Cv, [&](int, int Y) {
            return Frame.At(TopCornerWidth + 2, Y + ButtonTop); // the bar under the buttons
        });
        for (int Y = 0; Y < ButtonHeight; ++Y)
            for (int X = 0; X < ButtonWidth; ++X)
                Strip.At(int(I) * ButtonWidth + X, Y) = Keyed.At(X, Y);
    }
    return Strip;
}

// A light tile that repeats without seams: linen-like threads over soft mottling.
TPixels Background() {
    TFloatCanvas Cv(64, 64, {}, 1);
    std::array<float, 64> Row{}, Col{};
    for (int I = 0; I < 64; ++I) {
        Row[std::size_t(I)] = Lattice(I, 0, 71) * 2 - 1;
        Col[std::size_t(I)] = Lattice(0, I, 73) * 2 - 1;
    }
    for (int Y = 0; Y < 64; ++Y)
        for (int X = 0; X < 64; ++X) {
            const float Mottle = Fbm(X / 16.0f, Y / 16.0f, 17, 3, 4);
            const float Grain = Lattice(X, Y, 19) * 2 - 1;
            const float V =
                Mottle * 2.6f + (Row[std::size_t(Y)] + Col[std::size_t(X)]) * 1.1f + Grain * 1.0f;
            Cv.At(X, Y) = Add(Hex(0xE6EBF1), {V, V, V * 0.9f});
        }
    return Opaque(Cv);
}

struct TPiece {
    const char* Name;
    TPixels Pixels;
};

std::vector<TPiece> Make() {
    const int W = 80, H = 80;
    const TFloatCanvas Frame = RenderFrame(W, H);
    auto Piece = [&](int X, int Y, int Pw, int Ph) { return KeyedHard(Crop(Frame, X, Y, Pw, Ph)); };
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
    Pieces.push_back({"Background", Background()});
    Pieces.push_back({"Minimize", ButtonStrip({{TButtonGlyph::Minimize, TButtonState::Normal},
                                               {TButtonGlyph::Minimize, TButtonState::Hot},
                                               {TButtonGlyph::Minimize, TButtonState::Pressed}},
                                              Frame)});
    Pieces.push_back({"Maximize", ButtonStrip({{TButtonGlyph::Maximize, TButtonState::Normal},
                                               {TButtonGlyph::Restore, TButtonState::Normal},
                                               {TButtonGlyph::Maximize, TButtonState::Hot},
                                               {TButtonGlyph::Restore, TButtonState::Hot},
                                               {TButtonGlyph::Maximize, TButtonState::Pressed},
                                               {TButtonGlyph::Restore, TButtonState::Pressed}},
                                              Frame)});
    Pieces.push_back({"Close", ButtonStrip({{TButtonGlyph::Close, TButtonState::Normal},
                                            {TButtonGlyph::Close, TButtonState::Hot},
                                            {TButtonGlyph::Close, TButtonState::Pressed}},
                                           Frame)});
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

void Write(const fs::path& Dir) {
    for (const TPiece& P : Make()) {
        const std::string Name = std::string(P.Name) + ".bmp";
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
    }
    WriteText(Dir / "skin.ini", SkinIni());
    std::printf("pak2: 12 images and skin.ini written to %s\n", Dir.string().c_str());
}

} // namespace artwork::pak2
