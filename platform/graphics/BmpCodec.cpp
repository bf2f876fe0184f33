#include "graphics/BmpCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <unordered_map>

#include "core/Exception.h"
#include "graphics/Pixels.h"

using namespace BmpBytes;

namespace {

constexpr uint32_t BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3, BiAlphaBitfields = 6;
constexpr size_t FileHeaderSize = 14;

[[noreturn]] void Fail(const std::string& Why) {
    throw EInvalidGraphic("Invalid bitmap image: " + Why);
}

int32_t I32(const uint8_t* P) { return static_cast<int32_t>(U32(P)); }

// One colour channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
    uint32_t Mask = 0;
    int Shift = 0, Bits = 0;

    explicit Channel(uint32_t M = 0) : Mask(M) {
        if (M == 0) return;
        Shift = std::countr_zero(M);
        Bits = std::popcount(M);
        // Masks must be one run of bits.
        if ((M >> Shift) != (uint32_t(0xFFFFFFFF) >> (32 - Bits))) Fail("bit-field masks");
    }
    uint32_t operator()(uint32_t P) const {
        if (Bits == 0) return 0;
        const uint32_t V = (P & Mask) >> Shift;
        if (Bits == 8) return V;
        const uint64_t Max = (uint64_t(1) << Bits) - 1;
        return static_cast<uint32_t>((V * uint64_t(255) + Max / 2) / Max);
    }
};

// Everything the header says about the pixels, checked.
struct DibLayout {
    int Width = 0, Height = 0; // Height is the image's own, positive
    bool TopDown = false;
    int Bits = 0;
    uint32_t Compression = BiRgb;
    uint32_t Masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    std::vector<uint32_t> Palette;
    size_t PixelOffset = 0;
    bool WithMask = false; // an icon image's AND mask follows its colour rows
};

uint64_t RowBytes(const DibLayout& L) {
    return (uint64_t(L.Width) * uint64_t(L.Bits) + 31) / 32 * 4;
}
uint64_t MaskRowBytes(const DibLayout& L) { return (uint64_t(L.Width) + 31) / 32 * 4; }

// The name of a coding this reader does not decode, for its error message.
std::string CompressionName(uint32_t Compression, uint32_t HeaderSize) {
    // The 64-byte header's values 3 and 4 mean other codings than the Windows headers'.
    if (HeaderSize == 64 && Compression == 3) return "Huffman 1D compression";
    if (HeaderSize == 64 && Compression == 4) return "RLE24 compression";
    if (Compression == 4) return "JPEG compression";
    if (Compression == 5) return "PNG compression";
    return "compression " + std::to_string(Compression);
}

// Pixel X of a row of 1, 2, 4 or 8-bit indexes, most significant bits first.
uint32_t IndexAt(const uint8_t* Src, size_t X, int Bits) {
    const size_t PerByte = size_t(8 / Bits);
    const int Shift = 8 - Bits * (1 + int(X % PerByte));
    return (Src[X / PerByte] >> Shift) & ((1u << Bits) - 1);
}

void CheckIndexes(const uint8_t* Data, const DibLayout& L) {
    for (int Line = 0; Line < L.Height; ++Line) {
        const uint8_t* Src = Data + L.PixelOffset + RowBytes(L) * uint64_t(Line);
        for (size_t X = 0; X < size_t(L.Width); ++X)
            if (IndexAt(Src, X, L.Bits) >= L.Palette.size()) Fail("palette index out of range");
    }
}

