// TSpeedButton: its looks, pixel by pixel, as the pointer and the button change them, and its
// click.
#include "ui/HeadlessFixture.h"

#include <functional>

#include "ui/SpeedButton.h"

namespace {
constexpr TColor FormColour = clNavy;
const TRect Place = Bounds(10, 10, 40, 20);

using TLook = std::function<TColor(int X, int Y)>; // button coordinates

// A two-pixel bevel: the bottom and right edges take the far corners.
TLook Bevel(TColor OuterTL, TColor OuterBR, TColor InnerTL, TColor InnerBR, TColor Face) {
    // The order of the tests settles the corners. At 0,19 both the left and the bottom edge match,
    // and the bottom one is asked first, so the far colour wins; the inner ring does the same at
    // 1,18. The size is read from Place, so a look fits a button of 40 by 20 and no other.
    return [=](int X, int Y) {
        const int W = Place.Width(), H = Place.Height();
        if (X == W - 1 || Y == H - 1) return OuterBR;
        if (X == 0 || Y == 0) return OuterTL;
        if (X == W - 2 || Y == H - 2) return InnerBR;
        if (X == 1 || Y == 1) return InnerTL;
        return Face;
    };
}

// Giving the inner ring the face colour leaves a bevel one pixel wide.
TLook Thin(TColor TL, TColor BR, TColor Face) { return Bevel(TL, BR, Face, Face, Face); }

const TLook Raised = Bevel(clBtnHighlight, cl3DDkShadow, cl3DLight, clBtnShadow, clBtnFace);
// Raised with the two colours of either ring exchanged.
const TLook Sunken = Bevel(cl3DDkShadow, clBtnHighlight, clBtnShadow, cl3DLight, clBtnFace);
const TLook FlatIdle = [](int, int) { return FormColour; };
// The face is the form's colour because a transparent flat button paints just its edge.
const TLook FlatHot = Thin(clBtnHighlight, clBtnShadow, FormColour);
const TLook FlatDown = Thin(clBtnShadow, clBtnHighlight, FormColour);
const TLook FlatOpaque = [](int, int) { return clBtnFace; };
} // namespace

class SpeedButton : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // Shows walks these same 80 by 50 pixels, so the two sizes have to change together.
        F = NewForm(80, 50, FormColour);
        B = new TSpeedButton(F);
        B->SetParent(F);
        B->SetBounds(Place.Left, Place.Top, Place.Width(), Place.Height());
        B->OnClick = [this](TObject*) { ++Clicks; };
        F->Show();
        Pump();
    }

    // Compares the whole window: the look inside the button, the form's colour around it.
    ::testing::AssertionResult Shows(const TLook& Look) {
        for (int Y = 0; Y < 50; ++Y)
            for (int X = 0; X < 80; ++X) {
                // System colours such as clBtnFace are names for a colour, not RGB values, so they
                // are resolved before they are compared with a pixel.
                const TColor Want = ColorToRGB(
                    PtInRect(Place, {X, Y}) ? Look(X - Place.Left, Y - Place.Top) : FormColour);
                const TColor Got = Shown(F, X, Y);
                if (Got != Want)
                    return ::testing::AssertionFailure()
                           << "first mismatch: " << PixelText(X, Y, Got) << ", expected "
                           << PixelText(X, Y, Want);
            }
        return ::testing::AssertionSuccess();
    }

    TForm* F = nullptr;
    TSpeedButton* B = nullptr;
    int Clicks = 0;
};

TEST_F(SpeedButton, RaisedButtonSinksWhilePressedAndPointerInside) {
    EXPECT_TRUE(Shows(Raised));
    Down(F, 20, 20);
    EXPECT_TRUE(Shows(Sunken));
    Move(F, 70, 40, ButtonBit(wbLeft)); // dragged out: raised again
    EXPECT_TRUE(Shows(Raised));
    Move(F, 30, 15, ButtonBit(wbLeft)); // and back in
    EXPECT_TRUE(Shows(Sunken));
    Up(F, 30, 15);
    EXPECT_TRUE(Shows(Raised));
    EXPECT_EQ(Clicks, 1);
    // Hovering changes nothing on a raised button.
    Move(F, 31, 15);
    EXPECT_TRUE(Shows(Raised));
}

