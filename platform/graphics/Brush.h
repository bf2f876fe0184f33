#pragma once
// TBrush: how a canvas fills. Solid in a colour, clear (nothing), or a pattern: while Bitmap is
// set, fills repeat that bitmap from the canvas origin, whatever the style.
#include <functional>

#include "../core/Object.h"
#include "Color.h"

struct SDL_Surface;
class TBitmap;

enum TBrushStyle { bsSolid, bsClear };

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
    void SetBitmap(TBitmap* Value);
    // The pixels fills repeat: the bitmap's, or null while there is no bitmap or it is empty.
    SDL_Surface* Pattern() const;

    std::function<void()> OnChange;

private:
    TBrushStyle FStyle = bsSolid;
    TColor FColor = clWhite;
    TBitmap* FBitmap = nullptr;
};
