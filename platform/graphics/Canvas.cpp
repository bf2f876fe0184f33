#include "graphics/Canvas.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/PropInfo.h"
#include "graphics/Graphic.h"
#include "graphics/Pixels.h"
#include "graphics/TextEngine.h"

struct TCanvas::TBox {
    int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    int64_t Width() const { return Right - Left; }
    int64_t Height() const { return Bottom - Top; }
};

namespace {

using TBox = TCanvas::TBox;

// Whether the memory of two views overlaps.
bool Overlap(TPixelView A, TPixelView B) {
    auto End = [](TPixelView V) {
        return V.Pixels + static_cast<ptrdiff_t>(V.Height - 1) * V.Pitch + V.Width;
    };
    return A.Pixels < End(B) && B.Pixels < End(A);
}

// The pixels to read Source from while drawing on Target: Source itself, or a copy kept in Temp
// when Source shares memory with Target (overlapping areas then read the old pixels).
TPixelView Readable(TPixelView Source, TPixelView Target, TPixelImage& Temp) {
    if (!Overlap(Source, Target)) return Source;
    Temp = TPixelImage::Copy(Source);
    return Temp.View();
}

int ClampInt(int64_t V) { return static_cast<int>(std::clamp<int64_t>(V, INT_MIN, INT_MAX)); }

// Intersects a 64-bit rectangle with an int one.
TRect Intersect(const TBox& A, const TRect& B) {
    TRect R{ClampInt(std::max<int64_t>(A.Left, B.Left)), ClampInt(std::max<int64_t>(A.Top, B.Top)),
            ClampInt(std::min<int64_t>(A.Right, B.Right)),
            ClampInt(std::min<int64_t>(A.Bottom, B.Bottom))};
    return R.IsEmpty() ? TRect{} : R;
}

TBox ToBox(const TRect& R) { return {R.Left, R.Top, R.Right, R.Bottom}; }

TBox Offset(const TRect& R, TPoint P) {
    return {int64_t(R.Left) + P.X, int64_t(R.Top) + P.Y, int64_t(R.Right) + P.X,
            int64_t(R.Bottom) + P.Y};
}

int64_t FloorMod(int64_t A, int64_t M) {
    const int64_t R = A % M;
    return R < 0 ? R + M : R;
}

// floor(Offset * SrcLen / DstLen): the source sample of a target offset. Products of extreme
// rectangles need more than 64 bits.
int64_t SampleAt(int64_t Offset, int64_t SrcLen, int64_t DstLen) {
    return static_cast<int64_t>(static_cast<__int128>(Offset) * SrcLen / DstLen);
}

// SampleAt for Offset = First, First + 1, ... without a division per step.
class Sampler {
public:
    Sampler(int64_t First, int64_t SrcLen, int64_t DstLen)
        : Step(SrcLen / DstLen), StepRest(SrcLen % DstLen), Len(DstLen) {
        const __int128 P = static_cast<__int128>(First) * SrcLen;
        Quotient = static_cast<int64_t>(P / DstLen);
        Rest = static_cast<int64_t>(P % DstLen);
    }
    int64_t Value() const { return Quotient; }
    void Next() {
        Quotient += Step;
        Rest += StepRest;
        if (Rest >= Len) {
            Rest -= Len;
            ++Quotient;
        }
    }

private:
    int64_t Step, StepRest, Len, Quotient = 0, Rest = 0;
};

// The target range [Lo, Hi) whose samples land inside [0, SrcSize) of the source; the mapping is
// monotonic, so the valid targets are one run.
void ClipToSource(int64_t& Lo, int64_t& Hi, int64_t DstStart, int64_t DstLen, int64_t SrcStart,
                  int64_t SrcLen, int64_t SrcSize) {
    auto Sample = [&](int64_t X) { return SrcStart + SampleAt(X - DstStart, SrcLen, DstLen); };
    // Smallest X in [Lo, Hi) with Sample(X) >= 0, then the smallest with Sample(X) >= SrcSize.
    auto FirstAtLeast = [&](int64_t Value) {
        int64_t A = Lo, B = Hi;
        while (A < B) {
            const int64_t M = A + (B - A) / 2;
            if (Sample(M) >= Value)
                B = M;
            else
                A = M + 1;
        }
        return A;
    };
    const int64_t NewLo = FirstAtLeast(0);
    const int64_t NewHi = FirstAtLeast(SrcSize);
    Lo = NewLo;
    Hi = std::max(NewLo, NewHi);
}

// Copies Src over Dst, opaque.
void OpaqueRow(uint32_t* __restrict Dst, const uint32_t* __restrict Src, size_t Count) {
    size_t I = 0;
#if defined(__SSE2__)
    const __m128i Alpha = _mm_set1_epi32(static_cast<int>(OpaqueAlpha));
    for (; I + 4 <= Count; I += 4) {
        const __m128i S = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Src + I));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Dst + I), _mm_or_si128(S, Alpha));
    }
