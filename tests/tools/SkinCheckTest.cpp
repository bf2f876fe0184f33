// korvel-skin check on the demo's skin and on copies of it with one thing broken each.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>

#include "graphics/ImageFiles.h"
#include "tools/SkinFixture.h"

namespace {
// One row of the table. A row passes when a single problem fits File, Code, the line of Key and
// Words together; fits spread over several problems do not count.
struct TBrokenSkin {
    const char* Name;
    // Gets the running test itself, whose helpers change the files of that test's own copy.
    std::function<void(SkinDirTest&)> Break;
    const char* File;  // the file the problem must name
    const char* Code;  // and its kind
    const char* Key;   // for the settings file: the key whose line it must name, or null
    const char* Words; // a part of the message
};
// Cases are named by their name in failure messages.
inline void PrintTo(const TBrokenSkin& Case, std::ostream* Os) { *Os << Case.Name; }

// Paints the pixels of one frame of a strip that have the key colour in another colour.
void PaintOverKey(SkinDirTest& T, const std::string& Name, int Frame, int Frames) {
    auto B = T.Piece(Name);
    // Frame counts from 0. Close.bmp is 78 pixels wide with 3 frames, so W is 26 and frame 1
    // covers columns 26 to 51.
    const int W = B->Width() / Frames;
    for (int Y = 0; Y < B->Height(); ++Y)
        for (int X = Frame * W; X < (Frame + 1) * W; ++X)
            if (B->Canvas()->Pixel(X, Y) == clLime) B->Canvas()->SetPixel(X, Y, clNavy);
    T.SavePiece(Name, *B);
}
// LeftTop as a 32-bit file whose alpha channel carries its shape, as drawing programs save it:
// what the key colour left out is transparent black.
void AlphaShapedCorner(SkinDirTest& T) {
    auto B = T.Piece("LeftTop");
    ImageFiles::Dib D;
    D.Width = B->Width();
    // A negative height tells a BMP reader that the top row comes first, which is the order in
    // which the loop below stores the rows.
    D.Height = -B->Height(); // top-down
    D.Bits = 32;
    for (int Y = 0; Y < B->Height(); ++Y)
        for (int X = 0; X < B->Width(); ++X) {
            // Both colours go through ColorToPixel before they are compared, and the same value
            // then supplies the lower 24 bits of the stored pixel.
            const uint32_t P = ColorToPixel(B->Canvas()->Pixel(X, Y));
            const bool Key = P == ColorToPixel(clLime);
            // A key pixel becomes four zero bytes, so its lime is gone from the file. The others
            // get FF as alpha and keep their colour.
            ImageFiles::Put32(D.Pixels, Key ? 0 : (0xFF000000 | P));
        }
    const ImageFiles::Bytes File = ImageFiles::BmpFile(D);
    // Built from both ends of the byte list, so the zero bytes in the file do not cut it short.
    T.Write("LeftTop.bmp", std::string(File.begin(), File.end()));
}

// LeftTop's key-coloured pixels at the edge of its curve blended with the border, as an
// anti-aliased drawing leaves them.
void AntiAliasedCorner(SkinDirTest& T) {
    auto B = T.Piece("LeftTop");
    TCanvas* C = B->Canvas();
    std::vector<std::pair<int, int>> Fringe;
    // Takes the key pixel directly left of a pixel in another colour. X starts at 1 because X - 1
    // is read.
    for (int Y = 0; Y < B->Height(); ++Y)
        for (int X = 1; X < B->Width(); ++X)
            if (C->Pixel(X - 1, Y) == clLime && C->Pixel(X, Y) != clLime)
                Fringe.push_back({X - 1, Y});
    // RGB(40, 220, 40) is #28DC28, the value that the AntiAliasedCorner row expects in the
    // message.
    for (const auto& [X, Y] : Fringe) C->SetPixel(X, Y, RGB(40, 220, 40));
    T.SavePiece("LeftTop", *B);
}
// The 1x piece Name enlarged Scale times pixel for pixel, saved as Name@Scalex.bmp, then cut to
// W x H (0: as enlarged).
void SaveEnlarged(SkinDirTest& T, const std::string& Name, int Scale, int W = 0, int H = 0) {
    auto One = T.Piece(Name);
    TBitmap Big;
    Big.SetPixelFormat(pf24bit);
    Big.SetSize(One->Width() * Scale, One->Height() * Scale);
    // The integer division repeats each source pixel: at Scale 3 the columns 0 to 2 come from
    // column 0 and 3 to 5 from column 1.
    for (int Y = 0; Y < Big.Height(); ++Y)
        for (int X = 0; X < Big.Width(); ++X)
            Big.Canvas()->SetPixel(X, Y, One->Canvas()->Pixel(X / Scale, Y / Scale));
    // H counts only together with W. CenterTop is 8x34, so Scale 2 with 16 and 60 first makes
    // 16x68 and then drops the last eight rows.
    if (W != 0) Big.SetSize(W, H);
    T.SavePiece(Name + "@" + std::to_string(Scale) + "x", Big);
}
} // namespace

