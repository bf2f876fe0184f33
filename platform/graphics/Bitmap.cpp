#include "graphics/Bitmap.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "core/Exception.h"
#include "core/PropInfo.h"
#include "graphics/BmpCodec.h"
#include "graphics/Picture.h"

namespace {

SurfacePtr CopySurface(SDL_Surface* Source) {
    SurfacePtr Copy = CreateSurface(Source->w, Source->h);
    for (int Y = 0; Y < Source->h; ++Y)
        std::memcpy(Row(Copy.get(), Y), Row(Source, Y), size_t(Source->w) * 4);
    return Copy;
}

std::vector<uint32_t> MakeStandardPalette(TPixelFormat Format) {
    static constexpr uint32_t Sixteen[16] = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    switch (Format) {
    case pf1bit:
        return {0x000000, 0xFFFFFF};
    case pf4bit:
        return {std::begin(Sixteen), std::end(Sixteen)};
    case pf8bit: {
        std::vector<uint32_t> P(std::begin(Sixteen), std::end(Sixteen));
        for (uint32_t R = 0; R < 6; ++R)
            for (uint32_t G = 0; G < 6; ++G)
                for (uint32_t B = 0; B < 6; ++B)
                    P.push_back((R * 51) << 16 | (G * 51) << 8 | B * 51);
        for (uint32_t I = 0; I < 24; ++I) P.push_back((8 + I * 10) * 0x010101u);
        return P;
    }
    default:
        return {};
    }
}

} // namespace

const std::vector<uint32_t>& StandardPalette(TPixelFormat Format) {
    static const std::vector<uint32_t> One = MakeStandardPalette(pf1bit),
                                       Four = MakeStandardPalette(pf4bit),
                                       Eight = MakeStandardPalette(pf8bit), None;
    switch (Format) {
    case pf1bit:
        return One;
    case pf4bit:
        return Four;
    case pf8bit:
        return Eight;
    default:
        return None;
    }
}

int NearestPaletteIndex(const std::vector<uint32_t>& Palette, uint32_t Pixel) {
    int Best = 0;
    int64_t BestDistance = INT64_MAX;
    for (size_t I = 0; I < Palette.size(); ++I) {
        const int64_t DR = int64_t((Palette[I] >> 16) & 0xFF) - ((Pixel >> 16) & 0xFF);
        const int64_t DG = int64_t((Palette[I] >> 8) & 0xFF) - ((Pixel >> 8) & 0xFF);
        const int64_t DB = int64_t(Palette[I] & 0xFF) - (Pixel & 0xFF);
        const int64_t D = DR * DR + DG * DG + DB * DB;
        if (D < BestDistance) {
            BestDistance = D;
            Best = static_cast<int>(I);
            if (D == 0) break;
        }
    }
    return Best;
}

const TClassInfo& TBitmap::StaticClassInfo() {
    static const TClassInfo Info{"TBitmap", &TGraphic::StaticClassInfo()};
    return Info;
}

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

void TBitmap::Assign(TPersistent* Source) {
    if (Source == this) return;
    if (auto* P = dynamic_cast<TPicture*>(Source)) {
        Assign(P->Graphic());
        return;
    }
    if (auto* I = dynamic_cast<TIcon*>(Source)) {
        Assign(I->Image());
        return;
    }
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
            return ReadGraphicFile(
                Name, BmpHeadSize, [&](const std::vector<uint8_t>& Head, uint64_t FileSize) {
                    return BmpBytesNeeded(Head.data(), Head.size(), FileSize, MaxPixels);
                });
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

void TBitmap::SaveToStream(std::vector<uint8_t>& Data) const { Data = EncodeBmp(*this); }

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
