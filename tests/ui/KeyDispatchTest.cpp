// Keys and the mouse wheel from the window to the form: keysyms to virtual keys, the key events
// and the characters typed, the wheel's delta and place, and the modifiers held.
#include "ui/HeadlessFixture.h"

#include <string>
#include <vector>

#include "ui/Keys.h"

namespace {
// Keysyms as <X11/keysymdef.h> numbers them.
constexpr unsigned XK_a = 0x61, XK_z = 0x7a, XK_A = 0x41, XK_Return = 0xff0d, XK_Escape = 0xff1b,
                   XK_eacute = 0xe9, XK_Delete = 0xffff;
} // namespace

// Virtual keys name keys, not characters, so both cases of a letter give the capital: keysyms 0x61
// and 0x41 both become 'A' (65). A keysym without a virtual key must give 0 and not fall through
// as its own number, because the ranges overlap: exclam is 0x21, which as a virtual key would be
// VK_PRIOR.
TEST(KeysymToVirtualKey, FollowsTheVirtualKeyTable) {
    struct TCase {
        const char* Name;
        unsigned Keysym;
        WORD Key;
    } Cases[] = {
        {"a", 0x61, 'A'},
        {"m", 0x6d, 'M'},
        {"z", 0x7a, 'Z'},
        {"A (shifted)", 0x41, 'A'},
        {"Z (shifted)", 0x5a, 'Z'},
        {"0", 0x30, '0'},
        {"5", 0x35, '5'},
        {"9", 0x39, '9'},
        {"space", 0x20, VK_SPACE},
        {"Escape", 0xff1b, VK_ESCAPE},
        {"Return", 0xff0d, VK_RETURN},
        {"KP_Enter", 0xff8d, VK_RETURN},
        {"BackSpace", 0xff08, VK_BACK},
        {"Tab", 0xff09, VK_TAB},
        {"ISO_Left_Tab", 0xfe20, VK_TAB},
        {"Left", 0xff51, VK_LEFT},
        {"Up", 0xff52, VK_UP},
        {"Right", 0xff53, VK_RIGHT},
        {"Down", 0xff54, VK_DOWN},
        {"Home", 0xff50, VK_HOME},
        {"End", 0xff57, VK_END},
        {"Prior", 0xff55, VK_PRIOR},
        {"Next", 0xff56, VK_NEXT},
        {"Insert", 0xff63, VK_INSERT},
        {"Delete", 0xffff, VK_DELETE},
        {"F1", 0xffbe, VK_F1},
        {"F5", 0xffc2, VK_F5},
        {"F12", 0xffc9, VK_F12},
        {"Shift_L", 0xffe1, VK_SHIFT},
        {"Control_R", 0xffe4, VK_CONTROL},
        {"Alt_L", 0xffe9, VK_MENU},
        {"KP_0", 0xffb0, VK_NUMPAD0},
        {"KP_9", 0xffb9, VK_NUMPAD9},
        {"KP_Divide", 0xffaf, VK_DIVIDE},
        {"KP_Left", 0xff96, VK_LEFT},
        {"comma", 0x2c, VK_OEM_COMMA},
        {"F13 (none)", 0xffca, 0},
        {"eacute (none)", 0xe9, 0},
        {"exclam (none)", 0x21, 0},
        {"unknown", 0x12345678, 0},
        {"NoSymbol", 0, 0},
    };
    // The row's name is printed with a failure, and EXPECT lets the remaining rows run.
    for (const TCase& C : Cases) EXPECT_EQ(KeysymToVirtualKey(C.Keysym), C.Key) << C.Name;
}

