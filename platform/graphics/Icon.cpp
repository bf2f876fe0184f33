/*
 * Keeps an icon as a colour bitmap with a byte mask, optional alpha and, when it came from a file
 * of several images, that whole file. Read checks the directory, decodes the best image and passes
 * it to Take, while AssignImageOfSize and ArgbImages decode others later from the kept file,
 * relying on those checks. Whatever replaces the image must also renew or drop the mask, alpha and
 * file, since saving and ArgbImages prefer the file. Read, Take and Clear leave the notification
 * of success to their callers.
 */
#include "graphics/Icon.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Exception.h"
#include "core/PropInfo.h"
#include "graphics/BmpCodec.h"
#include "graphics/PngCodec.h"
#include "graphics/Pixels.h"

using namespace BmpBytes;

namespace {

[[noreturn]] void Fail(const std::string& Why) {
    throw EInvalidGraphic("Invalid icon image: " + Why);
}

constexpr size_t DirHeaderSize = 6, DirEntrySize = 16;

// A side of an image as the directory gives it: 0 stands for 256.
uint32_t EntrySide(uint8_t Stored) { return Stored == 0 ? 256 : Stored; }

// An image of the file: its directory entry, the sides and depth the entry names.
struct TEntry {
    uint32_t Width, Height, Bits;
    const uint8_t* Entry;
};

TEntry EntryAt(const uint8_t* File, int I) {
    const uint8_t* E = File + DirHeaderSize + DirEntrySize * size_t(I);
    return {EntrySide(E[0]), EntrySide(E[1]), U16(E + 6), E};
}

// Decodes one image of the file, a DIB or PNG-coded; the entry lies inside the file.
TBmpImage DecodeImage(const uint8_t* File, const TEntry& E) {
    const uint8_t* Data = File + U32(E.Entry + 12);
    const uint32_t Bytes = U32(E.Entry + 8);
    if (!IsPngData(Data, Bytes)) return DecodeDib(Data, Bytes, true);
    TPngImage Png =
        DecodePng(Data, Bytes, int64_t{TIcon::MaxSide} * TIcon::MaxSide, TIcon::MaxSide);
    TBmpImage Image;
    Image.Width = Png.Width;
    Image.Height = Png.Height;
    Image.Pixels = std::move(Png.Pixels);
    Image.Format = pf32bit;
    // A PNG brings no mask of its own, so no pixel is masked yet; Take derives the mask when there
    // is alpha.
    Image.Mask.assign(size_t(Png.Width) * size_t(Png.Height), 0);
    Image.Alpha = std::move(Png.Alpha);
    return Image;
}

// One image of the icon as ARGB: the alpha where the image has one, else from the mask.
TArgbImage ToArgb(TPixelView S, const std::vector<uint8_t>& Mask,
                  const std::vector<uint8_t>& Alpha) {
    TArgbImage A{S.Width, S.Height, {}};
    const size_t Count = size_t(S.Width) * size_t(S.Height);
    // Alpha or a mask counts only when it has one byte per pixel; with neither, each pixel comes
    // out opaque.
    const bool HasAlpha = Alpha.size() == Count, HasMask = Mask.size() == Count;
    A.Pixels.resize(Count);
    for (int Y = 0; Y < S.Height; ++Y) {
        const uint32_t* Src = S.Row(Y);
        for (int X = 0; X < S.Width; ++X) {
            const size_t I = size_t(Y) * size_t(S.Width) + size_t(X);
            const uint32_t Level = HasAlpha ? Alpha[I] : HasMask && Mask[I] != 0 ? 0 : 255;
            // Level 128 with colour 0x112233 gives 0x80112233. Level 0 drops the colour too, so a
            // hidden pixel is 0.
            A.Pixels[I] = Level == 0 ? 0 : (Level << 24) | (Src[X] & 0xFFFFFFu);
        }
    }
    return A;
}

} // namespace

const TClassInfo& TIcon::StaticClassInfo() {
    static const TClassInfo Info{"TIcon", &TGraphic::StaticClassInfo()};
    return Info;
}

// The bitmap made here is never replaced, only its content, so the methods use FImage without a
// null check.
TIcon::TIcon() : FImage(std::make_unique<TBitmap>()) {}
TIcon::~TIcon() = default;

