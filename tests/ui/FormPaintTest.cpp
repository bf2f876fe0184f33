// The paint cycle: what a form paints, in which order, and which rectangles it shows.
#include "ui/HeadlessFixture.h"

#include <functional>

#include "TestPixels.h"
#include "ui/GraphicControl.h"

namespace {
// A paint box that fills itself with one colour when painted, and counts its paints.
struct Swatch {
    TPaintBox* Box;
    int Paints = 0;
    Swatch(TForm* F, const TRect& R, TColor C) : Box(new TPaintBox(F)) {
        Box->SetParent(F);
        Box->SetBounds(R.Left, R.Top, R.Width(), R.Height());
        Box->SetColor(C);
        Box->OnPaint = [this](TObject*) {
            ++Paints;
            Box->Canvas()->FillRect(Box->ClientRect()); // the brush holds the box's colour
        };
    }
};

// Checks every shown pixel of F against Expected(x, y); names the first that differs.
::testing::AssertionResult ShowsEverywhere(THeadlessWindow& W,
                                           const std::function<TColor(int, int)>& Expected) {
    const TRect B = W.Bounds();
    for (int Y = 0; Y < B.Height(); ++Y)
        for (int X = 0; X < B.Width(); ++X) {
            const TColor Got = PixelToColor(W.PixelAt(X, Y)), Want = ColorToRGB(Expected(X, Y));
            if (Got != Want)
                return ::testing::AssertionFailure() << "first mismatch: " << PixelText(X, Y, Got)
                                                     << ", expected " << PixelText(X, Y, Want);
        }
    return ::testing::AssertionSuccess();
}
} // namespace

using FormPaint = HeadlessTest;

TEST_F(FormPaint, FormColourLiesUnderControlsPaintedBottomFirst) {
    TForm* F = NewForm(60, 40, clNavy);
    Swatch Lower(F, Rect(10, 10, 40, 30), clYellow);
    Swatch Upper(F, Rect(30, 5, 50, 20), clLime);
    bool FormPaintedFirst = false;
    F->OnPaint = [&](TObject*) { FormPaintedFirst = Lower.Paints == 0 && Upper.Paints == 0; };
    F->Show();
    Pump();
    EXPECT_TRUE(FormPaintedFirst);
    auto Expected = [&](int X, int Y) -> TColor {
        if (PtInRect(Rect(30, 5, 50, 20), {X, Y})) return clLime;
        if (PtInRect(Rect(10, 10, 40, 30), {X, Y})) return clYellow;
        return clNavy;
    };
    EXPECT_TRUE(ShowsEverywhere(Window(F), Expected));

    Upper.Box->SendToBack();
    Pump();
    EXPECT_EQ(Shown(F, 35, 15), clYellow);
    EXPECT_EQ(Shown(F, 45, 15), clLime);
    Upper.Box->BringToFront();
    Pump();
    EXPECT_EQ(Shown(F, 35, 15), clLime);
}

TEST_F(FormPaint, OnlyTheInvalidRectangleIsRepaintedAndPresented) {
    TForm* F = NewForm(100, 80);
    Swatch A(F, Rect(0, 0, 20, 20), clRed);
    Swatch B(F, Rect(50, 40, 70, 60), clLime);
    F->Show();
    Pump();
    Window(F).ClearPresents();
    const int APaints = A.Paints;

    B.Box->SetColor(clYellow);
    Pump();
    ASSERT_EQ(Window(F).Presents().size(), 1u);
    EXPECT_EQ(Window(F).Presents()[0], std::vector<TRect>{Rect(50, 40, 70, 60)});
    EXPECT_EQ(A.Paints, APaints); // the other control lies outside and is not painted
    EXPECT_EQ(Shown(F, 60, 50), clYellow);

    // Nothing invalid, nothing shown.
    Window(F).ClearPresents();
    Pump();
    EXPECT_TRUE(Window(F).Presents().empty());
}