#endif
    for (; I < Count; ++I) Dst[I] = Src[I] | OpaqueAlpha;
}

// Copies the pixels of Src that are not Key (compared in 24 bits) over Dst, opaque.
void KeyedRow(uint32_t* __restrict Dst, const uint32_t* __restrict Src, size_t Count,
              uint32_t Key) {
    size_t I = 0;
#if defined(__SSE2__)
    const __m128i Keys = _mm_set1_epi32(static_cast<int>(Key));
    const __m128i Low = _mm_set1_epi32(0xFFFFFF);
    const __m128i Alpha = _mm_set1_epi32(static_cast<int>(OpaqueAlpha));
    for (; I + 4 <= Count; I += 4) {
        const __m128i S = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Src + I));
        const __m128i D = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Dst + I));
        const __m128i Hit = _mm_cmpeq_epi32(_mm_and_si128(S, Low), Keys);
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(Dst + I),
            _mm_or_si128(_mm_and_si128(Hit, D), _mm_andnot_si128(Hit, _mm_or_si128(S, Alpha))));
    }
#endif
    for (; I < Count; ++I)
        if ((Src[I] & 0xFFFFFF) != Key) Dst[I] = Src[I] | OpaqueAlpha;
}

void FillRow(uint32_t* Dst, size_t Count, uint32_t Pixel) {
    size_t I = 0;
#if defined(__SSE2__)
    const __m128i Pixels = _mm_set1_epi32(static_cast<int>(Pixel));
    for (; I + 4 <= Count; I += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(Dst + I), Pixels);
#endif
    for (; I < Count; ++I) Dst[I] = Pixel;
}

// Src's colour with alpha A (straight) laid over Dst (premultiplied): the result is
// premultiplied, opaque where Dst is.
inline uint32_t BlendPixel(uint32_t Src, uint32_t Dst, uint32_t A) {
    Src |= OpaqueAlpha;
    uint32_t Out = 0;
    for (int Shift = 0; Shift <= 24; Shift += 8) {
        const uint32_t S = (Src >> Shift) & 0xFF, D = (Dst >> Shift) & 0xFF;
        uint32_t T = S * A + D * (255 - A) + 128;
        T = (T + (T >> 8)) >> 8;
        Out |= T << Shift;
    }
    return Out;
}

// The target pixels that a draw of Src into Dest writes: Dest inside Clip, narrowed to the pixels
// whose samples lie inside a source of SrcW x SrcH pixels. Empty when none are left.
TRect BlitArea(const TBox& Dest, const TBox& Src, const TRect& Clip, int SrcW, int SrcH) {
    int64_t L = std::max<int64_t>(Dest.Left, Clip.Left);
    int64_t R = std::min<int64_t>(Dest.Right, Clip.Right);
    int64_t T = std::max<int64_t>(Dest.Top, Clip.Top);
    int64_t B = std::min<int64_t>(Dest.Bottom, Clip.Bottom);
    if (L >= R || T >= B) return {};
    ClipToSource(L, R, Dest.Left, Dest.Width(), Src.Left, Src.Width(), SrcW);
    ClipToSource(T, B, Dest.Top, Dest.Height(), Src.Top, Src.Height(), SrcH);
    if (L >= R || T >= B) return {};
    return Rect(static_cast<int>(L), static_cast<int>(T), static_cast<int>(R), static_cast<int>(B));
}

// A draw that TCanvas::Blit has checked: source and target share no memory, Area is not empty
// and lies inside the target, every pixel of Area samples a pixel inside the source, and
// Mode.Key holds 24 bits. The row routines below trust it.
struct TBlit {
    TMutablePixelView Target;
    TPixelView Source;
    TRect Area;     // the target pixels written
    TBox Dest, Src; // the whole mapping: Src of the source drawn into Dest of the target
    TDrawMode Mode;
};

