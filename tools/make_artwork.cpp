// Draws the demo artwork and writes it into the repository: the file skin "pak2", the picture
// skin, the form's icon, the component's palette image, and the image data inside the demo's
// form description. Usage: make_artwork <repository root>. Every run writes the same bytes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <SDL2/SDL.h>

#include "graphics/Bitmap.h"
#include "graphics/BmpCodec.h"
#include "graphics/Icon.h"
#include "graphics/Surface.h"

namespace {

namespace fs = std::filesystem;

constexpr float Pi = 3.14159265358979f;

// ---------------------------------------------------------------------------------------------
// Colours and an RGBA float canvas.

struct TFloatColor {
    float R = 0, G = 0, B = 0; // 0..255
};

// The top byte of V is ignored. Hex(0x31558F), for example, gives {49, 85, 143}.
constexpr TFloatColor Hex(std::uint32_t V) {
    return {float((V >> 16) & 255), float((V >> 8) & 255), float(V & 255)};
}

constexpr TFloatColor White = Hex(0xFFFFFF);
constexpr TFloatColor Black = Hex(0x000000);
constexpr TFloatColor MetalSheen = Hex(0xFFEAB8);

// T is not clamped here, so a weight outside 0..1 runs past the end colours. The result may leave
// 0..255 and stays that way until Channel8 clamps it.
TFloatColor Mix(TFloatColor A, TFloatColor B, float T) {
    return {A.R + (B.R - A.R) * T, A.G + (B.G - A.G) * T, A.B + (B.B - A.B) * T};
}
TFloatColor Scale(TFloatColor C, float K) { return {C.R * K, C.G * K, C.B * K}; }
TFloatColor Add(TFloatColor A, TFloatColor B) { return {A.R + B.R, A.G + B.G, A.B + B.B}; }
TFloatColor Lighten(TFloatColor C, float T) { return Mix(C, White, T); }
TFloatColor Darken(TFloatColor C, float T) { return Mix(C, Black, T); }

float Clamp01(float V) { return std::clamp(V, 0.0f, 1.0f); }
// Clamped cubic step: 0 up to E0, 1 from E1 on, with no slope at either end. Smooth(0, 4, 1) has T
// = 0.25 and gives 0.0625 * 2.5 = 0.156. E0 and E1 must differ, or the division has no meaning.
float Smooth(float E0, float E1, float V) {
    const float T = Clamp01((V - E0) / (E1 - E0));
    return T * T * (3 - 2 * T);
}

// Equality is exact on all three channels. The key colours depend on that: a colour one step away
// from a key is ordinary paint.
struct TRgb8 {
    std::uint8_t R = 0, G = 0, B = 0;
    friend bool operator==(const TRgb8&, const TRgb8&) = default;
};

// The two key colours. PureRed marks the margin of the window picture, Lime marks places where
// nothing is drawn. Painted pixels must avoid the exact values, which is why the output is checked
// for them before it is written.
constexpr TRgb8 PureRed{255, 0, 0};
constexpr TRgb8 Lime{0, 255, 0};

// Lighting can push a channel above 255. Clamping before the conversion makes it saturate; without
// it 300 would wrap to 44 in eight bits.
std::uint8_t Channel8(float V) { return std::uint8_t(std::lround(std::clamp(V, 0.0f, 255.0f))); }
TRgb8 To8(TFloatColor C) { return {Channel8(C.R), Channel8(C.G), Channel8(C.B)}; }
TFloatColor FromRgb8(TRgb8 C) { return {float(C.R), float(C.G), float(C.B)}; }

// Colour and coverage live in two parallel row-major arrays, and the colour is not premultiplied
// by alpha. At and Alpha do no bounds check, so callers must stay inside; Blend and Set ignore
// pixels outside the canvas, which lets shapes be drawn partly off the edge.
class TFloatCanvas {
public:
    TFloatCanvas(int W, int H, TFloatColor Fill = {}, float Alpha = 0)
        : FW(W), FH(H), FColor(std::size_t(W) * H, Fill), FAlpha(std::size_t(W) * H, Alpha) {}

    int Width() const { return FW; }
    int Height() const { return FH; }
    bool Contains(int X, int Y) const { return X >= 0 && Y >= 0 && X < FW && Y < FH; }
    TFloatColor& At(int X, int Y) { return FColor[Index(X, Y)]; }
    TFloatColor At(int X, int Y) const { return FColor[Index(X, Y)]; }
    float& Alpha(int X, int Y) { return FAlpha[Index(X, Y)]; }
    float Alpha(int X, int Y) const { return FAlpha[Index(X, Y)]; }

    // Composites colour c with coverage a over the pixel.
    void Blend(int X, int Y, TFloatColor C, float A) {
        // Zero coverage has to leave early: on an empty pixel it would make Oa zero and the
        // division below would fail.
        if (!Contains(X, Y) || A <= 0) return;
        A = std::min(A, 1.0f);
        float& Da = Alpha(X, Y);
        TFloatColor& Dc = At(X, Y);
        // Source-over with straight alpha. White at A = 0.5 over opaque black gives Oa = 1 and
        // 127.5 per channel. On an empty pixel Da is 0, so the result is exactly C and the
        // canvas's fill colour does not leak in.
        const float Oa = A + Da * (1 - A);
        Dc = Scale(Add(Scale(C, A), Scale(Dc, Da * (1 - A))), 1 / Oa);
        Da = Oa;
    }
    // Overwrites colour and alpha instead of compositing. RenderFrame relies on this to punch the
    // client area back to alpha 0, which Blend could not do.
    void Set(int X, int Y, TFloatColor C, float A = 1) {
        if (!Contains(X, Y)) return;
        At(X, Y) = C;
        Alpha(X, Y) = A;
    }

private:
    std::size_t Index(int X, int Y) const { return std::size_t(Y) * FW + X; }

