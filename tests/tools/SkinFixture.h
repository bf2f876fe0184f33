#pragma once
// A copy of the demo's file skin (its 1x pieces) in a temporary directory, for tests that break
// one thing of it, and korvel-skin to run on it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "component/KorvelFixture.h"
#include "tools/ToolProcess.h"

// The helpers are public so that tables of cases can use them.
class SkinDirTest : public ::testing::Test {
public:
    void SetUp() override {
        Root = std::filesystem::temp_directory_path() /
               ("korvel-skin-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root);
        Skin = Root / "skin";
        // The skin at 1x: a test that breaks a piece hears of that piece alone, not of its 2x
        // piece no longer matching it. CopyScaledPieces adds the pieces drawn for scale 2.
        std::filesystem::create_directories(Skin);
        for (const auto& Entry : std::filesystem::directory_iterator(Pak2()))
            if (Entry.path().filename().string().find('@') == std::string::npos)
                std::filesystem::copy(Entry.path(), Skin / Entry.path().filename());
    }
    void CopyScaledPieces() const {
        for (const auto& Entry : std::filesystem::directory_iterator(Pak2()))
            if (Entry.path().filename().string().find('@') != std::string::npos)
                std::filesystem::copy(Entry.path(), Skin / Entry.path().filename());
    }
    void TearDown() override { std::filesystem::remove_all(Root); }

    static std::filesystem::path Pak2() {
        return std::filesystem::path(KORVEL_SOURCE_DIR) / "demo" / "pak2";
    }
    static ToolProcess::TResult Tool(const std::vector<std::string>& Args,
                                     const std::vector<std::string>& Env = {}) {
        std::vector<std::string> All{KORVEL_SKIN_EXE};
        All.insert(All.end(), Args.begin(), Args.end());
        return ToolProcess::Run(All, Env);
    }

    std::filesystem::path File(const std::string& Name) const { return Skin / Name; }
    void Write(const std::string& Name, const std::string& Text) const {
        std::ofstream(File(Name), std::ios::binary | std::ios::trunc) << Text;
    }
    std::string Read(const std::string& Name) const {
        std::ifstream In(File(Name), std::ios::binary);
        std::ostringstream S;
        S << In.rdbuf();
        return S.str();
    }
    // The piece as the component loads it.
    std::unique_ptr<TBitmap> Piece(const std::string& Name) const {
        auto B = std::make_unique<TBitmap>();
        B->LoadFromFile(File(Name + ".bmp").string());
        return B;
    }
    void SavePiece(const std::string& Name, const TBitmap& B) const {
        SaveBitmap(B, File(Name + ".bmp"));
    }
    // Keeps the top-left W x H pixels of a piece.
    void Crop(const std::string& Name, int W, int H) const {
        auto B = Piece(Name);
        B->SetSize(W, H);
        SavePiece(Name, *B);
    }
    // Sets one line of skin.ini: replaces the line of Key, or adds it at the end.
    void SetSetting(const std::string& Key, const std::string& Value) const {
        std::istringstream In(Read("skin.ini"));
        std::string Text, Line;
        bool Done = false;
        while (std::getline(In, Line)) {
            if (Line.compare(0, Key.size() + 1, Key + "=") == 0) {
                Line = Key + "=" + Value + "\r";
                Done = true;
            }
            Text += Line + "\n";
        }
        if (!Done) Text += Key + "=" + Value + "\r\n";
        Write("skin.ini", Text);
    }
    // The line number of Key's line in skin.ini; 0 when there is none.
    int LineOf(const std::string& Key) const {
        std::istringstream In(Read("skin.ini"));
        std::string Line;
        for (int N = 1; std::getline(In, Line); ++N)
            if (Line.compare(0, Key.size() + 1, Key + "=") == 0) return N;
        return 0;
    }

    std::filesystem::path Root, Skin;
};