void TIcon::Assign(TPersistent* Source) {
    if (Source == this) return;
    if (Source == nullptr) {
        Clear();
        NotifyChange();
        return;
    }
    if (auto* I = dynamic_cast<TIcon*>(Source)) {
        FImage->Assign(I->FImage.get());
        FMask = I->FMask;
        FAlpha = I->FAlpha;
        FFile = I->FFile;
        NotifyChange();
        return;
    }
    if (auto* B = dynamic_cast<TBitmap*>(Source)) {
        SetImage(*B);
        return;
    }
    TGraphic::Assign(Source);
}

void TIcon::AssignEnlarged(const TIcon& Source, int Factor) {
    if (&Source == this) return;
    const int W = Source.Width(), H = Source.Height();
    FImage->AssignEnlarged(*Source.FImage, Factor);
    // With Factor 2 a 16 x 16 mask of 256 bytes becomes 32 x 32 with 1024, keeping one byte per
    // enlarged pixel.
    FMask = Factor <= 1 ? Source.FMask : EnlargeBytes(Source.FMask, W, H, Factor);
    FAlpha = Factor <= 1 ? Source.FAlpha : EnlargeBytes(Source.FAlpha, W, H, Factor);
    // An enlarged image is none of the file's.
    FFile = Factor <= 1 ? Source.FFile : std::vector<uint8_t>{};
    NotifyChange();
}

bool TIcon::AssignImageOfSize(const TIcon& Source, int Width, int Height) {
    if (&Source == this || Source.FFile.empty()) return false;
    // The file passed Read: its directory is whole and each image lies inside the file.
    const uint8_t* D = Source.FFile.data();
    std::vector<TEntry> Candidates;
    for (int I = 0, Count = U16(D + 4); I < Count; ++I) {
        const TEntry E = EntryAt(D, I);
        if (int64_t{E.Width} == Width && int64_t{E.Height} == Height) Candidates.push_back(E);
    }
    // Deepest first; the stable sort keeps the file's order among equal depths.
    std::stable_sort(Candidates.begin(), Candidates.end(),
                     [](const TEntry& A, const TEntry& B) { return A.Bits > B.Bits; });
    if (Candidates.size() > MaxSizes) Candidates.resize(MaxSizes);
    for (const TEntry& E : Candidates) {
        TBmpImage Image;
        try {
            Image = DecodeImage(D, E);
        } catch (const EInvalidGraphic&) {
            continue;
        }
        // The directory's sides are only a claim; the decoded image must have them too. Nothing of
        // this icon has changed yet.
        if (Image.Width != Width || Image.Height != Height) continue;
        Take(std::move(Image));
        // A file kept from an earlier load no longer matches the new image, and SaveToStream would
        // write it instead.
        FFile.clear();
        NotifyChange();
        return true;
    }
    return false;
}

void TIcon::AssignTo(TPersistent* Dest) {
    if (auto* B = dynamic_cast<TBitmap*>(Dest)) {
        B->Assign(FImage.get());
        return;
    }
    TGraphic::AssignTo(Dest);
}

int TIcon::Width() const { return FImage->Width(); }
int TIcon::Height() const { return FImage->Height(); }

void TIcon::SetImage(const TBitmap& Image, std::vector<uint8_t> Mask) {
    const size_t Count = Image.Empty() ? 0 : size_t(Image.Width()) * size_t(Image.Height());
    // Checked before anything is assigned, so a wrong mask leaves the icon as it was.
    if (!Mask.empty() && Mask.size() != Count)
        throw EInvalidGraphicOperation("The icon mask does not match the image size");
    FImage->Assign(const_cast<TBitmap*>(&Image));
    FMask = std::move(Mask);
    // An empty mask grows to Count zeros, every pixel drawn; a matching one keeps its size.
    FMask.resize(Count, 0);
    FAlpha.clear();
    FFile.clear();
    NotifyChange();
}

void TIcon::Draw(TCanvas* Canvas, const TRect& Rect) {
    const TPixelView S = FImage->Pixels();
    if (Canvas == nullptr || S.Empty()) return;
    TDrawMode Mode;
    const size_t Count = size_t(S.Width) * size_t(S.Height);
    // The bitmap can be changed through Image, so a mask or alpha of another size is left out
    // rather than read past its end.
    if (FMask.size() == Count) Mode.Mask = FMask.data();
    if (FAlpha.size() == Count) Mode.Alpha = FAlpha.data();
    Canvas->DrawPixels(Rect, S, ::Rect(0, 0, S.Width, S.Height), Mode);
}