// Same size, no mask and no alpha: each row is one copy, or one keyed copy.
void CopyRows(const TBlit& B) {
    const size_t Width = static_cast<size_t>(B.Area.Width());
    const int Left = B.Area.Left, Top = B.Area.Top, Bottom = B.Area.Bottom;
    const int SX = static_cast<int>(B.Src.Left + (Left - B.Dest.Left));
    const int SY = static_cast<int>(B.Src.Top + (Top - B.Dest.Top));
    const bool Keyed = B.Mode.Keyed;
    const uint32_t Key = B.Mode.Key;
    for (int Y = Top; Y < Bottom; ++Y) {
        const uint32_t* Src = B.Source.Row(SY + (Y - Top)) + SX;
        uint32_t* Dst = B.Target.Row(Y) + Left;
        if (Keyed)
            KeyedRow(Dst, Src, Width, Key);
        else
            OpaqueRow(Dst, Src, Width);
    }
}

// The source column of each target column of the area.
std::vector<int> SourceColumns(const TBlit& B) {
    std::vector<int> Cols(static_cast<size_t>(B.Area.Width()));
    Sampler Columns(B.Area.Left - B.Dest.Left, B.Src.Width(), B.Dest.Width());
    for (size_t I = 0; I < Cols.size(); ++I, Columns.Next())
        Cols[I] = static_cast<int>(B.Src.Left + Columns.Value());
    return Cols;
}

// Scaled, no mask and no alpha. Target rows that sample the source row of the row above repeat
// it: a plain copy copies the finished row, a keyed one reuses the gathered source pixels.
void StretchRows(const TBlit& B) {
    const std::vector<int> Cols = SourceColumns(B);
    const size_t Width = Cols.size();
    const int Left = B.Area.Left, Top = B.Area.Top, Bottom = B.Area.Bottom;
    const bool Keyed = B.Mode.Keyed;
    const uint32_t Key = B.Mode.Key;
    std::vector<uint32_t> Gathered(Keyed ? Width : 0);
    Sampler Rows(Top - B.Dest.Top, B.Src.Height(), B.Dest.Height());
    int Previous = -1;
    for (int Y = Top; Y < Bottom; ++Y, Rows.Next()) {
        const int SY = static_cast<int>(B.Src.Top + Rows.Value());
        uint32_t* Dst = B.Target.Row(Y) + Left;
        if (!Keyed && SY == Previous) {
            std::memcpy(Dst, B.Target.Row(Y - 1) + Left, Width * 4);
            continue;
        }
        uint32_t* Out = Keyed ? Gathered.data() : Dst;
        if (SY != Previous) {
            const uint32_t* Src = B.Source.Row(SY);
            for (size_t I = 0; I < Width; ++I) Out[I] = Src[Cols[I]] | OpaqueAlpha;
            Previous = SY;
        }
        if (Keyed) KeyedRow(Dst, Out, Width, Key);
    }
}

// A mask or alpha, scaled or not: pixel by pixel. A pixel is left undrawn when it is the key or
// masked, blended when its alpha is partial.
void BlendRows(const TBlit& B) {
    const std::vector<int> Cols = SourceColumns(B);
    const size_t Width = Cols.size();
    const int Left = B.Area.Left, Top = B.Area.Top, Bottom = B.Area.Bottom;
    const bool Keyed = B.Mode.Keyed;
    const uint32_t Key = B.Mode.Key;
    const uint8_t* Mask = B.Mode.Mask;
    const uint8_t* Alpha = B.Mode.Alpha;
    const size_t SourceWidth = static_cast<size_t>(B.Source.Width);
    Sampler Rows(Top - B.Dest.Top, B.Src.Height(), B.Dest.Height());
    for (int Y = Top; Y < Bottom; ++Y, Rows.Next()) {
        const int SY = static_cast<int>(B.Src.Top + Rows.Value());
        const uint32_t* Src = B.Source.Row(SY);
        uint32_t* Dst = B.Target.Row(Y) + Left;
        const size_t Base = static_cast<size_t>(SY) * SourceWidth;
        for (size_t I = 0; I < Width; ++I) {
            const int SX = Cols[I];
            const uint32_t P = Src[SX];
            if (Keyed && (P & 0xFFFFFF) == Key) continue;
            if (Mask != nullptr && Mask[Base + SX] != 0) continue;
            const uint32_t A = Alpha != nullptr ? Alpha[Base + SX] : 255;
            if (A == 255)
                Dst[I] = P | OpaqueAlpha;
            else if (A != 0)
                Dst[I] = BlendPixel(P, Dst[I], A);
        }
    }
}

} // namespace

const TClassInfo& TCanvas::StaticClassInfo() {
    static const TClassInfo Info{"TCanvas", &TPersistent::StaticClassInfo()};
    return Info;
}

