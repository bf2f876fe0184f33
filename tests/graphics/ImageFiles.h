#pragma once
// A tiny writer of BMP and ICO files for the tests, independent of the codec under test: every
// header field can be set, so that valid and broken files alike are built in memory.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*MallocHook)(const volatile void*,
                                                                            size_t),
                                                         void (*FreeHook)(const volatile void*));
#endif

namespace ImageFiles {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& B, uint32_t V) {
    B.push_back(uint8_t(V));
    B.push_back(uint8_t(V >> 8));
}
inline void Put32(Bytes& B, uint32_t V) {
    Put16(B, V & 0xFFFF);
    Put16(B, V >> 16);
}
inline void Poke32(Bytes& B, size_t At, uint32_t V) {
    for (int I = 0; I < 4; ++I) B[At + I] = uint8_t(V >> (8 * I));
}
inline void Poke16(Bytes& B, size_t At, uint32_t V) {
    B[At] = uint8_t(V);
    B[At + 1] = uint8_t(V >> 8);
}

// Rows of pixel data as stored: each row from Row(y) for y = 0.. in file order, padded to four
// bytes.
inline Bytes Rows(int Count, const std::function<Bytes(int)>& Row) {
    Bytes Out;
    for (int Y = 0; Y < Count; ++Y) {
        Bytes R = Row(Y);
        while (R.size() % 4 != 0) R.push_back(0);
        Out.insert(Out.end(), R.begin(), R.end());
    }
    return Out;
}

// Indexes packed most significant bits first.
inline Bytes PackIndexes(const std::vector<int>& Indexes, int Bits) {
    Bytes Out((Indexes.size() * size_t(Bits) + 7) / 8, 0);
    for (size_t I = 0; I < Indexes.size(); ++I) {
        const size_t Bit = I * size_t(Bits);
        Out[Bit / 8] |= uint8_t(Indexes[I] << (8 - Bits - int(Bit % 8)));
    }
    return Out;
}

struct Dib {
    uint32_t HeaderSize = 40;
    int32_t Width = 1, Height = 1; // as stored (negative: top-down)
    uint16_t Planes = 1, Bits = 24;
    uint32_t Compression = 0;
    int64_t ClrUsed = -1;          // -1: the palette's size (0 when it is full)
    std::vector<uint32_t> Palette; // 0x00RRGGBB
    std::vector<uint32_t> Masks;   // written after a 40-byte header, inside larger ones
    Bytes Pixels;                  // as stored

    // The header, masks and palette.
    Bytes Header() const {
        Bytes B;
        const uint32_t Used = ClrUsed >= 0 ? uint32_t(ClrUsed)
                              : (Bits <= 8 && Palette.size() == (1u << Bits))
                                  ? 0
                                  : uint32_t(Palette.size());
        Put32(B, HeaderSize);
        if (HeaderSize == 12) {
            Put16(B, uint32_t(Width));
            Put16(B, uint32_t(Height));
            Put16(B, Planes);
            Put16(B, Bits);
        } else {
            Put32(B, uint32_t(Width));
            Put32(B, uint32_t(Height));
            Put16(B, Planes);
            Put16(B, Bits);
            Put32(B, Compression);
            Put32(B, uint32_t(Pixels.size()));
            Put32(B, 2835);
            Put32(B, 2835);
            Put32(B, Used);
            Put32(B, 0);
            while (B.size() < HeaderSize) B.push_back(0);
            for (size_t I = 0; I < Masks.size() && HeaderSize > 40; ++I)
                Poke32(B, 40 + 4 * I, Masks[I]);
        }
        if (HeaderSize == 40)
            for (uint32_t M : Masks) Put32(B, M);
        for (uint32_t P : Palette) {
            B.push_back(uint8_t(P));
            B.push_back(uint8_t(P >> 8));
            B.push_back(uint8_t(P >> 16));
            if (HeaderSize != 12) B.push_back(0);
        }
        return B;
    }

    Bytes Packed() const {
        Bytes B = Header();
        B.insert(B.end(), Pixels.begin(), Pixels.end());
        return B;
    }
};

