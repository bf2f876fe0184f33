/*
 * Keeps a brush's style, colour and borrowed bitmap; each change, even to an equal value, ends in
 * OnChange if one is set.
 */
#include "graphics/Brush.h"

#include <vector>

#include "core/PropInfo.h"

const TClassInfo& TBrush::StaticClassInfo() {
    static const std::vector<std::string> StyleNames{"bsSolid", "bsClear"};
    using C = TBrush;
    using P = TPublished<C>;
    // The Style setter turns any number but bsClear's 1 into bsSolid, so 7 gives a solid brush.
    static const TClassInfo Info{
        "TBrush",
        &TPersistent::StaticClassInfo(),
        {P::Color("Color", &C::Color, &C::SetColor, clWhite),
         P::Enum(
             "Style", &C::Style,
             [](C* B, int64_t V) { B->SetStyle(V == bsClear ? bsClear : bsSolid); }, &StyleNames,
             bsSolid)}};
    return Info;
}

void TBrush::Assign(TPersistent* Source) {
    if (auto* B = dynamic_cast<TBrush*>(Source)) {
        // Copied field by field: going through SetColor would turn a copied clear style solid, and
        // OnChange would run more than once.
        FStyle = B->FStyle;
        FColor = B->FColor;
        FBitmap = B->FBitmap;
        FPattern = B->FPattern;
        if (OnChange) OnChange();
        return;
    }
    TPersistent::Assign(Source);
}

void TBrush::SetStyle(TBrushStyle Value) {
    FStyle = Value;
    if (OnChange) OnChange();
}

void TBrush::SetColor(TColor Value) {
    FColor = Value;
    // Order matters to callers: bsClear set before a colour is lost.
    if (FStyle == bsClear) FStyle = bsSolid;
    if (OnChange) OnChange();
}

void TBrush::SetPattern(TBitmap* Value, const IBrushPattern* Pattern) {
    FBitmap = Value;
    FPattern = Pattern;
    if (OnChange) OnChange();
}

TPixelView TBrush::Pattern() const {
    return FPattern != nullptr ? FPattern->PatternPixels() : TPixelView{};
}
