/*
 * Finds a rendered glyph through a hash index into a list ordered by last use: a hit moves its
 * entry to the front, a miss renders one there and trims from the back. The index, the list and
 * FBytes change together.
 */
#include "graphics/GlyphCache.h"

const TGlyphImage& TGlyphCache::Get(const TFontFace& Face, uint32_t Index) {
    const TKey Key{&Face, Index};
    auto It = FIndex.find(Key);
    if (It != FIndex.end()) {
        if (It->second != FEntries.begin()) FEntries.splice(FEntries.begin(), FEntries, It->second);
        return FEntries.front().Image;
    }
    FEntries.push_front(TEntry{Key, Face.Render(Index)});
    FIndex.emplace(Key, FEntries.begin());
    FBytes += FEntries.front().Image.Coverage.size();
    Trim();
    return FEntries.front().Image;
}

// The newest glyph always stays, however large it is.
void TGlyphCache::Trim() {
    while (FEntries.size() > 1 && (FEntries.size() > FMaxGlyphs || FBytes > FMaxBytes)) {
        const TEntry& Last = FEntries.back();
        FBytes -= Last.Image.Coverage.size();
        FIndex.erase(Last.Key);
        FEntries.pop_back();
    }
}

// Keys hold the face's address, so glyphs left here after it closes could be served to another
// face opened at that address.
void TGlyphCache::Forget(const TFontFace* Face) {
    for (auto It = FEntries.begin(); It != FEntries.end();) {
        if (It->Key.Face != Face) {
            ++It;
            continue;
        }
        FBytes -= It->Image.Coverage.size();
        FIndex.erase(It->Key);
        It = FEntries.erase(It);
    }
}

void TGlyphCache::Clear() {
    FEntries.clear();
    FIndex.clear();
    FBytes = 0;
}