// The sizes, columns and line numbers in the expected messages come from the demo skin, so a
// change to its pieces or settings must be carried over here. Buttons are placed by the distance
// of their left side from the window's right edge. In ButtonsOverlap, 40 puts a 26 pixel wide
// button at columns 760 to 785; in ButtonPastTheRightEdge, 10 is less than the 26 it needs.
// ButtonBelowTheTitleBar puts 22 rows at row 20, so they end at 41, below the 34 rows of the title
// bar.
const TBrokenSkin BrokenSkins[] = {
    // Pieces for higher scales: exactly Scale times their 1x piece, which must be there.
    {"ScaledPieceNarrower",
     [](SkinDirTest& T) {
         // The scaled pieces have to be in the folder before one of them can be cropped.
         T.CopyScaledPieces();
         T.Crop("Close@2x", 154, 44);
     },
     "Close@2x.bmp", "scaled-size", nullptr,
     "is 154x44 pixels, not 2 times Close.bmp's 78x22 (156x44): the component draws Close.bmp "
     "enlarged 2 times in its place at scale 2"},
    {"ScaledPieceOneRowShort",
     [](SkinDirTest& T) {
         T.CopyScaledPieces();
         T.Crop("LeftTop@2x", 48, 67);
     },
     "LeftTop@2x.bmp", "scaled-size", nullptr, "is 48x67 pixels, not 2 times LeftTop.bmp's 24x34"},
    {"OnePieceRedrawnWithoutItsScaledPiece",
     [](SkinDirTest& T) {
         T.CopyScaledPieces();
         T.Crop("Minimize", 75, 22);
     },
     "Minimize@2x.bmp", "scaled-size", nullptr,
     "is 156x44 pixels, not 2 times Minimize.bmp's 75x22 (150x44)"},
    {"ScaledPieceOfTheWrongScale",
     [](SkinDirTest& T) {
         // Twice 24x34 is 48x68. Under the name @3x the same file would have to be 72x102.
         SaveEnlarged(T, "RightTop", 2);
         std::filesystem::rename(T.File("RightTop@2x.bmp"), T.File("RightTop@3x.bmp"));
     },
     "RightTop@3x.bmp", "scaled-size", nullptr,
     "is 48x68 pixels, not 3 times RightTop.bmp's 24x34 (72x102)"},
    {"ScaledPieceWithoutItsOneTimesPiece",
     [](SkinDirTest& T) {
         // The enlarged piece is made from CenterTop.bmp, so it must be saved before that is
         // removed. It is 24x102, and a third of that is the 8x34 which the message proposes.
         SaveEnlarged(T, "CenterTop", 3);
         std::filesystem::remove(T.File("CenterTop.bmp"));
     },
     "CenterTop@3x.bmp", "scaled-alone", nullptr,
     "has no 1x piece CenterTop.bmp: a window at scale 1 has none, and the 3x piece cannot be "
     "measured against it; draw CenterTop.bmp at 8x34"},
    {"ScaledPieceNotABitmap", [](SkinDirTest& T) { T.Write("Background@4x.bmp", "GIF89a"); },
     "Background@4x.bmp", "piece-invalid", nullptr,
     "Invalid bitmap image: truncated file; the component draws Background.bmp enlarged 4 times "
     "in its place at scale 4"},

    {"MissingPiece", [](SkinDirTest& T) { std::filesystem::remove(T.File("LeftTop.bmp")); },
     "LeftTop.bmp", "piece-missing", nullptr, "missing"},
    {"PieceInAnotherCase",
     [](SkinDirTest& T) {
         // Relies on a file system that tells upper and lower case apart, where the piece is then
         // missing under its right name.
         std::filesystem::rename(T.File("RightDown.bmp"), T.File("rightdown.bmp"));
     },
     "RightDown.bmp", "piece-missing", nullptr, "there is rightdown.bmp"},
    {"NotABitmap", [](SkinDirTest& T) { T.Write("Close.bmp", "GIF89a, not a bitmap at all"); },
     "Close.bmp", "piece-invalid", nullptr, "Invalid bitmap image"},
    {"TruncatedBitmap",
     [](SkinDirTest& T) { T.Write("Maximize.bmp", T.Read("Maximize.bmp").substr(0, 300)); },
     "Maximize.bmp", "piece-invalid", nullptr, "Invalid bitmap image"},
    {"EmptyFile", [](SkinDirTest& T) { T.Write("CenterTop.bmp", ""); }, "CenterTop.bmp",
     "piece-invalid", nullptr, "is empty"},
    {"PieceIsADirectory",
     [](SkinDirTest& T) {
         // The file has to go first, as a directory cannot be made under a name that is taken.
         std::filesystem::remove(T.File("Background.bmp"));
         std::filesystem::create_directory(T.File("Background.bmp"));
     },
     "Background.bmp", "piece-unreadable", nullptr, "Not a regular file"},
    {"StripNotWholeFrames", [](SkinDirTest& T) { T.Crop("Minimize", 77, 22); }, "Minimize.bmp",
     "strip-frames", nullptr, "not a whole number of 3 frames"},
    {"MaximizeStripNotSixFrames", [](SkinDirTest& T) { T.Crop("Maximize", 153, 22); },
     "Maximize.bmp", "strip-frames", nullptr, "not a whole number of 6 frames"},
    {"MaximizeStripOfThreeFrames", [](SkinDirTest& T) { T.Crop("Maximize", 78, 22); },
     "Maximize.bmp", "strip-frame-size", nullptr,
     "1/2 of the other buttons' 26; it looks like 3 frames of 26 where 6 are needed"},
    {"AlphaShapedPiece", AlphaShapedCorner, "LeftTop.bmp", "alpha-shape", nullptr,
     "pixels meant to be transparent or partly so are drawn in their own colour"},
    {"AntiAliasedCorner", AntiAliasedCorner, "LeftTop.bmp", "key-near", nullptr,
     "near it but not equal (such as #28DC28"},
    {"StripNarrowerThanItsFrames", [](SkinDirTest& T) { T.Crop("Close", 2, 22); }, "Close.bmp",
     "strip-frames", nullptr, "never drawn"},
    {"FrameWithoutKey", [](SkinDirTest& T) { PaintOverKey(T, "Close", 1, 3); }, "Close.bmp",
     "key-missing", nullptr, "frame 1 (hot) holds no pixel of the key colour #00FF00"},
    {"TitleEdgeLowerThanCorners", [](SkinDirTest& T) { T.Crop("CenterTop", 8, 30); },
     "CenterTop.bmp", "seam", nullptr, "is 30 pixels thick and LeftTop.bmp 34"},
    {"BottomEdgeThickerThanCorners", [](SkinDirTest& T) { T.Crop("CenterDown", 8, 9); },
     "CenterDown.bmp", "seam", nullptr, "RightDown.bmp"},
    {"LeftEdgeWiderThanCorner", [](SkinDirTest& T) { T.Crop("CenterLeft", 8, 8); },
     "CenterLeft.bmp", "seam", nullptr, "LeftDown.bmp"},
    {"RightEdgeNarrowerThanCorner", [](SkinDirTest& T) { T.Crop("CenterRight", 4, 8); },
     "CenterRight.bmp", "seam", nullptr, "is 4 pixels thick and RightDown.bmp 6"},
    {"NoSettingsFile", [](SkinDirTest& T) { std::filesystem::remove(T.File("skin.ini")); },
     "skin.ini", "settings-missing", nullptr, "missing"},
    {"SettingsFileIsADirectory",
     [](SkinDirTest& T) {
         std::filesystem::remove(T.File("skin.ini"));
         std::filesystem::create_directory(T.File("skin.ini"));
     },
     "skin.ini", "settings-unreadable", nullptr, "not a regular file"},
    {"MisspeltKey",
     [](SkinDirTest& T) {
         T.Write("skin.ini", std::regex_replace(T.Read("skin.ini"), std::regex("CAPTION_HEIGHT"),
                                                "CAPTON_HEIGHT"));
     },
     "skin.ini", "key-unknown", "CAPTON_HEIGHT", "did you mean CAPTION_HEIGHT?"},
    {"ControlByteInAKey",
     [](SkinDirTest& T) {
         // The length 9 is given because the text would otherwise end at the null byte and leave
         // just ICON. The message must show that byte as \x00.
         T.Write("skin.ini", std::regex_replace(T.Read("skin.ini"), std::regex("ICONLEFT"),
                                                std::string("ICON\0LEFT", 9)));
     },
     "skin.ini", "key-unknown", nullptr, "unknown key ICON\\x00LEFT; did you mean ICONLEFT?"},
    {"KeyMissing",
     [](SkinDirTest& T) {
         // Removes the whole line with its line end, in either style, so that no empty line or key
         // without a value is left behind.
         T.Write("skin.ini",
                 std::regex_replace(T.Read("skin.ini"), std::regex("ICONTOP=9\r?\n"), ""));
     },
     "skin.ini", "key-missing", nullptr, "ICONTOP is missing: the component uses the default 600"},
    {"MisspeltSection",
     [](SkinDirTest& T) {
         T.Write("skin.ini",
                 std::regex_replace(T.Read("skin.ini"), std::regex("\\[SKIN\\]"), "[SKNI]"));
     },
     "skin.ini", "section-unknown", nullptr, "did you mean [SKIN]?"},
    {"ValueNotANumber", [](SkinDirTest& T) { T.SetSetting("CAPTION_HPOS", "32px"); }, "skin.ini",
     "value-invalid", "CAPTION_HPOS", "CAPTION_HPOS=32px is not a number"},
    {"ValueBeyond32Bits", [](SkinDirTest& T) { T.SetSetting("STABLEWIDTH", "99999999999"); },
     "skin.ini", "value-invalid", "STABLEWIDTH",
     "=99999999999 is too large, out of the 32-bit range"},
    {"NegativeValueBeyond32Bits", [](SkinDirTest& T) { T.SetSetting("ICONLEFT", "-2147483649"); },
     "skin.ini", "value-invalid", "ICONLEFT", "=-2147483649 is too large, out of the 32-bit range"},
    {"HexValueBeyond32Bits", [](SkinDirTest& T) { T.SetSetting("ICONTOP", "0x100000000"); },
     "skin.ini", "value-invalid", "ICONTOP", "=0x100000000 is too large, out of the 32-bit range"},
    {"DollarHexValueBeyond32Bits",
     [](SkinDirTest& T) { T.SetSetting("CAPTION_VPOS", "$FFFFFFFFF"); }, "skin.ini",
     "value-invalid", "CAPTION_VPOS", "=$FFFFFFFFF is too large, out of the 32-bit range"},
    {"HexNotANumber", [](SkinDirTest& T) { T.SetSetting("CAPTION_VPOS", "0x1G"); }, "skin.ini",
     "value-invalid", "CAPTION_VPOS", "=0x1G is not a number"},
    {"ValueAboveTheKeysRange", [](SkinDirTest& T) { T.SetSetting("STABLEHEIGHT", "40000"); },
     "skin.ini", "value-range", "STABLEHEIGHT", "=40000 is too large, out of range (1 to 32767)"},
    {"EmptyValue", [](SkinDirTest& T) { T.SetSetting("ICONLEFT", ""); }, "skin.ini",
     "value-invalid", "ICONLEFT", "has no value"},
    {"ZeroStableWidth", [](SkinDirTest& T) { T.SetSetting("STABLEWIDTH", "0"); }, "skin.ini",
     "value-range", "STABLEWIDTH", "=0 is too small, out of range (1 to 32767)"},
    {"LockSizeTwo", [](SkinDirTest& T) { T.SetSetting("LOCKSIZE", "2"); }, "skin.ini",
     "value-range", "LOCKSIZE", "out of range (0 to 1)"},
    {"DuplicateKey",
     [](SkinDirTest& T) { T.Write("skin.ini", T.Read("skin.ini") + "ICONLEFT=40\r\n"); },
     "skin.ini", "key-duplicate", nullptr, "uses the value on line 7"},
    {"LineWithoutEquals",
     [](SkinDirTest& T) { T.Write("skin.ini", T.Read("skin.ini") + "LOCKSIZE 1\r\n"); }, "skin.ini",
     "line-syntax", nullptr, "is not a KEY=value line"},
    {"KeyBeforeAnySection",
     [](SkinDirTest& T) { T.Write("skin.ini", "CAPTION_HEIGHT=34\r\n" + T.Read("skin.ini")); },
     "skin.ini", "line-syntax", nullptr, "before any section"},
    {"ButtonBelowTheTitleBar", [](SkinDirTest& T) { T.SetSetting("IMGCLOSEPOS_TOP", "20"); },
     "skin.ini", "button-outside", "IMGCLOSEPOS_TOP",
     "covers rows 20 to 41, outside the title bar"},
    {"ButtonPastTheRightEdge", [](SkinDirTest& T) { T.SetSetting("IMGCLOSEPOS_RIGHT", "10"); },
     "skin.ini", "button-outside", "IMGCLOSEPOS_RIGHT", "runs past the window's right edge"},
    {"ButtonLeftOfTheWindow", [](SkinDirTest& T) { T.SetSetting("IMGMINIMIZEPOS_RIGHT", "900"); },
     "skin.ini", "button-outside", "IMGMINIMIZEPOS_RIGHT", "lies left of the window"},
    {"ButtonsOverlap", [](SkinDirTest& T) { T.SetSetting("IMGMAXIMIZEPOS_RIGHT", "40"); },
     "skin.ini", "buttons-overlap", nullptr, "IMGMAXIMIZEPOS_RIGHT=40, columns 760 to 785"},
    {"CaptionBelowTheTitleBar", [](SkinDirTest& T) { T.SetSetting("CAPTION_VPOS", "40"); },
     "skin.ini", "caption-outside", "CAPTION_VPOS", "starts at row 40"},
    {"IconLeftOfTheWindow", [](SkinDirTest& T) { T.SetSetting("ICONLEFT", "-5"); }, "skin.ini",
     "icon-outside", "ICONLEFT", "starts at column -5"},
    {"TitleBarHeightNotThePieces", [](SkinDirTest& T) { T.SetSetting("CAPTION_HEIGHT", "40"); },
     "skin.ini", "caption-height", "CAPTION_HEIGHT", "drawn 34 pixels high"},
    {"WindowNarrowerThanItsCorners", [](SkinDirTest& T) { T.SetSetting("STABLEWIDTH", "40"); },
     "skin.ini", "window-too-small", "STABLEWIDTH", "(24 + 24)"},
};

