// The component's title-bar icon is the window's taskbar icon where neither the form nor the
// program gives one.
#include <gtest/gtest.h>

#include "KorvelFixture.h"
#include "graphics/Icon.h"

namespace {

// An icon of 2x2 pixels of one colour, its top-left pixel masked, and what the window gets.
void Fill(TIcon& Icon, TColor Color) { Icon.SetImage(*SolidBitmap(2, 2, Color), {1, 0, 0, 0}); }
std::vector<TArgbImage> Taskbar(uint32_t Rgb) {
    return {{2, 2, {0, 0xFF000000u | Rgb, 0xFF000000u | Rgb, 0xFF000000u | Rgb}}};
}

} // namespace

TEST_F(KorvelTest, TheTitleBarsIconIsTheWindowsUnlessTheFormHasOne) {
    Show();
    EXPECT_TRUE(Window().Icon().empty());

    // Set through the property, as a stored form does, and through the setter.
    Fill(*K->Icon(), clBlue);
    EXPECT_EQ(Window().Icon(), Taskbar(0x0000FF));
    TIcon Other;
    Fill(Other, clRed);
    K->SetAIcon(&Other);
    EXPECT_EQ(Window().Icon(), Taskbar(0xFF0000));

    // The form's own comes first; without it the component's shows again.
    Fill(*Form->Icon(), clLime);
    EXPECT_EQ(Window().Icon(), Taskbar(0x00FF00));
    K->Icon()->Assign(nullptr);
    EXPECT_EQ(Window().Icon(), Taskbar(0x00FF00));
    Form->Icon()->Assign(nullptr);
    EXPECT_TRUE(Window().Icon().empty());

    // A component that goes takes its icon along.
    K->SetAIcon(&Other);
    EXPECT_EQ(Window().Icon(), Taskbar(0xFF0000));
    delete K;
    EXPECT_EQ(Form->ChromeIcon(), nullptr);
    EXPECT_TRUE(Window().Icon().empty());
}
