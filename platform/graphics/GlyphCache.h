#pragma once
// TGlyphCache: rendered glyphs kept per face (a face is opened at one size) and glyph index, the
// least recently used dropped first once the cache holds MaxGlyphs glyphs or MaxBytes bytes of
// coverage.
#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>

#include "FontFace.h"

class TGlyphCache {
public:
    explicit TGlyphCache(size_t MaxGlyphs = 4096, size_t MaxBytes = size_t(8) << 20)
        : FMaxGlyphs(MaxGlyphs), FMaxBytes(MaxBytes) {}

    // Glyph Index of Face, rendered on first use. The reference holds until the next call.
    const TGlyphImage& Get(const TFontFace& Face, uint32_t Index);
    // Drops every glyph of Face (which is about to close).
    void Forget(const TFontFace* Face);
    void Clear();

    size_t Count() const { return FEntries.size(); }
    size_t Bytes() const { return FBytes; }
    size_t MaxGlyphs() const { return FMaxGlyphs; }
    size_t MaxBytes() const { return FMaxBytes; }

private:
    struct TKey {
        const TFontFace* Face;
        uint32_t Index;
        bool operator==(const TKey&) const = default;
    };
    struct THash {
        size_t operator()(const TKey& K) const {
            return std::hash<const void*>()(K.Face) ^ (size_t(K.Index) * 0x9E3779B97F4A7C15ull);
        }
    };
    struct TEntry {
        TKey Key;
        TGlyphImage Image;
    };
    void Trim();

    size_t FMaxGlyphs, FMaxBytes, FBytes = 0;
    std::list<TEntry> FEntries; // the most recently used first
    std::unordered_map<TKey, std::list<TEntry>::iterator, THash> FIndex;
};