// Adds the table row to the plain fixture. Each row runs as a test of its own with a new fixture,
// so the damage of one does not reach the next.
class SkinCheckBroken : public SkinDirTest, public ::testing::WithParamInterface<TBrokenSkin> {};

// Runs the check twice on the same damaged folder, once for the JSON and once for the text, and
// expects both to point at the same place.
TEST_P(SkinCheckBroken, NamesTheFileAndTheProblem) {
    const TBrokenSkin& Case = GetParam();
    Case.Break(*this);
    // Looked up after Break, because a row may move the lines or bring in the key it names, as
    // MisspeltKey does with CAPTON_HEIGHT. 0 means that the line is not compared.
    const int Line = Case.Key != nullptr ? LineOf(Case.Key) : 0;
    const auto R = Tool({"check", Skin.string(), "--json"});
    // Status 1 stands for a check that found problems. Stopping here shows the tool's output in
    // place of a parse error.
    ASSERT_EQ(R.Status, 1) << R.Out << R.Err;
    const auto Doc = nlohmann::json::parse(R.Out);
    EXPECT_FALSE(Doc["clean"].get<bool>());
    bool Found = false;
    for (const auto& P : Doc["problems"]) {
        // A problem can concern two files, as a seam between an edge and a corner does. The row's
        // file may then stand in the related list, which is walked only if it is an array.
        const bool Names = P["file"] == Case.File || (P["related"].is_array() && [&] {
                               for (const auto& F : P["related"])
                                   if (F == Case.File) return true;
                               return false;
                           }());
        if (!Names || P["code"] != Case.Code) continue;
        if (Line != 0 && P.value("line", 0) != Line) continue;
        // The message is compared last and in part, so a row fixes just the words that matter to
        // it.
        if (P["message"].get<std::string>().find(Case.Words) == std::string::npos) continue;
        Found = true;
    }
    EXPECT_TRUE(Found) << "no " << Case.Code << " problem naming " << Case.File
                       << (Line != 0 ? " on line " + std::to_string(Line) : std::string())
                       << " with \"" << Case.Words << "\" in:\n"
                       << R.Out;
    // The lines for people name the same file.
    const auto Text = Tool({"check", Skin.string()});
    EXPECT_EQ(Text.Status, 1);
    // With a line the text reads path:line: and without one path: alone. For rows without a Key
    // the shorter form matches both.
    const std::string Where = (Skin / Case.File).string() +
                              (Line != 0 ? ":" + std::to_string(Line) + ":" : std::string(":"));
    EXPECT_NE(Text.Out.find(Where), std::string::npos) << Where << " not in:\n" << Text.Out;
    // Paths are native, and no byte of a file reaches the terminal raw.
    EXPECT_EQ(Text.Out.find(Skin.string() + "\\"), std::string::npos) << Text.Out;
    EXPECT_TRUE(std::none_of(Text.Out.begin(), Text.Out.end(), [](char C) {
        // The cast matters where char is signed: a UTF-8 byte above 7F would be negative there and
        // count as a control character.
        return (static_cast<unsigned char>(C) < 0x20 && C != '\n') || C == 0x7F;
    })) << Text.Out;
}

