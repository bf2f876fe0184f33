// Mouse events from the window to the controls: hit testing, capture, clicks, hover and cursor.
#include "ui/HeadlessFixture.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ui/GraphicControl.h"
#include "ui/SpeedButton.h"

namespace {
// A paint box that writes down every mouse call it gets, in its own coordinates.
class TRecorder : public TPaintBox {
public:
    // The form is the owner while Parent is just the parent, so deleting a panel does not delete a
    // recorder inside it. The log is held by reference and has to outlive the control.
    TRecorder(TWinControl* Parent, const TRect& R, std::vector<std::string>& Log, const char* Name)
        : TPaintBox(Parent->ParentForm()), FLog(Log), FTag(Name) {
        SetParent(Parent);
        SetBounds(R.Left, R.Top, R.Width(), R.Height());
        OnClick = [this](TObject*) { Note("click"); };
    }
    void MouseDown(TMouseButton B, TShiftState S, int X, int Y) override {
        // The inherited handler runs first, so anything noted while it runs stands before this
        // line in the log.
        TPaintBox::MouseDown(B, S, X, Y);
        Note("down", X, Y, (S & ssDouble) ? " double" : "");
    }
    void MouseUp(TMouseButton B, TShiftState S, int X, int Y) override {
        TPaintBox::MouseUp(B, S, X, Y);
        Note("up", X, Y);
    }
    void MouseMove(TShiftState S, int X, int Y) override {
        TPaintBox::MouseMove(S, X, Y);
        Note("move", X, Y);
    }
    void DblClick() override {
        TPaintBox::DblClick();
        Note("dblclick");
    }
    void MouseEnter() override { Note("enter"); }
    void MouseLeave() override { Note("leave"); }

private:
    // Coordinates and Extra are written for down, up and move alone; for the other events the
    // default zeros are dropped.
    void Note(const char* What, int X = 0, int Y = 0, const char* Extra = "") {
        std::ostringstream S;
        S << FTag << " " << What;
        if (std::string(What) == "down" || std::string(What) == "up" || std::string(What) == "move")
            S << " " << X << "," << Y << Extra;
        FLog.push_back(S.str());
    }
    std::vector<std::string>& FLog;
    std::string FTag;
};

using Log = std::vector<std::string>;
} // namespace

class MouseDispatch : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        F = NewForm(200, 100);
        // A covers x 10 to 59 and y 10 to 59, B covers x 40 to 99 and y 20 to 79. They share x 40
        // to 59 and y 20 to 59, where B, made later, lies on top.
        A = new TRecorder(F, Rect(10, 10, 60, 60), Events, "A");
        B = new TRecorder(F, Rect(40, 20, 100, 80), Events, "B"); // over A where they meet
        F->Show();
        Pump();
    }
    TForm* F = nullptr;
    TRecorder* A = nullptr;
    TRecorder* B = nullptr;
    Log Events;
};

TEST_F(MouseDispatch, TheTopmostControlGetsTheEventInItsOwnCoordinates) {
    // The point is in the shared part, so B gets it as 45 - 40, 25 - 20 = 5,5. On the way to A the
    // old control is left before the new one is entered.
    Move(F, 45, 25);
    Move(F, 20, 15);
    EXPECT_EQ(Events, (Log{"B enter", "B move 5,5", "B leave", "A enter", "A move 10,5"}));

    Events.clear();
    B->SetVisible(false); // hidden and disabled controls are not hit
    // The pointer was over A already, so A gets a move without a second enter. Once A is disabled,
    // the next move brings it a leave and no move.
    Move(F, 45, 25);
    A->SetEnabled(false);
    Move(F, 46, 25);
    EXPECT_EQ(Events, (Log{"A move 35,15", "A leave"}));
}

TEST_F(MouseDispatch, APressCapturesUntilTheButtonIsReleased) {
    // The capture sends A coordinates outside its own bounds, such as 150 - 10, 90 - 10 = 140,80.
    // Hovering is tracked apart from it: A is left once, and is not entered again at 50,50, where
    // B covers it. B hears nothing until the first move after the release.
    Down(F, 20, 20);
    Move(F, 150, 90, ButtonBit(wbLeft)); // far outside A, over nothing
    Move(F, 50, 50, ButtonBit(wbLeft));  // over B: still A's
    Up(F, 150, 90);
    Move(F, 50, 50);
    EXPECT_EQ(Events, (Log{"A enter", "A down 10,10", "A leave", "A move 140,80", "A move 40,40",
                           "A up 140,80", "B enter", "B move 10,30"}));
}

