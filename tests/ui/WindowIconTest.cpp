// The icon a form's window shows in the taskbar: the form's own, else the program's, else the one
// its painted chrome draws, given to the window whenever any of them changes.
#include "ui/HeadlessFixture.h"

#include <memory>
#include <string>
#include <vector>

#include "graphics/Icon.h"
#include "graphics/ImageFiles.h"
#include "streaming/FormStream.h"

namespace {

// An icon of Side x Side pixels of one colour (0xRRGGBB), its top-left pixel masked.
void Fill(TIcon& Icon, int Side, uint32_t Rgb) {
    // SetImage comes last because it hands over the finished picture and mask together. On an icon
    // already in use, that one call is the change the tests expect windows to follow.
    TBitmap B;
    B.SetSize(Side, Side);
    B.Canvas()->Brush()->SetColor(RGB(uint8_t(Rgb >> 16), uint8_t(Rgb >> 8), uint8_t(Rgb)));
    B.Canvas()->FillRect(Rect(0, 0, Side, Side));
    // One byte for each pixel, row by row: 0 shows the pixel and 1 masks it, so index 0 is the
    // top-left corner.
    std::vector<uint8_t> Mask(size_t(Side) * size_t(Side), 0);
    Mask[0] = 1;
    Icon.SetImage(B, Mask);
}

// What the window is given for such an icon.
std::vector<TArgbImage> Expected(int Side, uint32_t Rgb) {
    // Unmasked pixels are fully opaque, so FormRgb 0xA01010 becomes 0xFFA01010. The masked one is
    // 0 throughout, its colour dropped along with its alpha.
    TArgbImage I{Side, Side, std::vector<uint32_t>(size_t(Side) * size_t(Side), 0xFF000000u | Rgb)};
    I.Pixels[0] = 0;
    return {I};
}

// Three different colours, so the pixels shown tell which source they came from.
constexpr uint32_t FormRgb = 0xA01010, ProgramRgb = 0x10A010, ChromeRgb = 0x1010A0;

class WindowIcon : public HeadlessTest {
protected:
    // Empties the program's icon, so that no test leaves one behind.
    void TearDown() override { App.Icon()->Assign(nullptr); }
    const std::vector<TArgbImage>& Shown(TCustomForm* F) { return Window(F).Icon(); }
};

} // namespace

TEST_F(WindowIcon, ShowsTheFormsElseTheProgramsElseTheChromesIcon) {
    struct Case {
        bool Form, Program, Chrome;
        uint32_t Shows; // 0: no icon
    };
    const Case Cases[] = {
        {false, false, false, 0},         {false, false, true, ChromeRgb},
        {false, true, false, ProgramRgb}, {false, true, true, ProgramRgb},
        {true, false, false, FormRgb},    {true, false, true, FormRgb},
        {true, true, false, FormRgb},     {true, true, true, FormRgb},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message()
                     << "form " << C.Form << ", program " << C.Program << ", chrome " << C.Chrome);
        // The form refers to this icon rather than copying it, so it is declared before the form
        // and outlives it: the form is deleted at the end of each round.
        TIcon Chrome;
        if (C.Chrome) Fill(Chrome, 4, ChromeRgb);
        // Drops the icon of the round before; without this the fifth case, form only, would still
        // have the fourth's program icon.
        App.Icon()->Assign(nullptr);
        if (C.Program) Fill(*App.Icon(), 4, ProgramRgb);
        TForm* F = NewForm();
        if (C.Form) Fill(*F->Icon(), 4, FormRgb);
        F->SetChromeIcon(&Chrome);
        F->Show();
        EXPECT_EQ(Shown(F), C.Shows == 0 ? std::vector<TArgbImage>{} : Expected(4, C.Shows));
        delete F;
    }
}