TCanvas::TCanvas() : FFont(std::make_unique<TFont>()), FBrush(std::make_unique<TBrush>()) {}

TCanvas::~TCanvas() = default;

void TCanvas::Bind(TMutablePixelView Target, TPoint Origin, const TRect& Clip) {
    FTarget = Target;
    FOrigin = Origin;
    FClip = Clip;
}

void TCanvas::Unbind() {
    FTarget = {};
    FOrigin = {};
    FClip = {};
}

void TCanvas::IntersectClip(const TRect& R) { FClip = IntersectRect(FClip, R); }

TRect TCanvas::TargetClip() const {
    if (FTarget.Empty()) return {};
    return Intersect(Offset(FClip, FOrigin), Rect(0, 0, FTarget.Width, FTarget.Height));
}

void TCanvas::Drawn(const TRect& TargetRect) {
    if (!TargetRect.IsEmpty() && OnDrawn) OnDrawn(TargetRect);
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
    if (Graphic == nullptr || Graphic->Empty() || FTarget.Empty()) return;
    // Far off the target the corner plus the size may not fit an int; nothing shows there.
    const int64_t Right = int64_t(X) + Graphic->Width(), Bottom = int64_t(Y) + Graphic->Height();
    if (Right > INT_MAX || Bottom > INT_MAX) return;
    Graphic->Draw(this, Rect(X, Y, static_cast<int>(Right), static_cast<int>(Bottom)));
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Graphic) {
    if (Graphic == nullptr || Graphic->Empty() || FTarget.Empty()) return;
    if (R.Right < R.Left || R.Bottom < R.Top) return;
    Graphic->Draw(this, R);
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Source, const TRect& Src) {
    if (Source == nullptr || Source->FTarget.Empty()) return;
    Drawn(Blit(Offset(Dest, FOrigin), Source->FTarget, Offset(Src, Source->FOrigin), {}));
}

void TCanvas::DrawPixels(const TRect& Dest, TPixelView Source, const TRect& Src,
                         const TDrawMode& Mode) {
    Drawn(Blit(Offset(Dest, FOrigin), Source, ToBox(Src), Mode));
}

// Checks, converts and clips; the row routines above then copy on clean input.
TRect TCanvas::Blit(const TBox& D, TPixelView Source, const TBox& S, const TDrawMode& Mode) {
    if (Source.Empty()) return {};
    if (D.Width() <= 0 || D.Height() <= 0 || S.Width() <= 0 || S.Height() <= 0) return {};
    const TRect Clip = TargetClip();
    if (Clip.IsEmpty()) return {};
    const TRect Area = BlitArea(D, S, Clip, Source.Width, Source.Height);
    if (Area.IsEmpty()) return {};

    TPixelImage Temp;
    const TPixelView From = Readable(Source, FTarget, Temp);

    TBlit Job{FTarget, From, Area, D, S, Mode};
    Job.Mode.Key &= 0xFFFFFF;
    if (Mode.Mask != nullptr || Mode.Alpha != nullptr)
        BlendRows(Job);
    else if (D.Width() != S.Width() || D.Height() != S.Height())
        StretchRows(Job);
    else
        CopyRows(Job);
    return Area;
}

TRect TCanvas::FillSolid(const TRect& R, TColor Color) {
    const TRect C = Intersect(Offset(R, FOrigin), TargetClip());
    if (C.IsEmpty()) return {};
    // Stores that bypass the cache would lose: the frame is read again soon.
    const uint32_t Pixel = ColorToPixel(Color);
    for (int Y = C.Top; Y < C.Bottom; ++Y)
        FillRow(FTarget.Row(Y) + C.Left, size_t(C.Width()), Pixel);
    return C;
}

