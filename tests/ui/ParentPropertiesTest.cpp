// Font and colour taken from the parent, and what makes them a control's own.
#include "ui/HeadlessFixture.h"

#include "ui/GraphicControl.h"

using ParentProperties = HeadlessTest;

TEST_F(ParentProperties, ParentFontFollowsTheParentUntilTheFontIsChanged) {
    TForm* F = NewForm();
    F->Font()->SetName("Serif");
    F->Font()->SetHeight(-20);
    auto* Box = new TPaintBox(F);
    Box->SetParent(F);
    EXPECT_TRUE(Box->ParentFont());
    EXPECT_EQ(Box->Font()->Name(), "Serif");

    F->Font()->SetColor(clRed); // passed on
    EXPECT_EQ(Box->Font()->Color(), clRed);
    EXPECT_TRUE(Box->ParentFont());

    // One changed property detaches the whole font: the box keeps the name Serif it had at that
    // moment, though just the height was written.
    Box->Font()->SetHeight(-9); // the font becomes the box's own
    EXPECT_FALSE(Box->ParentFont());
    F->Font()->SetName("Mono");
    EXPECT_EQ(Box->Font()->Name(), "Serif");
    EXPECT_EQ(Box->Font()->Height(), -9);

    // Following again takes over the parent's font entire, so the box's own height of -9 is lost.
    Box->SetParentFont(true);
    EXPECT_EQ(Box->Font()->Name(), "Mono");
    EXPECT_EQ(Box->Font()->Height(), -20);
}

TEST_F(ParentProperties, SetFontCopiesAndMakesTheFontOwn) {
    TForm* F = NewForm();
    auto* Box = new TPaintBox(F);
    Box->SetParent(F);
    // The font lives on the stack and stays the caller's. The box copies its values into its own
    // object, so it holds no pointer to this one.
    TFont Mine;
    Mine.SetName("Bookman Old Style");
    Mine.SetStyle(fsBold);
    Box->SetFont(&Mine);
    EXPECT_FALSE(Box->ParentFont());
    EXPECT_EQ(Box->Font()->Name(), "Bookman Old Style");
    EXPECT_NE(Box->Font(), &Mine);
    Mine.SetName("Other"); // a copy: the box does not follow
    EXPECT_EQ(Box->Font()->Name(), "Bookman Old Style");
}

TEST_F(ParentProperties, FontAndColourChangesRepaintTheControl) {
    TForm* F = NewForm(100, 100);
    auto* Box = new TPaintBox(F);
    Box->SetParent(F);
    Box->SetBounds(10, 20, 30, 40);
    int Paints = 0;
    Box->OnPaint = [&](TObject*) { ++Paints; };
    F->Show();
    Pump();
    Window(F).ClearPresents();

    // Pumping after each change keeps the two repaints apart. Paints was not reset, so 3 is the
    // first paint plus two, while the presents were cleared and count 2. The second covers the
    // box's rectangle and not the whole form.
    Box->Font()->SetSize(14);
    Pump();
    Box->SetColor(clYellow);
    Pump();
    EXPECT_EQ(Paints, 3);
    ASSERT_EQ(Window(F).Presents().size(), 2u);
    EXPECT_EQ(Window(F).Presents()[1], std::vector<TRect>{Bounds(10, 20, 30, 40)});
}

TEST_F(ParentProperties, ParentColorTakesTheParentsColour) {
    TForm* F = NewForm(50, 50, clTeal);
    auto* Box = new TPaintBox(F);
    Box->SetColor(clWhite);
    // A colour written before the box has a parent is kept when it gets one; ParentColor must be
    // set to take the form's.
    Box->SetParent(F);
    EXPECT_EQ(Box->Color(), clWhite);
    Box->SetParentColor(true);
    EXPECT_EQ(Box->Color(), clTeal);
    F->SetColor(clOlive);
    EXPECT_EQ(Box->Color(), clOlive);
    Box->SetColor(clBlack);
    EXPECT_FALSE(Box->ParentColor());
    F->SetColor(clGray);
    EXPECT_EQ(Box->Color(), clBlack);
}

TEST_F(ParentProperties, ShowHintFollowsTheParentUntilItIsWritten) {
    TForm* F = NewForm();
    auto* Box = new TPaintBox(F);
    Box->SetParent(F);
    EXPECT_TRUE(Box->ParentShowHint());
    F->SetShowHint(true);
    EXPECT_TRUE(Box->ShowHint());
    Box->SetShowHint(false);
    EXPECT_FALSE(Box->ParentShowHint());
    // Turning the hint off and on makes the form's value change again, so a box that still
    // followed would now read true.
    F->SetShowHint(false);
    F->SetShowHint(true);
    EXPECT_FALSE(Box->ShowHint());
    Box->SetParentShowHint(true);
    EXPECT_TRUE(Box->ShowHint());
}