// A whole BMP file; Offset 0 puts the pixels right after the palette.
inline Bytes BmpFile(const Dib& D, uint32_t Offset = 0) {
    const Bytes Header = D.Header();
    if (Offset == 0) Offset = uint32_t(14 + Header.size());
    Bytes B{'B', 'M'};
    Put32(B, uint32_t(Offset + D.Pixels.size()));
    Put32(B, 0);
    Put32(B, Offset);
    B.insert(B.end(), Header.begin(), Header.end());
    B.resize(Offset, 0);
    B.insert(B.end(), D.Pixels.begin(), D.Pixels.end());
    return B;
}

// An RLE8 file of Width x Height pixels and two colours whose stream skips to the top row by
// deltas, then ends in Tail (by default the end code). It stays small however large the image.
inline Bytes RleSkipFile(int Width, int Height, const Bytes& Tail = {0, 1}) {
    Dib D;
    D.Width = Width;
    D.Height = Height;
    D.Bits = 8;
    D.Compression = 1;
    D.Palette = {0x203040, 0xC0D0E0};
    for (int Y = 0; Y < Height - 1; Y += 255)
        D.Pixels.insert(D.Pixels.end(), {0, 2, 0, uint8_t(std::min(255, Height - 1 - Y))});
    D.Pixels.insert(D.Pixels.end(), Tail.begin(), Tail.end());
    return BmpFile(D);
}

struct IcoImage {
    uint8_t DirWidth = 0, DirHeight = 0; // 0 stands for 256
    uint16_t DirBits = 24;
    Bytes Data; // a packed DIB, or anything else
};

inline Bytes IcoFile(const std::vector<IcoImage>& Images) {
    Bytes B;
    Put16(B, 0);
    Put16(B, 1);
    Put16(B, uint32_t(Images.size()));
    uint32_t Offset = uint32_t(6 + 16 * Images.size());
    for (const IcoImage& I : Images) {
        B.push_back(I.DirWidth);
        B.push_back(I.DirHeight);
        B.push_back(0);
        B.push_back(0);
        Put16(B, 1);
        Put16(B, I.DirBits);
        Put32(B, uint32_t(I.Data.size()));
        Put32(B, Offset);
        Offset += uint32_t(I.Data.size());
    }
    for (const IcoImage& I : Images) B.insert(B.end(), I.Data.begin(), I.Data.end());
    return B;
}

// The largest single allocation made while a watch is active, where the build can see
// allocations (AddressSanitizer builds); elsewhere Supported() is false.
// The bytes this process has read from files so far (the kernel's count, rchar).
inline int64_t ProcessBytesRead() {
    std::ifstream In("/proc/self/io");
    std::string Name;
    int64_t Value = 0;
    while (In >> Name >> Value)
        if (Name == "rchar:") return Value;
    return -1;
}

class AllocationWatch {
public:
    // Also counts the allocations of at least CountFrom bytes.
    explicit AllocationWatch(size_t CountFrom = SIZE_MAX) {
#if defined(__SANITIZE_ADDRESS__)
        static const bool Installed =
            __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
        FSupported = Installed;
#endif
        Largest() = 0;
        Threshold() = CountFrom;
        Counted() = 0;
        Active() = true;
    }
    ~AllocationWatch() { Active() = false; }
    bool Supported() const { return FSupported; }
    size_t LargestAllocation() const { return Largest(); }
    size_t LargeAllocations() const { return Counted(); }

private:
    static size_t& Largest() {
        static size_t V = 0;
        return V;
    }
    static size_t& Threshold() {
        static size_t V = SIZE_MAX;
        return V;
    }
    static size_t& Counted() {
        static size_t V = 0;
        return V;
    }
    static bool& Active() {
        static bool V = false;
        return V;
    }
    static void OnMalloc(const volatile void*, size_t Size) {
        if (!Active()) return;
        if (Size > Largest()) Largest() = Size;
        if (Size >= Threshold()) ++Counted();
    }
    static void OnFree(const volatile void*) {}
    bool FSupported = false;
};

} // namespace ImageFiles
