// korvel-skin render: the PNG holds the window as the component paints it, pixel for pixel.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>

#include "Unit1.h"
#include "core/SysUtils.h"
#include "ui/Application.h"
#include "tools/SkinFixture.h"
#include "window/Headless.h"

namespace fs = std::filesystem;

namespace {
// Holds a decoded window image as four bytes a pixel, row by row, so that tests can look it up by
// coordinates. The tests run the tool's render command, load its file with ReadPng, then compare
// Rgb with the pixels of a skin piece, a painted window or a named colour, and Alpha with whether
// the window is shown there. Neither lookup checks its range, so a pixel may be read only once the
// image is known to be large enough.
struct TPng {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgba;
    // The colour at (X, Y) as the opaque pixel a canvas draws of it (0xFFRRGGBB).
    uint32_t Rgb(int X, int Y) const {
        // The cast comes before the multiplication so that the offset is computed in size_t and
        // not in int. In an image 640 wide, pixel (10, 2) starts at byte (2 * 640 + 10) * 4 =
        // 5160.
        const uint8_t* P = &Rgba[(static_cast<size_t>(Y) * Width + X) * 4];
        // The stored alpha is left out, so a fully transparent pixel still gives its colour: the
        // bytes 255, 0, 0, 0 become 0xFFFF0000. Tests that care about transparency check Alpha
        // separately.
        return 0xFF000000u | uint32_t(P[0]) << 16 | uint32_t(P[1]) << 8 | P[2];
    }
    uint8_t Alpha(int X, int Y) const { return Rgba[(static_cast<size_t>(Y) * Width + X) * 4 + 3]; }
};

// Failures are recorded with ADD_FAILURE because the fatal ASSERT macros cannot be used in a
// function that returns a value. The caller therefore runs on, with a 0x0 image if the file could
// not be opened.
TPng ReadPng(const fs::path& Path) {
    png_image Image{};
    Image.version = PNG_IMAGE_VERSION;
    TPng Png;
    if (png_image_begin_read_from_file(&Image, Path.c_str()) == 0) {
        ADD_FAILURE() << "cannot read " << Path << ": " << Image.message;
        return Png;
    }
    // The format must be set before PNG_IMAGE_SIZE is used, since that macro counts the channels
    // from it. At 640x400 the four channels take 1024000 bytes.
    Image.format = PNG_FORMAT_RGBA;
    Png.Width = static_cast<int>(Image.width);
    Png.Height = static_cast<int>(Image.height);
    Png.Rgba.resize(PNG_IMAGE_SIZE(Image));
    if (png_image_finish_read(&Image, nullptr, Png.Rgba.data(), 0, nullptr) == 0)
        ADD_FAILURE() << "cannot read " << Path << ": " << Image.message;
    return Png;
}

// Brings a canvas colour into the 0xFFRRGGBB form that Rgb returns, so the two can be compared
// directly.
uint32_t PixelOf(TBitmap& B, int X, int Y) { return ColorToPixel(B.Canvas()->Pixel(X, Y)); }
} // namespace

// The demo's own window, on the headless window system, as its start-up shows it.
class SkinRenderDemo : public SkinDirTest {
public:
    // The window system and the global Application are in place before the test body creates a
    // form. The old pointer and the current directory are kept because both belong to the whole
    // process and would otherwise leak into later tests.
    void SetUp() override {
        SkinDirTest::SetUp();
        SetWindowSystem(std::make_unique<THeadlessWindowSystem>());
        Saved = Application;
        Application = &App;
        OldDir = fs::current_path();
        fs::copy(Pak2(), Root / "pak2");
        fs::current_path(Root); // the start-up reads "pak2" under the current directory
    }
    // Frees the forms while Application still points to App, the last one first. The loop ends
    // because a deleted component leaves its owner's list, which lowers the count. The current
    // directory is moved out of Root before the base fixture cleans up.
    void TearDown() override {
        while (App.ComponentCount() > 0) delete App.Components(App.ComponentCount() - 1);
        Application = Saved;
        fs::current_path(OldDir);
        SkinDirTest::TearDown();
    }
    TApplication App{nullptr};
    TApplication* Saved = nullptr;
    fs::path OldDir;
};

