#pragma once
// Points and rectangles. A rectangle's Right and Bottom are the first column and row outside it.
#include <algorithm>
#include <cstdint>

// The largest coordinate, and the largest size, that a screen can hold (X11 addresses 16-bit
// ones). Values that come from stored descriptions and settings files are brought within it
// where they become places and sizes, so that sums of them stay well inside int.
constexpr int MaxCoord = 32767;
inline int ClampCoord(int64_t V) {
    return static_cast<int>(std::clamp<int64_t>(V, -MaxCoord, MaxCoord));
}

struct TPoint {
    int X = 0, Y = 0;
    bool operator==(const TPoint&) const = default;
};

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const TRect&) const = default;
};

inline TRect Rect(int Left, int Top, int Right, int Bottom) { return {Left, Top, Right, Bottom}; }
// Right and Bottom stop at the ends of int.
inline TRect Bounds(int Left, int Top, int Width, int Height) {
    auto End = [](int Start, int Size) {
        return static_cast<int>(std::clamp<int64_t>(int64_t{Start} + Size, INT32_MIN, INT32_MAX));
    };
    return {Left, Top, End(Left, Width), End(Top, Height)};
}
inline TRect IntersectRect(const TRect& A, const TRect& B) {
    TRect R{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
            std::min(A.Bottom, B.Bottom)};
    if (R.IsEmpty()) R = {};
    return R;
}
inline TRect UnionRect(const TRect& A, const TRect& B) {
    if (A.IsEmpty()) return B;
    if (B.IsEmpty()) return A;
    return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
            std::max(A.Bottom, B.Bottom)};
}
inline TRect OffsetRect(const TRect& R, int DX, int DY) {
    return {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}
// Half-open test: Left <= X < Right, Top <= Y < Bottom.
inline bool PtInRect(const TRect& R, TPoint P) {
    return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}