// Walks an RLE stream with every position checked: a run or a delta that leaves the row or the
// image fails, and so does a stream that ends before its end-of-bitmap code. Put(X, Y, Index)
// takes each pixel the stream codes, Y counted from the bottom row.
template <typename TPut>
void WalkRle(const uint8_t* Data, size_t Size, const DibLayout& L, TPut&& Put) {
    const bool Four = L.Compression == BiRle4;
    const int64_t W = L.Width, H = L.Height;
    size_t Pos = L.PixelOffset;
    int64_t X = 0, Y = 0;
    for (;;) {
        if (Size - Pos < 2) Fail("truncated RLE data");
        const uint8_t First = Data[Pos], Second = Data[Pos + 1];
        Pos += 2;
        if (First != 0) {
            if (Y >= H || X + First > W) Fail("RLE run outside the image");
            for (int I = 0; I < First; ++I)
                Put(X++, Y, uint32_t(Four ? (I % 2 == 0 ? Second >> 4 : Second & 0xF) : Second));
            continue;
        }
        switch (Second) {
        case 0: // end of line
            X = 0;
            if (++Y > H) Fail("RLE data past the last row");
            break;
        case 1: // end of bitmap
            return;
        case 2: { // delta
            if (Size - Pos < 2) Fail("truncated RLE data");
            // One that moves nowhere is refused: every other code moves on, which bounds the
            // stream's length by the image's size (BytesNeeded).
            if (Data[Pos] == 0 && Data[Pos + 1] == 0) Fail("RLE delta of nothing");
            X += Data[Pos];
            Y += Data[Pos + 1];
            Pos += 2;
            if (X > W || Y > H) Fail("RLE delta outside the image");
            break;
        }
        default: { // a literal run
            const size_t Count = Second;
            const size_t Bytes = Four ? (Count + 1) / 2 : Count;
            if (Size - Pos < Bytes) Fail("truncated RLE data");
            if (Y >= H || X + int64_t(Count) > W) Fail("RLE run outside the image");
            for (size_t I = 0; I < Count; ++I) {
                const uint8_t B = Data[Pos + (Four ? I / 2 : I)];
                Put(X++, Y, uint32_t(Four ? (I % 2 == 0 ? B >> 4 : B & 0xF) : B));
            }
            Pos += std::min(Size - Pos, (Bytes + 1) & ~size_t(1));
            break;
        }
        }
    }
}

// The whole stream is checked before anything is allocated for its pixels: a short stream may
// claim a large image.
void CheckRle(const uint8_t* Data, size_t Size, const DibLayout& L) {
    WalkRle(Data, Size, L, [&](int64_t, int64_t, uint32_t Index) {
        if (Index >= L.Palette.size()) Fail("palette index out of range");
    });
}

