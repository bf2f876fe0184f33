/*
 * Holds a raster image either as unread BMP bytes (FEncoded) or as decoded pixels (FImage), and
 * turns the first into the second when Pixels() is first called. While FEncoded has bytes,
 * Pixels() decodes them over FImage, so code that sets a new image must drop them, and code that
 * reads FImage must call Pixels() first. Loading checks the file and records size, format and
 * palette without its pixels. Changes to the image end in Changed, which points an existing canvas
 * at the current pixels before it notifies; changes to the colour key alone just notify.
 */
#include "graphics/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "core/Exception.h"
#include "core/PropInfo.h"
#include "graphics/BmpCodec.h"

const TClassInfo& TBitmap::StaticClassInfo() {
    static const TClassInfo Info{"TBitmap", &TGraphic::StaticClassInfo()};
    return Info;
}

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

void TBitmap::Assign(TPersistent* Source) {
    if (Source == this) return;
    auto* B = dynamic_cast<TBitmap*>(Source);
    // The cast gives null for a null Source as well as for an object of another class, so Source
    // is tested too: null goes on to the emptying branch, another class to the base.
    if (Source != nullptr && B == nullptr) {
        TGraphic::Assign(Source);
        return;
    }
    if (B == nullptr || B->Empty()) {
        // An empty bitmap carries no settings of its own: this one becomes like a new one.
        Clear();
        FPixelFormat = pfDevice;
        FTransparentColor = clDefault;
        FTransparentMode = tmAuto;
        SetTransparent(false);
        Changed();
        return;
    }
    FEncoded = std::vector<uint8_t>();
    FImage = TPixelImage::Copy(B->Pixels());
    FWidth = B->FWidth;
    FHeight = B->FHeight;
    FPixelFormat = B->FPixelFormat;
    FPalette = B->FPalette;
    FTransparentColor = B->FTransparentColor;
    FTransparentMode = B->FTransparentMode;
    SetTransparent(B->Transparent());
    Changed();
}

void TBitmap::AssignEnlarged(const TBitmap& Source, int Factor) {
    Assign(const_cast<TBitmap*>(&Source));
    if (Factor <= 1 || Empty()) return;
    FImage = EnlargePixels(FImage.View(), Factor);
    FWidth = FImage.Width();
    // Changed runs again after the replacement: a canvas bound to the earlier image must be bound
    // to the enlarged one.
    FHeight = FImage.Height();
    Changed();
}

int TBitmap::Width() const { return FWidth; }
int TBitmap::Height() const { return FHeight; }
void TBitmap::SetWidth(int Value) { SetSize(Value, FHeight); }
void TBitmap::SetHeight(int Value) { SetSize(FWidth, Value); }

void TBitmap::SetSize(int AWidth, int AHeight) {
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    if (AWidth != FWidth || AHeight != FHeight) {
        // Decodes waiting bytes before the swap. Otherwise there would be no old pixels to copy,
        // and the next Pixels() would put the loaded image back over the resized one.
        Pixels();
        TPixelImage New(AWidth, AHeight);
        // False while either side is 0. SetWidth(10) on an empty bitmap gives 10 x 0 without
        // pixels; SetHeight(5) then makes 10 x 5 white ones.
        if (New) {
            New.Fill(ColorToPixel(clWhite));
            if (FImage) {
                const int W = std::min(AWidth, FImage.Width()),
                          H = std::min(AHeight, FImage.Height());
                for (int Y = 0; Y < H; ++Y) std::memcpy(New.Row(Y), FImage.Row(Y), size_t(W) * 4);
            }
        }
        FImage = std::move(New);
        FWidth = AWidth;
        FHeight = AHeight;
    }
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
    if (Value == FPixelFormat) return;
    FPixelFormat = Value;
    FPalette = StandardPalette(Value);
    if (Pixels()) {
        // The formats converted to have no alpha: their pixels are opaque.
        std::unordered_map<uint32_t, uint32_t> Mapped;
        auto Convert = [&](uint32_t P) -> uint32_t {
            const uint32_t R = (P >> 16) & 0xFF, G = (P >> 8) & 0xFF, B = P & 0xFF;
            auto Widen = [](uint32_t V, int Bits) {
                const uint32_t Max = (1u << Bits) - 1;
                // Keeps the top bits and scales them back to 0..255 with rounding. For 200 in 5
                // bits: 200 >> 3 is 25, and (25 * 255 + 15) / 31 is 206. Full 255 stays 255.
                return ((V >> (8 - Bits)) * 255 + Max / 2) / Max;
            };
            switch (Value) {
            case pf15bit:
                return OpaqueAlpha | Widen(R, 5) << 16 | Widen(G, 5) << 8 | Widen(B, 5);
            case pf16bit:
                return OpaqueAlpha | Widen(R, 5) << 16 | Widen(G, 6) << 8 | Widen(B, 5);
            default:
                return OpaqueAlpha |
                       FPalette[static_cast<size_t>(NearestPaletteIndex(FPalette, P))];
            }
        };
        // When this is false the pixels stay untouched, alpha included. It also keeps Convert's
        // default case from searching an empty palette.
        const bool Lossy = Value == pf15bit || Value == pf16bit || !FPalette.empty();
        for (int Y = 0; Lossy && Y < FImage.Height(); ++Y) {
            uint32_t* Line = FImage.Row(Y);
            for (int X = 0; X < FImage.Width(); ++X) {
                const uint32_t P = Line[X] & 0xFFFFFF;
                // Each distinct colour is converted once, which spares a palette search per pixel.
                // The key leaves alpha out, as the result is opaque anyway.
                auto It = Mapped.find(P);
                if (It == Mapped.end()) It = Mapped.emplace(P, Convert(P)).first;
                Line[X] = It->second;
            }
        }
    }
    Changed();
}