TEST_F(FormPaint, DrawingOutsideTheCycleIsShownAfterTheEvent) {
    TForm* F = NewForm(100, 80, clNavy);
    Swatch Pad(F, Rect(10, 10, 90, 70), clWhite);
    Pad.Box->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int X, int Y) {
        TCanvas* C = Pad.Box->Canvas();
        C->Brush()->SetColor(clRed);
        C->FillRect(Rect(X, Y, X + 3, Y + 2));
    };
    F->Show();
    Pump();
    Window(F).ClearPresents();

    Down(F, 20, 30);
    // The box's (10, 20) is the form's (20, 30); only what was drawn is presented.
    ASSERT_EQ(Window(F).Presents().size(), 1u);
    EXPECT_EQ(Window(F).Presents()[0], std::vector<TRect>{Rect(20, 30, 23, 32)});
    EXPECT_EQ(Shown(F, 20, 30), clRed);
    EXPECT_EQ(Shown(F, 22, 31), clRed);
    EXPECT_EQ(Shown(F, 23, 31), clWhite);
    EXPECT_EQ(Pad.Paints, 1); // drawing needed no paint cycle
}

TEST_F(FormPaint, ControlCanvasIsClippedToTheControlAndTheCycle) {
    TForm* F = NewForm(50, 50, clNavy);
    auto* Box = new TPaintBox(F);
    Box->SetParent(F);
    Box->SetBounds(40, 40, 20, 20); // sticks out of the form
    TCanvas* C = Box->Canvas();
    EXPECT_EQ(C->Origin(), (TPoint{40, 40}));
    EXPECT_EQ(C->ClipRect(), Rect(0, 0, 10, 10));

    TRect ClipInCycle;
    Box->OnPaint = [&](TObject*) { ClipInCycle = Box->Canvas()->ClipRect(); };
    F->Show();
    Pump();
    F->InvalidateRect(Rect(45, 0, 50, 43));
    F->Update();
    EXPECT_EQ(ClipInCycle, Rect(5, 0, 10, 3));
}

TEST_F(FormPaint, AControlWithoutAFormDrawsNothing) {
    auto* Box = new TPaintBox(nullptr);
    TCanvas* C = Box->Canvas();
    EXPECT_TRUE(C->Target().Empty());
    C->Brush()->SetColor(clRed);
    EXPECT_NO_THROW(C->FillRect(Rect(0, 0, 10, 10)));
    EXPECT_EQ(C->Pixel(0, 0), clNone);
    delete Box;
}

TEST_F(FormPaint, PaintBoxGivesItsCanvasItsFontAndColour) {
    TForm* F = NewForm();
    auto* Box = new TPaintBox(F);
    Box->SetParent(F);
    Box->SetColor(clTeal);
    Box->Font()->SetName("Serif");
    Box->Font()->SetHeight(-17);
    TColor Brush = clNone;
    std::string FontName;
    int FontHeight = 0;
    TBrushStyle Style = bsClear;
    Box->Canvas()->Brush()->SetStyle(bsClear);
    Box->OnPaint = [&](TObject*) {
        Brush = Box->Canvas()->Brush()->Color();
        Style = Box->Canvas()->Brush()->Style();
        FontName = Box->Canvas()->Font()->Name();
        FontHeight = Box->Canvas()->Font()->Height();
    };
    F->Show();
    Pump();
    EXPECT_EQ(Brush, clTeal);
    EXPECT_EQ(Style, bsSolid);
    EXPECT_EQ(FontName, "Serif");
    EXPECT_EQ(FontHeight, -17);
}

TEST_F(FormPaint, ExposeShowsTheWholeBufferAgain) {
    TForm* F = NewForm(30, 20);
    F->Show();
    Pump();
    Window(F).ClearPresents();
    Send(F, {TWindowEventKind::Exposed});
    ASSERT_EQ(Window(F).Presents().size(), 1u);
    EXPECT_EQ(Window(F).Presents()[0], std::vector<TRect>{Rect(0, 0, 30, 20)});
}

TEST_F(FormPaint, AnExposeOfPartShowsThatPart) {
    TForm* F = NewForm(30, 20);
    F->Show();
    Pump();
    Window(F).ClearPresents();
    TWindowEvent E{TWindowEventKind::Exposed};
    E.X = 4;
    E.Y = 5;
    E.Width = 10;
    E.Height = 6;
    Send(F, E);
    ASSERT_EQ(Window(F).Presents().size(), 1u);
    EXPECT_EQ(Window(F).Presents()[0], std::vector<TRect>{Rect(4, 5, 14, 11)});
}