// Parses the DIB header that starts at Start, its masks and its palette: everything before the
// pixels. Size bytes of the file are at hand, of FileSize in all. PixelOffset is where the file
// header says the pixels are, or 0 for a packed DIB, whose pixels follow the palette.
DibLayout ParseDibHeaders(const uint8_t* Data, size_t Size, uint64_t FileSize, size_t Start,
                          size_t PixelOffset, bool IconDib, int64_t MaxPixels) {
    if (Size < Start || Size - Start < 4) Fail("truncated header");
    const uint32_t HeaderSize = U32(Data + Start);
    switch (HeaderSize) {
    case 12:
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124:
        break;
    default:
        Fail("unknown header size " + std::to_string(HeaderSize));
    }
    if (Size - Start < HeaderSize) Fail("truncated header");
    const uint8_t* H = Data + Start;

    DibLayout L;
    int64_t Width = 0, Height = 0;
    uint32_t Planes = 0, ClrUsed = 0;
    size_t EntrySize = 4;
    if (HeaderSize == 12) {
        Width = U16(H + 4);
        Height = U16(H + 6);
        Planes = U16(H + 8);
        L.Bits = U16(H + 10);
        EntrySize = 3;
    } else {
        Width = I32(H + 4);
        Height = I32(H + 8);
        Planes = U16(H + 12);
        L.Bits = U16(H + 14);
        L.Compression = U32(H + 16);
        ClrUsed = U32(H + 32);
    }
    if (Planes != 1) Fail("planes");
    const bool Fields =
        (L.Compression == BiBitfields || L.Compression == BiAlphaBitfields) && HeaderSize != 64;
    const bool Rle = L.Compression == BiRle8 || L.Compression == BiRle4;
    // Before the bit count, which a JPEG or PNG image leaves at 0.
    if (L.Compression != BiRgb && !Rle && !Fields)
        Fail(CompressionName(L.Compression, HeaderSize) + " is not supported");
    switch (L.Bits) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        Fail("bit count " + std::to_string(L.Bits));
    }
    if (L.Compression == BiRle8 && L.Bits != 8) Fail("RLE8 needs 8 bits");
    if (L.Compression == BiRle4 && L.Bits != 4) Fail("RLE4 needs 4 bits");
    if (Fields && L.Bits != 16 && L.Bits != 32) Fail("bit fields need 16 or 32 bits");
    if (IconDib && L.Compression != BiRgb && !Fields) Fail("compressed icon image");

    if (Width <= 0) Fail("width");
    if (Height == 0 || Height == INT32_MIN) Fail("height");
    L.TopDown = Height < 0;
    if (L.TopDown) Height = -Height;
    if (IconDib) {
        // Colour rows and mask rows, bottom-up.
        if (L.TopDown) Fail("top-down icon image");
        Height /= 2;
        if (Height == 0) Fail("height");
    }
    if (Rle && L.TopDown) Fail("top-down RLE image");
    if (Width * Height > std::min(MaxPixels, BmpMaxPixels)) Fail("too many pixels");
    L.Width = static_cast<int>(Width);
    L.Height = static_cast<int>(Height);

    // Headers and palette end where the pixels may begin.
    const size_t Limit = PixelOffset != 0 ? std::min(PixelOffset, Size) : Size;
    size_t Pos = Start + HeaderSize;
    if (Fields) {
        if (HeaderSize == 40) {
            const size_t Count = L.Compression == BiAlphaBitfields ? 4 : 3;
            if (Limit < Pos || Limit - Pos < Count * 4) Fail("truncated bit-field masks");
            for (size_t I = 0; I < Count; ++I) L.Masks[I] = U32(Data + Pos + I * 4);
            Pos += Count * 4;
        } else {
            for (size_t I = 0; I < 3; ++I) L.Masks[I] = U32(H + 40 + I * 4);
            if (HeaderSize >= 56) L.Masks[3] = U32(H + 52);
        }
        if (L.Bits == 16)
            for (uint32_t M : L.Masks)
                if (M > 0xFFFF) Fail("bit-field masks");
    } else if (L.Bits == 16) {
        L.Masks[0] = 0x7C00;
        L.Masks[1] = 0x03E0;
        L.Masks[2] = 0x001F;
    } else if (L.Bits == 32) {
        L.Masks[0] = 0xFF0000;
        L.Masks[1] = 0x00FF00;
        L.Masks[2] = 0x0000FF;
        L.Masks[3] = IconDib ? 0xFF000000 : 0;
    }

    // Fails on a mask that is not one run of bits.
    for (uint32_t M : L.Masks) static_cast<void>(Channel(M));

    if (L.Bits <= 8) {
        const uint32_t Max = 1u << L.Bits;
        uint32_t Count = ClrUsed == 0 ? Max : ClrUsed;
        // An OS/2 v1 header has no colour count: the palette is what fits before the pixels.
        if (HeaderSize == 12 && PixelOffset != 0 && Limit >= Pos)
            Count = static_cast<uint32_t>(std::min<size_t>(Max, (Limit - Pos) / EntrySize));
        if (Count == 0) Fail("no palette");
        if (Count > Max) Fail("palette size");
        if (Limit < Pos || (Limit - Pos) / EntrySize < Count) Fail("palette outside the file");
        L.Palette.resize(Count);
        for (uint32_t I = 0; I < Count; ++I) {
            const uint8_t* E = Data + Pos + I * EntrySize;
            L.Palette[I] = (uint32_t(E[2]) << 16) | (uint32_t(E[1]) << 8) | E[0];
        }
        Pos += Count * EntrySize;
    } else if (PixelOffset == 0 && ClrUsed != 0) {
        // A packed DIB may carry a palette even above 8 bits; it is skipped.
        if (ClrUsed > 256 || Limit < Pos || (Limit - Pos) / 4 < ClrUsed) Fail("palette size");
        Pos += size_t(ClrUsed) * 4;
    }

    if (PixelOffset == 0) {
        L.PixelOffset = Pos;
    } else {
        if (PixelOffset < Pos) Fail("pixel data overlaps the headers");
        L.PixelOffset = PixelOffset;
    }
    if (L.PixelOffset >= FileSize) Fail("pixel data outside the file");
    return L;
}