    int FW, FH;
    std::vector<TFloatColor> FColor;
    std::vector<float> FAlpha;
};

// An image as stored in a file: 8 bits per channel, no alpha.
struct TPixels {
    int W = 0, H = 0;
    std::vector<TRgb8> Px;
    TRgb8& At(int X, int Y) { return Px[std::size_t(Y) * W + X]; }
    TRgb8 At(int X, int Y) const { return Px[std::size_t(Y) * W + X]; }
};

TPixels MakePixels(int W, int H, TRgb8 Fill = {}) {
    return {W, H, std::vector<TRgb8>(std::size_t(W) * H, Fill)};
}

// An opaque canvas as 8-bit pixels.
TPixels Opaque(const TFloatCanvas& Cv) {
    // Alpha is not consulted, so this suits only canvases whose pixels are all fully covered; an
    // empty pixel would come out in its fill colour instead of a key colour.
    TPixels P = MakePixels(Cv.Width(), Cv.Height());
    for (int Y = 0; Y < Cv.Height(); ++Y)
        for (int X = 0; X < Cv.Width(); ++X) P.At(X, Y) = To8(Cv.At(X, Y));
    return P;
}

// Lime where a pixel is less than half covered, the pixel's own colour elsewhere. Used for edges
// whose partly covered pixels have already been blended against a dark outline.
TPixels KeyedHard(const TFloatCanvas& Cv) {
    // The half-way threshold gives a hard edge, as the result has no alpha to hold a soft one. A
    // pixel that passes keeps its full colour whatever its coverage.
    TPixels P = MakePixels(Cv.Width(), Cv.Height());
    for (int Y = 0; Y < Cv.Height(); ++Y)
        for (int X = 0; X < Cv.Width(); ++X)
            P.At(X, Y) = Cv.Alpha(X, Y) >= 0.5f ? To8(Cv.At(X, Y)) : Lime;
    return P;
}

// Lime where nothing is drawn; partly covered pixels are blended against the colour that will
// lie beneath them on screen.
TPixels KeyedOver(const TFloatCanvas& Cv, const std::function<TFloatColor(int, int)>& Beneath) {
    TPixels P = MakePixels(Cv.Width(), Cv.Height());
    for (int Y = 0; Y < Cv.Height(); ++Y)
        for (int X = 0; X < Cv.Width(); ++X) {
            const float A = Cv.Alpha(X, Y);
            // Below two percent the shape is invisible, so the pixel becomes key colour. Otherwise
            // a faint fringe would be stored as solid pixels in the colour of the ground.
            if (A < 0.02f) {
                P.At(X, Y) = Lime;
                continue;
            }
            // The mix is made with the ground colour and not with Lime, so no greenish halo
            // appears around the shape. A pixel covered by a quarter stores three quarters of the
            // ground.
            P.At(X, Y) = To8(Mix(Beneath(X, Y), Cv.At(X, Y), Clamp01(A)));
        }
    return P;
}

// ---------------------------------------------------------------------------------------------
// Signed distance functions: negative inside, in pixels.

float SdCircle(float X, float Y, float Cx, float Cy, float R) {
    return std::hypot(X - Cx, Y - Cy) - R;
}

float SdBox(float X, float Y, float X0, float Y0, float X1, float Y1, float R) {
    // The box is shrunk by R, measured, and then grown by R again, which rounds the corners. For a
    // 10x10 box with R = 2, the centre gives -3 - 2 = -5 and a point 3 px right of the right side
    // gives 5 - 2 = 3. R must not exceed half the shorter side.
    const float Cx = (X0 + X1) / 2, Cy = (Y0 + Y1) / 2;
    const float Qx = std::fabs(X - Cx) - ((X1 - X0) / 2 - R);
    const float Qy = std::fabs(Y - Cy) - ((Y1 - Y0) / 2 - R);
    return std::hypot(std::max(Qx, 0.0f), std::max(Qy, 0.0f)) + std::min(std::max(Qx, Qy), 0.0f) -
           R;
}

// Unsigned distance to the segment a-b.
float DistSegment(float X, float Y, float Ax, float Ay, float Bx, float By) {
    const float Px = X - Ax, Py = Y - Ay, Dx = Bx - Ax, Dy = By - Ay;
    // The point is projected on the line and T clamped to the segment, so beyond an end the
    // distance is to that end point. This is what gives strokes round caps. A segment of zero
    // length is treated as a point, avoiding 0 / 0.
    const float Len2 = Dx * Dx + Dy * Dy;
    const float T = Len2 > 0 ? Clamp01((Px * Dx + Py * Dy) / Len2) : 0;
    return std::hypot(Px - Dx * T, Py - Dy * T);
}

struct TPointF {
    float X, Y;
};

// Signed distance to a closed polygon.
float SdPolygon(float X, float Y, const std::vector<TPointF>& V) {
    float D = std::numeric_limits<float>::max();
    bool Inside = false;
    for (std::size_t I = 0, J = V.size() - 1; I < V.size(); J = I++) {
        D = std::min(D, DistSegment(X, Y, V[J].X, V[J].Y, V[I].X, V[I].Y));
        // Comparing both ends with the same strict test counts a vertex lying exactly at height Y
        // once and not twice. It also skips horizontal edges, so the division by the height
        // difference never meets zero.
        if ((V[I].Y > Y) != (V[J].Y > Y) &&
            X < (V[J].X - V[I].X) * (Y - V[I].Y) / (V[J].Y - V[I].Y) + V[I].X)
            Inside = !Inside;
    }
    return Inside ? -D : D;
}

// Half-open in pixels: X1 and Y1 are the first column and row outside.
struct TBox {
    int X0, Y0, X1, Y1;
};

// Fills the shape given by sdf, sampling the distance at pixel centres.
template <class TSdf, class TPaint>
void Fill(TFloatCanvas& Cv, TBox Box, const TSdf& Sdf, const TPaint& Paint, float Opacity = 1) {
    // The box is clipped to the canvas and limits the work, but it also limits the shape: whatever
    // reaches beyond the box is cut off.
    for (int Y = std::max(Box.Y0, 0); Y < std::min(Box.Y1, Cv.Height()); ++Y)
        for (int X = std::max(Box.X0, 0); X < std::min(Box.X1, Cv.Width()); ++X) {
            const float Px = X + 0.5f, Py = Y + 0.5f;
            // A ramp one pixel wide across the edge gives the antialiasing: distance -0.5 is fully
            // covered, 0 is half covered, 0.5 is empty. It assumes that Sdf is measured in pixels.
            const float Cover = Clamp01(0.5f - Sdf(Px, Py));
            if (Cover > 0) Cv.Blend(X, Y, Paint(Px, Py), Cover * Opacity);
        }
}

template <class TSdf> TPointF Gradient(const TSdf& Sdf, float X, float Y) {
    // Central differences over half a pixel give the outward direction. Where the distance field
    // is level, as in the middle of a shape, the zero vector is returned in place of a division by
    // nearly zero, and ShadeByNormal then leaves the colour alone.
    const float E = 0.25f;
    const float Gx = Sdf(X + E, Y) - Sdf(X - E, Y), Gy = Sdf(X, Y + E) - Sdf(X, Y - E);
    const float Len = std::hypot(Gx, Gy);
    return Len > 1e-6f ? TPointF{Gx / Len, Gy / Len} : TPointF{0, 0};
}

// Lightens a surface facing the light (from the top left) and darkens one facing away.
TFloatColor ShadeByNormal(TFloatColor C, TPointF N, float Amount) {
    // Y grows downwards, so a normal of (-0.707, -0.707) points to the top left and yields 1. The
    // opposite direction yields -1, and a normal at right angles to the light yields 0.
    const float Facing = (-N.X - N.Y) * 0.70710678f;
    return Facing > 0 ? Lighten(C, Facing * Amount) : Darken(C, -Facing * Amount);
}

// ---------------------------------------------------------------------------------------------
// Deterministic noise.

std::uint32_t MixBits(std::uint32_t H) {
    // Unsigned arithmetic wraps in a defined way, so the same input gives the same bits on every
    // platform. The repeatable output of the whole program rests on this in place of a random
    // generator. Changing a constant changes all textures.
    H ^= H >> 16;
    H *= 0x7feb352dU;
    H ^= H >> 15;
    H *= 0x846ca68bU;
    H ^= H >> 16;
    return H;
}

// A fixed pseudo-random value for a lattice point. Y and the seed are hashed before X is mixed in,
// so swapping X and Y does not mirror the pattern. Negative coordinates are fine, as the
// conversion to unsigned wraps.
float Lattice(int X, int Y, std::uint32_t Seed) {
    const std::uint32_t H =
        MixBits(std::uint32_t(X) * 0x9E3779B1U ^ MixBits(std::uint32_t(Y) + Seed * 0x85EBCA77U));
    // Keeping the top 24 bits lets a float hold the number exactly, so the result reaches 0 but
    // stays below 1. With all 32 bits, rounding could produce 1.
    return float(H >> 8) / float(1 << 24);
}

// Value noise in 0..1; with a period it tiles every `Period` lattice cells.
float ValueNoise(float X, float Y, std::uint32_t Seed, int Period = 0) {
    // Floor and not truncation, so the fraction stays in 0..1 left of zero as well: -0.25 lies in
    // cell -1 with Fx = 0.75.
    const int Ix = int(std::floor(X)), Iy = int(std::floor(Y));
    const float Fx = X - Ix, Fy = Y - Iy;
    // The second modulo handles negative cells: with period 4, cell -1 becomes 3. The right and
    // lower neighbours are wrapped too, so the last cell blends into cell 0, which is what closes
    // the seam.
    auto Wrap = [Period](int V) { return Period > 0 ? ((V % Period) + Period) % Period : V; };
    const float A = Lattice(Wrap(Ix), Wrap(Iy), Seed), B = Lattice(Wrap(Ix + 1), Wrap(Iy), Seed);
    const float C = Lattice(Wrap(Ix), Wrap(Iy + 1), Seed);
    const float D = Lattice(Wrap(Ix + 1), Wrap(Iy + 1), Seed);
    // Smoothed weights have no slope at the lattice points, which hides the grid that plain linear
    // weights would show as creases.
    const float U = Fx * Fx * (3 - 2 * Fx), V = Fy * Fy * (3 - 2 * Fy);
    return (A + (B - A) * U) + ((C + (D - C) * U) - (A + (B - A) * U)) * V;
}

// Fractal noise in roughly -1..1.
float Fbm(float X, float Y, std::uint32_t Seed, int Octaves, int Period = 0) {
    // Dividing by the sum of the amplitudes keeps the range independent of the octave count: three
    // octaves weigh 0.5, 0.25 and 0.125, and Norm is 0.875. At least one octave is needed, or this
    // is 0 / 0.
    float Sum = 0, Amp = 0.5f, Norm = 0;
    for (int I = 0; I < Octaves; ++I) {
        Sum += Amp * (ValueNoise(X, Y, Seed + I * 101, Period) * 2 - 1);
        Norm += Amp;
        X *= 2;
        Y *= 2;
        // Each octave doubles the frequency, so the number of cells in a tile must double with it,
        // or the finer octaves would break the seam. A period of 0 stays 0 and means no tiling.
        Period *= 2;
        Amp *= 0.5f;
    }
    return Sum / Norm;
}

// ---------------------------------------------------------------------------------------------
// Checks and file output.

void Require(bool Ok, const std::string& What) {
    // The exception travels up to main, which prints it and ends with status 1, so a failed check
    // stops whatever would be written after it.
    if (!Ok) throw std::runtime_error("check failed: " + What);
}

// The bytes of one row of a BMP file of W pixels at Bits bits each.
std::uint32_t RowBytes(int W, int Bits) { return std::uint32_t((W * Bits + 31) / 32 * 4); }

// Index is row-major from the top row and must hold W * H entries. Quantize keeps palette entry 0
// for reserved pixels, and entries past the last used one are black filler.
struct TIndexed {
    int W = 0, H = 0;
    std::array<TRgb8, 256> Palette{};
    std::vector<std::uint8_t> Index;
    TRgb8 At(int X, int Y) const { return Palette[Index[std::size_t(Y) * W + X]]; }
};

TPixels Expand(const TIndexed& Img);

// The pixels as a 32-bit XRGB surface, the form a TBitmap holds.
SurfacePtr SurfaceOf(const TPixels& P) {
    SurfacePtr S = CreateSurface(P.W, P.H);
    for (int Y = 0; Y < P.H; ++Y) {
        // The row pointer is fetched for each line instead of stepping through one block, so
        // nothing is assumed about padding between rows. The top byte of every pixel stays 0.
        std::uint32_t* Line = Row(S.get(), Y);
        for (int X = 0; X < P.W; ++X) {
            const TRgb8 C = P.At(X, Y);
            Line[X] = std::uint32_t(C.R) << 16 | std::uint32_t(C.G) << 8 | C.B;
        }
    }
    return S;
}

// The stored artwork carries 72 dpi in its BMP headers.
constexpr std::uint32_t ArtworkPixelsPerMetre = 2835;

// A BMP file of 24 bits per pixel, written by the project's encoder.
std::vector<std::uint8_t> EncodeBmp24(const TPixels& P) {
    TBitmap Image;
    Image.SetImage(SurfaceOf(P), pf24bit);
    return EncodeBmp(Image, ArtworkPixelsPerMetre);
}

// A BMP file of 8 bits per pixel with the image's own 256-entry colour table.
std::vector<std::uint8_t> EncodeBmp8(const TIndexed& Img) {
    // The image is handed over as true colours plus its palette, not as indices. Expanding loses
    // nothing, since each pixel is exactly one of the palette's colours.
    std::vector<std::uint32_t> Palette;
    for (const TRgb8& C : Img.Palette)
        Palette.push_back(std::uint32_t(C.R) << 16 | std::uint32_t(C.G) << 8 | C.B);
    TBitmap Image;
    Image.SetImage(SurfaceOf(Expand(Img)), pf8bit, std::move(Palette));
    return EncodeBmp(Image, ArtworkPixelsPerMetre);
}

// An icon file of one opaque image in 24 bits, written by TIcon.
std::vector<std::uint8_t> EncodeIcon(const TPixels& P) {
    TBitmap Image;
    Image.SetImage(SurfaceOf(P), pf24bit);
    TIcon Icon;
    Icon.SetImage(Image);
    std::vector<std::uint8_t> File;
    Icon.SaveToStream(File);
    return File;
}

void WriteFile(const fs::path& Path, const std::vector<std::uint8_t>& Bytes) {
    fs::create_directories(Path.parent_path());
    // Binary mode keeps the bytes as they are. The single test after the write also catches a file
    // that could not be opened, because a stream that failed to open stays in the failed state.
    std::ofstream F(Path, std::ios::binary | std::ios::trunc);
    F.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
    if (!F) throw std::runtime_error("cannot write " + Path.string());
}

void WriteText(const fs::path& Path, const std::string& Text) {
    WriteFile(Path, std::vector<std::uint8_t>(Text.begin(), Text.end()));
}

std::string ReadText(const fs::path& Path) {
    // Binary mode again: line ends must arrive unchanged, so that PatchFormDescription can tell
    // which kind the text uses and write the same kind back.
    std::ifstream F(Path, std::ios::binary);
    if (!F) throw std::runtime_error("cannot read " + Path.string());
    return {std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>()};
}

int CountColor(const TPixels& P, TRgb8 C) { return int(std::count(P.Px.begin(), P.Px.end(), C)); }

void RequireBmp(const std::vector<std::uint8_t>& File, int W, int H, int Bits,
                const std::string& Name) {
    // This comes first because the later checks read fixed offsets: 54 bytes are the 14-byte file
    // header and the 40-byte info header. Require throws, so nothing below runs on a shorter
    // buffer.
    Require(File.size() >= 54 && File[0] == 'B' && File[1] == 'M', Name + ": BMP header");
    auto U32 = [&](std::size_t At) { return BmpBytes::U32(File.data() + At); };
    Require(U32(2) == File.size(), Name + ": file size field");
    Require(int(U32(18)) == W && int(U32(22)) == H,
            Name + ": size " + std::to_string(W) + "x" + std::to_string(H));
    Require(BmpBytes::U16(File.data() + 28) == Bits,
            Name + ": " + std::to_string(Bits) + " bits per pixel");
    Require(U32(30) == 0, Name + ": uncompressed");
    // The offset of the pixel data plus the padded rows must end exactly at the end of the file,
    // and a colour table is accounted for by that offset. For the 249x83 strip at 24 bits, a row
    // of 747 bytes is padded to 748, giving 62084 bytes of pixels.
    Require(U32(10) + RowBytes(W, Bits) * H == File.size(), Name + ": pixel data size");
}

// ---------------------------------------------------------------------------------------------
// Palette quantization for the 8-bit images.

float Dist2(TFloatColor A, TFloatColor B) {
    // Green weighs most and blue least, roughly as the eye judges brightness. The value stays
    // squared, because it is only compared with other distances.
    const float Dr = A.R - B.R, Dg = A.G - B.G, Db = A.B - B.B;
    return Dr * Dr * 0.30f + Dg * Dg * 0.59f + Db * Db * 0.11f;
}

// One histogram bin of Quantize: its mean colour, and the number of pixels that fell into it.
struct TWeightedColor {
    TFloatColor C;
    float Weight;
};

// Median cut over a weighted colour list, refined by a few rounds of k-means.
std::vector<TFloatColor> BuildPalette(std::vector<TWeightedColor> Colors, int Count) {
    // A slice [Begin, End) of Colors. The slices always partition the list, so one can be sorted
    // without disturbing the others. Error is the total weighted squared deviation over the three
    // channels, Axis the channel that contributes most to it.
    struct TRange {
        std::size_t Begin, End;
        float Error;
        int Axis;
    };
    auto Channel = [](const TFloatColor& C, int Axis) {
        return Axis == 0 ? C.R : Axis == 1 ? C.G : C.B;
    };
    // The deviation is the sum of squares minus the squared sum over the weight: values 0 and 10
    // of weight 1 give 100 - 100 / 2 = 50. It is a total and not a mean, so a large area of
    // slightly varying colour can outrank a few stray pixels. The weight is added for one channel
    // only, or it would count three times.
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
    // With no colours at all this is one empty range. The loop stops at once and the palette gets
    // a single black entry, so the result is never empty.
    std::vector<TRange> Ranges{Measure(0, Colors.size())};
    while (int(Ranges.size()) < Count) {
        auto Worst =
            std::max_element(Ranges.begin(), Ranges.end(),
                             [](const TRange& A, const TRange& B) { return A.Error < B.Error; });
        // The worst range has one colour or no spread, so further cuts gain nothing. The palette
        // may therefore be shorter than Count.
        if (Worst->End - Worst->Begin < 2 || Worst->Error <= 0) break;
        // A copy is needed: *Worst is overwritten with the lower part before the upper part is
        // measured from Range.End, and push_back may move the vector's storage.
        const TRange Range = *Worst;
        std::sort(Colors.begin() + long(Range.Begin), Colors.begin() + long(Range.End),
                  [&](const TWeightedColor& A, const TWeightedColor& B) {
                      return Channel(A.C, Range.Axis) < Channel(B.C, Range.Axis);
                  });
        double Total = 0;
        for (std::size_t I = Range.Begin; I < Range.End; ++I) Total += Colors[I].Weight;
        double Run = 0;
        // The cut goes where half the weight has passed, so both parts stand for similar numbers
        // of pixels. Split starts after the first colour and the loop ends before the last, so
        // neither part is empty: weights 1, 1, 6 give a lower part of two colours and an upper
        // part of one.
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
    // Each round assigns every colour to its nearest entry and moves the entry to the weighted
    // mean of what it received. An entry that received nothing stays where it is, which avoids a
    // division by zero. Equal distances go to the lower index, so the outcome is repeatable.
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
        for (std::size_t I = 0; I < Palette.size(); ++I)
            if (Weight[I] > 0) Palette[I] = Scale(Sum[I], 1 / Weight[I]);
    }
    return Palette;
}

// Maps an opaque canvas to a 256-colour image. Pixels for which `Reserved` is true get palette
// entry 0 (colour `ReservedColor`) and nothing else does; no other entry is pure red or lime.
// Error diffusion keeps gradients smooth.
TIndexed Quantize(const TFloatCanvas& Cv, const std::function<bool(int, int)>& Reserved,
                  TRgb8 ReservedColor, bool Dither) {
    // Works in three steps: a histogram of the unreserved pixels, a palette built from it, then
    // one pass that gives each pixel an index.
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
            // Five bits per channel make 32768 bins. The colour (49, 85, 143) reduces to 6, 10 and
            // 17 and lands in bin 6144 + 320 + 17 = 6481. This bounds the work of BuildPalette
            // however many distinct colours the canvas has.
            const int Bin = (C.R >> 3) << 10 | (C.G >> 3) << 5 | (C.B >> 3);
            BinSum[Bin] = Add(BinSum[Bin], FromRgb8(C));
            BinCount[Bin] += 1;
        }
    std::vector<TWeightedColor> Colors;
    for (int I = 0; I < 32768; ++I)
        if (BinCount[I] > 0) Colors.push_back({Scale(BinSum[I], 1 / BinCount[I]), BinCount[I]});
    // 255 and not 256, because entry 0 is set aside. The highest index is then 255 and fits a
    // byte.
    std::vector<TFloatColor> Built = BuildPalette(std::move(Colors), 255);