// Each icon filled here has its own size (3, 5, 2, 6), so a stale picture cannot pass for the new
// one, even where two share FormRgb.
TEST_F(WindowIcon, FollowsEveryChangeOfTheThree) {
    TForm* A = NewForm();
    TForm* B = NewForm();
    TIcon Chrome;
    A->SetChromeIcon(&Chrome);
    A->Show();
    B->Show();
    EXPECT_TRUE(Shown(A).empty());

    Fill(Chrome, 3, ChromeRgb);
    // A change to the chrome's icon is announced by hand, while the program's and the form's own
    // icons below reach the window without such a call.
    A->WindowIconChanged();
    EXPECT_EQ(Shown(A), Expected(3, ChromeRgb));
    EXPECT_TRUE(Shown(B).empty());

    Fill(*App.Icon(), 5, ProgramRgb); // every form without one of its own
    EXPECT_EQ(Shown(A), Expected(5, ProgramRgb));
    EXPECT_EQ(Shown(B), Expected(5, ProgramRgb));

    Fill(*A->Icon(), 2, FormRgb);
    EXPECT_EQ(Shown(A), Expected(2, FormRgb));
    EXPECT_EQ(Shown(B), Expected(5, ProgramRgb));
    TIcon Other;
    Fill(Other, 6, FormRgb);
    B->SetIcon(&Other);
    EXPECT_EQ(Shown(B), Expected(6, FormRgb));

    // Emptying the form's own icon uncovers the next in rank, here the program's 5x5, and not the
    // chrome's.
    A->Icon()->Assign(nullptr);
    EXPECT_EQ(Shown(A), Expected(5, ProgramRgb));
    App.SetIcon(nullptr);
    EXPECT_EQ(Shown(A), Expected(3, ChromeRgb));
    EXPECT_EQ(Shown(B), Expected(6, FormRgb));
    A->SetChromeIcon(nullptr);
    EXPECT_TRUE(Shown(A).empty());
}

TEST_F(WindowIcon, AnApplicationFreedTakesItsIconAlong) {
    TForm* F = NewForm();
    F->Show();
    {
        // A second application beside the fixture's: its icon becomes the program's, and the inner
        // block ends its life while the form is still shown.
        TApplication Other(nullptr);
        Fill(*Other.Icon(), 3, ProgramRgb);
        EXPECT_EQ(Shown(F), Expected(3, ProgramRgb));
    }
    EXPECT_EQ(TCustomForm::ProgramIcon(), nullptr);
    EXPECT_TRUE(Shown(F).empty());
}

TEST_F(WindowIcon, EverySizeOfTheIconReachesTheWindow) {
    // A file of two sizes, 24 bits, nothing masked: 1x1 and 2x2.
    auto Solid = [](int Side, uint8_t Blue) {
        ImageFiles::Dib D;
        D.Width = Side;
        // An icon file's bitmap header counts the colour rows and the mask rows together, hence
        // twice the side.
        D.Height = 2 * Side;
        D.Bits = 24;
        D.Pixels = ImageFiles::Rows(Side, [&](int) {
            ImageFiles::Bytes R;
            // Bytes are stored blue, green, red: 0x11, 0x20, 0x30 is expected below as 0xFF302011.
            for (int X = 0; X < Side; ++X) R.insert(R.end(), {Blue, 0x20, 0x30});
            return R;
        });
        const ImageFiles::Bytes Mask = ImageFiles::Rows(
            Side, [&](int) { return ImageFiles::PackIndexes(std::vector<int>(size_t(Side)), 1); });
        D.Pixels.insert(D.Pixels.end(), Mask.begin(), Mask.end());
        return D.Packed();
    };
    TForm* F = NewForm();
    F->Icon()->LoadFromStream(
        ImageFiles::IcoFile({{1, 1, 24, Solid(1, 0x11)}, {2, 2, 24, Solid(2, 0x22)}}));
    F->Show();
    const std::vector<TArgbImage> Want{{1, 1, {0xFF302011}},
                                       {2, 2, std::vector<uint32_t>(4, 0xFF302022)}};
    EXPECT_EQ(Shown(F), Want);
}

TEST_F(WindowIcon, IsStoredInTheFormsDescriptionOnlyWhenItHoldsAnImage) {
    TForm* F = NewForm();
    F->SetName("Plain");
    // The search is for the bare word, so the form's name and other properties must not contain
    // it.
    EXPECT_EQ(WriteComponentText(F).find("Icon"), std::string::npos);

    Fill(*F->Icon(), 4, FormRgb);
    const std::string Text = WriteComponentText(F);
    EXPECT_NE(Text.find("Icon.Data = {"), std::string::npos) << Text;
    auto Read = std::make_unique<TForm>(nullptr); // not beside the form of the same name
    ReadComponentText(Read.get(), Text);
    Read->Show();
    EXPECT_EQ(Shown(Read.get()), Expected(4, FormRgb));

    // A description without one leaves the form without one.
    auto Without = std::make_unique<TForm>(nullptr);
    ReadComponentText(Without.get(), "object Plain: TForm\n  Caption = 'x'\nend\n");
    EXPECT_TRUE(Without->Icon()->Empty());
}