// The X server exposes a window whose size changed; the new size is shown once all the same.
TEST_F(FormPaint, ASizeChangeAndTheExposeBehindItArePresentedOnce) {
    TForm* F = NewForm(30, 20);
    F->Show();
    Pump();
    Window(F).ClearPresents();
    Window(F).UserSetBounds(Bounds(F->Left(), F->Top(), 50, 40));
    System->Push({TWindowEventKind::Exposed, F->Handle()->Id()});
    Pump();
    ASSERT_EQ(Window(F).Presents().size(), 1u);
    EXPECT_EQ(Window(F).Presents()[0], std::vector<TRect>{Rect(0, 0, 50, 40)});
    EXPECT_TRUE(ShowsEverywhere(Window(F), [](int, int) { return clNavy; }));

    // An expose that comes on its own, later, is shown whole.
    Window(F).ClearPresents();
    Send(F, {TWindowEventKind::Exposed});
    ASSERT_EQ(Window(F).Presents().size(), 1u);
    EXPECT_EQ(Window(F).Presents()[0], std::vector<TRect>{Rect(0, 0, 50, 40)});
}

// A window that moves keeps its pixels: neither the window manager nor the program moving it has
// the form painted or shown again. A control that moves within it is painted where it lands.
TEST_F(FormPaint, AMovedWindowIsNeitherPaintedNorShownAgain) {
    TForm* F = NewForm(60, 40, clNavy);
    Swatch Pad(F, Rect(10, 10, 30, 30), clYellow);
    int FormPaints = 0;
    F->OnPaint = [&](TObject*) { ++FormPaints; };
    F->Show();
    Pump();
    Window(F).ClearPresents();
    const int PadPaints = Pad.Paints;
    FormPaints = 0;

    Window(F).UserSetBounds(Bounds(F->Left() + 30, F->Top() + 20, 60, 40));
    Pump();
    F->SetBounds(F->Left() + 5, F->Top() - 7, 60, 40);
    Pump();
    EXPECT_EQ(FormPaints, 0);
    EXPECT_EQ(Pad.Paints, PadPaints);
    EXPECT_TRUE(Window(F).Presents().empty());
    EXPECT_EQ(Window(F).Bounds(), F->BoundsRect());

    Pad.Box->SetBounds(35, 10, 20, 20);
    Pump();
    EXPECT_TRUE(ShowsEverywhere(Window(F), [](int X, int Y) {
        return PtInRect(Rect(35, 10, 55, 30), {X, Y}) ? clYellow : clNavy;
    }));

    // A new size is painted whole.
    Window(F).ClearPresents();
    Window(F).UserSetBounds(Bounds(F->Left(), F->Top(), 70, 40));
    Pump();
    EXPECT_GT(FormPaints, 0);
    ASSERT_EQ(Window(F).Presents().size(), 1u);
    EXPECT_EQ(Window(F).Presents()[0], std::vector<TRect>{Rect(0, 0, 70, 40)});
}

TEST_F(FormPaint, KeyColourPixelsAreCutOutOfTheWindow) {
    TForm* F = NewForm(40, 30, clRed);
    F->SetTransparentColorValue(clRed);
    F->SetTransparentColor(true);
    Swatch Body(F, Rect(5, 5, 35, 25), clYellow);
    F->Show();
    Pump();
    THeadlessWindow& W = Window(F);
    ASSERT_TRUE(W.Shaped());
    auto ExpectShape = [&](const TRect& Solid) {
        for (int Y = 0; Y < 30; ++Y)
            for (int X = 0; X < 40; ++X)
                if (W.ShownAt(X, Y) != PtInRect(Solid, {X, Y})) {
                    ADD_FAILURE() << "first mismatch at (" << X << ", " << Y << ")";
                    return;
                }
    };
    ExpectShape(Rect(5, 5, 35, 25));

    // A paint that leaves the key pixels as they were applies no new mask.
    const int Applies = W.ShapeApplies();
    Body.Box->SetColor(clLime);
    Pump();
    EXPECT_EQ(W.ShapeApplies(), Applies);

    Body.Box->SetBounds(0, 0, 40, 25);
    Pump();
    ExpectShape(Rect(0, 0, 40, 25));

    F->SetTransparentColor(false);
    EXPECT_FALSE(W.Shaped());
    EXPECT_TRUE(W.ShownAt(0, 29));
}

