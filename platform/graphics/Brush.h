#pragma once
// TBrush: how a canvas fills. Solid in a colour, clear (nothing), or a pattern: while Bitmap is
// set, fills repeat that bitmap from the canvas origin, whatever the style.
#include <cstddef>
#include <functional>

#include "../core/Object.h"
#include "Color.h"
#include "Pixels.h"

class TBitmap;

enum TBrushStyle { bsSolid, bsClear };

// What a brush repeats: pixels asked for at each fill, since a bitmap decodes its pixels when
// they are first needed. TBitmap is one. The brush knows its bitmap only as this: every canvas
// owns a brush, and a bitmap owns a canvas.
class IBrushPattern {
public:
    virtual TPixelView PatternPixels() const = 0; // empty while there are no pixels
protected:
    ~IBrushPattern() = default;
};

class TBrush : public TPersistent {
    KORVEL_CLASS_INFO
public:
    void Assign(TPersistent* Source) override;

    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle Value);
    TColor Color() const { return FColor; }
    // Giving a clear brush a colour makes it solid.
    void SetColor(TColor Value);
    TBitmap* Bitmap() const { return FBitmap; } // not owned
    // A template only so that this header needs nothing of TBitmap's: it is complete wherever a
    // bitmap is handed over.
    template <typename TBitmapClass> void SetBitmap(TBitmapClass* Value) {
        SetPattern(Value, Value);
    }
    void SetBitmap(std::nullptr_t) { SetPattern(nullptr, nullptr); }
    // The pixels fills repeat: the bitmap's, or none while there is no bitmap or it is empty.
    TPixelView Pattern() const;

    std::function<void()> OnChange;

private:
    TBrushStyle FStyle = bsSolid;
    TColor FColor = clWhite;
    void SetPattern(TBitmap* Value, const IBrushPattern* Pattern);
    TBitmap* FBitmap = nullptr;
    const IBrushPattern* FPattern = nullptr; // FBitmap as a pattern
};