TEST_F(SpeedButton, EveryPressCountsTheSecondOfADoubleClickToo) {
    int DoubleClicks = 0;
    B->OnDblClick = [&](TObject*) { ++DoubleClicks; };
    Down(F, 20, 20);
    Up(F, 20, 20);
    Down(F, 20, 20, wbLeft, 2);
    // The second press of a double click sinks the button like any other and its release clicks
    // again, which gives two clicks where a paint box gives one.
    EXPECT_TRUE(Shows(Sunken));
    Up(F, 20, 20);
    EXPECT_EQ(Clicks, 2);
    EXPECT_EQ(DoubleClicks, 1);
    EXPECT_TRUE(Shows(Raised));
}

TEST_F(SpeedButton, FlatTransparentButtonShowsWhatLiesBeneath) {
    B->SetFlat(true);
    Pump();
    EXPECT_TRUE(Shows(FlatIdle));
    Move(F, 20, 20);
    EXPECT_TRUE(Shows(FlatHot));
    Down(F, 20, 20);
    EXPECT_TRUE(Shows(FlatDown));
    Up(F, 20, 20);
    // The pointer is still over the button after the release, so it goes back to the hot look, not
    // the idle one.
    EXPECT_TRUE(Shows(FlatHot));
    Move(F, 70, 40);
    EXPECT_TRUE(Shows(FlatIdle));

    // The pointer has been moved away, so this is the idle look: face colour throughout and no
    // edge.
    B->SetTransparent(false);
    Pump();
    EXPECT_TRUE(Shows(FlatOpaque));
    B->SetFlat(false);
    Pump();
    EXPECT_TRUE(Shows(Raised));
}

TEST_F(SpeedButton, ReleasedOutsideItDoesNotClick) {
    Down(F, 20, 20);
    Move(F, 70, 40, ButtonBit(wbLeft));
    Up(F, 70, 40);
    EXPECT_EQ(Clicks, 0);
    // A press that ends outside must leave no pressed state behind, or the button would stay
    // sunken.
    EXPECT_EQ(B->State(), bsUp);

    // A disabled button is not hit, so the press neither sinks it nor clicks.
    B->SetEnabled(false);
    Pump();
    Down(F, 20, 20);
    Up(F, 20, 20);
    EXPECT_EQ(Clicks, 0);
    EXPECT_EQ(B->State(), bsUp);
}

TEST_F(SpeedButton, CaptionIsCentredAndMovesOnePixelWhenPressed) {
    B->SetBounds(10, 10, 60, 30);
    B->Font()->SetName("DejaVu Sans");
    B->Font()->SetHeight(-13);
    B->Font()->SetColor(clBlack);
    B->SetCaption("Ag");
    Pump();

    // The text cell, centred in the button.
    TCanvas* C = B->Canvas();
    // The canvas must measure with the button's font, or the cell would be worked out for another
    // text size.
    C->Font()->Assign(B->Font());
    const int TW = C->TextWidth("Ag"), TH = C->TextHeight("Ag");
    ASSERT_GT(TW, 0);
    // The first 10 is the button's place on the form, and the division rounds down. A text 17 wide
    // would start at 10 + 43 / 2 = 31.
    const TRect Cell = Bounds(10 + (60 - TW) / 2, 10 + (30 - TH) / 2, TW, TH);

    // The ink: pixels of the face that are not the face colour.
    auto Ink = [&] {
        TRect R;
        // The button spans x 10 to 69 and y 10 to 39. Leaving out two pixels on every side keeps
        // the bevel from counting as ink, whether raised or sunken.
        for (int Y = 12; Y < 38; ++Y)
            for (int X = 12; X < 68; ++X)
                if (Shown(F, X, Y) != ColorToRGB(clBtnFace)) R = UnionRect(R, Bounds(X, Y, 1, 1));
        return R;
    };
    const TRect InkUp = Ink();
    // Without ink the comparison below would hold for an empty rectangle and prove nothing.
    ASSERT_FALSE(InkUp.IsEmpty());
    EXPECT_EQ(IntersectRect(InkUp, Cell), InkUp) << "ink outside the centred text cell";

    Down(F, 40, 25);
    // The ink box must move by one pixel right and down and keep its size, so the caption is
    // shifted and not cut off.
    EXPECT_EQ(Ink(), OffsetRect(InkUp, 1, 1));
}