// The row's name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(BrokenSkins, SkinCheckBroken, ::testing::ValuesIn(BrokenSkins),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Runs on the demo's own folder, not on the copy that other tests change. The text is compared
// whole, so a stray extra line would fail too.
TEST_F(SkinDirTest, TheDemoSkinIsClean) {
    const auto Json = Tool({"check", Pak2().string(), "--json"});
    EXPECT_EQ(Json.Status, 0) << Json.Out << Json.Err;
    const auto Doc = nlohmann::json::parse(Json.Out);
    EXPECT_TRUE(Doc["clean"].get<bool>());
    EXPECT_EQ(Doc["directory"], Pak2().string());
    EXPECT_TRUE(Doc["problems"].empty()) << Json.Out;

    const auto Text = Tool({"check", Pak2().string()});
    EXPECT_EQ(Text.Status, 0);
    EXPECT_EQ(Text.Out, Pak2().string() + ": clean, no problems found\n");
    EXPECT_EQ(Text.Err, "");
}

TEST_F(SkinDirTest, PiecesOfEveryScaleThatFitTheirOneTimesPieceAreClean) {
    CopyScaledPieces(); // the demo's own, drawn at 2x
    // Enlarged straight from the 1x pieces, so the sizes are exact multiples and must bring no
    // finding.
    SaveEnlarged(*this, "LeftTop", 3);
    SaveEnlarged(*this, "Maximize", 4);
    // Files the component does not read as scaled pieces are no concern of the check.
    std::filesystem::copy(File("Close@2x.bmp"), File("Close@5x.bmp"));
    // Both copies are 156x44. Read as scaled pieces they would be reported, since 5 times 78x22 is
    // 390x110 and 3 times is 234x66; the clean result shows that they were passed over.
    std::filesystem::copy(File("Close@2x.bmp"), File("close@3x.bmp"));
    const auto R = Tool({"check", Skin.string()});
    EXPECT_EQ(R.Status, 0) << R.Out;
    EXPECT_EQ(R.Out, Skin.string() + ": clean, no problems found\n");
}

