// The skin settings file of a skin directory.
#include "KorvelFixture.h"

#include <fstream>

namespace {
void WriteIni(const std::filesystem::path& Dir, const std::string& Text) {
    std::ofstream(Dir / "skin.ini", std::ios::binary) << Text;
}
} // namespace

TEST_F(KorvelTest, WithoutASettingsFileNothingChanges) {
    K->SetBitmapDir(DirPath());
    K->LoadPositionFromIni();
    EXPECT_EQ(K->Caption_Height(), CaptionButtonHeight());
    EXPECT_EQ(K->Caption_Hpos(), 20);
    EXPECT_EQ(K->IconLeft(), 0);
    EXPECT_EQ(K->StableWidth(), 0);
    EXPECT_EQ(K->ImgClosePos()->Right(), 23);
}

TEST_F(KorvelTest, EveryKeyIsAppliedAndMissingOnesTakeTheirDefaults) {
    WriteIni(Dir, "[Skin]\r\ncaption_height=30\r\n");
    K->SetBitmapDir(DirPath());
    K->PicClosePos()->SetRight(115);
    K->LoadPositionFromIni();
    EXPECT_EQ(K->Caption_Height(), 30);
    EXPECT_EQ(K->Caption_Hpos(), 0);
    EXPECT_EQ(K->Caption_Vpos(), 0);
    EXPECT_EQ(K->StableHeight(), 600);
    EXPECT_EQ(K->StableWidth(), 800);
    EXPECT_EQ(K->IconLeft(), 600);
    EXPECT_EQ(K->IconTop(), 600);
    EXPECT_FALSE(K->LockSizes());
    for (TButtonPosition* P : {K->ImgClosePos(), K->ImgMaximizePos(), K->ImgMinimizePos()}) {
        EXPECT_EQ(P->Right(), 0);
        EXPECT_EQ(P->Top(), 0);
    }
    // The picture skin's positions are not in the file.
    EXPECT_EQ(K->PicClosePos()->Right(), 115);
    EXPECT_EQ(K->PicMinimizePos()->Right(), 53);
}

TEST_F(KorvelTest, SettingsValuesFollowTheProfileNumberRules) {
    struct {
        const char* Text;
        int Hpos;
        bool Lock;
    } Cases[] = {{"CAPTION_HPOS=0x10\nLOCKSIZE=2", 16, true},
                 {"CAPTION_HPOS=$10\nLOCKSIZE=yes", 16, false},
                 {"CAPTION_HPOS=16px\nLOCKSIZE=1", 0, true},
                 {"CAPTION_HPOS=-3\nLOCKSIZE=0", -3, false}};
    for (const auto& C : Cases) {
        WriteIni(Dir, std::string("[SKIN]\n") + C.Text + "\n");
        K->SetBitmapDir(DirPath());
        K->LoadPositionFromIni();
        EXPECT_EQ(K->Caption_Hpos(), C.Hpos) << C.Text;
        EXPECT_EQ(K->LockSizes(), C.Lock) << C.Text;
    }
}

TEST_F(KorvelTest, TheDemoSkinSettingsPlaceTheButtons) {
    K->SetBitmapDir(std::string(KORVEL_SOURCE_DIR) + "/demo/pak2");
    K->LoadPositionFromIni();
    Show();
    EXPECT_EQ(K->Caption_Height(), 34);
    EXPECT_EQ(K->StableWidth(), 800);
    EXPECT_EQ(K->StableHeight(), 600);
    // Three buttons of one size, side by side, none overlapping, inside the title bar.
    const TRect Min = K->MinimizeRect(), Max = K->MaximizeRect(), Close = K->CloseRect();
    EXPECT_GT(Min.Width(), 10);
    EXPECT_EQ(Min.Width(), Max.Width());
    EXPECT_EQ(Max.Width(), Close.Width());
    EXPECT_LT(Min.Right, Max.Left);
    EXPECT_LT(Max.Right, Close.Left);
    EXPECT_LT(Close.Right, 800);
    EXPECT_LE(Close.Bottom, K->Caption_Height());
}

// The keys are applied one by one in their order; a write that raises stops the rest and keeps
// what was applied before it.
TEST_F(KorvelTest, AWriteThatRaisesStopsTheSettingsAndKeepsTheKeysBeforeIt) {
    WriteIni(Dir, "[SKIN]\nCAPTION_HEIGHT=34\nCAPTION_HPOS=32\nCAPTION_VPOS=8\nSTABLEHEIGHT=480\n"
                  "STABLEWIDTH=640\nICONLEFT=9\n");
    K->SetBitmapDir(DirPath());
    // The third key's repaint fails.
    K->OnPaint = [this](TObject*) {
        if (K->Caption_Vpos() == 8) throw Exception("paint failed");
    };
    EXPECT_THROW(K->LoadPositionFromIni(), Exception);
    EXPECT_EQ(K->Caption_Height(), 34);
    EXPECT_EQ(K->Caption_Hpos(), 32);
    EXPECT_EQ(K->Caption_Vpos(), 8); // stored before its repaint raised
    EXPECT_EQ(K->StableHeight(), 0);
    EXPECT_EQ(K->StableWidth(), 0);
    EXPECT_EQ(K->IconLeft(), 0);
}
