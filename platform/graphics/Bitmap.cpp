#include "graphics/Bitmap.h"

#include <SDL_error.h>
#include <SDL_pixels.h>
#include <SDL_surface.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "core/Exception.h"
#include "core/PropInfo.h"
#include "graphics/BmpCodec.h"

namespace {

SurfacePtr CopySurface(SDL_Surface* Source) {
    SurfacePtr Copy = CreateSurface(Source->w, Source->h);
    for (int Y = 0; Y < Source->h; ++Y)
        std::memcpy(Row(Copy.get(), Y), Row(Source, Y), size_t(Source->w) * 4);
    return Copy;
}

} // namespace

const TClassInfo& TBitmap::StaticClassInfo() {
    static const TClassInfo Info{"TBitmap", &TGraphic::StaticClassInfo()};
    return Info;
}

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

void TBitmap::Assign(TPersistent* Source) {
    if (Source == this) return;
    auto* B = dynamic_cast<TBitmap*>(Source);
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
    FSurface = CopySurface(B->Pixels());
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
    FSurface = EnlargeSurface(FSurface.get(), Factor);
    FWidth = FSurface->w;
    FHeight = FSurface->h;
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
        Pixels();
        SurfacePtr New = CreateSurface(AWidth, AHeight);
        if (New) {
            SDL_FillRect(New.get(), nullptr, 0xFFFFFF);
            if (FSurface) {
                const int W = std::min(AWidth, FSurface->w), H = std::min(AHeight, FSurface->h);
                for (int Y = 0; Y < H; ++Y)
                    std::memcpy(Row(New.get(), Y), Row(FSurface.get(), Y), size_t(W) * 4);
            }
        }
        FSurface = std::move(New);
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
        std::unordered_map<uint32_t, uint32_t> Mapped;
        auto Convert = [&](uint32_t P) -> uint32_t {
            const uint32_t R = (P >> 16) & 0xFF, G = (P >> 8) & 0xFF, B = P & 0xFF;
            auto Widen = [](uint32_t V, int Bits) {
                const uint32_t Max = (1u << Bits) - 1;
                return ((V >> (8 - Bits)) * 255 + Max / 2) / Max;
            };
            switch (Value) {
            case pf15bit:
                return Widen(R, 5) << 16 | Widen(G, 5) << 8 | Widen(B, 5);
            case pf16bit:
                return Widen(R, 5) << 16 | Widen(G, 6) << 8 | Widen(B, 5);
            default:
                return FPalette[static_cast<size_t>(NearestPaletteIndex(FPalette, P))];
            }
        };
        const bool Lossy = Value == pf15bit || Value == pf16bit || !FPalette.empty();
        for (int Y = 0; Lossy && Y < FSurface->h; ++Y) {
            uint32_t* Line = Row(FSurface.get(), Y);
            for (int X = 0; X < FSurface->w; ++X) {
                const uint32_t P = Line[X] & 0xFFFFFF;
                auto It = Mapped.find(P);
                if (It == Mapped.end()) It = Mapped.emplace(P, Convert(P)).first;
                Line[X] = It->second;
            }
        }
    }
    Changed();
}

TColor TBitmap::TransparentColor() const {
    if (FTransparentMode == tmFixed) return FTransparentColor;
    if (!Pixels()) return clDefault;
    return PixelToColor(Row(FSurface.get(), FSurface->h - 1)[0]);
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
    FTransparentMode = Value;
    NotifyChange();
}

TCanvas* TBitmap::Canvas() {
    if (!FCanvas) {
        FCanvas = std::make_unique<TCanvas>();
        if (Pixels()) FCanvas->Bind(FSurface.get(), {}, Rect(0, 0, FSurface->w, FSurface->h));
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
    ACanvas->DrawSurface(R, FSurface.get(), Rect(0, 0, FSurface->w, FSurface->h), Mode);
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
        FSurface.reset();
        FEncoded = std::move(Data);
        Describe(Image.Width, Image.Height, Image.Format, std::move(Image.Palette));
    } catch (...) {
        Clear();
        Changed();
        throw;
    }
}

void TBitmap::SaveToStream(std::vector<uint8_t>& Data) const {
    Data = EncodeBmp(Surface(), FPixelFormat, FPalette);
}

void TBitmap::SetImage(SurfacePtr Pixels, TPixelFormat Format, std::vector<uint32_t> Palette) {
    if (Pixels && Pixels->format->format != SDL_PIXELFORMAT_RGB888) {
        Pixels = ConvertToXrgb(Pixels.get());
        if (!Pixels)
            throw EOutOfResources(std::string("Cannot convert an image: ") + SDL_GetError());
    }
    FEncoded = std::vector<uint8_t>();
    FSurface = std::move(Pixels);
    Describe(FSurface ? FSurface->w : 0, FSurface ? FSurface->h : 0, Format, std::move(Palette));
}

void TBitmap::Describe(int Width, int Height, TPixelFormat Format, std::vector<uint32_t> Palette) {
    FWidth = Width;
    FHeight = Height;
    FPixelFormat = Format;
    FPalette = std::move(Palette);
    if (FPalette.empty()) FPalette = StandardPalette(Format);
    Changed();
}

SDL_Surface* TBitmap::Surface() const { return Pixels(); }

SDL_Surface* TBitmap::Pixels() const {
    if (!FEncoded.empty()) {
        // Checked when it was read: only memory can fail here, and the bytes stay for a retry.
        FSurface = DecodeBmp(FEncoded.data(), FEncoded.size()).Pixels;
        FEncoded = std::vector<uint8_t>();
    }
    return FSurface.get();
}

void TBitmap::Clear() {
    FEncoded = std::vector<uint8_t>();
    FSurface.reset();
    FWidth = FHeight = 0;
    FPalette.clear();
    FPixelFormat = pfDevice;
}

void TBitmap::Changed() {
    if (FCanvas) {
        if (Pixels())
            FCanvas->Bind(FSurface.get(), {}, Rect(0, 0, FSurface->w, FSurface->h));
        else
            FCanvas->Unbind();
    }
    NotifyChange();
}