TEST_F(SkinDirTest, AScaledPieceIsToldRightAfterItsOneTimesPiece) {
    std::filesystem::remove(File("LeftTop.bmp"));
    // 16x60 where twice CenterTop.bmp is 16x68: a wrong scaled piece beside a 1x piece that is in
    // order.
    SaveEnlarged(*this, "CenterTop", 2, 16, 60);
    // LeftTop.bmp is gone, so this file is reported for standing alone; its size, which is that of
    // Close.bmp, has nothing to be compared with.
    std::filesystem::copy(File("Close.bmp"), File("LeftTop@2x.bmp"));
    // Made before the crop: it is 234 wide, and after Close.bmp has shrunk to 77 it would have to
    // be 231. One crop thus gives two findings, one on each file.
    SaveEnlarged(*this, "Close", 3);
    Crop("Close", 77, 22);
    const auto Doc = nlohmann::json::parse(Tool({"check", Skin.string(), "--json"}).Out);
    std::vector<std::string> Seen;
    for (const auto& P : Doc["problems"])
        Seen.push_back(P["file"].get<std::string>() + ":" + P["code"].get<std::string>());
    EXPECT_EQ(Seen,
              (std::vector<std::string>{"LeftTop.bmp:piece-missing", "LeftTop@2x.bmp:scaled-alone",
                                        "CenterTop@2x.bmp:scaled-size", "Close.bmp:strip-frames",
                                        "Close@3x.bmp:scaled-size"}))
        << Doc.dump(1);
}

