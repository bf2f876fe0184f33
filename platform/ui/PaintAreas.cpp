#include "ui/PaintAreas.h"

#include <algorithm>
#include <utility>

std::vector<TRect> SubtractRects(const TRect& Area, const std::vector<TRect>& Cuts) {
    if (Area.IsEmpty()) return {};
    std::vector<TRect> Inside;
    for (const TRect& C : Cuts)
        if (const TRect R = IntersectRect(C, Area); !R.IsEmpty()) Inside.push_back(R);
    if (Inside.empty()) return {Area};
    // The rows where the cuts change: between two of them every row has the same parts left.
    std::vector<int> Edges{Area.Top, Area.Bottom};
    for (const TRect& C : Inside) {
        Edges.push_back(C.Top);
        Edges.push_back(C.Bottom);
    }
    std::sort(Edges.begin(), Edges.end());
    Edges.erase(std::unique(Edges.begin(), Edges.end()), Edges.end());
    std::sort(Inside.begin(), Inside.end(),
              [](const TRect& A, const TRect& B) { return A.Top < B.Top; });

    std::vector<TRect> Out;
    std::vector<const TRect*> Active; // the cuts over the current band
    std::vector<std::pair<int, int>> Covered, Left, Open;
    size_t Open0 = 0; // where the rectangles still growing downwards begin in Out
    size_t Next = 0;
    for (size_t E = 0; E + 1 < Edges.size(); ++E) {
        const int Y0 = Edges[E], Y1 = Edges[E + 1];
        std::erase_if(Active, [Y0](const TRect* C) { return C->Bottom <= Y0; });
        for (; Next < Inside.size() && Inside[Next].Top <= Y0; ++Next)
            if (Inside[Next].Bottom > Y0) Active.push_back(&Inside[Next]);
        Covered.clear();
        for (const TRect* C : Active) Covered.emplace_back(C->Left, C->Right);
        std::sort(Covered.begin(), Covered.end());
        Left.clear();
        int X = Area.Left;
        for (const auto& [L, R] : Covered) {
            if (L > X) Left.emplace_back(X, L);
            X = std::max(X, R);
        }
        if (X < Area.Right) Left.emplace_back(X, Area.Right);
        // A band with the same parts as the one above makes its rectangles taller.
        if (Left == Open && Open0 < Out.size() && Out.back().Bottom == Y0) {
            for (size_t I = Open0; I < Out.size(); ++I) Out[I].Bottom = Y1;
            continue;
        }
        Open0 = Out.size();
        Open = Left;
        for (const auto& [L, R] : Left) Out.push_back(Rect(L, Y0, R, Y1));
    }
    return Out;
}