void TIcon::LoadFromStream(const std::vector<uint8_t>& Data) {
    if (Read(Data)) FFile = Data;
    NotifyChange();
}

void TIcon::LoadFromStream(std::vector<uint8_t>&& Data) {
    if (Read(Data)) FFile = std::move(Data);
    NotifyChange();
}

bool TIcon::Read(const std::vector<uint8_t>& Data) {
    Clear();
    if (Data.empty()) return false;
    try {
        const uint8_t* D = Data.data();
        const size_t Size = Data.size();
        if (Size < DirHeaderSize) Fail("truncated directory");
        const uint16_t Type = U16(D + 2), Count = U16(D + 4);
        if (U16(D) != 0 || (Type != 1 && Type != 2)) Fail("not an icon file");
        if (Count == 0) Fail("no images");
        // Dividing the room left gives the entries that fit: 38 bytes have room for (38 - 6) / 16
        // = 2, so a Count of 3 fails.
        if ((Size - DirHeaderSize) / DirEntrySize < Count) Fail("truncated directory");

        for (int I = 0; I < Count; ++I) {
            const uint8_t* E = D + DirHeaderSize + DirEntrySize * size_t(I);
            const uint32_t Bytes = U32(E + 8), Offset = U32(E + 12);
            // Offset is tested first so that Size - Offset cannot wrap; adding the two 32-bit
            // values could. Every entry is checked, not just the chosen one, because the kept file
            // is later decoded without further checks.
            if (Offset > Size || Bytes > Size - Offset) Fail("image outside the file");
        }
        // The image nearest the large-icon size (the least difference of the sides), the
        // deepest of those, the first of equals; one that cannot be decoded gives way to the
        // next.
        std::vector<TEntry> Order;
        for (int I = 0; I < Count; ++I) Order.push_back(EntryAt(D, I));
        // A 24 x 24 image is at distance 8 + 8 = 16, while 16 x 16 and 48 x 48 are both at 32 and
        // are told apart by depth.
        auto Distance = [](const TEntry& E) {
            return std::abs(int(E.Width) - LargeSize) + std::abs(int(E.Height) - LargeSize);
        };
        std::stable_sort(Order.begin(), Order.end(), [&](const TEntry& A, const TEntry& B) {
            if (Distance(A) != Distance(B)) return Distance(A) < Distance(B);
            return A.Bits > B.Bits;
        });
        if (Order.size() > MaxSizes) Order.resize(MaxSizes);
        TBmpImage Image;
        std::string FirstError;
        for (const TEntry& E : Order) {
            try {
                Image = DecodeImage(D, E);
                break;
            } catch (const EInvalidGraphic& Error) {
                if (FirstError.empty()) FirstError = Error.Message();
            }
        }
        if (!Image.Pixels) throw EInvalidGraphic(FirstError);

        Take(std::move(Image));
        return Count > 1;
    } catch (...) {
        // The exception skips the caller's NotifyChange, so the now empty icon is announced here.
        Clear();
        NotifyChange();
        throw;
    }
}

// Replaces image, mask and alpha but leaves FFile and the notification to the caller. Where there
// is alpha the mask is rewritten to 1 for alpha 0 and 0 otherwise, so a pixel of alpha 1 still
// counts as drawn; alpha must then have a byte for each mask byte.
void TIcon::Take(TBmpImage&& Image) {
    FImage->SetImage(std::move(Image.Pixels), Image.Format, std::move(Image.Palette));
    FMask = std::move(Image.Mask);
    FAlpha = std::move(Image.Alpha);
    // With alpha, the alpha decides what is drawn.
    if (!FAlpha.empty())
        for (size_t I = 0; I < FMask.size(); ++I) FMask[I] = FAlpha[I] == 0 ? 1 : 0;
}

std::vector<TArgbImage> TIcon::ArgbImages() const {
    std::vector<TArgbImage> Images;
    if (FFile.empty()) {
        if (const TPixelView S = FImage->Pixels()) Images.push_back(ToArgb(S, FMask, FAlpha));
        return Images;
    }
    // The file passed Read: its directory is whole and each image lies inside the file.
    const uint8_t* D = FFile.data();
    std::vector<TEntry> Chosen;
    for (int I = 0, Count = U16(D + 4); I < Count; ++I) {
        const TEntry C = EntryAt(D, I);
        auto Same = std::find_if(Chosen.begin(), Chosen.end(), [&](const TEntry& O) {
            return O.Width == C.Width && O.Height == C.Height;
        });
        // A full list takes no new size but still lets a deeper image replace one chosen; it goes
        // into the same slot, so the sizes stay in order of first appearance.
        if (Same == Chosen.end() && Chosen.size() < MaxSizes)
            Chosen.push_back(C);
        else if (Same != Chosen.end() && C.Bits > Same->Bits)
            *Same = C;
    }
    for (const TEntry& C : Chosen) {
        try {
            const TBmpImage Image = DecodeImage(D, C);
            Images.push_back(ToArgb(Image.Pixels.View(), Image.Mask, Image.Alpha));
        } catch (const EInvalidGraphic&) {
            // Left out; the others still serve.
        }
    }
    return Images;
}