bool IsRle(const DibLayout& L) { return L.Compression == BiRle8 || L.Compression == BiRle4; }

// The most bytes from the start of a BMP file that its pixels can take. Every code of an RLE
// stream moves on (WalkRle), and none takes more than four bytes for each place it moves, so
// the stream is at most four bytes for each place there is, (W + 1) x (H + 1), and its end code.
uint64_t BytesNeeded(const DibLayout& L) {
    const uint64_t W = uint64_t(L.Width), H = uint64_t(L.Height);
    if (IsRle(L)) return L.PixelOffset + 4 * (W * (H + 1) + H + 2);
    return L.PixelOffset + RowBytes(L) * H;
}

// Checks the pixel data against the headers, so that decoding can trust both.
void CheckPixels(const uint8_t* Data, size_t Size, DibLayout& L, bool IconDib) {
    if (L.PixelOffset >= Size) Fail("pixel data outside the file");
    if (IsRle(L)) {
        CheckRle(Data, Size, L);
        return;
    }
    const uint64_t ColorBytes = RowBytes(L) * uint64_t(L.Height);
    if (ColorBytes > Size - L.PixelOffset) Fail("truncated pixel data");
    if (L.Bits <= 8 && L.Palette.size() < (size_t(1) << L.Bits)) CheckIndexes(Data, L);
    if (IconDib) {
        // A 32-bit image may do without its mask.
        L.WithMask = MaskRowBytes(L) * uint64_t(L.Height) <= Size - L.PixelOffset - ColorBytes;
        if (!L.WithMask && L.Bits != 32) Fail("truncated icon mask");
    }
}

DibLayout ParseDib(const uint8_t* Data, size_t Size, size_t Start, size_t PixelOffset, bool IconDib,
                   int64_t MaxPixels) {
    DibLayout L = ParseDibHeaders(Data, Size, Size, Start, PixelOffset, IconDib, MaxPixels);
    CheckPixels(Data, Size, L, IconDib);
    return L;
}

