/*
 * Checks what TIniFile makes of files on disk: line syntax, number conversion, text encodings,
 * unreadable paths and the limits on line length, bytes read and memory kept. Each test writes its
 * files into a fresh temporary directory through the fixture, constructs a reader on the path and
 * then asks it for values. Lookups pass a default that the file does not contain, so a missing key
 * can be told from an empty or a refused one. The fixture removes the files afterwards, which
 * works only for those entered in its list.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "NamedPipe.h"
#include "core/IniFile.h"

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in this very string, so the buffer must be
        // writable and the final name is read back from it. The slash added afterwards lets tests
        // append a bare file name.
        std::string Template = ::testing::TempDir() + "korvel_ini_XXXXXX";
        ASSERT_NE(::mkdtemp(Template.data()), nullptr);
        Dir = Template + "/";
    }
    void TearDown() override {
        // Files go before directories, because rmdir removes only empty ones. Then "sub" goes
        // before its parent; where a test made no "sub", that call just fails and is ignored.
        for (const std::string& F : Files) ::unlink(F.c_str());
        ::rmdir((Dir + "sub").c_str());
        ::rmdir(Dir.c_str());
    }

    // Returns the full path, ready for the reader. The stream is a temporary that closes at the
    // end of its statement, so the content is on disk before the path is handed out. A directory
    // inside Name must exist already, since opening a stream creates none.
    std::string Write(const std::string& Name, const std::string& Content) {
        const std::string Path = Dir + Name;
        std::ofstream(Path, std::ios::binary) << Content;
        Files.push_back(Path);
        return Path;
    }

    std::string Dir;
    std::vector<std::string> Files;
};

TEST_F(IniFileTest, SectionsAndKeysMatchWithoutCase) {
    const TIniFile Ini(Write("a.ini", "[Skin]\n"
                                      "Caption_Height=50\n"
                                      "  Spaced Key   =  some value  \n"
                                      "[empty]\n"));
    EXPECT_EQ(Ini.ReadString("SKIN", "caption_height", "-"), "50");
    EXPECT_EQ(Ini.ReadString("skin", "spaced key", "-"), "some value");
    EXPECT_TRUE(Ini.SectionExists("sKiN"));
    EXPECT_TRUE(Ini.SectionExists("Empty"));
    EXPECT_FALSE(Ini.SectionExists("Other"));
    EXPECT_TRUE(Ini.ValueExists("skin", "CAPTION_HEIGHT"));
    // "Caption" is only the start of a stored key, so this shows that whole keys are compared.
    EXPECT_FALSE(Ini.ValueExists("skin", "Caption"));
    EXPECT_FALSE(Ini.ValueExists("empty", "Caption_Height"));
    EXPECT_EQ(Ini.ReadString("Other", "Caption_Height", "dflt"), "dflt");
}

TEST_F(IniFileTest, LineSyntax) {
    // The byte order mark stands before a line that belongs to no section, and that line is
    // dropped. The section name is padded inside its brackets, and the same section is opened a
    // second time further down.
    const TIniFile Ini(Write("b.ini", "\xEF\xBB\xBF"
                                      "orphan=before any section\r\n"
                                      "[ Main ]\r\n"
                                      "; comment=1\r\n"
                                      "# hash=2\r\n"
                                      "Quoted=\"  padded  \"\r\n"
                                      "Single='x'\r\n"
                                      "Mismatched=\"x'\r\n"
                                      "Inner=a \"b\" c\r\n"
                                      "Equals=a=b\r\n"
                                      "Empty=\r\n"
                                      "NoEquals\r\n"
                                      "=no key\r\n"
                                      "Dup=first\r\n"
                                      "dup=second\r\n"
                                      "[Main]\r\n"
                                      "Dup=third\r\n"
                                      "Later=from the second block\r\n"
                                      "Last=no line end"));
    // A line is split at its first equals sign, so "Equals=a=b" gives "a=b". Quotes are removed
    // only as a matching pair around the whole value, and padding inside them survives. For a
    // repeated key the first value wins, even against a later block of the same section, while new
    // keys from that block are added. The "-" results are the default, meaning that no such key
    // was stored.
    const struct {
        const char* Key;
        const char* Expected;
    } Cases[] = {
        {"Quoted", "  padded  "},
        {"Single", "x"},
        {"Mismatched", "\"x'"},
        {"Inner", "a \"b\" c"},
        {"Equals", "a=b"},
        {"Empty", ""},
        {"Dup", "first"},
        {"Later", "from the second block"},
        {"Last", "no line end"},
        {"; comment", "-"},
        {"# hash", "-"},
        {"NoEquals", "-"},
        {"", "-"},
        {"orphan", "-"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Key);
        EXPECT_EQ(Ini.ReadString("main", Case.Key, "-"), Case.Expected);
    }
    // ReadString gave an empty text for this key; the key still counts as present.
    EXPECT_TRUE(Ini.ValueExists("Main", "Empty"));

    // A byte order mark in front of the first section header.
    const TIniFile Bom(Write("bom.ini", "\xEF\xBB\xBF[Bom]\r\nK=1\r\n"));
    EXPECT_TRUE(Bom.SectionExists("Bom"));
    EXPECT_EQ(Bom.ReadInteger("Bom", "K", 0), 1);
}

TEST_F(IniFileTest, IntegerAndBoolValues) {
    const TIniFile Ini(Write("c.ini", "[N]\n"
                                      "Hex0x=0x10\n"
                                      "HexDollar=$10\n"
                                      "Negative=-3\n"
                                      "Plus=+7\n"
                                      "Quoted=\"12\"\n"
                                      "Unit=16px\n"
                                      "AllBits=0xFFFFFFFF\n"
                                      "TooBigHex=0x100000000\n"
                                      "Max=2147483647\n"
                                      "TooBig=2147483648\n"
                                      "Min=-2147483648\n"
                                      "Empty=\n"
                                      "Two=2\n"
                                      "Zero=0\n"
                                      "Yes=yes\n"));
    // The default 999 matches no number in the file, so it marks every value that could not be
    // converted. Quotes are gone before the conversion, which is why "12" in quotes still reads as
    // 12, while "16px" is refused as a whole and not cut to 16.
    const struct {
        const char* Key;
        int Expected;
    } Ints[] = {
        {"Hex0x", 16},       {"HexDollar", 16}, {"Negative", -3},         {"Plus", 7},
        {"Quoted", 12},      {"Unit", 999},     {"AllBits", -1},          {"TooBigHex", 999},
        {"Max", 2147483647}, {"TooBig", 999},   {"Min", -2147483647 - 1}, {"Empty", 999},
        {"Missing", 999},
    };
    for (const auto& Case : Ints) {
        SCOPED_TRACE(Case.Key);
        EXPECT_EQ(Ini.ReadInteger("n", Case.Key, 999), Case.Expected);
    }
    // A value counts as a number: zero is false and any other number tried here is true, -3
    // included. "yes" is no number, so it yields whichever default was passed; it is tried with
    // both to show that.
    const struct {
        const char* Key;
        bool Default, Expected;
    } Bools[] = {
        {"Two", false, true},      {"Negative", false, true}, {"Zero", true, false},
        {"Yes", false, false},     {"Yes", true, true},       {"Missing", true, true},
        {"Missing", false, false}, {"Empty", true, true},
    };
    for (const auto& Case : Bools) {
        SCOPED_TRACE(std::string(Case.Key) + (Case.Default ? " default true" : " default false"));
        EXPECT_EQ(Ini.ReadBool("N", Case.Key, Case.Default), Case.Expected);
    }
}

TEST_F(IniFileTest, UnreadableFilesBehaveAsEmpty) {
    // A named pipe with no writer would block a plain open.
    ASSERT_EQ(::mkfifo((Dir + "pipe.ini").c_str(), 0600), 0);
    // Entered by hand because the pipe was not made through Write(); without this the directory
    // could not be removed.
    Files.push_back(Dir + "pipe.ini");
    // A file that does not exist, a directory in place of a file, and the pipe.
    const std::string Paths[] = {Dir + "missing.ini", Dir, Dir + "pipe.ini"};
    for (const std::string& Path : Paths) {
        SCOPED_TRACE(Path);
        EXPECT_TRUE(NamedPipe::ReturnsWithoutAWriter(Path, [&] {
            const TIniFile Ini(Path);
            EXPECT_FALSE(Ini.SectionExists("S"));
            EXPECT_EQ(Ini.ReadInteger("S", "K", 5), 5);
            EXPECT_EQ(Ini.ReadString("S", "K", "d"), "d");
        }));
    }
}

// The same settings in UTF-16 of both byte orders and in UTF-8, with their byte order marks:
// values come back as UTF-8.
TEST_F(IniFileTest, ReadsUtf16AndUtf8WithAByteOrderMark) {
    const std::u16string Text = u"[Skin]\r\nCaption_Height=30\r\nName=Zmie\u0144 sk\u00F3rk\u0119 "
                                u"\U0001F600\r\nLast=\u0105";
    const std::string Utf8 =
        "[Skin]\r\nCaption_Height=30\r\nName=Zmie\xC5\x84 sk\xC3\xB3rk\xC4\x99 "
        "\xF0\x9F\x98\x80\r\nLast=\xC4\x85";
    // Writes each code unit as two bytes in the order asked for. The mark goes through the same
    // loop, so it comes out as FF FE or FE FF and matches the text behind it.
    auto Utf16 = [&](bool BigEndian) {
        std::string Bytes;
        for (char16_t U : u"\uFEFF" + Text) {
            const char Hi = static_cast<char>(U >> 8), Lo = static_cast<char>(U & 0xFF);
            Bytes += BigEndian ? Hi : Lo;
            Bytes += BigEndian ? Lo : Hi;
        }
        return Bytes;
    };
    // The first case has no mark and must read as UTF-8 all the same.
    const struct {
        const char* Name;
        std::string Content;
    } Cases[] = {
        {"utf8", Utf8},
        {"utf8_bom", "\xEF\xBB\xBF" + Utf8},
        {"utf16le", Utf16(false)},
        {"utf16be", Utf16(true)},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TIniFile Ini(Write(std::string(Case.Name) + ".ini", Case.Content));
        EXPECT_EQ(Ini.ReadInteger("SKIN", "CAPTION_HEIGHT", 0), 30);
        EXPECT_EQ(Ini.ReadString("Skin", "Name", "-"),
                  "Zmie\xC5\x84 sk\xC3\xB3rk\xC4\x99 \xF0\x9F\x98\x80");
        // The last line has no line end, so its final character must not be lost when the file
        // runs out.
        EXPECT_EQ(Ini.ReadString("Skin", "Last", "-"), "\xC4\x85");
    }
}

TEST_F(IniFileTest, Utf16CharactersAcrossReadBoundariesAndBrokenPairs) {
    // Long runs of four-byte characters, one of them shifted by a code unit, so that some
    // character straddles whatever boundary the file is read in.
    const std::u16string Run(20000, u'x');
    std::u16string Emoji;
    // Each character is a surrogate pair in UTF-16, four bytes, and also four bytes in UTF-8, so
    // either value is 40000 bytes long.
    for (int I = 0; I < 10000; ++I) Emoji += u"\U0001F600";
    std::string Expected;
    for (int I = 0; I < 10000; ++I) Expected += "\xF0\x9F\x98\x80";
    // A high surrogate followed by a letter, a lone low surrogate, and an odd last byte.
    const std::u16string Text =
        u"[S]\nA=" + Emoji + u"\nB=y" + Emoji + u"\nC=\xD83Dz\nD=\xDE00\nE=" + Run + u"\nF=1";
    // The little-endian mark; the loop below therefore writes the low byte first.
    std::string Bytes = "\xFF\xFE";
    for (char16_t U : Text) {
        Bytes += static_cast<char>(U & 0xFF);
        Bytes += static_cast<char>(U >> 8);
    }
    // Half a code unit, left over at the very end of the file.
    Bytes += 'G';
    const TIniFile Ini(Write("split.ini", Bytes));
    EXPECT_EQ(Ini.ReadString("S", "A", "-"), Expected);
    EXPECT_EQ(Ini.ReadString("S", "B", "-"), "y" + Expected);
    // The broken half becomes one replacement character, U+FFFD, and the letter after it is kept,
    // not swallowed as the missing partner.
    EXPECT_EQ(Ini.ReadString("S", "C", "-"), "\xEF\xBF\xBDz");
    EXPECT_EQ(Ini.ReadString("S", "D", "-"), "\xEF\xBF\xBD");
    EXPECT_EQ(Ini.ReadString("S", "E", "-"), std::string(20000, 'x'));
    // The odd byte is not dropped silently: it shows up as a replacement character behind the 1.
    EXPECT_EQ(Ini.ReadString("S", "F", "-"), "1\xEF\xBF\xBD");
}

// A line too long to keep is skipped; the keys around it still count however large the file.
TEST_F(IniFileTest, ALongLineIsSkippedAndTheRestKept) {
    const size_t Max = TIniFile::MaxLineLength;
    // "Fits=" is five characters, so this line is exactly Max long; the next one has one character
    // more and is the shortest that must be skipped. The line end does not count.
    const std::string Fits = "Fits=" + std::string(Max - 5, 'f');
    const std::string Over = "Over=" + std::string(Max - 4, 'o');
    const TIniFile Ini(Write("long.ini", "[S]\nBefore=1\n" + Fits + "\n" + Over +
                                             "\nHuge=" + std::string(5 * 1024 * 1024, 'h') +
                                             "\nAfter=2\n[T]\nK=3"));
    EXPECT_EQ(Ini.ReadInteger("S", "Before", 0), 1);
    EXPECT_EQ(Ini.ReadString("S", "Fits", "-"), std::string(Max - 5, 'f'));
    EXPECT_FALSE(Ini.ValueExists("S", "Over"));
    EXPECT_FALSE(Ini.ValueExists("S", "Huge"));
    // Still found in S, so skipping the long lines neither ends the section nor eats the line that
    // follows.
    EXPECT_EQ(Ini.ReadInteger("S", "After", 0), 2);
    EXPECT_EQ(Ini.ReadInteger("T", "K", 0), 3);
}

TEST_F(IniFileTest, ReadingStopsAtTheReadLimit) {
    // A sparse file: the zeros between the lines are one line too long to keep.
    const uint64_t Limit = TIniFile::MaxReadSize;
    const std::string Path = Write("sparse.ini", "[S]\nA=1\n");
    // Opened for reading and writing, since opening for output alone would empty the file and lose
    // the first two lines.
    std::fstream F(Path, std::ios::binary | std::ios::in | std::ios::out);
    // Seven bytes fit before the limit: the line end, "B=2", another line end and "C=". The digit
    // 3 falls just past it. C must then be missing altogether and not show up with an empty value.
    F.seekp(std::streamoff(Limit - 7));
    F << "\nB=2\nC=3\n";
    F.seekp(std::streamoff(Limit + 100));
    F << "\nD=4\n";
    // Closing flushes the stream; the reader opens the file by itself and would otherwise miss
    // what is still buffered.
    F.close();
    const TIniFile Ini(Path);
    EXPECT_EQ(Ini.ReadInteger("S", "A", 0), 1);
    EXPECT_EQ(Ini.ReadInteger("S", "B", 0), 2);
    EXPECT_FALSE(Ini.ValueExists("S", "C")); // cut by the limit
    EXPECT_FALSE(Ini.ValueExists("S", "D"));
}

TEST_F(IniFileTest, KeepsNoMoreThanItsMemoryLimit) {
    // Keys of 60 KiB values until well past the limit: the first ones are kept, and from some
    // key on none is.
    const std::string Value(60 * 1024, 'v');
    // Twenty keys more than the values alone would allow, so the limit is certain to be passed
    // within the loop.
    const int Count = int(TIniFile::MaxKeptSize / Value.size()) + 20;
    // Appended, not "K" + std::to_string(I): GCC 12 at -O2 warns on that (-Wrestrict).
    auto Key = [](int I) { return std::string("K").append(std::to_string(I)); };
    std::string Text = "[S]\n";
    for (int I = 0; I < Count; ++I) Text.append(Key(I)).append("=").append(Value).append("\n");
    const TIniFile Ini(Write("many.ini", Text + "[T]\nLast=1\n"));
    int Kept = 0;
    while (Kept < Count && Ini.ValueExists("S", Key(Kept))) ++Kept;
    // Names and bookkeeping may use up part of the limit. With Count twenty above the plain
    // quotient, this accepts fewer than ten keys lost to such overhead.
    EXPECT_GT(Kept, Count - 30);
    EXPECT_LT(Kept, Count);
    // Nothing may be kept after the first refusal, so the stored keys are an unbroken run from the
    // start of the file.
    for (int I = Kept; I < Count; ++I) EXPECT_FALSE(Ini.ValueExists("S", Key(I)));
    // Even a tiny section is refused once the limit has been met, although it might still have
    // fitted.
    EXPECT_FALSE(Ini.SectionExists("T"));
}

TEST_F(IniFileTest, BackslashesSeparateDirectories) {
    // Has to come before the Write() below, which cannot create the directory.
    ASSERT_EQ(::mkdir((Dir + "sub").c_str(), 0700), 0);
    Write("sub/skin.ini", "[S]\nK=4\n");
    const TIniFile Ini(Dir + "sub\\skin.ini");
    EXPECT_EQ(Ini.ReadInteger("S", "K", 0), 4);
    // The name is reported as it was given, backslash included; only opening the file treats it as
    // a separator.
    EXPECT_EQ(Ini.FileName(), Dir + "sub\\skin.ini");
}

} // namespace
