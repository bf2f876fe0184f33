#pragma once
// TGraphic: the abstract image class behind TPicture (bitmaps and icons).
#include <cstdint>
#include <string>
#include <vector>

#include "core/Object.h"
#include "graphics/Rect.h"

class TCanvas;

class TGraphic : public TPersistent {
    KORVEL_CLASS_INFO
public:
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const { return Width() <= 0 || Height() <= 0; }
    virtual bool Transparent() const { return FTransparent; }
    virtual void SetTransparent(bool Value) { FTransparent = Value; }

    // Draws the image into Rect of Canvas, scaled when Rect differs from its size.
    virtual void Draw(TCanvas* Canvas, const TRect& Rect) = 0;

    // Loading raises EFOpenError when the file cannot be opened and EInvalidGraphic when its
    // content is not a valid image; the object is then left empty.
    void LoadFromFile(const std::string& FileName);
    virtual void LoadFromStream(const std::vector<uint8_t>& Data) = 0;
    virtual void SaveToStream(std::vector<uint8_t>& Data) const = 0;

private:
    bool FTransparent = false;
};
