#pragma once
// An image as 32-bit ARGB pixels (0xAARRGGBB, alpha not premultiplied), row by row with no gap:
// how an icon reaches a window's taskbar entry.
#include <cstdint>
#include <vector>

struct TArgbImage {
    int Width = 0, Height = 0;
    std::vector<uint32_t> Pixels; // Width x Height
    bool operator==(const TArgbImage&) const = default;
};
