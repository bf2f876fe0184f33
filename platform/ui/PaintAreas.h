#pragma once
// Lists of rectangles for what a paint leaves to what lies beneath it.
#include <vector>

#include "../graphics/Rect.h"

// The parts of Area that none of Cuts covers, as rectangles that do not overlap: bands from the
// top down, each band's parts from the left, a band taller where the rows below it have the same
// parts.
std::vector<TRect> SubtractRects(const TRect& Area, const std::vector<TRect>& Cuts);