    std::vector<TRgb8> Entries;
    for (const TFloatColor& C : Built) {
        TRgb8 E = To8(C);
        // The nudge must follow the rounding: a mean of (254.7, 0, 0) becomes pure red only here.
        // One step away it no longer matches the key.
        if (E == PureRed) E.R = 254;
        if (E == Lime) E.G = 254;
        Entries.push_back(E);
    }
    Out.Palette.fill(TRgb8{0, 0, 0});
    Out.Palette[0] = ReservedColor;
    for (std::size_t I = 0; I < Entries.size(); ++I) Out.Palette[I + 1] = Entries[I];
    // Entries from here on are black filler. Nearest stops before them, or dark pixels could pick
    // an entry that is not part of the built palette.
    const int Used = int(Entries.size()) + 1;

    // The search starts at 1, which is what keeps ordinary pixels off the reserved entry even when
    // its colour would be the closest match.
    auto Nearest = [&](TFloatColor C) {
        int Best = 1;
        float BestDist = std::numeric_limits<float>::max();
        for (int I = 1; I < Used; ++I) {
            const float D = Dist2(C, FromRgb8(Out.Palette[I]));
            if (D < BestDist) BestDist = D, Best = I;
        }
        return Best;
    };

    // Two rows of carried error, used in turn by the parity of the row number. Each is two entries
    // wider than the image and shifted by one, so X = -1 and X = W are valid and error pushed over
    // an edge needs no test; it is simply never read.
    std::vector<TFloatColor> Errors(std::size_t(Out.W + 2) * 2);
    auto Err = [&](int Row, int X) -> TFloatColor& {
        return Errors[std::size_t(Row & 1) * (Out.W + 2) + X + 1];
    };
    for (int Y = 0; Y < Out.H; ++Y) {
        // The slot of row Y + 1 still holds the errors of row Y - 1. It must be cleared before
        // this row starts adding to it.
        for (int X = -1; X <= Out.W; ++X) Err(Y + 1, X) = {};
        // Rows run alternately left to right and right to left, with the weights mirrored through
        // Step. Scanning in one direction only would make the dither drift into diagonal streaks.
        const bool Forward = Y % 2 == 0;
        for (int I = 0; I < Out.W; ++I) {
            const int X = Forward ? I : Out.W - 1 - I, Step = Forward ? 1 : -1;
            // Reserved pixels take no error and pass none on, so the margin's colour does not tint
            // the picture beside it. Error pushed into such a pixel is dropped.
            if (Reserved(X, Y)) {
                Out.Index[std::size_t(Y) * Out.W + X] = 0;
                continue;
            }
            TFloatColor Want = Cv.At(X, Y);
            if (Dither) Want = Add(Want, Err(Y, X));
            // Clamping before the search keeps error from piling up where the wanted colour lies
            // outside the range, which would otherwise smear into the next pixels.
            Want = {std::clamp(Want.R, 0.0f, 255.0f), std::clamp(Want.G, 0.0f, 255.0f),
                    std::clamp(Want.B, 0.0f, 255.0f)};
            const int Idx = Nearest(Want);
            Out.Index[std::size_t(Y) * Out.W + X] = std::uint8_t(Idx);
            if (!Dither) continue;
            const TFloatColor Got = FromRgb8(Out.Palette[Idx]);
            // Only 85 percent of the error travels on, which damps noise in flat areas. The shares
            // 7, 3, 5 and 1 sixteenths add up to one and go only to pixels not yet visited.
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

// ---------------------------------------------------------------------------------------------
// Height-field rendering: a surface described by height, albedo and shininess, lit from the top
// left, supersampled.

struct TReliefSample {
    // Height towards the viewer, in pixels. Shading uses only differences between neighbouring
    // samples, while Raise compares absolute heights.
    float Z = 0;
    TFloatColor Albedo;
    float Shine = 0;           // strength of the glossy highlight
    TFloatColor Sheen = White; // colour of the highlight
    bool Covered = true;       // false where the object does not reach: the pixel's alpha drops
};

struct TLight {
    float X, Y, Z;
};

TLight Normalized(float X, float Y, float Z) {
    const float Len = std::sqrt(X * X + Y * Y + Z * Z);
    return {X / Len, Y / Len, Z / Len};
}

// Y grows downwards and Z points at the viewer, so negative X and Y put the light at the top left.
// Light.Z comes to about 0.675 after normalizing; the shadow offsets in Picture follow the same
// direction.
const TLight Light = Normalized(-0.5f, -0.65f, 0.75f);

TFloatColor ShadeSurface(const TReliefSample& S, float Dzdx, float Dzdy, float Power) {
    // A sudden step in height would give an almost vertical wall. At the edge of the button's
    // recess the surface drops from about 4.9 to -1, a slope near 9 at three samples per pixel;
    // the limit keeps such edges from turning to pure black or glare.
    Dzdx = std::clamp(Dzdx, -2.5f, 2.5f);
    Dzdy = std::clamp(Dzdy, -2.5f, 2.5f);
    const float Len = std::sqrt(Dzdx * Dzdx + Dzdy * Dzdy + 1);
    const float Nx = -Dzdx / Len, Ny = -Dzdy / Len, Nz = 1 / Len;
    const float Diffuse = std::max(0.0f, Nx * Light.X + Ny * Light.Y + Nz * Light.Z);
    // Scaled so that a level surface gets exactly 1 and shows its albedo unchanged. A surface
    // facing the light reaches about 1.28, one turned away falls to 0.42.
    const float Lit = 0.42f + 0.58f * Diffuse / Light.Z;
    // Half way between the light and a viewer looking straight down, the usual vector for a glossy
    // highlight.
    const TLight Half = Normalized(Light.X, Light.Y, Light.Z + 1);
    const float Nh = std::max(0.0f, Nx * Half.X + Ny * Half.Y + Nz * Half.Z);
    // The highlight that a level surface would have is subtracted and the rest stretched back to
    // 0..1. Without this, every flat area with some shine would be veiled in the sheen colour.
    const float Flat = std::pow(Half.Z, Power);
    const float Glint = std::max(0.0f, std::pow(Nh, Power) - Flat) / (1 - Flat);
    return Add(Scale(S.Albedo, Lit), Scale(S.Sheen, Glint * S.Shine));
}

// Renders W x H pixels with `Supersample` x `Supersample` samples each. Heights are taken on the
// sample grid, so the slope at a sample comes from its neighbours. A pixel's alpha is the share of
// its samples that are covered, and its colour their mean.
template <class TSurfaceFn>
TFloatCanvas RenderRelief(int W, int H, int Supersample, float Power, const TSurfaceFn& Surface) {
    TFloatCanvas Cv(W, H);
    // One extra sample on the left and one on the right, so the first and last real samples also
    // have neighbours to take a slope from.
    const int RowLength = W * Supersample + 2;
    const float Step = 1.0f / Supersample;
    // The previous, current and next sample row. Only three are held at a time, so memory does not
    // grow with the picture's height.
    std::array<std::vector<TReliefSample>, 3> Rows;
    auto SampleRow = [&](int J, std::vector<TReliefSample>& Row) {
        Row.resize(std::size_t(RowLength));
        const float Y = (J + 0.5f) * Step;
        // Entry 0 lies half a sample outside the canvas: at three samples per pixel its X is
        // -0.167. Row -1 and the row after the last lie outside too, so Surface must give sensible
        // values there.
        for (int I = 0; I < RowLength; ++I) Row[std::size_t(I)] = Surface((I - 1 + 0.5f) * Step, Y);
    };
    std::vector<TFloatColor> Acc(static_cast<std::size_t>(W));
    std::vector<int> Count(static_cast<std::size_t>(W));
    SampleRow(-1, Rows[0]);
    SampleRow(0, Rows[1]);
    for (int J = 0; J < H * Supersample; ++J) {
        SampleRow(J + 1, Rows[2]);
        if (J % Supersample == 0) {
            std::fill(Acc.begin(), Acc.end(), TFloatColor{});
            std::fill(Count.begin(), Count.end(), 0);
        }
        for (int I = 0; I < W * Supersample; ++I) {
            const std::size_t K = std::size_t(I) + 1, X = std::size_t(I / Supersample);
            // Left out of the mean, so the colour beyond the object's edge does not tint its rim.
            // The height of an uncovered sample still counts in the slopes of its neighbours.
            if (!Rows[1][K].Covered) continue;
            // The two neighbours are two sample steps apart, hence the 2 * Step. The slope is then
            // in height per pixel and does not depend on the supersampling.
            const float Dzdx = (Rows[1][K + 1].Z - Rows[1][K - 1].Z) / (2 * Step);
            const float Dzdy = (Rows[2][K].Z - Rows[0][K].Z) / (2 * Step);
            Acc[X] = Add(Acc[X], ShadeSurface(Rows[1][K], Dzdx, Dzdy, Power));
            ++Count[X];
        }
        // The last sample row of a pixel row is in, so its pixels can be stored. With 6 of 9
        // samples covered, the colour is the mean of those 6 and alpha is 0.67; with none covered,
        // the pixel keeps alpha 0.
        if (J % Supersample == Supersample - 1)
            for (int X = 0; X < W; ++X) {
                const int N = Count[std::size_t(X)];
                if (N > 0)
                    Cv.Set(X, J / Supersample, Scale(Acc[std::size_t(X)], 1.0f / float(N)),
                           float(N) / float(Supersample * Supersample));
            }
        // Rotates the three buffers without copying: current becomes previous, next becomes
        // current, and the oldest ends up last, where the next round overwrites it.
        std::swap(Rows[0], Rows[1]);
        std::swap(Rows[1], Rows[2]);
    }
    return Cv;
}

// Raises an object onto a surface: where the object stands higher, it replaces what is beneath.
void Raise(TReliefSample& Under, const TReliefSample& Object, float Sdf) {
    // The whole sample is replaced, albedo included, so a shadow already darkened into the ground
    // does not show on the object. Equal heights favour the object.
    if (Sdf < 0 && Object.Z >= Under.Z) Under = Object;
}

// ---------------------------------------------------------------------------------------------
// Stroke lettering for engraved names: each glyph is a set of polylines in a box one unit high.

struct TStrokeGlyph {
    // How far the glyph reaches to the right, as a share of the cap height. Stroke points use the
    // same unit, with Y = 0 at the top and 1 at the baseline.
    float Width;
    std::vector<std::vector<TPointF>> Strokes;
};

// Angles are in radians and, with Y pointing down, grow clockwise on screen: -Pi / 2 is the top.
// Both ends are included, so there are Steps + 1 points.
std::vector<TPointF> Arc(float Cx, float Cy, float Rx, float Ry, float From, float To, int Steps) {
    std::vector<TPointF> Pts;
    for (int I = 0; I <= Steps; ++I) {
        const float A = From + (To - From) * float(I) / float(Steps);
        Pts.push_back({Cx + Rx * std::cos(A), Cy + Ry * std::sin(A)});
    }
    return Pts;
}

TStrokeGlyph LetterGlyph(char C) {
    switch (C) {
    case 'K':
        return {0.62f, {{{0, 0}, {0, 1}}, {{0.6f, 0}, {0.02f, 0.6f}}, {{0.2f, 0.42f}, {0.62f, 1}}}};
    case 'O':
        return {0.74f, {Arc(0.37f, 0.5f, 0.37f, 0.5f, 0, 2 * Pi, 40)}};
    case 'R': {
        // The bowl runs along the top, round a half circle and back to the stem at half height.
        // The arc starts where the top stroke ends, which leaves a segment of practically no
        // length; DistSegment copes with that.
        std::vector<TPointF> Bowl{{0, 0}, {0.34f, 0}};
        for (const TPointF& P : Arc(0.34f, 0.25f, 0.24f, 0.25f, -Pi / 2, Pi / 2, 16))
            Bowl.push_back(P);
        Bowl.push_back({0, 0.5f});
        return {0.6f, {{{0, 0}, {0, 1}}, Bowl, {{0.3f, 0.5f}, {0.6f, 1}}}};
    }
    case 'V':
        return {0.7f, {{{0, 0}, {0.35f, 1}, {0.7f, 0}}}};
    case 'E':
        return {0.54f, {{{0.54f, 0}, {0, 0}, {0, 1}, {0.54f, 1}}, {{0, 0.5f}, {0.44f, 0.5f}}}};
    case 'L':
        return {0.52f, {{{0, 0}, {0, 1}, {0.52f, 1}}}};
    default:
        // A character without a glyph becomes a blank half a cap height wide. Setting a new word
        // may need new cases here, as nothing reports a missing letter.
        return {0.5f, {}};
    }
}

// Line segments of a word set with cap height `Height` and its top-left corner at (X, Y).
std::vector<std::array<TPointF, 2>> WordSegments(const std::string& Word, float X, float Y,
                                                 float Height, float Spacing) {
    std::vector<std::array<TPointF, 2>> Segs;
    for (char Ch : Word) {
        const TStrokeGlyph G = LetterGlyph(Ch);
        for (const auto& Stroke : G.Strokes)
            for (std::size_t I = 1; I < Stroke.size(); ++I)
                Segs.push_back({TPointF{X + Stroke[I - 1].X * Height, Y + Stroke[I - 1].Y * Height},
                                TPointF{X + Stroke[I].X * Height, Y + Stroke[I].Y * Height}});
        // The advance must stay the same as in WordWidth, or centred words shift. At height 17 and
        // spacing 0.42, a K advances by (0.62 + 0.42) * 17 = 17.68 px.
        X += (G.Width + Spacing) * Height;
    }
    return Segs;
}

float WordWidth(const std::string& Word, float Height, float Spacing) {
    float W = 0;
    for (char Ch : Word) W += (LetterGlyph(Ch).Width + Spacing) * Height;
    // The gap after the last letter is taken off again, so the width is that of the ink and
    // centring comes out even. The word must not be empty, or the result is negative.
    return W - Spacing * Height;
}

float DistSegments(float X, float Y, const std::vector<std::array<TPointF, 2>>& Segs) {
    float D = std::numeric_limits<float>::max();
    for (const auto& S : Segs) D = std::min(D, DistSegment(X, Y, S[0].X, S[0].Y, S[1].X, S[1].Y));
    return D;
}

// =============================================================================================
// The file skin "pak2": a dark blue title bar, a slightly lighter border, a light background.

namespace pak2 {

constexpr int BarHeight = 34;
constexpr int Side = 6;
constexpr int Bottom = 6;
constexpr int TopCornerWidth = 24;
constexpr int BottomCorner = 16;
constexpr int Stretch = 8;
constexpr float TopRadius = 7;
constexpr float BottomRadius = 4;

// DrawGlyph places its ink at fixed coordinates inside a 26x22 button, so a change of size needs
// the glyphs moved as well.
constexpr int ButtonWidth = 26;
constexpr int ButtonHeight = 22;
constexpr int ButtonTop = 6;
constexpr int CloseRight = 32;
// The three right offsets rise in steps of 28: the 26 px of a button and 2 more.
constexpr int MaximizeRight = 60;
constexpr int MinimizeRight = 88;
constexpr int IconLeft = 9;
constexpr int IconTop = 9;
constexpr int CaptionLeft = 32;
constexpr int CaptionTop = 8;

constexpr TFloatColor Outline = Hex(0x0A142A);
constexpr TFloatColor Border = Hex(0x31558F);
constexpr TFloatColor InnerDark = Hex(0x132848);
constexpr TFloatColor InnerLight = Hex(0x5A7DB5);
constexpr TFloatColor Separator = Hex(0x0D1B36);

// The title bar's colour in row y, before edge shading.
TFloatColor BarColor(int Y) {
    // The ramp runs from row 1 to row 33, so row 17 is half way. Since the colour depends on the
    // row alone, the bar can be stretched sideways without showing it.
    const float T = Clamp01((Y - 1.0f) / 32.0f);
    TFloatColor C = Mix(Hex(0x3A63A6), Hex(0x17315F), T);
    C = Lighten(C, 0.07f * (1 - Smooth(0, 16, float(Y))));
    return C;
}

// The whole frame drawn at a small size; the pieces are cut from it.
TFloatCanvas RenderFrame(int W, int H) {
    TFloatCanvas Cv(W, H);
    // The radius changes at half height. That leaves no seam, because along the straight sides the
    // distance is the same for either radius.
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
                // Side - 1 and W - Side are the last frame column to the left of the client area
                // and the first to its right, so this line and the ones below sit directly against
                // the client area without entering it.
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
            // The bevel is full at the outer edge and fades inwards: at S = -2 it is 0.5, and from
            // S = -2.5 it is gone. Deeper pixels keep their flat colour, which the stretched
            // pieces rely on.
            const float Rim = Clamp01(2.5f + S);
            if (Rim > 0) C = ShadeByNormal(C, Gradient(Outer, Px, Py), 0.42f * Rim);
            Cv.Blend(X, Y, C, CoverInner);
        }
    // The client area goes back to alpha 0, so that KeyedHard turns it into Lime. This has to come
    // before the grip, part of which is drawn into the same area.
    for (int Y = BarHeight; Y < H - Bottom; ++Y)
        for (int X = Side; X < W - Side; ++X) Cv.Set(X, Y, {}, 0);

    // Resize grip: a small gusset in the bottom-right corner with diagonal ridges.
    for (int V = 0; V < BottomCorner; ++V)
        for (int U = 0; U < BottomCorner; ++U) {
            // U and V count from the corner piece's top left, and equal sums form diagonals.
            // Inside the client area, U and V reach 9 at most, so Sum >= 16 leaves a small
            // triangle of six pixels. All of it lies in the square that Make cuts out as
            // RightDown, so no stretched piece contains any of it.
            const int X = W - BottomCorner + U, Y = H - BottomCorner + V, Sum = U + V;
            const bool InClient = X < W - Side && Y < H - Bottom;
            if (InClient && Sum >= 16) Cv.Set(X, Y, Sum == 16 ? InnerLight : Border);
            // Skips transparent pixels and those within 2 px of the outer edge, so the ridges
            // leave the outline and the bevel intact.
            if (Cv.Alpha(X, Y) < 1 || Outer(X + 0.5f, Y + 0.5f) > -2) continue;
            if (U < 6 || V < 6) continue;
            // Each ridge is a light diagonal followed by a dark one, repeated every four steps.
            if (Sum == 18 || Sum == 22 || Sum == 26) Cv.Set(X, Y, Hex(0x8FB0E0));
            if (Sum == 19 || Sum == 23 || Sum == 27) Cv.Set(X, Y, Hex(0x0F1F3C));
        }
    return Cv;
}

TFloatCanvas Crop(const TFloatCanvas& Cv, int X0, int Y0, int W, int H) {
    // The rectangle must lie inside Cv, as the source is read without a bounds check. Alpha is
    // copied along, since KeyedHard decides by it.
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

// Pressed looks have the darker colour at the top and the lighter one at the bottom, the reverse
// of the other states, so the face seems pushed in. Only the close button turns red, and only when
// hot or pressed.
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
    // X1 and Y1 are excluded. Every call blends once more, so rectangles drawn with A below 1 must
    // not overlap, or the shared pixels come out darker.
    for (int Y = Y0; Y < Y1; ++Y)
        for (int X = X0; X < X1; ++X) Cv.Blend(X + Dx, Y + Dy, C, A);
}

// A square outline with a thick top, as on a window's maximize symbol.
void InkFrame(TFloatCanvas& Cv, int X0, int Y0, int X1, int Y1, TFloatColor C, float A, int Dx,
              int Dy) {
    // The four strips meet without sharing a pixel, which keeps the translucent shadow of the
    // glyph even at its corners.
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
        // The back frame is drawn on a canvas of its own and used as a mask. Painted straight onto
        // the button, its hidden lines would show through the front frame, which is only an
        // outline. The Covered rectangle must match the front frame's coordinates below.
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
        // Two crossing lines with 1.05 taken off the distance make strokes 2.1 px thick with round
        // ends. Lying on half pixels around (13, 11), the cross is centred in the 26x22 button.
        auto Cross = [](float X, float Y) {
            return std::min(DistSegment(X, Y, 8.5f, 6.5f, 17.5f, 15.5f),
                            DistSegment(X, Y, 17.5f, 6.5f, 8.5f, 15.5f)) -
                   1.05f;
        };
        // The shift is applied twice: the box moves with the glyph, and the coordinates are moved
        // back before the cross is measured. A goes in as opacity, so the same code draws the
        // shadow.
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
    // As in RenderFrame, the outline fills the whole shape and the face then covers all but a ring
    // one pixel wide.
    Fill(Cv, All, Shape, [&](float, float) { return Look.Outline; });
    const bool Pressed = State == TButtonState::Pressed;
    Fill(
        Cv, All, [&](float X, float Y) { return Shape(X, Y) + 1; },
        [&](float, float Y) {
            TFloatColor C = Mix(Look.Top, Look.Bottom, Smooth(1, 21, Y));
            if (!Pressed && Y < 2.5f) C = Lighten(C, 0.28f);
            // A shadow cast by the upper rim: the rows centred at 1.5 and 2.5 darken by 0.3 and
            // 0.15, and the next one not at all.
            if (Pressed && Y < 3.5f) C = Darken(C, 0.3f * (3.5f - Y) / 2);
            return C;
        });
    const int Shift = Pressed ? 1 : 0;
    // A translucent dark copy one pixel lower, drawn first so that the glyph covers most of it. A
    // pressed button has no such shadow; its glyph moves one pixel right and down instead.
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
        // The soft corners are blended with the title bar row by row, because the bar's colour
        // changes with height. Column 26 is clear of the rounded corner, and the button's row 0
        // lies on bar row 6.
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
        // One random offset for each row and one for each column give the threads. Both depend
        // only on an index within the tile, so copies laid side by side continue without a break.
        Row[std::size_t(I)] = Lattice(I, 0, 71) * 2 - 1;
        Col[std::size_t(I)] = Lattice(0, I, 73) * 2 - 1;
    }
    for (int Y = 0; Y < 64; ++Y)
        for (int X = 0; X < 64; ++X) {
            // X / 16 runs from 0 to 4 across the tile and the period is 4 lattice cells, so the
            // mottling wraps exactly at 64 px. The tile size, the divisor and the period must be
            // changed together.
            const float Mottle = Fbm(X / 16.0f, Y / 16.0f, 17, 3, 4);
            const float Grain = Lattice(X, Y, 19) * 2 - 1;
            const float V =
                Mottle * 2.6f + (Row[std::size_t(Y)] + Col[std::size_t(X)]) * 1.1f + Grain * 1.0f;
            // V stays within about 5.8 of zero, so the light base colour can neither clip nor come
            // near a key colour.
            Cv.At(X, Y) = Add(Hex(0xE6EBF1), {V, V, V * 0.9f});
        }
    return Opaque(Cv);
}

struct TPiece {
    const char* Name;
    TPixels Pixels;
};

std::vector<TPiece> Make() {
    // Large enough for the pieces not to interfere: the top corners take 24 px each and leave 32
    // px between them, and the side pieces, cut from rows 38 to 45, end well above the bottom
    // corners, which start at row 64.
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
    // Window and restore symbols alternate within each state, which makes six frames and a strip
    // 156 px wide. The order of the list is the order in the stored image.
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
    // Each pixel is compared with the first of its row, or for vertical pieces with the first of
    // its column. A gradient across the piece passes; any change along it fails.
    for (int Y = 0; Y < P.H; ++Y)
        for (int X = 0; X < P.W; ++X)
            if (!(P.At(X, Y) == (Horizontal ? P.At(0, Y) : P.At(X, 0)))) return false;
    return true;
}

std::string SkinIni() {
    // Positions and sizes come from the constants that also drive the drawing, so the settings and
    // the images cannot drift apart.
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

void Write(const fs::path& Dir) {
    // Make renders all pieces before the first file is written, but checking and writing go piece
    // by piece. A check that fails later on leaves the earlier pieces already on disk.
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

} // namespace pak2

// =============================================================================================
// The picture skin: one 800x600 picture of the whole window in deep teal and bronze, whose pure
// red margin gives the window its outline, and a jewel close button.

namespace picture {

constexpr int W = 800;
constexpr int H = 600;

constexpr float InsetX = 6;   // margin along the sides
constexpr float InsetY = 5;   // margin along the top and bottom
constexpr float Block = 32;   // corner blocks reach from 2 px to here
constexpr float Notch = 7;    // radius of the notch cut into three corner blocks
constexpr float Scallop = 21; // and where a scallop is cut into their outer edges

// The content area inside the frame.
constexpr float HoleX0 = 26, HoleY0 = 40, HoleX1 = 774, HoleY1 = 576;

// Profile of the frame: a bead along the outline, a flat field, a gilt fillet along the content.
constexpr float BeadWidth = 7.5f;
constexpr float FilletWidth = 5.5f;

// Middle lines of the field, where its pearls sit.
constexpr float PearlTop = (InsetY + BeadWidth + HoleY0 - FilletWidth) / 2;
// Distances inwards from the window's edge. The top field lies between the end of the bead at 5 +
// 7.5 = 12.5 and the start of the fillet at 40 - 5.5 = 34.5, so its middle is 23.5. In the same
// way the bottom comes to 15.5 and the sides to 17.
constexpr float PearlBottom = (InsetY + BeadWidth + (H - HoleY1) - FilletWidth) / 2;
constexpr float PearlSide = (InsetX + BeadWidth + HoleX0 - FilletWidth) / 2;

// Seat of the close button, which the component draws at (685, 24) with 83x83 frames.
constexpr float SeatX = 685 + 41.5f, SeatY = 24 + 41.5f;
// RenderClose draws a button of radius 34, which leaves 3.5 px of the recess visible around it.
// Pressed, it moves by 1 px both ways, about 1.4 px in all, and still stays inside the recess.
constexpr float SeatOuter = 44, SeatRecess = 37.5f;

// Title plate at the top centre.
constexpr float PlateX0 = 264, PlateY0 = 3, PlateX1 = 536, PlateY1 = 50;

constexpr TFloatColor Outline = Hex(0x1A0F06);
constexpr TFloatColor BronzeField = Hex(0x6E4A22);
constexpr TFloatColor BronzeBead = Hex(0xA57A3E);
constexpr TFloatColor Gilt = Hex(0xC29A55);
constexpr TFloatColor PlateBronze = Hex(0x9C7138);
constexpr TFloatColor TealMid = Hex(0x175660);
constexpr TFloatColor TealDeep = Hex(0x0B3239);
constexpr TFloatColor PanelInner = Hex(0x0A2A30);
constexpr TFloatColor Recess = Hex(0x0E1B1C);
constexpr TFloatColor TealSheen = Hex(0xBFEFEA);

struct TRectF {
    float X0, Y0, X1, Y1;
};

// The panel on the left and the three plates at the bottom right.
constexpr TRectF Panel{48, 74, 482, 552};
constexpr std::array<TRectF, 3> Plates{TRectF{506, 455, 769, 499}, TRectF{506, 504, 769, 536},
                                       TRectF{506, 541, 769, 573}};
constexpr float EmblemX = 637.5f, EmblemY = 280, EmblemR = 100;

float TitlePlate(float X, float Y) {
    // Taking the maximum with a negated circle distance cuts that circle out of the box. The same
    // idiom shapes the corner blocks in Silhouette.
    float D = SdBox(X, Y, PlateX0, PlateY0, PlateX1, PlateY1, 12);
    // Concave notches at the lower corners give it the shape of a cartouche.
    D = std::max(D, -SdCircle(X, Y, PlateX0, PlateY1, 10));
    D = std::max(D, -SdCircle(X, Y, PlateX1, PlateY1, 10));
    return D;
}

// The window's outline: negative inside the window, positive in the margin.
float Silhouette(float X, float Y) {
    float D = SdBox(X, Y, InsetX, InsetY, W - InsetX, H - InsetY, 0);
    const bool Left = X < W / 2.0f, Top = Y < H / 2.0f;
    // Folds all four corners onto one: U and V are distances from the nearest vertical and
    // horizontal edge, so (790, 10) becomes (10, 10). One set of block coordinates then serves
    // every corner.
    const float U = Left ? X : W - X, V = Top ? Y : H - Y;
    float CornerDist = SdBox(U, V, 2, 2, Block, Block, 0);
    // The top left block keeps its plain square shape, because CheckMargin demands an exact 2 px
    // margin there for the icon.
    if (!(Left && Top)) {
        CornerDist = std::max(CornerDist, -SdCircle(U, V, 2, 2, Notch));
        CornerDist = std::max(CornerDist, -SdCircle(U, V, Scallop, 1, 3.5f));
        CornerDist = std::max(CornerDist, -SdCircle(U, V, 1, Scallop, 3.5f));
    }
    // The minimum joins the shapes. Parts of a notch that reach into the main box are filled again
    // by this step, so only what sticks out beyond the box is really cut.
    D = std::min(D, CornerDist);
    D = std::min(D, TitlePlate(X, Y));
    return D;
}

// A yes or no at the pixel's centre, without soft edges, since the key colour must be exact.
// Quantize uses it to place the red and CheckMargin to verify it, so the two cannot disagree about
// the shape.
bool InMargin(int X, int Y) { return Silhouette(X + 0.5f, Y + 0.5f) > 0; }

float Hole(float X, float Y) { return SdBox(X, Y, HoleX0, HoleY0, HoleX1, HoleY1, 5); }

const std::vector<std::array<TPointF, 2>>& TitleSegments() {
    // Built on the first call and then kept, as the function is asked again for every sample near
    // the lettering. The word is 5.82 * 17 = 98.94 px wide and so starts at X = 350.53.
    static const std::vector<std::array<TPointF, 2>> Segs = [] {
        const float Height = 17, Spacing = 0.42f;
        const float Width = WordWidth("KORVEL", Height, Spacing);
        return WordSegments("KORVEL", (PlateX0 + PlateX1) / 2 - Width / 2, 12, Height, Spacing);
    }();
    return Segs;
}

const std::vector<TPointF>& StarPolygon() {
    static const std::vector<TPointF> Star = [] {
        std::vector<TPointF> Pts;
        for (int I = 0; I < 16; ++I) {
            const float A = -Pi / 2 + I * Pi / 8;
            // Sixteen corners, starting at the top: every fourth is a long point of 86, the even
            // ones between are short points of 56, and the odd ones are the inner corners at 20.
            // Emblem's spoke colours depend on this order.
            const float R = I % 4 == 0 ? 86.0f : I % 2 == 0 ? 56.0f : 20.0f;
            Pts.push_back({EmblemX + R * std::cos(A), EmblemY + R * std::sin(A)});
        }
        return Pts;
    }();
    return Star;
}

// A groove cut into a surface along the zero line of some distance: depth at its middle.
float Groove(float Dist, float HalfWidth, float Depth) {
    // The result is zero or negative and meant to be added to a height. Only the size of Dist
    // matters, so signed distances work too. Groove(0.4, 0.8, 0.5) has T = 0.5 and cuts 0.25 deep.
    const float T = Clamp01(1 - std::fabs(Dist) / HalfWidth);
    return -Depth * T * T * (3 - 2 * T);
}

// A dome of height `Height` over a disc of radius R.
float Dome(float Dist, float R, float Height) {
    const float T = Clamp01(1 - Dist / R);
    // A circular profile: flat on top and steep at the rim. At half the radius, T is 0.5 and the
    // height is 0.87 of the full one.
    return Height * std::sqrt(T * (2 - T));
}

// Shade of a cast shadow where the object's distance, moved towards the light, is inside it.
float ShadowFrom(float ShiftedSdf, float Softness) {
    // 1 deep inside the shadow, 0.5 on its edge and 0 once ShiftedSdf reaches Softness. Callers
    // measure the object at a point moved up and to the left, which makes the shadow fall down and
    // to the right.
    return Clamp01((Softness - ShiftedSdf) / (2 * Softness));
}

TReliefSample Content(float X, float Y) {
    TReliefSample S;
    const float Cx = (HoleX0 + HoleX1) / 2, Cy = (HoleY0 + HoleY1) / 2;
    // The divisors are a little larger than half the content area, 374 by 268, so darkening is
    // strong at the middle of a side and complete only towards the corners. Squaring it afterwards
    // keeps the centre nearly even.
    const float Vx = (X - Cx) / 420, Vy = (Y - Cy) / 300;
    const float Vignette = Clamp01(std::sqrt(Vx * Vx + Vy * Vy));
    S.Albedo = Mix(TealMid, TealDeep, Vignette * Vignette);
    const float Cloud = Fbm(X / 90, Y / 90, 5, 4);
    S.Albedo = Scale(S.Albedo, 1 + 0.06f * Cloud);
    // A faint damask: four-petalled flowers on a diamond grid, a shade lighter than the ground.
    const float Gu = (X + Y) / 36, Gv = (X - Y) / 36;
    // The offset from the nearest grid node, from -0.5 to 0.5 on each axis. The axes X + Y and X -
    // Y are turned by 45 degrees, which is what sets the flowers on a diamond grid.
    const float Fu = Gu - std::round(Gu), Fv = Gv - std::round(Gv);
    const float R = std::hypot(Fu, Fv) * 36, A = std::atan2(Fv, Fu);
    // The absolute cosine of twice the angle peaks four times a turn, so the outline swings
    // between 11 at the petal tips and 4.4 between them. The second Smooth below leaves a plain
    // spot in the middle.
    const float Petal = 11 * (0.4f + 0.6f * std::fabs(std::cos(2 * A)));
    const float Flower = Smooth(-2.5f, 2.5f, Petal - R) * Smooth(0, 3, R);
    S.Albedo = Lighten(S.Albedo, 0.035f * Flower);
    S.Shine = 0.08f;
    S.Sheen = TealSheen;
    return S;
}

// Distance to the nearest pearl of a row along the line `Across` = C, one every `Spacing` pixels.
float PearlDistance(float Along, float Across, float C, float Spacing) {
    // Along is measured from the middle of the side, so one pearl sits exactly at the centre and
    // the row ends the same way on both sides.
    const float Nearest = std::round(Along / Spacing) * Spacing;
    return std::hypot(Along - Nearest, Across - C);
}

// Depth is measured inwards from the window's outline and FromHole outwards from the content area.
// The field and its pearls are set first; the bead and then the fillet overwrite height and colour
// near the two edges, so their order decides what wins.
TReliefSample Frame(float X, float Y, float Depth, float FromHole) {
    TReliefSample S;
    S.Sheen = MetalSheen;
    S.Shine = 0.5f;
    // Brushed field: the strokes run along each side of the frame and meet in mitres.
    const float ToSide = std::min(X, W - X), ToEnd = std::min(Y, H - Y);
    // Dividing by the widths of the frame puts the mitre on the line from the window's corner to
    // the corner of the content area. At (13, 10) the ratios are 0.25 and 0.5, so the point
    // belongs to the top.
    const bool Horizontal = ToEnd / HoleY0 < ToSide / HoleX0;
    // Noise stretched to 70 px one way and squeezed below one pixel the other way looks like brush
    // strokes.
    const float Streak = Horizontal ? Fbm(X / 70, Y / 0.9f, 13, 3) : Fbm(X / 0.9f, Y / 70, 13, 3);
    S.Albedo = Scale(BronzeField, 1 + 0.09f * Streak);
    S.Z = 1.8f + 0.04f * Streak;

    // A row of pearls along the middle of the field, with an engraved line either side.
    const float Mid = Horizontal ? (Y < H / 2.0f ? PearlTop : H - PearlBottom)
                                 : (X < W / 2.0f ? PearlSide : W - PearlSide);
    const float Along = Horizontal ? X - W / 2.0f : Y - H / 2.0f, Across = Horizontal ? Y : X;
    const bool TopBand = Horizontal && Y < H / 2.0f; // the wide one
    const float PearlR = TopBand ? 3.0f : 2.3f;
    const float Pearl = PearlDistance(Along, Across, Mid, TopBand ? 11 : 9);
    // Taking the absolute distance first places a groove on each side, 6.5 px from the middle
    // line, with a single call. Only the top band gets them.
    if (TopBand) S.Z += Groove(std::fabs(Across - Mid) - 6.5f, 0.8f, 0.45f);
    if (Pearl < PearlR) {
        S.Z += Dome(Pearl, PearlR, 1.5f);
        S.Albedo = Mix(BronzeBead, Gilt, 0.5f);
    }

    // Outer bead along the outline.
    if (Depth < BeadWidth) {
        // Half a sine wave over the bead: height 1 at both ends and 3.2 in the middle. It begins
        // 1.2 px in, leaving the very edge to the dark outline that Picture adds.
        const float T = Clamp01((Depth - 1.2f) / (BeadWidth - 1.2f));
        S.Z = 1.0f + 2.2f * std::sin(Pi * T);
        S.Albedo = BronzeBead;
    }
    // Gilt fillet along the content area.
    if (FromHole < FilletWidth) {
        const float T = Clamp01(FromHole / FilletWidth);
        S.Z = 0.8f + 1.4f * std::sin(Pi * T);
        S.Albedo = Gilt;
    }
    return S;
}

TReliefSample CornerBlock(float U, float V, bool Ornament) {
    // Only the geometry is mirrored by the folded coordinates. RenderRelief takes slopes from the
    // finished picture, so the light still comes from the top left in each corner.
    TReliefSample S;
    S.Sheen = MetalSheen;
    S.Shine = 0.5f;
    if (!Ornament) {
        // A calm plate for the icon, bevelled only where it meets the frame.
        S.Albedo = Hex(0x8A6232);
        // The larger of U and V measures the way to the two inner sides only. The outer sides
        // therefore stay level, and the bevel rises by 0.4 over 3 px.
        S.Z = 3.0f + 0.4f * Smooth(0, 3, Block - std::max(U, V));
        return S;
    }
    S.Albedo = PlateBronze;
    S.Z = 3.0f + 0.6f * Smooth(0, 3, -SdBox(U, V, 2, 2, Block, Block, 0));
    // A rosette of eight petals around a boss.
    const float C = (2 + Block) / 2, Dx = U - C, Dy = V - C;
    const float R = std::hypot(Dx, Dy), A = std::atan2(Dy, Dx);
    // Eight peaks in a turn: the petals reach 11.5 at their tips and 8.05 between them, and the
    // height is modulated by the same cosine so that they stand apart.
    const float Petal = 11.5f * (0.7f + 0.3f * std::fabs(std::cos(4 * A)));
    if (R < Petal) {
        S.Z = 3.6f + Dome(R, Petal, 2.6f) * (0.75f + 0.25f * std::fabs(std::cos(4 * A)));
        S.Albedo = Mix(Gilt, PlateBronze, R / Petal * 0.6f);
    }
    if (R < 4) {
        S.Z += Dome(R, 4, 1.6f);
        S.Albedo = Hex(0xD8B46A);
    }
    return S;
}

TReliefSample Plate(float X, float Y) {
    TReliefSample S;
    S.Sheen = MetalSheen;
    S.Shine = 0.5f;
    const float D = TitlePlate(X, Y);
    S.Z = 3.2f + 1.2f * Smooth(0, 4, -D);
    // Brushed metal, streaks running along the plate.
    S.Albedo = Scale(PlateBronze, 1 + 0.08f * Fbm(X / 40, Y / 1.3f, 23, 3));
    S.Z += Groove(D + 6, 0.8f, 0.5f);
    // A cheap test before the costly one: DistSegments walks every stroke of the word. The
    // lettering, with its groove, lies well inside this rectangle, so nothing is cut off.
    if (X > PlateX0 + 20 && X < PlateX1 - 20 && Y > 8 && Y < 34) {
        const float Dist = DistSegments(X, Y, TitleSegments());
        if (Dist < 2.4f) {
            S.Z += Groove(Dist, 2.4f, 1.3f);
            S.Albedo = Mix(S.Albedo, Hex(0x2A1A0A), Clamp01(1.4f - Dist / 2.2f));
        }
    }
    return S;
}

TReliefSample Seat(float X, float Y) {
    TReliefSample S;
    S.Sheen = MetalSheen;
    S.Shine = 0.55f;
    const float R = std::hypot(X - SeatX, Y - SeatY);
    if (R > SeatRecess) {
        // A rim that rounds up from the outside and falls steeply into the recess.
        const float T = Clamp01((SeatOuter - R) / (SeatOuter - SeatRecess));
        // The sine reaches its peak at T = 0.55 and is held there, while the last term keeps the
        // rim rising slightly inwards. It ends near 4.9, and the jump to the recess at -1 makes
        // the steep inner wall.
        S.Z = 2.0f + 2.4f * std::sin(Pi / 2 * std::min(T / 0.55f, 1.0f)) + 0.5f * T;
        S.Albedo = Mix(BronzeBead, Gilt, T * 0.5f);
        S.Z += Groove(R - (SeatOuter - 3), 0.7f, 0.4f);
    } else {
        S.Z = -1.0f;
        S.Albedo = Recess;
        S.Shine = 0.1f;
        // The recess's own rim throws a soft shadow into it.
        const float Shadow =
            ShadowFrom(SeatRecess - std::hypot(X - 2 - SeatX, Y - 2.6f - SeatY), 1.5f);
        S.Albedo = Darken(S.Albedo, 0.4f * (1 - Shadow) * Clamp01((R - 30) / 7));
    }
    return S;
}

TReliefSample PanelFrame(float X, float Y, const TRectF& R, float Width, float Radius) {
    TReliefSample S;
    S.Sheen = MetalSheen;
    S.Shine = 0.5f;
    const float D = -SdBox(X, Y, R.X0, R.Y0, R.X1, R.Y1, Radius);
    // T runs across the width of the border, so the half sine forms a rounded moulding, 1.4 high
    // at both edges and 2.7 in the middle.
    const float T = Clamp01(D / Width);
    S.Z = 1.4f + 1.3f * std::sin(Pi * T);
    S.Albedo = Mix(BronzeBead, Gilt, 0.35f);
    return S;
}

TReliefSample Emblem(float X, float Y, TReliefSample S) {
    const float R = std::hypot(X - EmblemX, Y - EmblemY);
    // S comes in by value with the ground already in it, and the emblem adds to its height. Points
    // beyond the outer ring go back unchanged, which also spares them the polygon test.
    if (R > EmblemR + 3) return S;
    // Two engraved rings with ticks between them.
    S.Z += Groove(R - EmblemR, 1.0f, 0.6f) + Groove(R - (EmblemR - 10), 0.8f, 0.5f);
    const float A = std::atan2(Y - EmblemY, X - EmblemX);
    // The angle to the nearest multiple of 15 degrees, times the radius, is a length in pixels.
    // The 24 ticks therefore keep the same thickness along their whole length.
    const float Tick = std::fabs(std::remainder(A, Pi / 12)) * R;
    if (R > EmblemR - 9 && R < EmblemR - 1) S.Z += Groove(Tick, 0.8f, 0.45f);
    // A faceted compass star: height rises with the distance from its edge, which leaves ridges.
    const float D = SdPolygon(X, Y, StarPolygon());
    if (D < 0) {
        // The four long points in bronze, the short ones in a lighter teal.
        const int Spoke = int(std::lround((A + Pi / 2) / (Pi / 4))) & 7;
        // The slope is 0.35 per pixel and levels off 12 px from the edge. Ridges appear where two
        // edges are equally near.
        S.Z += std::min(-D, 12.0f) * 0.35f + 0.2f;
        S.Albedo = Spoke % 2 == 0 ? Hex(0xA8844A) : Hex(0x2A6E72);
        S.Shine = Spoke % 2 == 0 ? 0.5f : 0.2f;
        S.Sheen = MetalSheen;
    }
    if (R < 9) {
        S.Z += Dome(R, 9, 3.0f);
        S.Albedo = Gilt;
        S.Shine = 0.6f;
        S.Sheen = MetalSheen;
    }
    return S;
}

// Builds a sample from the bottom up: content or frame, the shadows on it, then the pieces that
// stand above. Later steps overwrite earlier ones, so the order is also the stacking order.
TReliefSample Picture(float X, float Y) {
    const float Sil = Silhouette(X, Y);
    // The margin gets the outline's colour and not red. Samples of an edge pixel are averaged, and
    // red here would bleed into the window's border; Quantize puts in the red afterwards.
    if (Sil > 0) return {0, Outline, 0, White, true};
    const float Depth = -Sil;
    const float HoleDist = Hole(X, Y);
    TReliefSample S = HoleDist < 0 ? Content(X, Y) : Frame(X, Y, Depth, HoleDist);

    if (HoleDist < 0) {
        // Shadow of the frame, the panel and the plates; ambient darkening along the frame.
        float Shade = 0.55f * ShadowFrom(-Hole(X - 3, Y - 4), 2.5f);
        Shade = std::max(Shade, 0.25f * Clamp01(1 + HoleDist / 10));
        S = Emblem(X, Y, S);
        const float PanelDist = SdBox(X, Y, Panel.X0, Panel.Y0, Panel.X1, Panel.Y1, 6);
        Shade = std::max(
            Shade,
            0.45f * ShadowFrom(SdBox(X - 2, Y - 3, Panel.X0, Panel.Y0, Panel.X1, Panel.Y1, 6), 2));
        if (PanelDist < -9) {
            // The panel's recessed field, shadowed under its top-left frame.
            const float Glow = Clamp01(
                1 - std::hypot((X - (Panel.X0 + Panel.X1) / 2) / 260, (Y - Panel.Y0 - 126) / 330));
            S.Albedo = Mix(PanelInner, Hex(0x12434A), Glow * Glow * 0.8f);
            S.Z = -0.6f;
            S.Shine = 0.05f;
            const float Inner = SdBox(X - 2.5f, Y - 3.5f, Panel.X0 + 9, Panel.Y0 + 9, Panel.X1 - 9,
                                      Panel.Y1 - 9, 3);
            // Assigned and not combined by maximum: inside the panel's field, the shading found so
            // far belongs to the ground that the field has replaced.
            Shade = 0.5f * ShadowFrom(-Inner, 2.5f);
        }
        for (const TRectF& P : Plates) {
            const float D = SdBox(X - 2, Y - 3, P.X0, P.Y0, P.X1, P.Y1, 6);
            Shade = std::max(Shade, 0.45f * ShadowFrom(D, 2));
        }
        // The combined shade must be applied before the panel's border and the plates are raised,
        // so that it falls on the ground and not on the objects that cast it.
        S.Albedo = Darken(S.Albedo, Shade);
        if (PanelDist < 0 && PanelDist >= -9) Raise(S, PanelFrame(X, Y, Panel, 9, 6), PanelDist);
        for (const TRectF& P : Plates) {
            const float D = SdBox(X, Y, P.X0, P.Y0, P.X1, P.Y1, 6);
            if (D >= 0) continue;
            TReliefSample PlateDist;
            PlateDist.Sheen = MetalSheen;
            PlateDist.Shine = 0.5f;
            // A bevel from 1.5 to 3 over the outer 3.5 px. That is above the content ground around
            // the plates, so the height test in Raise succeeds.
            PlateDist.Z = 1.5f + 1.5f * Smooth(0, 3.5f, -D);
            PlateDist.Albedo = Scale(PlateBronze, 1 + 0.07f * Fbm(X / 50, Y / 1.2f, 29, 3));
            PlateDist.Z += Groove(D + 6, 0.7f, 0.4f);
            // Rivets at both ends.
            const float Cy = (P.Y0 + P.Y1) / 2;
            const float Rivet =
                std::min(std::hypot(X - (P.X0 + 5), Y - Cy), std::hypot(X - (P.X1 - 5), Y - Cy));
            if (Rivet < 2.2f) {
                PlateDist.Z += Dome(Rivet, 2.2f, 1.2f);
                PlateDist.Albedo = Gilt;
            }
            Raise(S, PlateDist, D);
        }
    }

    // Shadows of the raised pieces on the frame band and the content.
    const float SeatShadow = std::hypot(X - 3 - SeatX, Y - 4 - SeatY) - SeatOuter;
    const float PlateShadow = TitlePlate(X - 2, Y - 3);
    const float Shadow = std::max(ShadowFrom(SeatShadow, 3), ShadowFrom(PlateShadow, 2.5f));
    S.Albedo = Darken(S.Albedo, 0.45f * Shadow);

    // Corner blocks and their rosettes.
    const bool Left = X < W / 2.0f, Top = Y < H / 2.0f;
    const float U = Left ? X : W - X, V = Top ? Y : H - Y;
    const float CornerDist = SdBox(U, V, 2, 2, Block, Block, 0);
    if (CornerDist < 0) S = CornerBlock(U, V, !(Left && Top));

    const float PlateDist = TitlePlate(X, Y);
    if (PlateDist < 0) S = Plate(X, Y);
    const float SeatDist = std::hypot(X - SeatX, Y - SeatY) - SeatOuter;
    if (SeatDist < 0) S = Seat(X, Y);

    // A dark outline along the window's edge.
    if (Depth < 1.6f) {
        // The surface fades to the outline colour between 1.6 and 0.6 px from the edge. Shine
        // fades with it, or bright highlights would break up the dark line.
        S.Albedo = Mix(Outline, S.Albedo, Smooth(0.6f, 1.6f, Depth));
        S.Shine *= Smooth(0.6f, 1.6f, Depth);
    }
    return S;
}

// Checks the margin: pure red exactly on the margin, 2..8 px along every edge, no lime.
double CheckMargin(const TPixels& P) {
    // Works on the expanded image, so it tests what will really be stored. It returns the red
    // share of the picture in percent.
    int Red = 0;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            const bool IsRed = P.At(X, Y) == PureRed;
            // Tested in both directions: red inside the window fails, and so does any other colour
            // in the margin.
            Require(IsRed == InMargin(X, Y), "pure red exactly on the margin at (" +
                                                 std::to_string(X) + ", " + std::to_string(Y) +
                                                 ")");
            Require(!(P.At(X, Y) == Lime), "no lime in the picture");
            Red += IsRed;
        }
    auto Run = [&](int X, int Y, int Dx, int Dy) {
        int N = 0;
        while (X >= 0 && Y >= 0 && X < W && Y < H && P.At(X, Y) == PureRed) X += Dx, Y += Dy, ++N;
        return N;
    };
    // The outermost columns are left out, as there the red runs on far beyond 8 px: columns 0 and
    // 1 are red from top to bottom. The rows are treated the same way.
    for (int X = 8; X < W - 8; ++X) {
        const int T = Run(X, 0, 0, 1), B = Run(X, H - 1, 0, -1);
        Require(T >= 2 && T <= 8 && B >= 2 && B <= 8,
                "margin 2..8 px at column " + std::to_string(X));
    }
    for (int Y = 8; Y < H - 8; ++Y) {
        const int L = Run(0, Y, 1, 0), R = Run(W - 1, Y, -1, 0);
        Require(L >= 2 && L <= 8 && R >= 2 && R <= 8, "margin 2..8 px at row " + std::to_string(Y));
    }
    for (int Y = 2; Y <= 28; ++Y)
        for (int X = 2; X <= 28; ++X) Require(!InMargin(X, Y), "icon corner clear of the margin");
    for (int I = 2; I < 30; ++I)
        Require(InMargin(I, 1) && InMargin(1, I) && !InMargin(I, 2) && !InMargin(2, I),
                "2 px margin at the icon corner");
    return 100.0 * Red / (W * H);
}

TIndexed MakeLeftTop() {
    // Nine samples per pixel, more than four million in all, which is why Picture and its helpers
    // test cheap bounds before the expensive distances.
    const TFloatCanvas Cv = RenderRelief(W, H, 3, 28, Picture);
    TIndexed Img = Quantize(Cv, InMargin, PureRed, true);
    return Img;
}

// The close button: a garnet cabochon in a bronze bezel with a gilt X, on lime, for the seat.
TFloatCanvas RenderClose(int State, TFloatColor SeatShade) {
    const int Size = 83, Supersample = 4;
    // State 0 is the normal button, 1 glows, and 2 is dimmed and moved one pixel right and down.
    // The centre moves, so the bezel, stone and cross all follow.
    const float Shift = State == 2 ? 1.0f : 0.0f;
    const float CenterX = 41.5f + Shift, CenterY = 41.5f + Shift, Radius = 34;
    const float Glow = State == 1 ? 1.0f : 0.0f, Dim = State == 2 ? 1.0f : 0.0f;
    auto Surface = [&](float X, float Y) {
        TReliefSample S;
        const float Dx = X - CenterX, Dy = Y - CenterY, R = std::hypot(Dx, Dy);
        // Not covered, so these samples add no colour and lower the alpha of edge pixels;
        // KeyedOver then mixes those with the seat's colour. The height of 0 makes the bezel's rim
        // fall away steeply.
        if (R >= Radius) return TReliefSample{0, SeatShade, 0, White, false};
        S.Sheen = MetalSheen;
        if (R > 28.5f) {
            // Runs from 0 at the outer rim to 1 at the stone, so the bezel is a ring rising from 6
            // to 9 and falling back to 6.
            const float T = (Radius - R) / (Radius - 28.5f);
            S.Z = 6 + 3 * std::sin(Pi * T);
            S.Albedo = Mix(BronzeBead, Gilt, 0.4f + 0.3f * Glow);
            S.Shine = 0.6f;
            return S;
        }
        S.Z = 7 + Dome(R, 28.5f, 10) * 1.0f;
        // Light passing through the stone gathers opposite the highlight.
        const float Through = Clamp01(0.5f + 0.5f * (Dx * 0.6f + Dy * 0.8f) / 28.5f);
        const TFloatColor Deep = Mix(Hex(0x4A0710), Hex(0x7A0E18), Glow);
        const TFloatColor Bright = Mix(Hex(0xB0202E), Hex(0xF0485A), Glow);
        S.Albedo = Darken(Mix(Deep, Bright, Through * Through), 0.35f * Dim);
        S.Shine = 0.9f - 0.4f * Dim;
        S.Sheen = White;
        const float Cross =
            std::min(DistSegment(X, Y, CenterX - 11, CenterY - 11, CenterX + 11, CenterY + 11),
                     DistSegment(X, Y, CenterX + 11, CenterY - 11, CenterX - 11, CenterY + 11));
        if (Cross < 3.6f) {
            // The cross is 7.2 px thick and rises 1.2 above the dome, with a bevel 1.6 px wide. It
            // is added to the dome's height, so it follows the curve of the stone.
            S.Z += 1.2f * Smooth(0, 1.6f, 3.6f - Cross);
            S.Albedo = Mix(Hex(0xE2C07A), Hex(0xFFE6A8), Glow);
            S.Albedo = Darken(S.Albedo, 0.25f * Dim);
            S.Shine = 0.7f;
            S.Sheen = MetalSheen;
        }
        return S;
    };
    return RenderRelief(Size, Size, Supersample, 40, Surface);
}

TPixels MakeClose(TFloatColor SeatShade) {
    TPixels Strip = MakePixels(249, 83);
    for (int State = 0; State < 3; ++State) {
        const TPixels Frame =
            KeyedOver(RenderClose(State, SeatShade), [&](int, int) { return SeatShade; });
        for (int Y = 0; Y < 83; ++Y)
            for (int X = 0; X < 83; ++X) Strip.At(State * 83 + X, Y) = Frame.At(X, Y);
    }
    return Strip;
}

// The mean colour of the picture around the button's edge, where the seat shows.
TFloatColor SeatColor(const TPixels& P) {
    TFloatColor Sum{};
    int N = 0;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            const float R = std::hypot(X + 0.5f - SeatX, Y + 0.5f - SeatY);
            // The ring from 33 to 36 px lies inside the recess of radius 37.5 and straddles the
            // button's edge at 34. It therefore averages the very pixels that the button's soft
            // rim will lie on.
            if (R > 33 && R < 36) Sum = Add(Sum, FromRgb8(P.At(X, Y))), ++N;
        }
    return Scale(Sum, 1.0f / float(N));
}

} // namespace picture

// =============================================================================================
// The form's icon: a K on a square teal gem.

TPixels MakeIcon() {
    auto Surface = [](float X, float Y) {
        TReliefSample S;
        // Distance to the nearest side of the 16 px square. Samples just outside the canvas give a
        // negative value and fall under the outline as well, so the border has no false slope.
        const float Edge = std::min(std::min(X, 16 - X), std::min(Y, 16 - Y));
        if (Edge < 1) return TReliefSample{0, Hex(0x0C1F22), 0, White, true};
        S.Z = std::min(Edge - 1, 2.0f) * 1.2f;
        S.Albedo = Mix(Hex(0x35B0B2), Hex(0x0E5961), Clamp01((X + Y - 4) / 24));
        S.Shine = 0.6f;
        S.Sheen = White;
        const float K = std::min({DistSegment(X, Y, 5.0f, 3.8f, 5.0f, 12.2f),
                                  DistSegment(X, Y, 11.0f, 3.8f, 6.2f, 8.6f),
                                  DistSegment(X, Y, 7.6f, 7.6f, 11.2f, 12.2f)});
        if (K < 1.0f) {
            // The gem's face levels off at 2.4, so the letter starts at that height and stands up
            // to 0.5 above it.
            S.Z = 2.4f + 0.5f * Smooth(0, 0.6f, 1.0f - K);
            S.Albedo = Hex(0xF6E2A4);
            S.Shine = 0.4f;
            S.Sheen = MetalSheen;
        }
        return S;
    };
    return Opaque(RenderRelief(16, 16, 6, 30, Surface));
}

// =============================================================================================
// The component's palette image: a tiny window with a skinned title bar.

TIndexed MakeComponentImage() {
    TFloatCanvas Cv(32, 32, Hex(0xC0C0C0), 1);
    const TBox All{0, 0, 32, 32};
    auto Window = [](float X, float Y) { return SdBox(X, Y, 2, 3, 30, 29, Y < 10 ? 3.0f : 1.0f); };
    Fill(Cv, All, Window, [](float, float) { return pak2::Outline; });
    Fill(
        Cv, All, [&](float X, float Y) { return Window(X, Y) + 1; },
        [](float, float Y) {
            if (Y < 11) return Mix(Hex(0x4A74B8), Hex(0x17315F), Clamp01((Y - 4) / 7));
            return pak2::Border;
        });
    // Set replaces the window's border colour inside, leaving 2 px of border at the sides and
    // bottom, outline included.
    for (int Y = 11; Y < 27; ++Y)
        for (int X = 4; X < 28; ++X)
            Cv.Set(X, Y, Mix(Hex(0xF2F5F9), Hex(0xDDE3EB), (Y - 11) / 16.0f));
    for (int X = 5; X < 14; ++X) Cv.Set(X, 6, Hex(0xFFE24A)), Cv.Set(X, 7, Hex(0xD9B21C));
    const std::array<TFloatColor, 3> Buttons{Hex(0x5D84C2), Hex(0x5D84C2), Hex(0xD9442F)};
    for (int I = 0; I < 3; ++I)
        for (int Y = 5; Y < 9; ++Y)
            for (int X = 0; X < 4; ++X)
                Cv.Set(16 + I * 4 + X, Y, X == 3 ? Hex(0x17315F) : Buttons[std::size_t(I)]);
    for (int Y = 21; Y < 25; ++Y)
        for (int X = 17; X < 26; ++X) {
            // The light edge wins where both apply, so the corners at the top right and bottom
            // left are light, as on a raised button.
            const bool LightEdge = Y == 21 || X == 17, DarkEdge = Y == 24 || X == 25;
            Cv.Set(X, Y, LightEdge ? White : DarkEdge ? Hex(0x808080) : Hex(0xD4D0C8));
        }
    // Three lines standing for text, each 4 px shorter than the one above: 14, 10 and 6 px.
    for (int Y = 13; Y < 19; Y += 2)
        for (int X = 6; X < 20 - (Y - 13) * 2; ++X) Cv.Set(X, Y, Hex(0x6E7F96));
    // Nothing is reserved, so palette entry 0 stays unused by the pixels. Dithering is off because
    // speckles would spoil flat areas at this small size.
    return Quantize(
        Cv, [](int, int) { return false; }, TRgb8{0, 0, 0}, false);
}

// =============================================================================================
// Image data in the form description.

std::vector<std::uint8_t> WithClassName(const std::vector<std::uint8_t>& Bmp) {
    // The first byte is the length of the name that follows, 7 for TBitmap. The escape ends before
    // the T, as T is not a hexadecimal digit.
    const std::string Prefix = "\x07TBitmap";
    std::vector<std::uint8_t> Out(Prefix.size() + Bmp.size());
    std::copy(Prefix.begin(), Prefix.end(), Out.begin());
    std::copy(Bmp.begin(), Bmp.end(), Out.begin() + long(Prefix.size()));
    return Out;
}

// Replaces the hex block of one property, from its `Name = {` line to the line with `}`.
void ReplaceBlock(std::vector<std::string>& Lines, const std::string& Name,
                  const std::vector<std::uint8_t>& Data) {
    // Apart from leading spaces the line must equal this text exactly, so lines have to arrive
    // without a trailing carriage return. A second match is an error, since it would be unclear
    // which block to replace.
    const std::string Opening = Name + " = {";
    std::size_t Found = Lines.size();
    for (std::size_t I = 0; I < Lines.size(); ++I) {
        const std::size_t First = Lines[I].find_first_not_of(' ');
        if (First != std::string::npos &&
            Lines[I].compare(First, std::string::npos, Opening) == 0) {
            Require(Found == Lines.size(), "one " + Name + " block in the form description");
            Found = I;
        }
    }
    Require(Found < Lines.size(), Name + " block in the form description");
    // Everything up to the first line holding a closing brace belongs to the old data. Hex digits
    // contain no brace, so the search cannot stop too early.
    std::size_t Last = Found;
    while (Last < Lines.size() && Lines[Last].find('}') == std::string::npos) ++Last;
    Require(Last < Lines.size(), Name + " block is closed");

    static const char* Digits = "0123456789ABCDEF";
    std::vector<std::string> Block;
    // 64 bytes to a line make 128 digits, high half first: the byte 0x4D is written as 4D. The
    // last line may be shorter.
    for (std::size_t At = 0; At < Data.size(); At += 64) {
        std::string Line(6, ' ');
        for (std::size_t I = At; I < std::min(At + 64, Data.size()); ++I) {
            Line += Digits[Data[I] >> 4];
            Line += Digits[Data[I] & 15];
        }
        Block.push_back(Line);
    }
    // The closing brace goes on the last data line. Data must not be empty, as there would be no
    // line to add it to.
    Block.back() += '}';
    // The opening line stays; the old data goes, up to and including the line with the brace, and
    // the new lines take its place.
    Lines.erase(Lines.begin() + long(Found) + 1, Lines.begin() + long(Last) + 1);
    Lines.insert(Lines.begin() + long(Found) + 1, Block.begin(), Block.end());
}

void PatchFormDescription(const fs::path& Path, const std::vector<std::uint8_t>& LeftTop,
                          const std::vector<std::uint8_t>& Close,
                          const std::vector<std::uint8_t>& Icon) {
    const std::string Text = ReadText(Path);
    // One kind of line end is assumed for the whole text: if a CRLF occurs anywhere, all lines are
    // written back with CRLF.
    const bool Crlf = Text.find("\r\n") != std::string::npos;
    std::vector<std::string> Lines;
    std::size_t At = 0;
    while (At < Text.size()) {
        std::size_t End = Text.find('\n', At);
        // A last line without a line end is still taken. FinalNewline records whether there was
        // one, so the text ends the same way after rewriting.
        if (End == std::string::npos) End = Text.size();
        std::string Line = Text.substr(At, End - At);
        if (Crlf && !Line.empty() && Line.back() == '\r') Line.pop_back();
        Lines.push_back(Line);
        At = End + 1;
    }
    const bool FinalNewline = !Text.empty() && Text.back() == '\n';
    // The two pictures carry their class name in front of the data, while the icon is stored as
    // the plain file. Any block that is missing throws here, before the text is written back.
    ReplaceBlock(Lines, "PictImage.LeftTop.Data", WithClassName(LeftTop));
    ReplaceBlock(Lines, "PictImage.Close.Data", WithClassName(Close));
    ReplaceBlock(Lines, "Icon.Data", Icon);
    std::string Out;
    for (std::size_t I = 0; I < Lines.size(); ++I) {
        Out += Lines[I];
        if (I + 1 < Lines.size() || FinalNewline) Out += Crlf ? "\r\n" : "\n";
    }
    WriteText(Path, Out);
}

// The picture skin's 800x600 picture, checked: its margin, one pure red entry, no lime; with
// its pixels.
struct TCheckedPicture {
    // The indexed image goes on to the encoder; its expanded pixels serve the checks and
    // SeatColor, which saves expanding it again.
    TIndexed Image;
    TPixels Pixels;
};
TCheckedPicture CheckedLeftTop() {
    TIndexed LeftTop = picture::MakeLeftTop();
    TPixels Pixels = Expand(LeftTop);
    const double Share = picture::CheckMargin(Pixels);
    // Entry 0 is the reserved red itself, so the search for stray key colours starts at 1.
    for (int I = 1; I < 256; ++I) {
        Require(!(LeftTop.Palette[std::size_t(I)] == PureRed), "one pure red palette entry");
        Require(!(LeftTop.Palette[std::size_t(I)] == Lime), "no lime palette entry");
    }
    std::printf("picture: red margin %.3f %% of the pixels (%d of %d)\n", Share,
                CountColor(Pixels, PureRed), 800 * 600);
    return {std::move(LeftTop), std::move(Pixels)};
}

// The close button's strip, checked: no pure red, and a button of about 68x67 in each of its
// three 83x83 frames.
TPixels CheckedClose(TFloatColor Seat) {
    const TPixels Close = picture::MakeClose(Seat);
    Require(CountColor(Close, PureRed) == 0, "Close.bmp: no pure red");
    for (int Frame = 0; Frame < 3; ++Frame) {
        // Starts as an inside-out box, so a frame without any button gives a negative size and
        // fails the check below. X1 and Y1 are one past the last pixel, which makes the
        // differences widths.
        int X0 = 83, Y0 = 83, X1 = 0, Y1 = 0;
        for (int Y = 0; Y < 83; ++Y)
            for (int X = 0; X < 83; ++X)
                if (!(Close.At(Frame * 83 + X, Y) == Lime))
                    X0 = std::min(X0, X), Y0 = std::min(Y0, Y), X1 = std::max(X1, X + 1),
                    Y1 = std::max(Y1, Y + 1);
        Require(X1 - X0 >= 66 && X1 - X0 <= 70 && Y1 - Y0 >= 66 && Y1 - Y0 <= 70,
                "Close.bmp: a button of about 68x67 in frame " + std::to_string(Frame));
    }
    return Close;
}

// The form's icon, checked: 16x16 without the key colours.
TPixels CheckedIcon() {
    const TPixels Icon = MakeIcon();
    Require(Icon.W == 16 && Icon.H == 16, "icon size 16x16");
    Require(CountColor(Icon, PureRed) == 0 && CountColor(Icon, Lime) == 0, "icon: no key colours");
    return Icon;
}

int Run(const fs::path& Root) {
    // Checked before anything is written, because WriteFile creates missing folders and would
    // otherwise build a new tree in the wrong place.
    Require(fs::is_directory(Root / "demo"), "a repository root with a demo folder");
    pak2::Write(Root / "demo" / "pak2");

    const TCheckedPicture LeftTop = CheckedLeftTop();
    const std::vector<std::uint8_t> LeftTopBmp = EncodeBmp8(LeftTop.Image);
    RequireBmp(LeftTopBmp, 800, 600, 8, "LeftTop.bmp");

    // The picture has to be finished first: the close button's edges are blended with the colour
    // found around its seat.
    const TFloatColor Seat = picture::SeatColor(LeftTop.Pixels);
    const std::vector<std::uint8_t> CloseBmp = EncodeBmp24(CheckedClose(Seat));
    RequireBmp(CloseBmp, 249, 83, 24, "Close.bmp");

    const std::vector<std::uint8_t> IconFile = EncodeIcon(CheckedIcon());

    const std::vector<std::uint8_t> ComponentBmp = EncodeBmp8(MakeComponentImage());
    RequireBmp(ComponentBmp, 32, 32, 8, "TKORVEL.bmp");

    // The picture, button, icon and component image have all been encoded and checked by now, so a
    // failed check leaves these four files as they were.
    WriteFile(Root / "demo" / "picture" / "LeftTop.bmp", LeftTopBmp);
    WriteFile(Root / "demo" / "picture" / "Close.bmp", CloseBmp);
    WriteFile(Root / "demo" / "picture" / "Icon.ico", IconFile);
    WriteFile(Root / "component" / "TKORVEL.bmp", ComponentBmp);
    std::printf("picture: LeftTop.bmp, Close.bmp, Icon.ico written; seat colour #%02X%02X%02X\n",
                To8(Seat).R, To8(Seat).G, To8(Seat).B);

    // Comes last and embeds the same bytes that were just written as files, so the form and the
    // files cannot differ.
    PatchFormDescription(Root / "demo" / "Unit1.dfm", LeftTopBmp, CloseBmp, IconFile);
    std::printf("form description: image data of LeftTop, Close and the icon replaced\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Exit status 2 means wrong usage, 1 a failed check or a file error, and 0 success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_artwork <repository root>\n");
        return 2;
    }
    try {
        return Run(argv[1]);
    } catch (const std::exception& E) {
        std::fprintf(stderr, "make_artwork: %s\n", E.what());
        return 1;
    }
}