TEST_F(SkinDirTest, TheKeyColourIsTheHostsChoice) {
    // The demo's strips leave lime out; for a host keyed on magenta every frame is bare.
    const auto R = Tool({"check", Skin.string(), "--json", "--key", "#FF00FF"});
    EXPECT_EQ(R.Status, 1);
    const auto Doc = nlohmann::json::parse(R.Out);
    std::vector<std::string> Bare;
    // Only the missing key matters here, so other findings that the changed key may bring are left
    // aside. The three strips are expected, not the border pieces.
    for (const auto& P : Doc["problems"])
        if (P["code"] == "key-missing") Bare.push_back(P["file"]);
    EXPECT_EQ(Bare, (std::vector<std::string>{"Minimize.bmp", "Maximize.bmp", "Close.bmp"}));
    // The key may also be given by colour name. Lime is what the demo is drawn for, so the same
    // folder is clean again.
    EXPECT_EQ(Tool({"check", Skin.string(), "--key", "clLime"}).Status, 0);
}

TEST_F(SkinDirTest, SeveralProblemsAreAllReportedInFileOrder) {
    std::filesystem::remove(File("LeftTop.bmp"));
    Crop("Close", 77, 22);
    SetSetting("CAPTION_HPOS", "x");
    SetSetting("LOCKSIZE", "7");
    SetSetting("CAPTION_HEIGHT", "40"); // found with the pieces, told at its line
    Write("skin.ini", Read("skin.ini") + "ICONTOPP=9\r\n");
    const auto R = Tool({"check", Skin.string(), "--json"});
    const auto Doc = nlohmann::json::parse(R.Out);
    std::vector<std::string> Seen;
    // Problems of a piece have no line and show as 0 in the list.
    for (const auto& P : Doc["problems"])
        Seen.push_back(P["file"].get<std::string>() + ":" + std::to_string(P.value("line", 0)) +
                       ":" + P["code"].get<std::string>());
    EXPECT_EQ(Seen,
              (std::vector<std::string>{"LeftTop.bmp:0:piece-missing", "Close.bmp:0:strip-frames",
                                        "skin.ini:2:caption-height", "skin.ini:3:value-invalid",
                                        "skin.ini:9:value-range", "skin.ini:16:key-unknown"}));
}

