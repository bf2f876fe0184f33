#pragma once
// TIcon: a small image with a mask; masked pixels are left undrawn. Stored as an ICO file. Read
// from a file of several images, it takes the one nearest the large-icon size (32 x 32), as a
// desktop shows a program's icon; the images may be DIBs or PNG-coded.
#include <vector>

#include "ArgbImage.h"
#include "Bitmap.h"

struct TBmpImage;

class TIcon : public TGraphic {
    KORVEL_CLASS_INFO
public:
    TIcon();
    ~TIcon() override;
    // Copies another icon, or a bitmap as an icon drawn whole; nullptr empties this one.
    void Assign(TPersistent* Source) override;
    // Copies Source with its image, mask and alpha enlarged Factor times (each pixel a Factor x
    // Factor block). Factor 1 is Assign.
    void AssignEnlarged(const TIcon& Source, int Factor);

    // Copies the image of exactly Width x Height that the file Source was read from holds (its
    // deepest that decodes), and returns true; returns false and changes nothing when the file
    // holds none, or Source was not read from a file of several images.
    bool AssignImageOfSize(const TIcon& Source, int Width, int Height);

    // The size a file's image is chosen by, and the largest side of a PNG-coded image read.
    static constexpr int LargeSize = 32;
    static constexpr int MaxSide = 256;

    int Width() const override;
    int Height() const override;
    // The colour image and the mask (one byte a pixel, non-zero where the pixel is not drawn).
    // An icon read with alpha also blends its partly transparent pixels; its mask holds the
    // fully transparent ones.
    TBitmap* Image() const { return FImage.get(); }
    const std::vector<uint8_t>& Mask() const { return FMask; }
    const std::vector<uint8_t>& Alpha() const { return FAlpha; } // empty without alpha
    // Copies Image. Mask must be empty (every pixel drawn) or hold Width x Height bytes;
    // EInvalidGraphicOperation otherwise.
    void SetImage(const TBitmap& Image, std::vector<uint8_t> Mask = {});
    // Every size the icon holds, as ARGB pixels for a window's icon: the image above for an icon
    // set from an image or read from a file of one size; from a file of several, for each size
    // its deepest image (the first of equals), in the file's order, at most MaxSizes of them
    // (also the most images tried when one is chosen);
    // an image of the file that cannot be decoded is left out. Alpha is the image's own where it
    // has one, else 0 where the mask hides a pixel and 255 elsewhere; a pixel of alpha 0 is 0.
    // None for an empty icon.
    static constexpr size_t MaxSizes = 32;
    std::vector<TArgbImage> ArgbImages() const;

    void Draw(TCanvas* Canvas, const TRect& Rect) override;
    using TGraphic::LoadFromStream;
    void LoadFromStream(const std::vector<uint8_t>& Data) override;
    void LoadFromStream(std::vector<uint8_t>&& Data) override;
    // Saves the file the icon was read from when that holds several images, else its one image
    // (24 bits with its mask).
    void SaveToStream(std::vector<uint8_t>& Data) const override;

protected:
    // A bitmap assigned an icon takes its colour image.
    void AssignTo(TPersistent* Dest) override;

private:
    void Clear();
    // Reads the image of Data nearest LargeSize; false when the file holds only that one.
    bool Read(const std::vector<uint8_t>& Data);
    void Take(TBmpImage&& Image);
    std::unique_ptr<TBitmap> FImage;
    std::vector<uint8_t> FMask;
    std::vector<uint8_t> FAlpha;
    // The file it was read from, when that holds other sizes too (ArgbImages gives them).
    std::vector<uint8_t> FFile;
};