// The rows are known to lie inside the data and to hold valid indexes (ParseDib checked them).
// Pixels are kept as the file has them: a 32-bit image's fourth byte as its alpha (also when the
// header names no alpha channel: what the image is saved with), the other depths opaque.
void DecodeRows(const uint8_t* Data, const DibLayout& L, TMutablePixelView Out,
                std::vector<uint8_t>* Alpha) {
    const Channel R(L.Masks[0]), G(L.Masks[1]), B(L.Masks[2]), A(L.Masks[3]);
    // The fourth byte as it is: BI_RGB, or bit fields of that layout.
    const bool AsStored = L.Masks[0] == 0xFF0000 && L.Masks[1] == 0xFF00 && L.Masks[2] == 0xFF &&
                          (L.Masks[3] == 0 || L.Masks[3] == 0xFF000000);
    const size_t W = static_cast<size_t>(L.Width);
    for (int Line = 0; Line < L.Height; ++Line) {
        const uint8_t* Src = Data + L.PixelOffset + RowBytes(L) * uint64_t(Line);
        const int Y = L.TopDown ? Line : L.Height - 1 - Line;
        uint32_t* Dst = Out.Row(Y);
        uint8_t* AlphaRow = Alpha != nullptr ? Alpha->data() + size_t(Y) * W : nullptr;
        switch (L.Bits) {
        case 1:
        case 2:
        case 4:
        case 8:
            for (size_t X = 0; X < W; ++X)
                Dst[X] = OpaqueAlpha | L.Palette[IndexAt(Src, X, L.Bits)];
            break;
        case 16:
            for (size_t X = 0; X < W; ++X) {
                const uint32_t P = U16(Src + X * 2);
                Dst[X] = OpaqueAlpha | (R(P) << 16) | (G(P) << 8) | B(P);
            }
            break;
        case 24:
            for (size_t X = 0; X < W; ++X) {
                const uint8_t* P = Src + X * 3;
                Dst[X] = OpaqueAlpha | (uint32_t(P[2]) << 16) | (uint32_t(P[1]) << 8) | P[0];
            }
            break;
        case 32:
            for (size_t X = 0; X < W; ++X) {
                const uint32_t P = U32(Src + X * 4);
                const uint32_t Alpha32 = L.Masks[3] != 0 ? A(P) << 24 : OpaqueAlpha;
                Dst[X] = AsStored ? P : Alpha32 | (R(P) << 16) | (G(P) << 8) | B(P);
                if (AlphaRow != nullptr) AlphaRow[X] = static_cast<uint8_t>(A(P));
            }
            break;
        }
    }
}

// The stream is known to be valid (CheckRle). Pixels it skips take palette entry 0.
void DecodeRle(const uint8_t* Data, size_t Size, const DibLayout& L, TPixelImage& Out) {
    Out.Fill(OpaqueAlpha | L.Palette[0]);
    WalkRle(Data, Size, L, [&](int64_t X, int64_t Y, uint32_t Index) {
        Out.Row(static_cast<int>(L.Height - 1 - Y))[X] = OpaqueAlpha | L.Palette[Index];
    });
}

TPixelFormat FormatOf(const DibLayout& L) {
    switch (L.Bits) {
    case 1:
        return pf1bit;
    case 2:
    case 4:
        return pf4bit;
    case 8:
        return pf8bit;
    case 16:
        if (L.Masks[0] == 0x7C00 && L.Masks[1] == 0x03E0 && L.Masks[2] == 0x001F) return pf15bit;
        if (L.Masks[0] == 0xF800 && L.Masks[1] == 0x07E0 && L.Masks[2] == 0x001F) return pf16bit;
        return pfCustom;
    case 24:
        return pf24bit;
    default:
        return pf32bit;
    }
}

TBmpImage Decode(const uint8_t* Data, size_t Size, const DibLayout& L, bool IconDib) {
    TBmpImage Image;
    Image.Pixels = TPixelImage(L.Width, L.Height);
    const size_t Count = size_t(L.Width) * size_t(L.Height);
    const bool WithAlpha = IconDib && L.Bits == 32 && L.Masks[3] != 0;
    if (WithAlpha) Image.Alpha.assign(Count, 0);
    if (L.Compression == BiRle8 || L.Compression == BiRle4)
        DecodeRle(Data, Size, L, Image.Pixels);
    else
        DecodeRows(Data, L, Image.Pixels.View(), WithAlpha ? &Image.Alpha : nullptr);
    if (WithAlpha &&
        std::all_of(Image.Alpha.begin(), Image.Alpha.end(), [](uint8_t A) { return A == 0; }))
        Image.Alpha.clear();

    if (IconDib) {
        // The AND mask follows the colour rows: one bit a pixel, set where the pixel is not
        // drawn.
        Image.Mask.assign(Count, 0);
        const uint64_t MaskStart = L.PixelOffset + RowBytes(L) * uint64_t(L.Height);
        for (int Line = 0; L.WithMask && Line < L.Height; ++Line) {
            const uint8_t* Src = Data + MaskStart + MaskRowBytes(L) * uint64_t(Line);
            uint8_t* Dst = Image.Mask.data() + size_t(L.Height - 1 - Line) * size_t(L.Width);
            for (int X = 0; X < L.Width; ++X) Dst[X] = (Src[X / 8] >> (7 - X % 8)) & 1;
        }
    }
    Image.Width = L.Width;
    Image.Height = L.Height;
    Image.Format = FormatOf(L);
    if (L.Bits <= 8) Image.Palette = L.Palette;
    return Image;
}