TColor TBitmap::TransparentColor() const {
    // A fixed key is answered without decoding. In tmAuto the key is read from the pixels at each
    // call, so it follows what is drawn on the bottom-left one.
    if (FTransparentMode == tmFixed) return FTransparentColor;
    if (!Pixels()) return clDefault;
    return PixelToColor(FImage.Row(FImage.Height() - 1)[0]);
}

void TBitmap::SetTransparentColor(TColor Value) {
    FTransparentColor = Value;
    FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
    NotifyChange();
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
    if (Value == tmAuto)
        FTransparentColor = clDefault;
    else if (FTransparentMode == tmAuto)
        FTransparentColor = TransparentColor();
    // Set only after the colour above is taken: TransparentColor() must still see tmAuto to answer
    // with the bottom-left pixel, which then becomes the fixed key.
    FTransparentMode = Value;
    NotifyChange();
}

TCanvas* TBitmap::Canvas() {
    if (!FCanvas) {
        FCanvas = std::make_unique<TCanvas>();
        if (Pixels()) FCanvas->Bind(FImage.View(), {}, Rect(0, 0, FImage.Width(), FImage.Height()));
    }
    return FCanvas.get();
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& R) {
    if (ACanvas == nullptr || !Pixels()) return;
    TDrawMode Mode;
    if (Transparent()) {
        Mode.Keyed = true;
        Mode.Key = ColorToPixel(TransparentColor());
    }
    // As loaded: the canvas draws the pixels opaque, their alpha aside.
    ACanvas->DrawPixels(R, FImage.View(), Rect(0, 0, FImage.Width(), FImage.Height()), Mode);
}

void TBitmap::LoadFromFile(const std::string& FileName, int64_t MaxPixels) {
    // The headers first: a file whose image is too large, or that is no BMP, is not read on.
    LoadFileWith(
        FileName,
        [&](const std::string& Name) {
            std::vector<uint8_t> Kept = ReadGraphicFile(
                Name, BmpHeadSize, [&](const std::vector<uint8_t>& Head, uint64_t FileSize) {
                    return BmpBytesNeeded(Head.data(), Head.size(), FileSize, MaxPixels);
                });
            // The header may state more bytes than were kept, and LoadImage would refuse that as a
            // truncated file. If it states 1000 and 600 are kept, it is made to say 600.
            StateKeptBmpSize(Kept);
            return Kept;
        },
        [&](std::vector<uint8_t> Data) { LoadImage(std::move(Data), MaxPixels); });
}

void TBitmap::LoadFromStream(const std::vector<uint8_t>& Data) { LoadImage(Data, BmpMaxPixels); }

void TBitmap::LoadFromStream(std::vector<uint8_t>&& Data) {
    LoadImage(std::move(Data), BmpMaxPixels);
}

void TBitmap::LoadImage(std::vector<uint8_t> Data, int64_t MaxPixels) {
    if (Data.empty()) {
        Clear();
        Changed();
        return;
    }
    try {
        TBmpImage Image = InspectBmp(Data.data(), Data.size(), MaxPixels);
        FImage = TPixelImage();
        FEncoded = std::move(Data);
        // Describe ends in Changed, so a bitmap that already has a canvas decodes here at once;
        // without one the bytes wait. A failure in either step leaves the bitmap empty and passes
        // the exception on.
        Describe(Image.Width, Image.Height, Image.Format, std::move(Image.Palette));
    } catch (...) {
        Clear();
        Changed();
        throw;
    }
}

void TBitmap::SaveToStream(std::vector<uint8_t>& Data) const {
    // Decodes first if needed and replaces what Data held; an empty bitmap gives no bytes. Formats
    // other than 1, 4, 8 and 32 bits are written as 24.
    Data = EncodeBmp(Pixels(), FPixelFormat, FPalette);
}

void TBitmap::SetImage(TPixelImage Pixels, TPixelFormat Format, std::vector<uint32_t> Palette) {
    FEncoded = std::vector<uint8_t>();
    FImage = std::move(Pixels);
    Describe(FImage.Width(), FImage.Height(), Format, std::move(Palette));
}

void TBitmap::Describe(int Width, int Height, TPixelFormat Format, std::vector<uint32_t> Palette) {
    FWidth = Width;
    FHeight = Height;
    FPixelFormat = Format;
    FPalette = std::move(Palette);
    if (FPalette.empty()) FPalette = StandardPalette(Format);
    Changed();
}

TMutablePixelView TBitmap::Pixels() const {
    if (!FEncoded.empty()) {
        // Checked when it was read: only memory can fail here, and the bytes stay for a retry.
        FImage = DecodeBmp(FEncoded.data(), FEncoded.size()).Pixels;
        FEncoded = std::vector<uint8_t>();
    }
    return FImage.View();
}

// Leaves the colour key and its mode alone, so a failed load keeps them, and does not notify:
// callers follow it with Changed.
void TBitmap::Clear() {
    FEncoded = std::vector<uint8_t>();
    FImage = TPixelImage();
    FWidth = FHeight = 0;
    FPalette.clear();
    FPixelFormat = pfDevice;
}

void TBitmap::Changed() {
    if (FCanvas) {
        // An empty image must unbind the canvas, or it would keep a view of pixels that are gone.
        if (Pixels())
            FCanvas->Bind(FImage.View(), {}, Rect(0, 0, FImage.Width(), FImage.Height()));
        else
            FCanvas->Unbind();
    }
    NotifyChange();
}