TRect TCanvas::Fill(const TRect& R) {
    if (const TPixelView Brush = FBrush->Pattern()) {
        const TRect C = Intersect(Offset(R, FOrigin), TargetClip());
        if (C.IsEmpty()) return {};
        TPixelImage Temp;
        const TPixelView Pattern = Readable(Brush, FTarget, Temp);
        const int PW = Pattern.Width, PH = Pattern.Height;
        const size_t Width = static_cast<size_t>(C.Width());
        const int StartX = static_cast<int>(FloorMod(int64_t(C.Left) - FOrigin.X, PW));
        // Each row is built from its pattern row, which stays in the cache however tall the
        // target is: one period from the pattern (made opaque), then doubling copies of the
        // row's own start, which keep the phase because they move whole periods.
        for (int Y = C.Top; Y < C.Bottom; ++Y) {
            const int PY = static_cast<int>(FloorMod(int64_t(Y) - FOrigin.Y, PH));
            const uint32_t* Src = Pattern.Row(PY);
            uint32_t* Dst = FTarget.Row(Y) + C.Left;
            const size_t First = std::min(Width, static_cast<size_t>(PW - StartX));
            OpaqueRow(Dst, Src + StartX, First);
            size_t Done = First;
            if (Done < Width && StartX > 0) {
                const size_t N = std::min(Width - Done, static_cast<size_t>(StartX));
                OpaqueRow(Dst + Done, Src, N);
                Done += N;
            }
            while (Done < Width) {
                const size_t N = std::min(Width - Done, Done);
                std::memcpy(Dst + Done, Dst, N * 4);
                Done += N;
            }
        }
        return C;
    }
    if (FBrush->Style() == bsClear) return {};
    return FillSolid(R, FBrush->Color());
}

void TCanvas::FillRect(const TRect& R) { Drawn(Fill(R)); }

void TCanvas::FrameRect(const TRect& R) {
    if (R.IsEmpty() || FBrush->Style() == bsClear) return;
    const TColor C = FBrush->Color();
    TRect Changed = FillSolid(Rect(R.Left, R.Top, R.Right, R.Top + 1), C);
    Changed = UnionRect(Changed, FillSolid(Rect(R.Left, R.Bottom - 1, R.Right, R.Bottom), C));
    Changed = UnionRect(Changed, FillSolid(Rect(R.Left, R.Top, R.Left + 1, R.Bottom), C));
    Changed = UnionRect(Changed, FillSolid(Rect(R.Right - 1, R.Top, R.Right, R.Bottom), C));
    Drawn(Changed);
}

TRect TCanvas::DrawText(const TRect& Bound, int X, int Y, const std::string& Text) {
    const TRect Area = Intersect(Offset(Bound, FOrigin), TargetClip());
    if (Area.IsEmpty()) return {};
    const TTextTarget Target{FTarget.Pixels, FTarget.Pitch, FTarget.Width, FTarget.Height, Area};
    return DrawTextLine(FFont->Handle(), Target, int64_t(X) + FOrigin.X, int64_t(Y) + FOrigin.Y,
                        Text, ColorToPixel(FFont->Color()));
}

// Text is set on the brush unless the brush is clear: a clear brush never fills, a pattern in it
// notwithstanding.
TRect TCanvas::TextBackground(const TRect& R) {
    return FBrush->Style() == bsClear ? TRect{} : Fill(R);
}

void TCanvas::TextRect(const TRect& R, int X, int Y, const std::string& Text) {
    if (FTarget.Empty()) return;
    const TRect Filled = TextBackground(R);
    Drawn(UnionRect(Filled, DrawText(R, X, Y, Text)));
}

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
    if (FTarget.Empty()) return;
    const int64_t Right = int64_t(X) + TextWidth(Text), Bottom = int64_t(Y) + TextHeight(Text);
    const TRect Cell = Rect(X, Y, ClampInt(Right), ClampInt(Bottom));
    const TRect Filled = TextBackground(Cell);
    Drawn(UnionRect(Filled, DrawText(Cell, X, Y, Text)));
}

int TCanvas::TextWidth(const std::string& Text) { return TextLineWidth(FFont->Handle(), Text); }

int TCanvas::TextHeight(const std::string&) { return TextLineHeight(FFont->Handle()); }

TColor TCanvas::Pixel(int X, int Y) const {
    if (FTarget.Empty()) return clNone;
    const int64_t SX = int64_t(X) + FOrigin.X, SY = int64_t(Y) + FOrigin.Y;
    if (SX < 0 || SY < 0 || SX >= FTarget.Width || SY >= FTarget.Height) return clNone;
    return PixelToColor(FTarget.Row(static_cast<int>(SY))[SX]);
}

void TCanvas::SetPixel(int X, int Y, TColor Color) {
    const int64_t SX = int64_t(X) + FOrigin.X, SY = int64_t(Y) + FOrigin.Y;
    const TRect Clip = TargetClip();
    if (SX < Clip.Left || SY < Clip.Top || SX >= Clip.Right || SY >= Clip.Bottom) return;
    const int PX = static_cast<int>(SX), PY = static_cast<int>(SY);
    FTarget.Row(PY)[PX] = ColorToPixel(Color);
    Drawn(Rect(PX, PY, PX + 1, PY + 1));
}