TEST_F(FormPaint, ResizeReallocatesTheBufferAndRepaintsAll) {
    TForm* F = NewForm(30, 20, clNavy);
    F->Show();
    Pump();
    F->SetColor(clGreen);
    F->SetClientWidth(70);
    Pump();
    ASSERT_EQ(F->Buffer().Width, 70);
    EXPECT_TRUE(ShowsEverywhere(Window(F), [](int, int) { return clGreen; }));
}

TEST_F(FormPaint, ControlsInsideAControlPaintOverItAndWithinIt) {
    TForm* F = NewForm(60, 50, clNavy);
    auto* Panel = new TWinControl(F);
    Panel->SetParent(F);
    Panel->SetBounds(10, 10, 30, 20);
    Panel->SetColor(clTeal);
    auto* Inner = new TPaintBox(F);
    Inner->SetParent(Panel);
    Inner->SetBounds(20, 5, 30, 10); // runs past the panel's right edge
    Inner->SetColor(clYellow);
    Inner->OnPaint = [&](TObject*) { Inner->Canvas()->FillRect(Inner->ClientRect()); };
    F->Show();
    Pump();
    EXPECT_TRUE(ShowsEverywhere(Window(F), [](int X, int Y) -> TColor {
        if (PtInRect(Rect(30, 15, 40, 25), {X, Y})) return clYellow;
        if (PtInRect(Rect(10, 10, 40, 30), {X, Y})) return clTeal;
        return clNavy;
    }));
}

// Each windowed control paints its children within its own part of the cycle: a grandchild that
// runs past its parent and its grandparent shows only inside both, a later sibling paints over
// them, and a repaint of part of the form paints nothing outside that part, at any depth.
TEST_F(FormPaint, NestedControlsPaintOnlyWithinEveryParentAndTheCycle) {
    TForm* F = NewForm(80, 60, clNavy);
    auto* Outer = new TWinControl(F);
    Outer->SetParent(F);
    Outer->SetBounds(10, 10, 40, 30); // (10, 10)-(50, 40)
    Outer->SetColor(clTeal);
    auto* Middle = new TWinControl(F);
    Middle->SetParent(Outer);
    Middle->SetBounds(20, 10, 40, 40); // (30, 20)-(70, 60), seen in (30, 20)-(50, 40)
    Middle->SetColor(clMaroon);
    TColor Ink = clYellow;
    auto* Inner = new TPaintBox(F);
    Inner->SetParent(Middle);
    Inner->SetBounds(10, 5, 60, 10); // (40, 25)-(100, 35), seen in (40, 25)-(50, 35)
    Inner->OnPaint = [&](TObject*) {
        Inner->Canvas()->Brush()->SetColor(Ink);
        Inner->Canvas()->FillRect(Inner->ClientRect());
    };
    Swatch Over(F, Rect(45, 0, 60, 30), clLime);
    F->Show();
    Pump();
    const auto Expected = [&](TColor InkSeen, const TRect& Inked) {
        return [=](int X, int Y) -> TColor {
            if (PtInRect(Rect(45, 0, 60, 30), {X, Y})) return clLime;
            if (PtInRect(Inked, {X, Y})) return InkSeen;
            if (PtInRect(Rect(40, 25, 50, 35), {X, Y})) return clYellow;
            if (PtInRect(Rect(30, 20, 50, 40), {X, Y})) return clMaroon;
            if (PtInRect(Rect(10, 10, 50, 40), {X, Y})) return clTeal;
            return clNavy;
        };
    };
    EXPECT_TRUE(ShowsEverywhere(Window(F), Expected(clYellow, {})));

    Ink = clFuchsia;
    F->InvalidateRect(Rect(0, 0, 44, 32));
    Pump();
    EXPECT_TRUE(ShowsEverywhere(Window(F), Expected(clFuchsia, Rect(40, 25, 44, 32))));
    // Not painted outside the cycle either, shown or not.
    for (const TPoint P : {TPoint{44, 26}, TPoint{41, 32}, TPoint{49, 34}})
        EXPECT_EQ(PixelToColor(TestPixels::GetPixel(F->Buffer(), P.X, P.Y)), clYellow)
            << P.X << ", " << P.Y;
}