TEST_F(SkinDirTest, OneBadValueIsToldOnceWithWhatFollowsFromIt) {
    // A window 0 wide puts both corner pairs, the three buttons, the caption and the icon
    // outside it: seven findings that all come from one value.
    SetSetting("STABLEWIDTH", "0");
    const auto R = Tool({"check", Skin.string(), "--json"});
    EXPECT_EQ(R.Status, 1);
    const auto Doc = nlohmann::json::parse(R.Out);
    // Ends the test here if the count is wrong, since the first entry is read next.
    ASSERT_EQ(Doc["problems"].size(), 1u) << R.Out;
    const auto& P = Doc["problems"][0];
    EXPECT_EQ(P["code"], "value-range");
    EXPECT_EQ(P["line"], LineOf("STABLEWIDTH"));
    // The bracketed counts add up to the seven: three buttons, caption, icon and two corner pairs.
    // A kind that occurs once has no number.
    EXPECT_NE(P["message"].get<std::string>().find(
                  "7 more findings follow from this value and are left out until it is mended: "
                  "button-outside (3), caption-outside, icon-outside, window-too-small (2)"),
              std::string::npos)
        << P["message"];
}

TEST_F(SkinDirTest, AFolderThatCannotBeReadIsTheOneFinding) {
    // The target is a relative name, looked up beside the link, so the link leads to itself and
    // opening it fails after too many steps.
    std::filesystem::create_symlink("loop", Root / "loop");
    // Three different reasons, each with the system's own wording: nothing there, a link that
    // never ends, and a file where a folder is needed.
    const std::pair<std::filesystem::path, const char*> Folders[] = {
        {Root / "nowhere", "No such file or directory"},
        {Root / "loop", "Too many levels of symbolic links"},
        {File("skin.ini"), "Not a directory"}};
    for (const auto& [Folder, Why] : Folders) {
        SCOPED_TRACE(Folder);
        const auto R = Tool({"check", Folder.string()});
        EXPECT_EQ(R.Status, 1) << R.Err;
        // The whole output is fixed: one finding with its reason, then the count. The missing
        // pieces and settings must not be listed as well.
        EXPECT_EQ(R.Out, Folder.string() + ": cannot read the skin folder: " + Why +
                             "; every piece stays empty\n" + Folder.string() + ": 1 problem\n");
        EXPECT_EQ(R.Err, "");
        const auto Doc = nlohmann::json::parse(Tool({"check", Folder.string(), "--json"}).Out);
        ASSERT_EQ(Doc["problems"].size(), 1u);
        EXPECT_EQ(Doc["problems"][0]["code"], "folder-unreadable");
    }
}

TEST_F(SkinDirTest, RenderTellsCheckFindingsOfABrokenSkin) {
    const std::string Png = (Root / "w.png").string();
    // The sound skin goes first, to show that a render without findings leaves the error output
    // empty.
    const auto Clean = Tool({"render", Skin.string(), "-o", Png});
    EXPECT_EQ(Clean.Status, 0) << Clean.Err;
    EXPECT_EQ(Clean.Err, "");
    Crop("Minimize", 77, 22);
    const auto Broken = Tool({"render", Skin.string(), "-o", Png});
    EXPECT_EQ(Broken.Status, 0) << "the window is drawn all the same";
    EXPECT_TRUE(std::filesystem::exists(Png));
    // The findings must be word for word those of check, but on the error output, while the status
    // stays 0 because they do not stop the drawing.
    EXPECT_EQ(Broken.Err, Tool({"check", Skin.string()}).Out);
    EXPECT_NE(Broken.Err.find((Skin / "Minimize.bmp").string() + ": is 77 pixels wide"),
              std::string::npos)
        << Broken.Err;
}

