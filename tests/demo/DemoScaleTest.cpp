// The demo's form read at display scale 2: the form and its controls twice the size, the skin
// component's own lengths (skin pixels, which it scales itself) as stored.
#include <gtest/gtest.h>

#include "Unit1.h"
#include "ui/Application.h"
#include "ui/Scale.h"
#include "window/Headless.h"

namespace {
class DemoScale : public ::testing::Test {
protected:
    void SetUp() override {
        SetWindowSystem(std::make_unique<THeadlessWindowSystem>(Rect(0, 0, 3840, 2160),
                                                                Rect(0, 0, 3840, 2120)));
        Saved = Application;
        Application = &App;
    }
    void TearDown() override {
        while (App.ComponentCount() > 0) delete App.Components(App.ComponentCount() - 1);
        Application = Saved;
        SetDisplayScale(0);
    }
    TForm1* Create(int Scale) {
        SetDisplayScale(Scale);
        TForm1* F = nullptr;
        App.CreateForm(&F);
        return F;
    }
    TApplication App{nullptr};
    TApplication* Saved = nullptr;
};
} // namespace

TEST_F(DemoScale, TheFormAndItsControlsAreTwiceTheSizeAndTheSkinLengthsAsStored) {
    for (const int S : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(S));
        TForm1* F = Create(S);
        EXPECT_EQ(F->ClientWidth(), 800 * S);
        EXPECT_EQ(F->ClientHeight(), 600 * S);
        EXPECT_EQ(F->Font()->Height(), -11 * S);

        TKorvel* K = F->Korvel1;
        // As a control, the component fills the form; its caption font is a control's font.
        EXPECT_EQ(K->BoundsRect(), Rect(0, 0, 800 * S, 600 * S));
        EXPECT_EQ(K->Font()->Height(), -15 * S);
        // Its skin lengths are the skin's pixels.
        EXPECT_EQ(K->Caption_Height(), 50);
        EXPECT_EQ(K->Caption_Hpos(), 50);
        EXPECT_EQ(K->StableWidth(), 800);
        EXPECT_EQ(K->StableHeight(), 600);
        EXPECT_EQ(K->IconLeft(), 4);
        EXPECT_EQ(K->IconTop(), 4);
        EXPECT_EQ(K->ImgClosePos()->Right(), 23);
        EXPECT_EQ(K->ImgClosePos()->Top(), 8);
        EXPECT_EQ(K->PicClosePos()->Right(), 115);

        TControl* Button = F->ChangeSkin;
        EXPECT_EQ(Button->BoundsRect(), Bounds(516 * S, 463 * S, 243 * S, 28 * S));
        EXPECT_EQ(Button->Font()->Height(), -13 * S);
        // Anchored to the bottom-right corner at twice the distances (41, 109).
        F->SetClientWidth(900 * S);
        EXPECT_EQ(F->ClientWidth() - Button->Left() - Button->Width(), 41 * S);
        EXPECT_EQ(F->ClientHeight() - Button->Top() - Button->Height(), 109 * S);
        delete F;
    }
}
