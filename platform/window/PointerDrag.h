#pragma once
// A move or a resize that a window does itself, following the pointer, for the backends whose
// windows do (the windows on X without a window manager to hand it to, the SDL window off X).
#include <optional>

#include "WindowSystem.h"

// Where the left press was (on the screen), where the window was then, and the edge a resize
// follows (none for a move).
struct TPointerDrag {
    std::optional<TWindowEdge> Edge;
    TPoint From;
    TRect Start;
    // Where the window goes with the pointer at Pointer (on the screen): moved, or resized from
    // its edge within Limits.
    TRect BoundsAt(const TPoint& Pointer, const TSizeLimits& Limits) const {
        const int DX = Pointer.X - From.X, DY = Pointer.Y - From.Y;
        if (Edge) return ResizedBounds(Start, *Edge, DX, DY, Limits);
        return ::Bounds(Start.Left + DX, Start.Top + DY, Start.Width(), Start.Height());
    }
};