TEST_F(SkinRenderDemo, Pak2MatchesTheDemosOwnWindowPixelForPixel) {
    TForm1* F = nullptr;
    App.CreateForm(&F);
    // The skin's window without the program's own control on it.
    F->ChangeSkin->SetVisible(false);
    F->Show();
    App.ProcessMessages();
    // Before any pixels are compared, this makes sure that the form shows the same skin the tool
    // is about to render. File names and sizes are compared, not contents.
    const fs::path Shown = F->Korvel1->DirImage();
    ASSERT_EQ(Shown, fs::path(ExtractFilePath(ParamStr(0)) + "pak2"));
    for (const auto& Entry : fs::directory_iterator(Pak2()))
        ASSERT_TRUE(fs::exists(Shown / Entry.path().filename()) &&
                    fs::file_size(Shown / Entry.path().filename()) == fs::file_size(Entry.path()))
            << "the demo shows another skin than demo/pak2: " << Shown;

    const fs::path Out = Root / "window.png";
    // Size, caption and icon must be those of the demo's window, because the comparison covers the
    // whole window and a different title would already break it.
    const auto R = Tool({"render", Pak2().string(), "-o", Out.string(), "--size", "800x600",
                         "--caption", "Test komponentu Korvel", "--icon",
                         (fs::path(KORVEL_SOURCE_DIR) / "demo" / "picture" / "Icon.ico").string()});
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(R.Out, "");
    const TPng Png = ReadPng(Out);
    const THeadlessWindow& W = HeadlessWindow(F->Handle());
    ASSERT_EQ(Png.Width, W.Bounds().Width());
    ASSERT_EQ(Png.Height, W.Bounds().Height());
    // The skin is there at all: the title bar is CenterTop's.
    auto Top = Piece("CenterTop");
    // Two blank windows would also be equal, so one point is tied to the skin itself: halfway
    // along the 800 pixels, row 20 must have the colour of the piece's own row 20.
    ASSERT_EQ(W.PixelAt(400, 20), PixelOf(*Top, 0, 20));
    for (int Y = 0; Y < Png.Height; ++Y)
        for (int X = 0; X < Png.Width; ++X) {
            // Colours are compared even where the window is not shown, so the tool must keep the
            // painted colour under transparent pixels too.
            ASSERT_EQ(Png.Rgb(X, Y), W.PixelAt(X, Y)) << "at " << X << ", " << Y;
            ASSERT_EQ(Png.Alpha(X, Y), W.ShownAt(X, Y) ? 255 : 0) << "at " << X << ", " << Y;
        }
}

namespace {
// One look of a caption button. Args are added to the common render arguments, Strip names the
// piece whose Frames pictures stand side by side, and Frame is the expected one, counted from 0.
// The two keys name the skin.ini settings that place the button.
struct TLookCase {
    const char* Name;
    std::vector<std::string> Args;
    const char* Strip;
    int Frames, Frame;
    const char* RightKey;
    const char* TopKey;
};
// Cases are named by their name in failure messages.
inline void PrintTo(const TLookCase& Case, std::ostream* Os) { *Os << Case.Name; }

// Three-frame strips run normal, hot, pressed. In the six-frame strip the odd frames belong to the
// maximized window: 1 plain, 3 hot and 5 pressed, while 0 and 4 are the plain and pressed frames
// otherwise. MaximizedPressed spells the button with a capital, so the tool has to accept that as
// well.
const TLookCase ButtonLooks[] = {
    {"CloseNormal", {}, "Close", 3, 0, "IMGCLOSEPOS_RIGHT", "IMGCLOSEPOS_TOP"},
    {"CloseHot", {"--hot", "close"}, "Close", 3, 1, "IMGCLOSEPOS_RIGHT", "IMGCLOSEPOS_TOP"},
    {"ClosePressed", {"--pressed", "close"}, "Close", 3, 2, "IMGCLOSEPOS_RIGHT", "IMGCLOSEPOS_TOP"},
    {"MinimizeHot",
     {"--hot", "minimize"},
     "Minimize",
     3,
     1,
     "IMGMINIMIZEPOS_RIGHT",
     "IMGMINIMIZEPOS_TOP"},
    {"MaximizeNormal", {}, "Maximize", 6, 0, "IMGMAXIMIZEPOS_RIGHT", "IMGMAXIMIZEPOS_TOP"},
    {"MaximizePressed",
     {"--pressed", "maximize"},
     "Maximize",
     6,
     4,
     "IMGMAXIMIZEPOS_RIGHT",
     "IMGMAXIMIZEPOS_TOP"},
    {"Maximized", {"--maximized"}, "Maximize", 6, 1, "IMGMAXIMIZEPOS_RIGHT", "IMGMAXIMIZEPOS_TOP"},
    {"MaximizedHot",
     {"--maximized", "--hot", "maximize"},
     "Maximize",
     6,
     3,
     "IMGMAXIMIZEPOS_RIGHT",
     "IMGMAXIMIZEPOS_TOP"},
    {"MaximizedPressed",
     {"--maximized", "--pressed", "Maximize"},
     "Maximize",
     6,
     5,
     "IMGMAXIMIZEPOS_RIGHT",
     "IMGMAXIMIZEPOS_TOP"},
};
} // namespace

