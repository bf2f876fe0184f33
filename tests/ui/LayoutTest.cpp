// Align and Anchors: where children end up when their parent changes size.
#include "ui/HeadlessFixture.h"

#include <climits>
#include <functional>
#include <string>

#include "ui/GraphicControl.h"
#include "ui/SpeedButton.h"

namespace {
// Gaps from the control's right and bottom edges to those of its parent, as X and Y. The demo
// button gives 800 - (516 + 243) = 41 and 600 - (463 + 28) = 109. C must have a parent.
TPoint FarDistances(const TControl* C) {
    const TWinControl* P = C->Parent();
    return {P->Width() - (C->Left() + C->Width()), P->Height() - (C->Top() + C->Height())};
}
} // namespace

using Layout = HeadlessTest;

// The demo's button: (516, 463, 243x28) on an 800x600 form, anchored right and bottom. However a
// description orders the values, after loading the button keeps 41 px to the right edge and
// 109 px to the bottom edge.
TEST_F(Layout, AnchoredButtonKeepsItsDistancesWhateverTheLoadingOrder) {
    using Step = std::function<void(TForm*, TSpeedButton*)>;
    const Step FormSize = [](TForm* F, TSpeedButton*) {
        F->SetClientWidth(800);
        F->SetClientHeight(600);
    };
    // The sides are set one by one, so the button passes through rectangles that are not its final
    // one; anchor distances taken from those would be wrong.
    const Step ButtonBounds = [](TForm*, TSpeedButton* B) {
        B->SetLeft(516);
        B->SetTop(463);
        B->SetWidth(243);
        B->SetHeight(28);
    };
    const Step ButtonAnchors = [](TForm*, TSpeedButton* B) { B->SetAnchors(akRight | akBottom); };
    // The parent is a step of its own, so bounds and anchors can also be set while there is
    // nothing to measure them against.
    const Step Parent = [](TForm* F, TSpeedButton* B) { B->SetParentComponent(F); };
    struct Case {
        const char* Name;
        std::vector<Step> Steps;
    } Cases[] = {
        {"form, parent, bounds, anchors", {FormSize, Parent, ButtonBounds, ButtonAnchors}},
        {"form, parent, anchors, bounds", {FormSize, Parent, ButtonAnchors, ButtonBounds}},
        {"parent, anchors, bounds, form", {Parent, ButtonAnchors, ButtonBounds, FormSize}},
        {"bounds, anchors, form, parent", {ButtonBounds, ButtonAnchors, FormSize, Parent}},
        {"anchors, parent, form, bounds", {ButtonAnchors, Parent, FormSize, ButtonBounds}},
    };
    for (const Case& C : Cases) {
        // The form starts smaller than the button's place on purpose. Measured at this width, the
        // right distance would be 320 - 759 = -439, and growing to 800 would push the button from
        // 516 to 996.
        TForm* F = NewForm(320, 240);
        auto* B = new TSpeedButton(F);
        // Both objects are in the loading state before the first step and leave it after the last
        // one, so that no half-loaded size counts as a resize to follow.
        F->BeginLoading();
        B->BeginLoading();
        for (const Step& S : C.Steps) S(F, B);
        F->EndLoading();
        B->EndLoading();
        // An ASSERT, since the resize below proves nothing if loading already misplaced the
        // button.
        ASSERT_EQ(B->BoundsRect(), Bounds(516, 463, 243, 28)) << C.Name;

        // With the distances kept, the button goes to Left 1000 - 41 - 243 = 716 and Top 700 - 109
        // - 28 = 563, its size unchanged.
        F->SetClientWidth(1000);
        F->SetClientHeight(700);
        EXPECT_EQ(FarDistances(B), (TPoint{41, 109})) << C.Name;
        EXPECT_EQ(B->Width(), 243) << C.Name;
        EXPECT_EQ(B->Height(), 28) << C.Name;
        // The button goes with its owner, so each order starts with a new form.
        delete F;
    }
}

// The parent grows by 100x60. Anchored only to the far side, the child moves by all of it (20 to
// 120, 10 to 70); anchored to both sides, it stretches (60 to 160, 30 to 90); anchored to neither,
// it moves by half (20 to 70, 10 to 40).
TEST_F(Layout, AnchorsMoveStretchOrCentre) {
    struct Case {
        const char* Name;
        TAnchors Anchors;
        TRect After; // the child (20, 10, 60x30) on a 200x100 parent that becomes 300x160
    } Cases[] = {
        {"left top", akLeft | akTop, Bounds(20, 10, 60, 30)},
        {"right bottom", akRight | akBottom, Bounds(120, 70, 60, 30)},
        {"left right", akLeft | akRight | akTop, Bounds(20, 10, 160, 30)},
        {"all four", akLeft | akTop | akRight | akBottom, Bounds(20, 10, 160, 90)},
        {"none", 0, Bounds(70, 40, 60, 30)},
    };
    for (const Case& C : Cases) {
        TForm* F = NewForm(200, 100);
        auto* Box = new TPaintBox(F);
        Box->SetParent(F);
        Box->SetBounds(20, 10, 60, 30);
        // The anchors are set with the child already in place and the parent at its first size, so
        // the distances come from that layout.
        Box->SetAnchors(C.Anchors);
        F->SetClientWidth(300);
        F->SetClientHeight(160);
        EXPECT_EQ(Box->BoundsRect(), C.After) << C.Name;
        // Back to the first size: back to the first place, no drift.
        F->SetClientWidth(200);
        F->SetClientHeight(100);
        EXPECT_EQ(Box->BoundsRect(), Bounds(20, 10, 60, 30)) << C.Name;
        delete F;
    }
}