// Size bytes of a file of FileSize bytes are at hand.
DibLayout ParseBmpHeaders(const uint8_t* Data, size_t Size, uint64_t FileSize, int64_t MaxPixels) {
    if (Data == nullptr || Size < FileHeaderSize + 4) Fail("truncated file");
    if (Data[0] != 'B' || Data[1] != 'M') Fail("not a BMP file");
    const uint32_t Stated = U32(Data + 2);
    const uint32_t Offset = U32(Data + 10);
    if (Stated != 0 && Stated > FileSize) Fail("truncated file");
    if (Offset == 0) Fail("pixel data offset");
    return ParseDibHeaders(Data, Size, FileSize, FileHeaderSize, Offset, false, MaxPixels);
}

DibLayout ParseBmp(const uint8_t* Data, size_t Size, int64_t MaxPixels) {
    DibLayout L = ParseBmpHeaders(Data, Size, Size, MaxPixels);
    CheckPixels(Data, Size, L, false);
    return L;
}

} // namespace

namespace BmpBytes {
uint16_t U16(const uint8_t* P) { return static_cast<uint16_t>(P[0] | (P[1] << 8)); }
uint32_t U32(const uint8_t* P) {
    return uint32_t(P[0]) | (uint32_t(P[1]) << 8) | (uint32_t(P[2]) << 16) | (uint32_t(P[3]) << 24);
}
void Put16(std::vector<uint8_t>& Out, uint32_t V) {
    Out.push_back(static_cast<uint8_t>(V));
    Out.push_back(static_cast<uint8_t>(V >> 8));
}
void Put32(std::vector<uint8_t>& Out, uint32_t V) {
    Put16(Out, V & 0xFFFF);
    Put16(Out, V >> 16);
}

} // namespace BmpBytes

TBmpImage DecodeBmp(const uint8_t* Data, size_t Size, int64_t MaxPixels) {
    return Decode(Data, Size, ParseBmp(Data, Size, MaxPixels), false);
}

TBmpImage InspectBmp(const uint8_t* Data, size_t Size, int64_t MaxPixels) {
    const DibLayout L = ParseBmp(Data, Size, MaxPixels);
    TBmpImage Image;
    Image.Width = L.Width;
    Image.Height = L.Height;
    Image.Format = FormatOf(L);
    if (L.Bits <= 8) Image.Palette = L.Palette;
    return Image;
}

uint64_t BmpBytesNeeded(const uint8_t* Head, size_t HeadSize, uint64_t FileSize,
                        int64_t MaxPixels) {
    return std::min(BytesNeeded(ParseBmpHeaders(Head, HeadSize, FileSize, MaxPixels)), FileSize);
}

void StateKeptBmpSize(std::vector<uint8_t>& Kept) {
    if (Kept.size() < FileHeaderSize || Kept[0] != 'B' || Kept[1] != 'M') return;
    if (U32(Kept.data() + 2) <= Kept.size()) return;
    const auto Size = static_cast<uint32_t>(Kept.size());
    for (int I = 0; I < 4; ++I) Kept[size_t(2 + I)] = static_cast<uint8_t>(Size >> (8 * I));
}

TBmpImage DecodeDib(const uint8_t* Data, size_t Size, bool IconDib) {
    if (Data == nullptr) Fail("truncated header");
    const DibLayout L = ParseDib(Data, Size, 0, 0, IconDib, BmpMaxPixels);
    return Decode(Data, Size, L, IconDib);
}