class SkinRenderButton : public SkinDirTest, public ::testing::WithParamInterface<TLookCase> {};

TEST_P(SkinRenderButton, ShowsTheFrameOfTheLook) {
    const TLookCase& Look = GetParam();
    std::vector<std::string> Args{"render", Skin.string(), "-o", (Root / "w.png").string(),
                                  "--size", "640x400"};
    Args.insert(Args.end(), Look.Args.begin(), Look.Args.end());
    const auto R = Tool(Args);
    ASSERT_EQ(R.Status, 0) << R.Err;
    const TPng Png = ReadPng(Root / "w.png");
    ASSERT_EQ(Png.Width, 640);
    ASSERT_EQ(Png.Height, 400);

    auto Strip = Piece(Look.Strip);
    // Frames have equal widths: a strip 60 wide with 3 frames would give 20, and frame 2 would
    // start at x = 40.
    const int FrameW = Strip->Width() / Look.Frames;
    const std::string Ini = Read("skin.ini");
    // Takes the number after the first "Key=" in the file; stoi stops at the end of the line. The
    // key has to be present.
    auto Setting = [&](const char* Key) {
        const size_t At = Ini.find(std::string(Key) + "=");
        return std::stoi(Ini.substr(At + std::string(Key).size() + 1));
    };
    // The right-hand setting is the distance from the window's right edge to the frame's left
    // edge, so a value of 50 would put the frame at x = 590.
    const int Left = 640 - Setting(Look.RightKey), Top = Setting(Look.TopKey);
    // Every pixel the frame draws (its key-coloured ones show what lies beneath); the frame must
    // differ from every other look in one of them at least, or the test would prove nothing.
    std::vector<bool> Differs(static_cast<size_t>(Look.Frames));
    for (int Y = 0; Y < Strip->Height(); ++Y)
        for (int X = 0; X < FrameW; ++X) {
            const uint32_t Want = PixelOf(*Strip, Look.Frame * FrameW + X, Y);
            if (Want == ColorToPixel(clLime)) continue;
            ASSERT_EQ(Png.Rgb(Left + X, Top + Y), Want) << "frame pixel " << X << ", " << Y;
            ASSERT_EQ(Png.Alpha(Left + X, Top + Y), 255);
            for (int K = 0; K < Look.Frames; ++K)
                if (PixelOf(*Strip, K * FrameW + X, Y) != Want)
                    Differs[static_cast<size_t>(K)] = true;
        }
    for (int K = 0; K < Look.Frames; ++K) {
        // The expected frame is compared with itself above, so its flag stays false and must not
        // be checked.
        if (K == Look.Frame) continue;
        EXPECT_TRUE(Differs[static_cast<size_t>(K)]) << "frame " << K;
    }
}