TEST_F(Layout, MovingAnAnchoredControlTakesNewDistances) {
    TForm* F = NewForm(200, 100);
    auto* Box = new TPaintBox(F);
    Box->SetParent(F);
    Box->SetBounds(150, 50, 20, 20);
    Box->SetAnchors(akRight | akBottom);
    // The gap was 200 - (150 + 20) = 30 and becomes 200 - (100 + 20) = 80. Moving the control must
    // replace the old distance, or the resize would pull it back to 30.
    Box->SetLeft(100); // now 80 from the right edge
    F->SetClientWidth(400);
    EXPECT_EQ(FarDistances(Box).X, 80);
}

TEST_F(Layout, AlignedControlsShareTheClientAreaInOrder) {
    TForm* F = NewForm(200, 100);
    auto Add = [&](TAlign A, int W, int H) {
        auto* Box = new TPaintBox(F);
        Box->SetParent(F);
        Box->SetBounds(0, 0, W, H);
        Box->SetAlign(A);
        return Box;
    };
    // The client control is added first but gets what the others leave, so insertion order does
    // not let it claim the whole area.
    TPaintBox* Client = Add(alClient, 5, 5);
    TPaintBox* Top = Add(alTop, 5, 10);
    TPaintBox* Bottom = Add(alBottom, 5, 20);
    TPaintBox* Left = Add(alLeft, 30, 5);
    TPaintBox* Right = Add(alRight, 40, 5);
    // Top and bottom take the full width, left and right the height between them, and the client
    // the rest. The size across an edge is ignored: Top asked for a width of 5 and gets 200.
    EXPECT_EQ(Top->BoundsRect(), Rect(0, 0, 200, 10));
    EXPECT_EQ(Bottom->BoundsRect(), Rect(0, 80, 200, 100));
    EXPECT_EQ(Left->BoundsRect(), Rect(0, 10, 30, 80));
    EXPECT_EQ(Right->BoundsRect(), Rect(160, 10, 200, 80));
    EXPECT_EQ(Client->BoundsRect(), Rect(30, 10, 160, 80));

    F->SetClientWidth(300);
    F->SetClientHeight(50);
    // Recomputed from the new 300x50 area: the right edge is 300 - 40 = 260 and the lower edge 50
    // - 20 = 30.
    EXPECT_EQ(Client->BoundsRect(), Rect(30, 10, 260, 30));
    EXPECT_EQ(Bottom->BoundsRect(), Rect(0, 30, 300, 50));

    // A hidden control gives its room to the others.
    Top->SetVisible(false);
    EXPECT_EQ(Client->BoundsRect(), Rect(30, 0, 260, 30));
}

TEST_F(Layout, ClientAlignedControlFillsTheFormWhenTheWindowIsMaximized) {
    TForm* F = NewForm(800, 600);
    auto* Skin = new TPaintBox(F);
    Skin->SetParent(F);
    Skin->SetAlign(alClient);
    F->Show();
    F->SetWindowState(wsMaximized);
    // The size is checked only after the queue is handled, so that a resize reported by the window
    // has reached the form.
    Pump();
    EXPECT_EQ(Skin->BoundsRect(), Rect(0, 0, 1920, 1040));
}

TEST_F(Layout, ZOrderDecidesHitsAndMovesWithSendToBack) {
    TForm* F = NewForm();
    auto* A = new TPaintBox(F);
    auto* B = new TPaintBox(F);
    for (TPaintBox* P : {A, B}) {
        P->SetParent(F);
        // Both boxes cover the same rectangle, so the order alone decides which one is hit.
        P->SetBounds(0, 0, 50, 50);
    }
    EXPECT_EQ(F->ControlAtPos({10, 10}), B); // inserted last, on top
    B->SendToBack();
    // Index 0 is the back and the last index the front; with two children, index 2 is out of range
    // and throws.
    EXPECT_EQ(F->Controls(0), B);
    EXPECT_EQ(F->ControlAtPos({10, 10}), A);
    B->BringToFront();
    EXPECT_EQ(F->Controls(1), B);
    EXPECT_THROW(F->Controls(2), EListError);
}

