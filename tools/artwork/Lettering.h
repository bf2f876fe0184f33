// Stroke lettering for engraved names: each glyph is a set of polylines in a box one unit high.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "Shapes.h"

namespace artwork {

// Line segments of a word set with cap height `Height` and its top-left corner at (X, Y).
std::vector<std::array<TPointF, 2>> WordSegments(const std::string& Word, float X, float Y,
                                                 float Height, float Spacing);

// The width of a word set with cap height `Height`.
float WordWidth(const std::string& Word, float Height, float Spacing);

// Distance to the nearest of the segments.
float DistSegments(float X, float Y, const std::vector<std::array<TPointF, 2>>& Segs);

} // namespace artwork