TEST_F(MouseDispatch, ClickOnlyWhenTheLeftButtonIsReleasedInsideTheSameControl) {
    // A click needs the left button, a press on A and a release within A's bounds. The bounds
    // alone count at the release: 50,50 lies under B and still clicks, since A holds the pointer.
    // The right and bottom edges are exclusive, so row 59 is the last one inside.
    struct Case {
        const char* Name;
        TPoint Press, Release;
        int Button;
        bool Clicks;
    } Cases[] = {
        {"inside", {20, 20}, {25, 30}, wbLeft, true},
        {"on its last pixel", {20, 20}, {39, 59}, wbLeft, true}, // A is covered from x 40 by B
        {"outside", {20, 20}, {5, 5}, wbLeft, false},
        {"inside its bounds under another control", {20, 20}, {50, 50}, wbLeft, true},
        {"right button", {20, 20}, {20, 20}, wbRight, false},
        {"pressed elsewhere", {150, 90}, {20, 20}, wbLeft, false},
    };
    for (const Case& C : Cases) {
        Events.clear();
        Down(F, C.Press.X, C.Press.Y, C.Button);
        Up(F, C.Release.X, C.Release.Y, C.Button);
        const bool Clicked = std::find(Events.begin(), Events.end(), "A click") != Events.end();
        EXPECT_EQ(Clicked, C.Clicks) << C.Name;
    }
}

// A control clicks as its button-up handling begins, before its mouse-up event; a push button
// first raises itself and fires its mouse-up event, then clicks.
TEST_F(MouseDispatch, TheClickComesBeforeTheMouseUpEventExceptOnAPushButton) {
    // The two controls take turns at the same free spot right of B, so each is deleted at the end
    // of its round; a leftover one would share the place with the next.
    struct Case {
        const char* Name;
        TControl* Control;
        Log Order;
    } Cases[] = {
        {"paint box", new TPaintBox(F), {"click", "mouse-up"}},
        {"speed button", new TSpeedButton(F), {"mouse-up", "click"}},
    };
    for (Case& C : Cases) {
        Log Order;
        C.Control->SetParent(F);
        C.Control->SetBounds(120, 10, 40, 30);
        C.Control->OnClick = [&](TObject*) { Order.push_back("click"); };
        C.Control->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) {
            Order.push_back("mouse-up");
        };
        Down(F, 130, 20);
        Up(F, 131, 21);
        EXPECT_EQ(Order, C.Order) << C.Name;
        delete C.Control;
    }
}

TEST_F(MouseDispatch, AControlFreedByItsClickGetsNoMouseUpEvent) {
    auto* Doomed = new TPaintBox(F);
    Doomed->SetParent(F);
    Doomed->SetBounds(120, 10, 40, 30);
    int MouseUps = 0;
    // The click comes in the middle of the button-up handling, so the code that called the handler
    // must not touch the control afterwards.
    Doomed->OnClick = [&](TObject*) { delete Doomed; };
    Doomed->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++MouseUps; };
    Down(F, 130, 20);
    Up(F, 130, 20);
    EXPECT_EQ(MouseUps, 0);
    Move(F, 131, 20); // the form forgot it
    // The spot is bare form again, for which ControlAt gives null.
    EXPECT_EQ(F->ControlAt({131, 20}), nullptr);
}

TEST_F(MouseDispatch, ASecondButtonKeepsTheCaptureUntilAllAreReleased) {
    // The capture belongs to the first press and lasts while any button is down. Releasing the
    // left one at 70,70 is outside A, so there is no click, and A still gets the moves until the
    // right one is up. The next move then reaches B as 76 - 40, 76 - 20 = 36,56.
    Down(F, 20, 20, wbLeft);
    Down(F, 70, 70, wbRight); // over B, but A holds the pointer
    Up(F, 70, 70, wbLeft);
    Move(F, 75, 75, ButtonBit(wbRight));
    Up(F, 75, 75, wbRight);
    Move(F, 76, 76);
    EXPECT_EQ(Events, (Log{"A enter", "A down 10,10", "A leave", "A down 60,60", "A up 60,60",
                           "A move 65,65", "A up 65,65", "B enter", "B move 36,56"}));
}

TEST_F(MouseDispatch, DoubleClickCallsDblClickThenADownMarkedDouble) {
    Down(F, 20, 20);
    Up(F, 20, 20);
    // The last argument is the click count. The second press gives a dblclick and a marked down,
    // and its release gives an up but no second click, so a paint box clicks once in the whole
    // sequence.
    Down(F, 20, 20, wbLeft, 2);
    Up(F, 20, 20);
    EXPECT_EQ(Events, (Log{"A enter", "A down 10,10", "A click", "A up 10,10", "A dblclick",
                           "A down 10,10 double", "A up 10,10"}));
}