TEST_F(Layout, ReparentingMovesTheControlBetweenParents) {
    TForm* One = NewForm();
    TForm* Two = NewForm();
    auto* Box = new TPaintBox(One);
    Box->SetParent(One);
    // Setting a new parent also takes the control out of the old one's list. The owner is a
    // separate matter and remains One.
    Box->SetParent(Two);
    EXPECT_EQ(One->ControlCount(), 0);
    ASSERT_EQ(Two->ControlCount(), 1);
    EXPECT_EQ(Box->ParentForm(), Two);
    Box->SetParent(nullptr);
    EXPECT_EQ(Two->ControlCount(), 0);
    EXPECT_EQ(Box->ParentForm(), nullptr);
    delete Box;
    // A form destroyed before its children's owner lets go of them.
    TForm* Three = NewForm();
    // Without an owner, the box must outlive its parent: deleting the form only clears Parent, and
    // the test frees the box itself.
    auto* Orphan = new TPaintBox(nullptr);
    Orphan->SetParent(Three);
    delete Three;
    EXPECT_EQ(Orphan->Parent(), nullptr);
    delete Orphan;
}

TEST_F(Layout, ScreenCoordinatesAddTheFormsPlace) {
    TForm* F = NewForm();
    F->SetLeft(100);
    F->SetTop(50);
    auto* Box = new TPaintBox(F);
    Box->SetParent(F);
    Box->SetBounds(10, 20, 5, 5);
    EXPECT_EQ(Box->ClientOrigin(), (TPoint{10, 20}));
    // Sums the form's place, the box's place and the point: 100 + 10 + 1 = 111 and 50 + 20 + 2 =
    // 72. ClientOrigin above leaves the form's place out.
    EXPECT_EQ(Box->ClientToScreen({1, 2}), (TPoint{111, 72}));
}

TEST_F(Layout, AControlKeepsToItsConstraintsAlsoWhenAligned) {
    TForm* F = NewForm(300, 200);
    auto* Box = new TPaintBox(F);
    Box->SetParent(F);
    Box->SetAlign(alClient);
    Box->Constraints()->SetMaxHeight(120);
    EXPECT_EQ(Box->BoundsRect(), Bounds(0, 0, 300, 120));
    // The minimum wins over the alignment: the box becomes 400 wide on a form of 300.
    Box->Constraints()->SetMinWidth(400);
    EXPECT_EQ(Box->Width(), 400);
    // At 100 the form is below the maximum of 120, so the height follows it again while the
    // minimum width still holds.
    F->SetClientHeight(100);
    EXPECT_EQ(Box->BoundsRect(), Bounds(0, 0, 400, 100));
}

TEST_F(Layout, PlacesAndSizesStayWithinWhatAScreenCanHold) {
    TForm* F = NewForm(300, 200);
    auto* Box = new TPaintBox(F);
    Box->SetParent(F);
    const struct {
        int Left, Top, Width, Height;
        TRect Expected;
    } Cases[] = {
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, Bounds(MaxCoord, MaxCoord, MaxCoord, MaxCoord)},
        {INT_MIN, INT_MIN, INT_MIN, INT_MIN, Bounds(-MaxCoord, -MaxCoord, 0, 0)},
        {-5, 7, 40000, 10, Bounds(-5, 7, MaxCoord, 10)},
    };
    // Each value is limited by itself: places to MaxCoord either way, sizes from 0 to MaxCoord.
    // Left + Width of two INT_MAX values would otherwise overflow an int.
    for (const auto& C : Cases) {
        Box->SetBounds(C.Left, C.Top, C.Width, C.Height);
        EXPECT_EQ(Box->BoundsRect(), C.Expected);
    }

    // A form grows no larger than the screen, however it is asked.
    const TRect Screen = WindowSystem().ScreenRect();
    // Tries the extreme and the first width that is too large. Size serves as the height too,
    // which relies on a screen no taller than it is wide.
    for (const int Size : {INT_MAX, Screen.Width() + 1}) {
        F->SetBounds(100, 100, Size, Size);
        EXPECT_EQ(F->Width(), Screen.Width());
        EXPECT_EQ(F->Height(), Screen.Height());
    }
    // The client size is set by another call than SetBounds and must meet the same limit.
    F->SetClientWidth(INT_MAX);
    EXPECT_EQ(F->ClientWidth(), Screen.Width());
}

TEST_F(Layout, APopupMenuThatIsDestroyedIsNoLongerReferred) {
    TForm* F = NewForm();
    auto* Box = new TPaintBox(F);
    // A plain component is enough here, as only the reference and its clearing are tested.
    auto* Menu = new TComponent(F);
    Box->SetPopupMenu(Menu);
    EXPECT_EQ(Box->PopupMenu(), Menu);
    delete Menu;
    EXPECT_EQ(Box->PopupMenu(), nullptr);

    // The other way round, the menu keeps nothing of the control.
    auto* Other = new TComponent(F);
    Box->SetPopupMenu(Other);
    // The control goes first, so destroying Other afterwards must not reach back to it. The order
    // of the two deletes is the test; there is no value to compare.
    delete Box;
    delete Other;
}