// All three handlers write to one Log, so a test checks the order across events as well as their
// values. Entries are "down key shift", "up key shift" and "press character", with every number in
// decimal.
class KeyDispatch : public HeadlessTest {
protected:
    // The base SetUp comes first because it installs the window system that the form's window is
    // made on.
    void SetUp() override {
        HeadlessTest::SetUp();
        F = NewForm(200, 100);
        // The form stands away from the screen's origin so that client and screen coordinates
        // differ; the wheel test depends on 300 and 200 being added.
        F->SetBounds(300, 200, 200, 100);
        F->OnKeyDown = [this](TObject* S, WORD& Key, TShiftState Shift) {
            // The entry is written before the key is taken, so a taken key is logged with its own
            // number and not as 0.
            Log.push_back("down " + std::to_string(Key) + " " + std::to_string(Shift) +
                          (S == F ? "" : " other sender"));
            // Key is a reference: setting it to 0 tells the dispatch that the key is used up and
            // its characters must not follow.
            if (Key == TakeKey) Key = 0;
        };
        F->OnKeyUp = [this](TObject*, WORD& Key, TShiftState Shift) {
            Log.push_back("up " + std::to_string(Key) + " " + std::to_string(Shift));
        };
        F->OnKeyPress = [this](TObject*, wchar_t& Key) {
            Log.push_back("press " + std::to_string(static_cast<unsigned>(Key)));
        };
        F->Show();
        // Handles what showing the form queued, before a test sends its first event.
        Pump();
    }
    TForm* F = nullptr;
    WORD TakeKey = 0xFFFF; // the key OnKeyDown takes
    std::vector<std::string> Log;
};

// The key number and the character differ: XK_a gives virtual key 65 but types 97, and only Shift
// makes the character 65 too. The key-up carries no text, so no press follows it.
TEST_F(KeyDispatch, AKeyDownFiresOnKeyDownThenOnKeyPressForEachCharacter) {
    Key(F, TWindowEventKind::KeyDown, XK_a, "a");
    Key(F, TWindowEventKind::KeyUp, XK_a);
    Key(F, TWindowEventKind::KeyDown, XK_A, "A", wmShift);
    Key(F, TWindowEventKind::KeyDown, XK_Return, "\r");
    EXPECT_EQ(Log, (std::vector<std::string>{"down 65 0", "press 97", "up 65 0", "down 65 1",
                                             "press 65", "down 13 0", "press 13"}));
}

TEST_F(KeyDispatch, TextInUtf8BecomesWideCharacters) {
    // The bytes C3 A9 decode to 0xE9, which is 233. OnKeyDown stays silent when the virtual key is
    // 0, yet the text is still delivered.
    Key(F, TWindowEventKind::KeyDown, XK_eacute, "\xC3\xA9"); // é: no virtual key, a character
    EXPECT_EQ(Log, (std::vector<std::string>{"press 233"}));
    Log.clear();
    // One key may type more than one character (a dead key's accent and the letter after it).
    Key(F, TWindowEventKind::KeyDown, XK_z, "\xE2\x82\xAC\xF0\x9F\x98\x80z"); // € 😀 z
    // The three-byte sequence gives 0x20AC = 8364 and the four-byte one 0x1F600 = 128512. The
    // latter arrives as a single press, which needs a wchar_t wider than 16 bits.
    EXPECT_EQ(Log,
              (std::vector<std::string>{"down 90 0", "press 8364", "press 128512", "press 122"}));
    Log.clear();
    // The lead byte C3 lacks its second byte; it comes out as U+FFFD (65533), the replacement
    // character, rather than being dropped.
    Key(F, TWindowEventKind::KeyDown, XK_a, "\xC3"); // a cut sequence
    EXPECT_EQ(Log, (std::vector<std::string>{"down 65 0", "press 65533"}));
    Log.clear();
    Key(F, TWindowEventKind::KeyUp, XK_eacute); // no virtual key, nothing to say
    EXPECT_TRUE(Log.empty());
}

TEST_F(KeyDispatch, AKeyTakenInOnKeyDownTypesNothing) {
    // Only the key-down is taken. The key-up of Escape (27) is still reported, and the next key is
    // unaffected.
    TakeKey = VK_ESCAPE;
    Key(F, TWindowEventKind::KeyDown, XK_Escape, "\x1b");
    Key(F, TWindowEventKind::KeyUp, XK_Escape);
    Key(F, TWindowEventKind::KeyDown, XK_a, "a"); // another key still types
    EXPECT_EQ(Log, (std::vector<std::string>{"down 27 0", "up 27 0", "down 65 0", "press 97"}));

    // A character set to another in OnKeyPress is the handler's own business; one taken there
    // does not stop the next.
    Log.clear();
    // Replaces the fixture's handler with one that zeroes every character after logging it.
    F->OnKeyPress = [this](TObject*, wchar_t& Key) {
        Log.push_back("press " + std::to_string(static_cast<unsigned>(Key)));
        Key = 0;
    };
    // XK_eacute has no virtual key, so the log holds just the presses of the two characters.
    Key(F, TWindowEventKind::KeyDown, XK_eacute, "ab");
    EXPECT_EQ(Log, (std::vector<std::string>{"press 97", "press 98"}));
}

