// String helpers: UTF-8 decoding.
#include <gtest/gtest.h>

#include <string>

#include "core/SysUtils.h"

// A malformed sequence costs one U+FFFD per byte, not one per sequence: E2 82 followed by z gives
// two replacements and then z, so the letter that cut the sequence short is still decoded.
TEST(DecodeUtf8, GivesCodePointsAndOneReplacementForEachBadByte) {
    struct TCase {
        const char* Name;
        // A string made from a plain literal ends at the first NUL, so the row with a NUL inside
        // passes its length of 3.
        std::string Text;
        std::u32string Codes;
    } Cases[] = {
        {"empty", "", U""},
        {"ASCII", "Ab1", U"Ab1"},
        {"two bytes", "\xC3\xA9", U"\u00E9"},
        {"three bytes", "\xE2\x82\xAC", U"\u20AC"},
        {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"the last code point", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"past the last code point", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"stray continuation byte",
         "a\x80"
         "b",
         U"a\uFFFDb"},
        {"cut at the end", "a\xE2\x82", U"a\uFFFD\uFFFD"},
        {"cut before a letter", "\xE2\x82z", U"\uFFFD\uFFFDz"},
        {"overlong two bytes", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"lead byte 0xFF",
         "\xFF"
         "a",
         U"\uFFFDa"},
        {"NUL kept", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(DecodeUtf8(C.Text), C.Codes) << C.Name;
        // What decodes cleanly encodes back to the same bytes.
        if (C.Codes.find(U'\uFFFD') != std::u32string::npos) continue;
        // Rows with a replacement were skipped because U+FFFD encodes as its own three bytes, not
        // as the bad ones.
        std::string Back;
        for (const char32_t Code : C.Codes) AppendUtf8(Back, Code);
        EXPECT_EQ(Back, C.Text) << C.Name;
    }
}
