#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/IniFile.h"

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string Template = ::testing::TempDir() + "korvel_ini_XXXXXX";
        ASSERT_NE(::mkdtemp(Template.data()), nullptr);
        Dir = Template + "/";
    }
    void TearDown() override {
        for (const std::string& F : Files) ::unlink(F.c_str());
        ::rmdir((Dir + "sub").c_str());
        ::rmdir(Dir.c_str());
    }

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
    EXPECT_FALSE(Ini.ValueExists("skin", "Caption"));
    EXPECT_FALSE(Ini.ValueExists("empty", "Caption_Height"));
    EXPECT_EQ(Ini.ReadString("Other", "Caption_Height", "dflt"), "dflt");
}

TEST_F(IniFileTest, LineSyntax) {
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
    const std::string Big = "[S]\nK=1\n" + std::string(TIniFile::MaxFileSize, ';');
    // A named pipe with no writer would block a plain open.
    ASSERT_EQ(::mkfifo((Dir + "pipe.ini").c_str(), 0600), 0);
    Files.push_back(Dir + "pipe.ini");
    const std::string Paths[] = {Dir + "missing.ini", Dir, Write("big.ini", Big), Dir + "pipe.ini"};
    for (const std::string& Path : Paths) {
        SCOPED_TRACE(Path);
        const TIniFile Ini(Path);
        EXPECT_FALSE(Ini.SectionExists("S"));
        EXPECT_EQ(Ini.ReadInteger("S", "K", 5), 5);
        EXPECT_EQ(Ini.ReadString("S", "K", "d"), "d");
    }
    // Just under the limit is read.
    const TIniFile Fits(Write("fits.ini", Big.substr(0, TIniFile::MaxFileSize)));
    EXPECT_EQ(Fits.ReadInteger("S", "K", 5), 1);
}

TEST_F(IniFileTest, BackslashesSeparateDirectories) {
    ASSERT_EQ(::mkdir((Dir + "sub").c_str(), 0700), 0);
    Write("sub/skin.ini", "[S]\nK=4\n");
    const TIniFile Ini(Dir + "sub\\skin.ini");
    EXPECT_EQ(Ini.ReadInteger("S", "K", 0), 4);
    EXPECT_EQ(Ini.FileName(), Dir + "sub\\skin.ini");
}

} // namespace