TEST_F(KeyDispatch, ModifiersAndHeldButtonsBecomeTheShiftState) {
    struct TCase {
        unsigned Modifiers;
        TShiftState Shift;
    } Cases[] = {
        {0, 0},
        {wmShift, ssShift},
        {wmCtrl, ssCtrl},
        {wmAlt, ssAlt},
        {wmShift | wmCtrl | wmAlt, ssShift | ssCtrl | ssAlt},
    };
    for (const TCase& C : Cases) {
        Log.clear();
        // Delete is sent without text, so each case logs one down and one up of key 46 and no
        // press.
        Key(F, TWindowEventKind::KeyDown, XK_Delete, {}, C.Modifiers);
        Key(F, TWindowEventKind::KeyUp, XK_Delete, {}, C.Modifiers);
        const std::string S = std::to_string(C.Shift);
        EXPECT_EQ(Log, (std::vector<std::string>{"down 46 " + S, "up 46 " + S})) << C.Modifiers;
    }
    // A mouse button held counts, as in the mouse events.
    Log.clear();
    // There is no matching Up, so the left button stays held. The key event below carries only
    // wmCtrl; ssLeft can come only from this earlier press.
    Down(F, 10, 10);
    Key(F, TWindowEventKind::KeyDown, XK_Delete, {}, wmCtrl);
    EXPECT_EQ(Log, (std::vector<std::string>{"down 46 " + std::to_string(ssCtrl | ssLeft)}));
}

TEST_F(KeyDispatch, AFormFreedByItsHandlerHearsNoMore) {
    F->OnKeyPress = [this](TObject*, wchar_t& Key) {
        Log.push_back("press " + std::to_string(static_cast<unsigned>(Key)));
        // The delete is the last statement because the handler belongs to the form it frees:
        // nothing captured may be read after it.
        delete F;
    };
    // Both characters come from one event, so the dispatch is halfway through the text when the
    // form goes. It must notice that and drop the "b" instead of calling into a freed form.
    Key(F, TWindowEventKind::KeyDown, XK_a, "ab");
    EXPECT_EQ(Log, (std::vector<std::string>{"down 65 0", "press 97"}));
    EXPECT_TRUE(TCustomForm::Forms().empty());
}

TEST_F(KeyDispatch, TheWheelReportsNotchesAsDeltaAndThePointerOnTheScreen) {
    struct TWheelCall {
        TShiftState Shift;
        int Delta;
        TPoint At;
    };
    std::vector<TWheelCall> Calls;
    // Handled must arrive as false on each call, even though the handler set it to true the time
    // before.
    F->OnMouseWheel = [&](TObject* S, TShiftState Shift, int Delta, TPoint At, bool& Handled) {
        EXPECT_EQ(S, F);
        EXPECT_FALSE(Handled);
        Calls.push_back({Shift, Delta, At});
        Handled = true;
    };
    Wheel(F, 10, 20, 1);
    Wheel(F, 150, 90, -2, wmCtrl | wmShift);
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_EQ(Calls[0].Delta, WHEEL_DELTA);
    EXPECT_EQ(Calls[0].Shift, 0u);
    // The wheel was turned at client (10, 20) on a form at (300, 200), hence (310, 220) on the
    // screen.
    EXPECT_EQ(Calls[0].At, (TPoint{310, 220}));
    EXPECT_EQ(Calls[1].Delta, -2 * WHEEL_DELTA);
    EXPECT_EQ(Calls[1].Shift, ssCtrl | ssShift);
    // Likewise 300 + 150 and 200 + 90. The two notches the other way came as one call with twice
    // the delta, not as two calls.
    EXPECT_EQ(Calls[1].At, (TPoint{450, 290}));
    // The wheel moves the pointer as the other mouse events do.
    TPoint P;
    ASSERT_TRUE(F->Handle()->PointerPosition(P));
    // PointerPosition answers in client coordinates, unlike the place given to OnMouseWheel.
    EXPECT_EQ(P, (TPoint{150, 90}));
}