std::vector<uint8_t> EncodeBmp(TPixelView S, TPixelFormat Format,
                               const std::vector<uint32_t>& ImagePalette, uint32_t PixelsPerMetre) {
    std::vector<uint8_t> Out;
    if (S.Empty()) return Out;
    int Bits = 24;
    if (Format == pf32bit) Bits = 32;
    if (Format == pf1bit) Bits = 1;
    if (Format == pf4bit) Bits = 4;
    if (Format == pf8bit) Bits = 8;

    std::vector<uint32_t> Palette;
    if (Bits <= 8) {
        Palette = ImagePalette;
        if (Palette.empty() || Palette.size() > (1u << Bits)) Palette = StandardPalette(Format);
    }
    const uint32_t W = static_cast<uint32_t>(S.Width), H = static_cast<uint32_t>(S.Height);
    const size_t RowBytes = (size_t(W) * size_t(Bits) + 31) / 32 * 4;
    const size_t Offset = FileHeaderSize + 40 + Palette.size() * 4;
    const size_t Total = Offset + RowBytes * H;
    Out.reserve(Total);

    Out.push_back('B');
    Out.push_back('M');
    Put32(Out, static_cast<uint32_t>(Total));
    Put32(Out, 0);
    Put32(Out, static_cast<uint32_t>(Offset));
    Put32(Out, 40);
    Put32(Out, W);
    Put32(Out, H);
    Put16(Out, 1);
    Put16(Out, static_cast<uint32_t>(Bits));
    Put32(Out, BiRgb);
    Put32(Out, static_cast<uint32_t>(RowBytes * H));
    Put32(Out, PixelsPerMetre);
    Put32(Out, PixelsPerMetre);
    Put32(Out, static_cast<uint32_t>(Palette.size()));
    Put32(Out, 0);
    for (uint32_t P : Palette) Put32(Out, P & 0xFFFFFF);

    std::unordered_map<uint32_t, uint8_t> Indexes;
    auto IndexOf = [&](uint32_t Pixel) {
        auto It = Indexes.find(Pixel);
        if (It != Indexes.end()) return It->second;
        const auto I = static_cast<uint8_t>(NearestPaletteIndex(Palette, Pixel));
        Indexes.emplace(Pixel, I);
        return I;
    };

    Out.resize(Total, 0);
    for (uint32_t Line = 0; Line < H; ++Line) {
        const uint32_t* Src = S.Row(static_cast<int>(H - 1 - Line));
        uint8_t* Dst = Out.data() + Offset + RowBytes * Line;
        for (uint32_t X = 0; X < W; ++X) {
            const uint32_t P = Src[X] & 0xFFFFFF;
            switch (Bits) {
            case 32: // the fourth byte too: the pixel's alpha, as it was read
                Dst[X * 4] = static_cast<uint8_t>(P);
                Dst[X * 4 + 1] = static_cast<uint8_t>(P >> 8);
                Dst[X * 4 + 2] = static_cast<uint8_t>(P >> 16);
                Dst[X * 4 + 3] = static_cast<uint8_t>(Src[X] >> 24);
                break;
            case 24:
                Dst[X * 3] = static_cast<uint8_t>(P);
                Dst[X * 3 + 1] = static_cast<uint8_t>(P >> 8);
                Dst[X * 3 + 2] = static_cast<uint8_t>(P >> 16);
                break;
            case 8:
                Dst[X] = IndexOf(P);
                break;
            case 4:
                Dst[X / 2] |= static_cast<uint8_t>(IndexOf(P) << (X % 2 == 0 ? 4 : 0));
                break;
            case 1:
                Dst[X / 8] |= static_cast<uint8_t>(IndexOf(P) << (7 - X % 8));
                break;
            }
        }
    }
    return Out;
}