void TIcon::SaveToStream(std::vector<uint8_t>& Data) const {
    // An icon read from a file of several images saves that file as it was read: every size and
    // depth, PNG-coded images and alpha included.
    if (!FFile.empty()) {
        Data = FFile;
        return;
    }
    Data.clear();
    const TPixelView S = FImage->Pixels();
    // An empty icon saves as no bytes, which Read takes back as an empty icon.
    if (S.Empty()) return;
    const uint32_t W = static_cast<uint32_t>(S.Width), H = static_cast<uint32_t>(S.Height);
    // Rows are padded to 4 bytes: at 17 pixels the colours take 51 bytes, stored as 52, and the
    // mask 17 bits, stored as 4 bytes.
    const size_t ColorRow = (size_t(W) * 24 + 31) / 32 * 4, MaskRow = (size_t(W) + 31) / 32 * 4;
    const size_t ImageBytes = 40 + (ColorRow + MaskRow) * H;
    const size_t Offset = DirHeaderSize + DirEntrySize;
    const bool HasMask = FMask.size() == size_t(W) * H;
    auto Masked = [&](uint32_t X, uint32_t Y) { return HasMask && FMask[size_t(Y) * W + X] != 0; };

    Data.reserve(Offset + ImageBytes);
    Put16(Data, 0);
    Put16(Data, 1);
    Put16(Data, 1);
    // 256 does not fit a byte and is stored as 0, as EntrySide reads it; the full sides follow in
    // the DIB header.
    Data.push_back(static_cast<uint8_t>(W >= 256 ? 0 : W));
    Data.push_back(static_cast<uint8_t>(H >= 256 ? 0 : H));
    Data.push_back(0); // colour count
    Data.push_back(0);
    Put16(Data, 1);  // planes
    Put16(Data, 24); // bits
    Put32(Data, static_cast<uint32_t>(ImageBytes));
    Put32(Data, static_cast<uint32_t>(Offset));

    Put32(Data, 40);
    Put32(Data, W);
    // The height counts the colour rows and the mask rows together.
    Put32(Data, H * 2);
    Put16(Data, 1);
    Put16(Data, 24);
    Put32(Data, 0);
    Put32(Data, static_cast<uint32_t>(ImageBytes - 40));
    for (int I = 0; I < 4; ++I) Put32(Data, 0);

    const size_t ColorStart = Data.size();
    const size_t MaskStart = ColorStart + ColorRow * H;
    // The zero fill supplies the row padding, the clear mask bits and the black under masked
    // pixels.
    Data.resize(Offset + ImageBytes, 0);
    for (uint32_t Line = 0; Line < H; ++Line) {
        const uint32_t Y = H - 1 - Line;
        const uint32_t* Src = S.Row(static_cast<int>(Y));
        uint8_t* Color = Data.data() + ColorStart + ColorRow * Line;
        uint8_t* Mask = Data.data() + MaskStart + MaskRow * Line;
        for (uint32_t X = 0; X < W; ++X) {
            // A masked pixel is black in the colour rows, as the format draws it.
            if (Masked(X, Y)) {
                // The leftmost pixel is the top bit: X = 10 sets 0x80 >> 2 = 0x20 in byte 1.
                Mask[X / 8] |= static_cast<uint8_t>(0x80 >> (X % 8));
                continue;
            }
            Color[X * 3] = static_cast<uint8_t>(Src[X]);
            Color[X * 3 + 1] = static_cast<uint8_t>(Src[X] >> 8);
            Color[X * 3 + 2] = static_cast<uint8_t>(Src[X] >> 16);
        }
    }
}

void TIcon::Clear() {
    FImage->Assign(nullptr);
    FMask.clear();
    FAlpha.clear();
    FFile.clear();
}
