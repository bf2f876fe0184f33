#pragma once
// TCanvas: drawing onto target pixels. The canvas has an origin (where its (0, 0) lies on the
// target) and a clip rectangle in canvas coordinates; nothing is ever drawn outside the clip or
// the target. What it draws is premultiplied ARGB, and opaque (Pixels.h): every pixel it writes
// whole gets alpha 0xFF, and a blend (an icon's partly transparent pixels, text) lays its pixel
// over the target's. Pixels drawn from a source (a bitmap, a pattern, another canvas) draw opaque
// whatever alpha they hold: a bitmap keeps its pixels as loaded, alpha and all, and draws them
// as every bitmap was always drawn. Its alpha takes effect only as a TDrawMode's Alpha.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "../core/Object.h"
#include "Brush.h"
#include "Font.h"
#include "Pixels.h"
#include "Rect.h"

class TGraphic;

// How DrawPixels treats the source pixels. Mask and Alpha hold one byte per pixel of the whole
// source, row after row.
struct TDrawMode {
    bool Keyed = false; // pixels equal to Key (0x00RRGGBB) stay undrawn
    uint32_t Key = 0;
    const uint8_t* Mask = nullptr;  // non-zero: the pixel stays undrawn
    const uint8_t* Alpha = nullptr; // 0: undrawn, 255: copied, otherwise blended over the target
};

class TCanvas : public TPersistent {
    KORVEL_CLASS_INFO
public:
    TCanvas();
    ~TCanvas() override;

    // Binds the canvas to Target (not owned). Clip is in canvas coordinates.
    void Bind(TMutablePixelView Target, TPoint Origin, const TRect& Clip);
    void Unbind();
    TMutablePixelView Target() const { return FTarget; }
    TPoint Origin() const { return FOrigin; }
    TRect ClipRect() const { return FClip; }
    // Narrows the clip to its intersection with R (canvas coordinates); the clip never widens
    // except through Bind.
    void IntersectClip(const TRect& R);

    TFont* Font() const { return FFont.get(); }
    TBrush* Brush() const { return FBrush.get(); }

    // Unscaled draw with the graphic's top-left corner at (X, Y); a transparent bitmap leaves its
    // key-coloured pixels undrawn, an icon its masked ones.
    void Draw(int X, int Y, TGraphic* Graphic);
    // Scaled draw into Rect (nearest neighbour), honouring the colour key like Draw. A rectangle
    // whose right edge lies left of its left edge (or bottom above top) draws nothing.
    void StretchDraw(const TRect& Rect, TGraphic* Graphic);
    // Plain copy of Src of Source into Dest of this canvas, scaled when the sizes differ.
    void CopyRect(const TRect& Dest, TCanvas* Source, const TRect& Src);
    // Fills with the brush: pattern when it has a (non-empty) bitmap, nothing when it is clear,
    // otherwise solid.
    void FillRect(const TRect& Rect);
    // A one-pixel outline in the brush colour.
    void FrameRect(const TRect& Rect);
    // Text with its top-left corner at (X, Y), clipped to Rect; the brush fills Rect first
    // unless it is clear.
    void TextRect(const TRect& Rect, int X, int Y, const std::string& Text);
    // Text with its top-left corner at (X, Y); the brush fills the text's cell first unless it
    // is clear.
    void TextOut(int X, int Y, const std::string& Text);
    int TextWidth(const std::string& Text);
    int TextHeight(const std::string& Text);

    // One pixel's colour; reading outside the target gives clNone.
    TColor Pixel(int X, int Y) const;
    void SetPixel(int X, int Y, TColor Color);

    // Called with the rectangle of the target (target coordinates) that each drawing operation
    // may have changed, already clipped. Forms use it to present only what changed.
    std::function<void(const TRect&)> OnDrawn;

    // Draws Src of Source (a rectangle of its pixels) into Dest (canvas coordinates); what Draw,
    // StretchDraw and CopyRect come down to. When the sizes differ, target column x takes
    // source column Src.Left + floor((x - Dest.Left) * Src.Width() / Dest.Width()), rows alike,
    // however the target is clipped. Source pixels outside the source are not drawn. Source may
    // share memory with the target: the pixels are then read as they were before the draw.
    void DrawPixels(const TRect& Dest, TPixelView Source, const TRect& Src,
                    const TDrawMode& Mode = {});

    struct TBox; // a rectangle in 64-bit coordinates, for the drawing arithmetic

private:
    TRect TargetClip() const; // the clip in target coordinates, inside the target
    void Drawn(const TRect& TargetRect);
    TRect Blit(const TBox& Dest, TPixelView Source, const TBox& Src, const TDrawMode& Mode);
    TRect Fill(const TRect& Rect);
    TRect TextBackground(const TRect& Rect); // the fill behind text: none with a clear brush
    TRect FillSolid(const TRect& Rect, TColor Color);
    TRect DrawText(const TRect& Bound, int X, int Y, const std::string& Text);

    TMutablePixelView FTarget;
    TPoint FOrigin;
    TRect FClip;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TBrush> FBrush;
};