// Names the tests after their cases instead of by index, so each Name must be unique and a valid
// test name.
INSTANTIATE_TEST_SUITE_P(ButtonLooks, SkinRenderButton, ::testing::ValuesIn(ButtonLooks),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(SkinDirTest, TheAlphaShowsTheShapedOutline) {
    // Without a background the form's own colour, red, shows inside the frame and at the key
    // pixels of the corners; the window leaves it out.
    fs::remove(File("Background.bmp"));
    const auto R =
        Tool({"render", Skin.string(), "-o", (Root / "w.png").string(), "--size", "300x200"});
    ASSERT_EQ(R.Status, 0) << R.Err;
    const TPng Png = ReadPng(Root / "w.png");
    auto LeftTop = Piece("LeftTop");
    ASSERT_EQ(LeftTop->Canvas()->Pixel(0, 0), clLime);
    EXPECT_EQ(Png.Alpha(0, 0), 0);
    // Alpha 0 hides the pixel without clearing it: the form's red is still stored in the file.
    EXPECT_EQ(Png.Rgb(0, 0), ColorToPixel(clRed));
    EXPECT_EQ(Png.Alpha(150, 100), 0);
    EXPECT_EQ(Png.Alpha(10, 10), 255);
    EXPECT_EQ(Png.Rgb(10, 10), PixelOf(*LeftTop, 10, 10));
    EXPECT_EQ(Png.Alpha(2, 100), 255) << "the left edge";

    // With the background the whole window is shown.
    std::filesystem::copy(Pak2() / "Background.bmp", File("Background.bmp"));
    ASSERT_EQ(Tool({"render", Skin.string(), "-o", (Root / "w.png").string()}).Status, 0);
    const TPng Whole = ReadPng(Root / "w.png");
    for (int Y = 0; Y < Whole.Height; ++Y)
        for (int X = 0; X < Whole.Width; ++X) ASSERT_EQ(Whole.Alpha(X, Y), 255) << X << ", " << Y;
}

// Renders the same skin twice, since the size in skin.ini must apply without --size and give way
// when it is there.
TEST_F(SkinDirTest, TheWindowHasTheSkinsStableSizeUnlessToldOtherwise) {
    SetSetting("STABLEWIDTH", "320");
    SetSetting("STABLEHEIGHT", "180");
    ASSERT_EQ(Tool({"render", Skin.string(), "-o", (Root / "a.png").string()}).Status, 0);
    const TPng A = ReadPng(Root / "a.png");
    EXPECT_EQ(A.Width, 320);
    EXPECT_EQ(A.Height, 180);
    ASSERT_EQ(
        Tool({"render", Skin.string(), "-o", (Root / "b.png").string(), "--size", "200x90"}).Status,
        0);
    const TPng B = ReadPng(Root / "b.png");
    EXPECT_EQ(B.Width, 200);
    EXPECT_EQ(B.Height, 90);
}

TEST_F(SkinDirTest, TheScaleMultipliesTheWindowsSize) {
    CopyScaledPieces();
    SetSetting("STABLEWIDTH", "320");
    SetSetting("STABLEHEIGHT", "180");
    struct TCase {
        std::vector<std::string> Args;
        int Width, Height;
    };
    // The scale applies to whichever size is in force: 320x180 from the skin becomes 640x360 at 2,
    // and --size 200x90 becomes 600x270 at 3. With --maximized the given size still counts, 100x50
    // at 4 giving 400x200.
    const TCase Cases[] = {
        {{"--scale", "2"}, 640, 360},
        {{"--scale", "3", "--size", "200x90"}, 600, 270},
        {{"--scale", "4", "--size", "100x50", "--maximized"}, 400, 200},
        {{"--scale", "2", "--pressed", "close"}, 640, 360},
    };
    for (const TCase& C : Cases) {
        std::vector<std::string> Args{"render", Skin.string(), "-o", (Root / "s.png").string()};
        Args.insert(Args.end(), C.Args.begin(), C.Args.end());
        // All cases write to the same s.png, so the trace is what tells which arguments a failure
        // belongs to.
        SCOPED_TRACE(::testing::PrintToString(C.Args));
        const auto R = Tool(Args);
        ASSERT_EQ(R.Status, 0) << R.Err;
        const TPng Png = ReadPng(Root / "s.png");
        EXPECT_EQ(Png.Width, C.Width);
        EXPECT_EQ(Png.Height, C.Height);
    }
}

TEST_F(SkinDirTest, AtScaleOneTheWindowIsAsWithoutAScale) {
    CopyScaledPieces(); // not drawn at scale 1
    ASSERT_EQ(Tool({"render", Skin.string(), "-o", (Root / "a.png").string(), "--size", "300x200",
                    "--hot", "minimize"})
                  .Status,
              0);
    ASSERT_EQ(Tool({"render", Skin.string(), "-o", (Root / "b.png").string(), "--size", "300x200",
                    "--hot", "minimize", "--scale", "1"})
                  .Status,
              0);
    const TPng A = ReadPng(Root / "a.png"), B = ReadPng(Root / "b.png");
    ASSERT_EQ(B.Width, 300);
    ASSERT_EQ(B.Height, 200);
    // Compares every byte, alpha included. EXPECT_TRUE keeps a failure from printing the contents
    // of both buffers.
    EXPECT_TRUE(A.Rgba == B.Rgba);
    // And that is the 1x pieces': the top-left corner is LeftTop's.
    auto LeftTop = Piece("LeftTop");
    for (int Y = 0; Y < LeftTop->Height(); ++Y)
        for (int X = 0; X < LeftTop->Width(); ++X) {
            if (PixelOf(*LeftTop, X, Y) == ColorToPixel(clLime)) continue;
            ASSERT_EQ(B.Rgb(X, Y), PixelOf(*LeftTop, X, Y)) << X << ", " << Y;
        }
}
