// Integer values at the limits of int32, from the settings file, through the setters and from a
// stored form description: painting, the mouse and StableSize stay defined, the window keeps a
// size the screen can hold, and an idle window paints nothing.
#include "KorvelFixture.h"

#include <climits>
#include <fstream>

#include "streaming/FormStream.h"

namespace {
struct TLimitKey {
    const char* Key;      // in the settings file
    const char* Property; // in a form description
    void (*Set)(TKorvel*, int);
};

const TLimitKey LimitKeys[] = {
    {"CAPTION_HEIGHT", "Caption_Height", [](TKorvel* K, int V) { K->SetAC(V); }},
    {"CAPTION_HPOS", "Caption_Hpos", [](TKorvel* K, int V) { K->SetATp(V); }},
    {"CAPTION_VPOS", "Caption_Vpos", [](TKorvel* K, int V) { K->SetATv(V); }},
    {"STABLEHEIGHT", "StableHeight", [](TKorvel* K, int V) { K->SetAStableHeight(V); }},
    {"STABLEWIDTH", "StableWidth", [](TKorvel* K, int V) { K->SetAStableWidth(V); }},
    {"ICONLEFT", "IconLeft", [](TKorvel* K, int V) { K->SetAIconLeft(V); }},
    {"ICONTOP", "IconTop", [](TKorvel* K, int V) { K->SetAIconTop(V); }},
    {"IMGCLOSEPOS_RIGHT", "ImgClosePos.Right",
     [](TKorvel* K, int V) { K->ImgClosePos()->SetRight(V); }},
    {"IMGCLOSEPOS_TOP", "ImgClosePos.Top", [](TKorvel* K, int V) { K->ImgClosePos()->SetTop(V); }},
    {"IMGMAXIMIZEPOS_RIGHT", "ImgMaximizePos.Right",
     [](TKorvel* K, int V) { K->ImgMaximizePos()->SetRight(V); }},
    {"IMGMAXIMIZEPOS_TOP", "ImgMaximizePos.Top",
     [](TKorvel* K, int V) { K->ImgMaximizePos()->SetTop(V); }},
    {"IMGMINIMIZEPOS_RIGHT", "ImgMinimizePos.Right",
     [](TKorvel* K, int V) { K->ImgMinimizePos()->SetRight(V); }},
    {"IMGMINIMIZEPOS_TOP", "ImgMinimizePos.Top",
     [](TKorvel* K, int V) { K->ImgMinimizePos()->SetTop(V); }},
};

enum TRoute { rtSettingsFile, rtSetter, rtFormDescription };
const char* const RouteNames[] = {"settings file", "setter", "form description"};
} // namespace

TEST_F(KorvelTest, IntegersAtTheLimitsKeepTheWindowSoundAndIdle) {
    // The demo skin, also copied beside a settings file of the test's own.
    const std::string Skin = std::string(KORVEL_SOURCE_DIR) + "/demo/pak2";
    for (const char* Piece : SkinPieceNames)
        std::filesystem::copy_file(Skin + "/" + Piece + ".bmp",
                                   Dir / (std::string(Piece) + ".bmp"));
    K->SetBitmapDir(Skin);
    K->LoadPositionFromIni();
    Show();
    const int ScreenW = Screen->Width(), ScreenH = Screen->Height();
    for (const TLimitKey& Key : LimitKeys)
        for (const int Value : {INT_MIN, INT_MAX})
            for (const TRoute Route : {rtSettingsFile, rtSetter, rtFormDescription}) {
                SCOPED_TRACE(std::string(Key.Key) + "=" + std::to_string(Value) + " by " +
                             RouteNames[Route]);
                SetClientSize(320, 240);
                switch (Route) {
                case rtSettingsFile:
                    std::ofstream(Dir / "skin.ini", std::ios::binary)
                        << "[SKIN]\n"
                        << Key.Key << "=" << Value << "\n";
                    K->SetBitmapDir(DirPath());
                    K->LoadPositionFromIni();
                    break;
                case rtSetter:
                    Key.Set(K, Value);
                    break;
                case rtFormDescription:
                    ReadComponentText(K, "object TKorvel\n  " + std::string(Key.Property) + " = " +
                                             std::to_string(Value) + "\nend\n");
                    break;
                }
                // The pointer over every part of the window, a press and release in the middle, a
                // resize from the grip, then the stable size.
                Settle();
                const int W = K->Width(), H = K->Height();
                for (const TPoint P : {TPoint{0, 0}, TPoint{W / 2, 0}, TPoint{W - 1, 10},
                                       TPoint{W - 30, 20}, TPoint{W / 2, H / 2}})
                    K->MouseMove(0, P.X, P.Y);
                K->MouseDown(mbLeft, ssLeft, W / 2, H / 2);
                K->MouseUp(mbLeft, 0, W / 2, H / 2);
                K->MouseDown(mbLeft, ssLeft, W - 2, H - 2);
                K->MouseMove(ssLeft, W + 40, H + 30);
                K->MouseUp(mbLeft, 0, W + 40, H + 30);
                K->StableSize();
                Settle();
                EXPECT_LE(Form->ClientWidth(), ScreenW);
                EXPECT_LE(Form->ClientHeight(), ScreenH);
                // Once painted, an untouched window has nothing left to paint.
                Window().ClearPresents();
                Settle();
                EXPECT_TRUE(Window().Presents().empty());
                // Back to the demo skin's own values.
                K->SetBitmapDir(Skin);
                K->LoadPositionFromIni();
                K->SetAStableWidth(0);
                K->SetAStableHeight(0);
            }
}
