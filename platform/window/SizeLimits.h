#pragma once
// The one shape of a window's size limits, for the seam, the form and every backend.

// Limits of a window's client size, as the form sends them and every backend keeps them; 0 is no
// limit.
struct TSizeLimits {
    int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
    bool operator==(const TSizeLimits&) const = default;
    // Width and Height kept within the limits (the least wins over a most below it).
    int LimitWidth(int Width) const { return Limit(Width, MinWidth, MaxWidth); }
    int LimitHeight(int Height) const { return Limit(Height, MinHeight, MaxHeight); }

private:
    static int Limit(int Value, int Min, int Max) {
        if (Max > 0 && Value > Max) Value = Max;
        return Value < Min ? Min : Value;
    }
};