TEST_F(MouseDispatch, OnlyTheLeftButtonDoubleClicks) {
    // The pointer enters A before the loop, which keeps the enter out of both compared logs.
    Move(F, 20, 20);
    for (int Button : {wbRight, wbMiddle}) {
        Events.clear();
        Down(F, 20, 20, Button);
        Up(F, 20, 20, Button);
        Down(F, 20, 20, Button, 2);
        Up(F, 20, 20, Button);
        EXPECT_EQ(Events, (Log{"A down 10,10", "A up 10,10", "A down 10,10 double", "A up 10,10"}))
            << "button " << Button;
    }
}

TEST_F(MouseDispatch, TheHoveredControlsCursorBecomesTheWindows) {
    A->SetCursor(crSizeNWSE);
    Move(F, 20, 20);
    EXPECT_EQ(Window(F).Cursor(), TSystemCursor::SizeNWSE);
    // B covers A here, so its default cursor counts and the window goes back to the arrow instead
    // of keeping A's.
    Move(F, 50, 50); // B: default
    EXPECT_EQ(Window(F).Cursor(), TSystemCursor::Arrow);
    // A handler may change the cursor while it handles the move.
    B->OnMouseMove = [&](TObject*, TShiftState, int, int) { B->SetCursor(crHandPoint); };
    Move(F, 51, 50);
    // This holds only if the window's cursor is set after the handler has run; taken before it,
    // the new cursor would show one move late.
    EXPECT_EQ(Window(F).Cursor(), TSystemCursor::Hand);
}

TEST_F(MouseDispatch, PointerLeavingTheWindowLeavesTheControl) {
    Move(F, 20, 20);
    // The form must drop its hovered control here. If it kept A, the next move at nearly the same
    // place would bring no second enter.
    Send(F, {TWindowEventKind::MouseLeave});
    Move(F, 21, 20);
    EXPECT_EQ(Events, (Log{"A enter", "A move 10,10", "A leave", "A enter", "A move 11,10"}));
}

TEST_F(MouseDispatch, ControlsTakenAwayAreForgottenByTheForm) {
    Move(F, 50, 50);
    Down(F, 50, 50);
    // B is both the hovered and the capturing control, so the form has to clear both references.
    // The button is still down, yet the following move and release go to A, the control under the
    // pointer.
    delete B; // hovered and captured
    B = nullptr;
    Move(F, 30, 30, ButtonBit(wbLeft));
    Up(F, 30, 30);
    EXPECT_EQ(Events.back(), "A up 20,20");

    // A control moved to another parent is forgotten too.
    Move(F, 20, 20);
    TForm* Other = NewForm();
    A->SetParent(Other);
    // Cleared after the change of parent, so whatever that noted is not judged; what counts is
    // that F sends A nothing more.
    Events.clear();
    Move(F, 21, 21);
    EXPECT_TRUE(Events.empty());
}

TEST_F(MouseDispatch, ThePressedFormItselfGetsEventsWhereNoControlIs) {
    Log FormEvents;
    F->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int X, int Y) {
        FormEvents.push_back("down " + std::to_string(X) + "," + std::to_string(Y));
    };
    F->OnClick = [&](TObject*) { FormEvents.push_back("click"); };
    // The point lies outside A and B. The form gets it in its own client coordinates, and a
    // release one pixel away still clicks.
    Down(F, 150, 90);
    Up(F, 151, 90);
    EXPECT_EQ(FormEvents, (Log{"down 150,90", "click"}));
    EXPECT_TRUE(Events.empty());
}

TEST_F(MouseDispatch, ControlsInsideControlsAreHitAndForgottenWithTheirParent) {
    auto* Panel = new TWinControl(F);
    Panel->SetParent(F);
    Panel->SetBounds(110, 10, 80, 80);
    auto* Inner = new TRecorder(Panel, Rect(20, 30, 60, 70), Events, "I");
    // Origins add up through the parents: 110 + 20 = 130 and 10 + 30 = 40. A press at 135,50 on
    // the form is therefore 5,10 inside the inner control.
    ASSERT_EQ(Inner->ClientOrigin(), (TPoint{130, 40}));
    EXPECT_EQ(Inner->ClientToScreen({0, 0}).X, F->Left() + 130);

    Down(F, 135, 50);
    Move(F, 140, 55, ButtonBit(wbLeft));
    EXPECT_EQ(Events, (Log{"I enter", "I down 5,10", "I move 10,15"}));

    // The panel goes while its child holds the pointer; the child (owned by the form) stays but
    // gets nothing more.
    delete Panel;
    Events.clear();
    Move(F, 141, 55, ButtonBit(wbLeft));
    Up(F, 141, 55);
    EXPECT_TRUE(Events.empty());
    // Deleting the panel detaches its child, which would otherwise keep a pointer to a parent that
    // is gone.
    EXPECT_EQ(Inner->Parent(), nullptr);
}