TEST_F(SkinDirTest, ASettingsFileWithAByteOrderMarkIsReadAsTheComponentReadsIt) {
    std::ifstream In(Skin / "skin.ini", std::ios::binary);
    std::string Ascii((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    // The leading line end closes a last line that may have none; if there was one already, an
    // empty line comes in between. The count below holds either way.
    Ascii += "\nCAPTON_HPOS=3\n";
    // The text now ends with the misspelt line and its line end, so the number of line ends is the
    // number of that line.
    const int Misspelt = int(std::count(Ascii.begin(), Ascii.end(), '\n'));
    std::string Utf16Le = "\xFF\xFE";
    // Each ASCII character becomes its own byte followed by a zero byte, low byte first. This
    // holds for plain ASCII, which the settings file must therefore be.
    for (char C : Ascii) Utf16Le += std::string{C, '\0'};
    for (const std::string& Coded : {"\xEF\xBB\xBF" + Ascii, Utf16Le}) {
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before the tool reads it.
        std::ofstream(Skin / "skin.ini", std::ios::binary | std::ios::trunc) << Coded;
        const auto R = Tool({"check", Skin.string()});
        EXPECT_EQ(R.Status, 1) << R.Out << R.Err;
        // The right line number shows that the mark and the zero bytes neither add lines nor end
        // up in the key's name.
        EXPECT_NE(R.Out.find("skin.ini:" + std::to_string(Misspelt) + ": unknown key CAPTON_HPOS"),
                  std::string::npos)
            << R.Out;
    }
}

TEST_F(SkinDirTest, AMisspeltKeyIsToldOnceWithWhatFollowsFromIt) {
    // IMGCLOSEPOS_RIGHT misspelt: the key is missing, its default 0 puts the close button past
    // the window's right edge. Both are told with the slip.
    Write("skin.ini", std::regex_replace(Read("skin.ini"), std::regex("IMGCLOSEPOS_RIGHT"),
                                         "IMGCLOSEPOS_RIGTH"));
    const auto R = Tool({"check", Skin.string(), "--json"});
    EXPECT_EQ(R.Status, 1);
    const auto Doc = nlohmann::json::parse(R.Out);
    ASSERT_EQ(Doc["problems"].size(), 1u) << R.Out;
    const auto& P = Doc["problems"][0];
    EXPECT_EQ(P["code"], "key-unknown");
    // The finding stands at the misspelt line itself, the place where the user has to change
    // something.
    EXPECT_EQ(P["line"], LineOf("IMGCLOSEPOS_RIGTH"));
    EXPECT_EQ(P["message"],
              "unknown key IMGCLOSEPOS_RIGTH; did you mean IMGCLOSEPOS_RIGHT?; 2 more findings "
              "follow from this slip and are left out until it is mended: button-outside, "
              "key-missing");

    // With the key also set rightly, the slip is only an unknown key.
    Write("skin.ini", Read("skin.ini") + "IMGCLOSEPOS_RIGHT=32\r\n");
    // Both consequences are gone now, as the key has a value again, and the message must end after
    // the suggestion.
    const auto Set = nlohmann::json::parse(Tool({"check", Skin.string(), "--json"}).Out);
    ASSERT_EQ(Set["problems"].size(), 1u) << Set.dump(1);
    EXPECT_EQ(Set["problems"][0]["message"],
              "unknown key IMGCLOSEPOS_RIGTH; did you mean IMGCLOSEPOS_RIGHT?");
}

TEST_F(SkinDirTest, KeyNearCountsTheBlendsOfAnEdgeNotAFillBeyondItsOutline) {
    // LeftTop: the key above a diagonal, then (Edge) a one-pixel line along it, then a solid
    // fill near the key's green. The fill meets the key only at the corners of the line's
    // steps; an anti-aliased line is itself the blend of the key and the fill.
    const TColor Fill = RGB(0, 180, 0);
    // Blends serves as a yes or no: above 0, one key-near finding is expected, and its pixel count
    // is checked below.
    struct TCase {
        const char* Name;
        TColor Edge;
        int64_t Blends; // key-near pixels; 0: no finding
    };
    // 218 lies halfway between the key's green 255 and the fill's 180, as a blend of the two
    // would. 90 lies below both, so that line is an outline in a colour of its own although it is
    // green.
    const TCase Cases[] = {
        {"a black outline", clBlack, 0},
        {"a dark green outline", RGB(0, 90, 0), 0},
        {"an anti-aliased edge", RGB(0, 218, 0), 1},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto B = Piece("LeftTop");
        // Every pixel is painted again, so nothing of the previous case or of the demo's drawing
        // is left in the piece.
        for (int Y = 0; Y < B->Height(); ++Y)
            for (int X = 0; X < B->Width(); ++X) {
                // D is the same along each diagonal that runs down to the left. Below 10 is key
                // colour, 10 is the line and above it is fill. The line takes X from 0 to 10,
                // which makes 11 pixels in a piece of 24x34.
                const int D = X + Y;
                B->Canvas()->SetPixel(X, Y, D < 10 ? clLime : D == 10 ? C.Edge : Fill);
            }
        SavePiece("LeftTop", *B);
        const auto Doc = nlohmann::json::parse(Tool({"check", Skin.string(), "--json"}).Out);
        std::vector<std::string> Near;
        for (const auto& P : Doc["problems"])
            if (P["code"] == "key-near") Near.push_back(P["message"]);
        if (C.Blends == 0) {
            EXPECT_TRUE(Near.empty()) << Doc.dump(1);
            continue;
        }
        ASSERT_EQ(Near.size(), 1u) << Doc.dump(1);
        // The eleven pixels of the line.
        EXPECT_EQ(Near[0].rfind("11 pixels beside the key colour #00FF00 are near it", 0), 0u)
            << Near[0];
    }
}
