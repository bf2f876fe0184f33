/*
 * Feeds small form texts to ReadComponentText and checks what arrives in a TStrForm and in the
 * objects read under it: values, assignment order, ownership, bound events, references and error
 * messages. Tests of good input read into the fixture's Form or a local form. Tests of bad input
 * go through ReadError, which puts a new form into the fixture and hands back the message, so the
 * partly read form can be examined afterwards. The setters of the test classes append to the
 * shared Log(), which lets a test compare the sequence of assignments and Loaded calls with an
 * exact list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "streaming/FormStream.h"
#include "streaming/StreamTestClasses.h"

using namespace streamtest;

namespace {

// A root form with one button holding Lines; the first of Lines is line 3 of the text.
std::string WithButton(const std::string& Lines) {
    return "object Form1: TStrForm\n"
           "  object Button1: TStrControl\n" +
           Lines +
           "\n"
           "  end\n"
           "end\n";
}

// gtest builds a new fixture object for each test, so Form starts out fresh every time, while
// Log() outlives the fixture and has to be emptied by hand.
class ReadComponentTextTest : public ::testing::Test {
protected:
    void SetUp() override { Log().clear(); }

    // The message of the EReadError that reading Text into a fresh form raises.
    std::string ReadError(const std::string& Text) {
        // Replacing Form destroys the form of any earlier read, so pointers taken from it must not
        // be used after this call. Log() is not cleared here: entries of earlier reads stay in
        // front, and a test that looks at the log afterwards should look at its tail.
        Form = std::make_unique<TStrForm>(nullptr);
        try {
            ReadComponentText(Form.get(), Text);
        } catch (const EReadError& E) {
            // Only EReadError is turned into a result. An exception of another type leaves the
            // helper and fails the test by itself.
            return E.Message();
        }
        // Reached when the text was read without an error. The failure is recorded without
        // stopping the test, and the empty string returned next cannot contain the message the
        // caller looks for.
        ADD_FAILURE() << "no EReadError for:\n" << Text;
        return {};
    }

    std::unique_ptr<TStrForm> Form = std::make_unique<TStrForm>(nullptr);
};

// One property line, a getter for the field it should change, and the value expected there. The
// getter reads the C++ member or accessor directly, not through the property table, so a wrong
// table entry cannot hide itself. int64_t takes the int, bool and unsigned members without loss.
struct TOrdCase {
    const char* Lines;
    std::function<int64_t(const TStrControl&)> Get;
    int64_t Expected;
};

// Covers the spellings of numbers, booleans, enums, sets and colours. Names match in any case, so
// ALRIGHT gives salRight and tag reaches Tag(). A value may also start on the line after the
// equals sign.
TEST_F(ReadComponentTextTest, OrdinalValues) {
    const auto Left = [](const TStrControl& C) -> int64_t { return C.Left; };
    const auto Color = [](const TStrControl& C) -> int64_t { return C.Color; };
    const auto Anchors = [](const TStrControl& C) -> int64_t { return C.Anchors; };
    // Hex is taken as a 32-bit pattern, so $FFFFFFFF becomes -1. A set element adds the bit of its
    // position in AnchorNames: akRight is at index 2 and akBottom at 3, giving 4 | 8, and a
    // repeated akTop adds nothing. -2147483633 is the bit pattern 0x8000000F, the value of
    // clBtnFace. The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an
    // int literal.
    const TOrdCase Cases[] = {
        {"Left = 12", Left, 12},
        {"Left = -7", Left, -7},
        {"Left = +5", Left, 5},
        {"Left = $1F", Left, 31},
        {"Left = $FFFFFFFF", Left, -1},
        {"Left = 2147483647", Left, 2147483647},
        {"Left = -2147483648", Left, -2147483647 - 1},
        {"Left =\n 4", Left, 4},
        {"Flat = True", [](const TStrControl& C) -> int64_t { return C.Flat; }, 1},
        {"Visible = false", [](const TStrControl& C) -> int64_t { return C.Visible; }, 0},
        {"Align = alClient", [](const TStrControl& C) -> int64_t { return C.Align; }, salClient},
        {"Align = ALRIGHT", [](const TStrControl& C) -> int64_t { return C.Align; }, salRight},
        {"Anchors = [akRight, akBottom]", Anchors, 4 | 8},
        {"Anchors = []", Anchors, 0},
        {"Anchors = [ akTop ,\n    akLeft, akTop ]", Anchors, 1 | 2},
        {"Color = clRed", Color, clRed},
        {"Color = clwindowtext", Color, clWindowText},
        {"Color = 47031", Color, 47031},
        {"Color = $00B7B7", Color, 0xB7B7},
        {"Color = -2147483633", Color, clBtnFace},
        {"Font.Charset = EASTEUROPE_CHARSET",
         [](const TStrControl& C) -> int64_t { return C.Font.Charset; }, 238},
        {"Font.Charset = 204", [](const TStrControl& C) -> int64_t { return C.Font.Charset; }, 204},
        {"Font.Style = [fsBold, fsUnderline]",
         [](const TStrControl& C) -> int64_t { return C.Font.Style; }, 1 | 4},
        {"Font.Color = clYellow", [](const TStrControl& C) -> int64_t { return C.Font.Color; },
         clYellow},
        {"Pos.Right = 23", [](const TStrControl& C) -> int64_t { return C.Pos.Right; }, 23},
        {"tag = 9", [](const TStrControl& C) -> int64_t { return C.Tag(); }, 9},
    };
    for (const TOrdCase& Case : Cases) {
        SCOPED_TRACE(Case.Lines);
        // A new form per case keeps a value set by one case from satisfying the next.
        TStrForm F(nullptr);
        ReadComponentText(&F, WithButton(Case.Lines));
        // ASSERT leaves the whole test here, before the null pointer would be dereferenced.
        ASSERT_NE(F.Button1, nullptr);
        EXPECT_EQ(Case.Get(*F.Button1), Case.Expected);
    }
}

// A string value is a run of quoted pieces and character codes joined together, with or without
// blanks between them. A plus sign lets it go on to the next line. Inside quotes, a doubled quote
// stands for one: in 'It''s''' the last three quotes are one escaped quote and the closing one.
// Codes may be decimal or hex and are stored as UTF-8, so #8364 becomes the three bytes E2 82 AC.
TEST_F(ReadComponentTextTest, StringValues) {
    const struct {
        const char* Lines;
        // std::string rather than const char*, because the result of #0'x' holds a zero byte. It
        // is built with an explicit length of 2, as a C string would end before the x.
        std::string Expected;
    } Cases[] = {
        {"Caption = 'Form1'", "Form1"},
        {"Caption = 'It''s'''", "It's'"},
        {"Caption = 'Zmie\xC5\x84 sk\xC3\xB3rk\xC4\x99'", "Zmie\xC5\x84 sk\xC3\xB3rk\xC4\x99"},
        {"Caption = 'a'#13#10'b'", "a\r\nb"},
        {"Caption = #65#$42'c'", "ABc"},
        {"Caption = #8364#128512", "\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"Caption = #0'x'", std::string("\0x", 2)},
        {"Caption = 'ab' +\n      'cd' + #33", "abcd!"},
        {"Caption = 'a' 'b'", "ab"},
        {"Caption = ''", ""},
        {"Caption = 'x = 1 { } [ ] end'", "x = 1 { } [ ] end"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Lines);
        TStrForm F(nullptr);
        ReadComponentText(&F, WithButton(Case.Lines));
        EXPECT_EQ(F.Button1->Caption, Case.Expected);
    }
}

// Blanks, tabs and line ends between hex digits are skipped and the digits are paired in order, so
// {0, then 1 2345} gives 01 23 45. A second Data line replaces the first value instead of adding
// to it, which is how {AA} followed by an empty block ends up with no bytes.
TEST_F(ReadComponentTextTest, BinaryValues) {
    const struct {
        const char* Lines;
        std::vector<uint8_t> Expected;
    } Cases[] = {
        {"Data = {0001FF7f}", {0x00, 0x01, 0xFF, 0x7F}},
        {"Data = {\n      0001\n      FF}", {0x00, 0x01, 0xFF}},
        {"Data = {A B\tC D}", {0xAB, 0xCD}},
        {"Data = {AA}\n    Data = {\n      }", {}},
        // A digit left over before a blank pairs with the next one, whatever follows.
        {"Data = {A BC D}", {0xAB, 0xCD}},
        {"Data = {0\n      1 2345}", {0x01, 0x23, 0x45}},
        {"Data = {00}\n    Caption = '}'", {0x00}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Lines);
        TStrForm F(nullptr);
        ReadComponentText(&F, WithButton(Case.Lines));
        EXPECT_EQ(F.Button1->Data, Case.Expected);
    }
}

// A dotted name is followed from object to object: Pict gives a TStrImages, Close gives a
// TStrImage, and Data is set on that. Each part matches in any case, so pict.close.DATA reaches
// the same image again and replaces {03} with {0304}.
TEST_F(ReadComponentTextTest, DottedNamesAssignIntoTheHeldObjects) {
    ReadComponentText(Form.get(), "object Form1: TStrForm\n"
                                  "  Font.Name = 'Verdana'\n"
                                  "  Font.Height = -15\n"
                                  "  Pos.Top = 8\n"
                                  "  Pict.LeftTop.Data = {0102}\n"
                                  "  Pict.Close.Data = {03}\n"
                                  "  pict.close.DATA = {0304}\n"
                                  "end\n");
    EXPECT_EQ(Form->Font.Name, "Verdana");
    EXPECT_EQ(Form->Font.Height, -15);
    EXPECT_EQ(Form->Pos.Top, 8);
    // Right was not in the text, so assigning Top must leave its neighbour in the same held object
    // alone.
    EXPECT_EQ(Form->Pos.Right, 0);
    EXPECT_EQ(Form->Pict.LeftTop.Data, (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(Form->Pict.Close.Data, (std::vector<uint8_t>{3, 4}));
    // Only the held values were assigned, through their own setters.
    EXPECT_EQ(Log(), (std::vector<std::string>{"Font.Name", "Font.Height", "Pos.Top", "Image.Data",
                                               "Image.Data", "Image.Data", "Loaded Form1"}));
}

// Setters may depend on each other, so the reader must keep the order of the text and must not
// merge repeats: Top appears twice in the log. The Button1 prefix comes from Name(), which shows
// that the name is set before the first property.
TEST_F(ReadComponentTextTest, PropertiesAreAssignedInStreamOrder) {
    ReadComponentText(Form.get(), WithButton("    Top = 1\n"
                                             "    Caption = 'x'\n"
                                             "    Left = 2\n"
                                             "    Top = 3\n"
                                             "    Align = alTop"));
    EXPECT_EQ(Log(), (std::vector<std::string>{"Button1.Top", "Button1.Caption", "Button1.Left",
                                               "Button1.Top", "Button1.Align", "Loaded Form1",
                                               "Loaded Button1"}));
    // The later of the two Top lines wins.
    EXPECT_EQ(Form->Button1->Top, 3);
}

// The root owns each component at whatever depth, while the parent is the object whose block
// encloses it. Properties may follow nested blocks, as Top does for both Panel1 and the form, and
// must still go to the outer object.
TEST_F(ReadComponentTextTest, NestedObjectsGetOwnerParentFieldAndLoaded) {
    ReadComponentText(Form.get(), "object MainForm: TStrForm\n"
                                  "  Left = 10\n"
                                  "  object Panel1: TStrPanel\n"
                                  "    Left = 1\n"
                                  "    object Button1: TStrControl\n"
                                  "      Caption = 'b'\n"
                                  "    end\n"
                                  "    object Extra: TStrControl\n"
                                  "    end\n"
                                  "    Top = 2\n"
                                  "  end\n"
                                  "  object Hidden1: TStrHidden\n"
                                  "  end\n"
                                  "  Top = 20\n"
                                  "end\n");
    // The root's name is taken from the text, not from its class or from the caller.
    EXPECT_EQ(Form->Name(), "MainForm");
    // Checked with ASSERT because the loop and the later lines index up to 3. The order is that of
    // the object lines, so the children of Panel1 come before Hidden1.
    ASSERT_EQ(Form->ComponentCount(), 4);
    const std::vector<std::string> Names{"Panel1", "Button1", "Extra", "Hidden1"};
    for (int I = 0; I < 4; ++I) {
        EXPECT_EQ(Form->Components(I)->Name(), Names[static_cast<size_t>(I)]);
        EXPECT_EQ(Form->Components(I)->Owner(), Form.get());
    }
    // The fields must point to the very objects that the form owns, not to separate ones. Extra
    // has no field in TStrForm and is reachable through Components(2) alone.
    EXPECT_EQ(Form->Panel1, Form->Components(0));
    EXPECT_EQ(Form->Button1, Form->Components(1));
    EXPECT_EQ(Form->Hidden1, Form->Components(3));
    EXPECT_EQ(Form->Panel1->ClassName(), "TStrPanel");
    EXPECT_EQ(Form->Hidden1->ClassName(), "TStrHidden");
    EXPECT_EQ(Form->Components(2)->ClassName(), "TStrControl");

    EXPECT_EQ(Form->Panel1->GetParentComponent(), Form.get());
    EXPECT_EQ(Form->Button1->GetParentComponent(), Form->Panel1);
    EXPECT_EQ(Form->Components(2)->GetParentComponent(), Form->Panel1);
    EXPECT_EQ(Form->Hidden1->GetParentComponent(), Form.get());
    EXPECT_EQ(Form->Panel1->Top, 2);
    EXPECT_EQ(Form->Top, 20);

    // Every value was set while loading; Loaded came after the last value, in creation order.
    const std::vector<std::string> Loaded{"Loaded MainForm", "Loaded Panel1", "Loaded Button1",
                                          "Loaded Extra", "Loaded Hidden1"};
    // Guards the iterator arithmetic below: with fewer than five entries, end() - 5 would point
    // before the start of the vector.
    ASSERT_GE(Log().size(), Loaded.size());
    EXPECT_EQ(std::vector<std::string>(Log().end() - 5, Log().end()), Loaded);
    // The tail check alone would miss an extra Loaded earlier on, so the total is counted too.
    // rfind with position 0 tests whether the entry starts with the word, which setter entries
    // such as Button1.Caption do not.
    EXPECT_EQ(std::count_if(Log().begin(), Log().end(),
                            [](const std::string& S) { return S.rfind("Loaded", 0) == 0; }),
              5);
    for (int I = 0; I < 4; ++I) {
        // The downcast holds because the four classes named in the text are TStrControl or derive
        // from it.
        auto* C = static_cast<TStrControl*>(Form->Components(I));
        EXPECT_TRUE(C->AllSetsWhileLoading) << C->Name();
        // A flag left set would make the component look as if it were still being read, so both
        // bits must be gone by the time the call returns.
        EXPECT_EQ(C->ComponentState() & (csLoading | csReading), 0u) << C->Name();
    }
    EXPECT_TRUE(Form->AllSetsWhileLoading);
    EXPECT_EQ(Form->ComponentState() & (csLoading | csReading), 0u);
}

// A field accepts its own class and classes derived from it. The field setters cast without a
// check, so this test by the reader is what keeps Panel1 from pointing at an object that is not a
// TStrPanel.
TEST_F(ReadComponentTextTest, FieldClassDecidesWhichClassesMatch) {
    // A class derived from the field's class is accepted and created as named.
    ReadComponentText(Form.get(), "object Form1: TStrForm\n"
                                  "  object Button1: TStrPanel\n"
                                  "  end\n"
                                  "end\n");
    ASSERT_NE(Form->Button1, nullptr);
    EXPECT_EQ(Form->Button1->ClassName(), "TStrPanel");

    // A base class of the field's class is not.
    const std::string Message = ReadError("object Form1: TStrForm\n"
                                          "  object Panel1: TStrControl\n"
                                          "  end\n"
                                          "end\n");
    EXPECT_NE(Message.find("does not match field Panel1"), std::string::npos) << Message;
    // The line is that of the object header, where the class is named.
    EXPECT_NE(Message.find("(line 2)"), std::string::npos) << Message;
    // Form is now the one made by ReadError, and the refused object must not have been stored in
    // it.
    EXPECT_EQ(Form->Panel1, nullptr);
}

// A handler name is looked up among the methods of the root, even when the event belongs to a
// child. When it fires, Self is therefore the form and Sender is whatever the caller passes.
TEST_F(ReadComponentTextTest, EventsBindToRootMethods) {
    ReadComponentText(Form.get(), "object Form1: TStrForm\n"
                                  "  OnShow = FormShow\n"
                                  "  object Button1: TStrControl\n"
                                  "    onclick = buttonclick\n"
                                  "  end\n"
                                  "end\n");
    ASSERT_TRUE(Form->OnShow);
    ASSERT_TRUE(Form->Button1->OnClick);
    // The button fires first although OnShow comes first in the text, so Calls[0] has to be
    // ButtonClick if the two events are bound to the right methods.
    Form->Button1->OnClick(Form->Button1);
    Form->OnShow(Form.get());
    ASSERT_EQ(Form->Calls.size(), 2u);
    EXPECT_EQ(Form->Calls[0].Method, "ButtonClick");
    EXPECT_EQ(Form->Calls[0].Self, Form.get());
    EXPECT_EQ(Form->Calls[0].Sender, Form->Button1);
    EXPECT_EQ(Form->Calls[1].Method, "FormShow");
    EXPECT_EQ(Form->Calls[1].Sender, Form.get());
    // The names are kept as the tables spell them, for writing back.
    EXPECT_EQ(Form->Button1->EventNames().at("OnClick"), "ButtonClick");
    EXPECT_EQ(Form->EventNames().at("OnShow"), "FormShow");
}

// Two handler shapes exist: Sender alone, and Sender with two ints. A method is bound only to an
// event of the same shape, and the refusals are tried in both directions.
TEST_F(ReadComponentTextTest, EventsTakeOnlyMethodsOfTheirParameters) {
    ReadComponentText(Form.get(), WithButton("    OnMove = ButtonMove"));
    ASSERT_TRUE(Form->Button1->OnMove);
    Form->Button1->OnMove(Form->Button1, 3, -4);
    ASSERT_EQ(Form->Calls.size(), 1u);
    // The method writes its ints into the recorded name, so this one string shows that both
    // arrived, in order and with their sign.
    EXPECT_EQ(Form->Calls[0].Method, "ButtonMove 3,-4");
    EXPECT_EQ(Form->Calls[0].Self, Form.get());
    EXPECT_EQ(Form->Calls[0].Sender, Form->Button1);

    EXPECT_EQ(ReadError(WithButton("    OnMove = ButtonClick")),
              "Error reading Button1.OnMove: Invalid property value: method ButtonClick does not "
              "take the parameters of OnMove (line 3)");
    EXPECT_EQ(ReadError(WithButton("    OnClick = ButtonMove")),
              "Error reading Button1.OnClick: Invalid property value: method ButtonMove does not "
              "take the parameters of OnClick (line 3)");
}

// Button1 names Panel1 before that object exists, so the reference can only be settled later in
// the read. The nil value gives a null pointer.
TEST_F(ReadComponentTextTest, ReferencesNameComponentsAnywhereInTheText) {
    ReadComponentText(Form.get(), "object Form1: TStrForm\n"
                                  "  object Button1: TStrControl\n"
                                  "    Buddy = panel1\n"
                                  "  end\n"
                                  "  object Panel1: TStrPanel\n"
                                  "    Buddy = nil\n"
                                  "  end\n"
                                  "end\n");
    ASSERT_NE(Form->Panel1, nullptr);
    EXPECT_EQ(Form->Button1->Buddy, Form->Panel1);
    EXPECT_EQ(Form->Panel1->Buddy, nullptr);
    // The late assignment must still happen before csLoading is cleared, otherwise Note() would
    // have turned this flag off.
    EXPECT_TRUE(Form->Button1->AllSetsWhileLoading);

    // Although references are settled late, the errors still carry the line of the property
    // itself. Form1 is found by name, so the root can be referred to, and is refused for its
    // class.
    const struct {
        std::string Text;
        std::string Expected;
    } Cases[] = {
        {WithButton("    Buddy = Panel9"),
         "Error reading Button1.Buddy: Invalid property value: component Panel9 not found (line "
         "3)"},
        {WithButton("    Buddy = Form1"),
         "Error reading Button1.Buddy: Invalid property value: Form1 is not a TStrPanel (line 3)"},
        {WithButton("    Buddy = 'Panel1'"),
         "Error reading Button1.Buddy: Invalid property value: component name expected (line 3)"},
    };
    for (const auto& C : Cases) EXPECT_EQ(ReadError(C.Text), C.Expected) << C.Text;
}

// Checks the complete message once: component and property, then the reason, then the line. Many
// cases of the next test compare just a part of it.
TEST_F(ReadComponentTextTest, UnknownPropertyMessage) {
    EXPECT_EQ(ReadError("object Form1: TStrForm\n"
                        "  Left = 1\n"
                        "  Foo = 2\n"
                        "end\n"),
              "Error reading Form1.Foo: Property Foo does not exist (line 3)");
}

// Each text has its fault where the expected message says; texts built by WithButton start the
// button's values at line 3.
TEST_F(ReadComponentTextTest, ErrorsNameTheFaultAndTheLine) {
    const struct {
        std::string Text;
        std::string Expected;
    } Cases[] = {
        {"", "Stream does not start with an object (line 1)"},
        {"\n\n  Left = 1\n", "Stream does not start with an object (line 3)"},
        {"object Form1: TOtherForm\nend\n", "cannot be read into a TStrForm (line 1)"},
        {"object Form1: TStrForm\n  object X1: TNoSuchClass\n  end\nend\n",
         "Error reading X1: Class TNoSuchClass not found (line 2)"},
        {"object Form1: TStrForm\n  object X1: TStrAbstract\n  end\nend\n",
         "Class TStrAbstract cannot be created (line 2)"},
        {WithButton("    Font.Foo = 1"), "Property Font.Foo does not exist (line 3)"},
        {WithButton("    Left.X = 1"), "Property Left does not hold an object (line 3)"},
        {WithButton("    Left 1"), "Error reading Button1.Left: '=' expected (line 3)"},
        {"object Form1: TStrForm\n  Left =", "Error reading Form1.Left: Value expected (line 2)"},
        {WithButton("    Align = alNowhere"),
         "Error reading Button1.Align: Invalid property value: unknown identifier alNowhere "
         "(line 3)"},
        {WithButton("    Left = 'a'"), "Button1.Left: Invalid property value"},
        {WithButton("    Left = 2147483648"), "number out of range (line 3)"},
        {WithButton("    Left = -2147483649"), "number out of range (line 3)"},
        {WithButton("    Left = 99999999999999999999999"), "number out of range (line 3)"},
        {WithButton("    Left = $100000000"), "number out of range (line 3)"},
        {WithButton("    Left = 16px"), "Invalid number (line 3)"},
        {WithButton("    Left = 1.5"), "Invalid number (line 3)"},
        {WithButton("    Left = -"), "Invalid number (line 3)"},
        {WithButton("    Left = 1 Top = 2"),
         "Error reading Button1.Left: End of line expected after the value (line 3)"},
        {WithButton("    Visible = Yes"), "True or False expected (line 3)"},
        {WithButton("    Anchors = [akNowhere]"), "unknown set element akNowhere (line 3)"},
        {WithButton("    Anchors = akLeft"), "set expected (line 3)"},
        {WithButton("    Color = clNoSuchColour"), "unknown colour clNoSuchColour (line 3)"},
        {WithButton("    Font.Charset = MARTIAN_CHARSET"), "MARTIAN_CHARSET (line 3)"},
        {WithButton("    Font = 1"), "Error reading Button1.Font: Invalid property value"},
        {WithButton("    Caption = 12"), "string expected (line 3)"},
        {WithButton("    Data = 'x'"), "binary data expected (line 3)"},
        {WithButton("    Handle = 5"), "Property Handle is read-only (line 3)"},
        {WithButton("    OnClick = Nope"), "method Nope not found in TStrForm (line 3)"},
        {WithButton("    Left = 1\n    Caption = 'abc\n    Top = 2"),
         "Unterminated string (line 4)"},
        {WithButton("    Caption = 'abc' +\n  end\nend"), "String expected after '+' (line 4)"},
        {WithButton("    Caption = #1114112"), "Invalid character code (line 3)"},
        {WithButton("    Caption = #55296"), "Invalid character code (line 3)"},
        {WithButton("    Caption = #"), "Invalid character code (line 3)"},
        {"object Form1: TStrForm\n  Anchors = [akLeft,\n", "Unterminated set (line 2)"},
        {WithButton("    Anchors = [akLeft akTop]"), "',' or ']' expected in set (line 3)"},
        {"object Form1: TStrForm\n  object Button1: TStrControl\n    Data = {0011\n      22\n",
         "Unterminated binary value (line 3)"},
        {WithButton("    Data = {\n      001\n      }"),
         "Odd number of hex digits in binary value (line 3)"},
        {WithButton("    Data = {\n      00G1}"), "Invalid character in binary value (line 4)"},
        {WithButton("    Data = {\n      000G}"), "Invalid character in binary value (line 4)"},
        // A bad character counts before a missing brace.
        {WithButton("    Data = {\n      00G1"), "Invalid character in binary value (line 4)"},
        {WithButton("    Data = {\n      00\n      11}\n    Nope = 1"),
         "Property Nope does not exist (line 6)"},
        {WithButton("    Data = (01)"), "Error reading Button1.Data: Invalid property value"},
        {"object Form1: TStrForm\n  Left = 1\n", "Object Form1 from line 1 has no end (line 3)"},
        {"object Form1: TStrForm\n  object Button1: TStrControl\n  end\n",
         "Object Form1 from line 1 has no end (line 4)"},
        {"object Form1: TStrForm\nend\nend\n", "Text after the end of the root object (line 3)"},
        {"object Form1: TStrForm\n  object : TStrControl\n  end\nend\n",
         "Object name expected (line 2)"},
        {"object Form1: TStrForm\n  object Button1:\n  end\nend\n", "Class name expected (line 2)"},
        {"object Form1: TStrForm\n  'Left' = 1\nend\n",
         "Property name, object or end expected (line 2)"},
        {"object Form1: TStrForm\n  object 1x: TStrControl\n  end\nend\n",
         "Object name expected (line 2)"},
        {"object Form1: TStrForm\n"
         "  object Button1: TStrControl\n  end\n"
         "  object Button1: TStrControl\n  end\n"
         "end\n",
         "Error reading Button1: A component named Button1 already exists (line 4)"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        const std::string Message = ReadError(Case.Text);
        EXPECT_NE(Message.find(Case.Expected), std::string::npos) << Message;
        // Reading stopped, yet nothing is left half loaded.
        EXPECT_EQ(Form->ComponentState() & csLoading, 0u);
        // Components made before the fault are checked as well as the root. Some texts fail before
        // any component exists, and the loop then does nothing.
        for (int I = 0; I < Form->ComponentCount(); ++I)
            EXPECT_EQ(Form->Components(I)->ComponentState() & csLoading, 0u);
    }
}

// A failed read keeps what it has built: Button1 was read in full, and Panel1 fails at its first
// property.
TEST_F(ReadComponentTextTest, ComponentsReadBeforeAnErrorStayWithTheRoot) {
    const std::string Message = ReadError("object Form1: TStrForm\n"
                                          "  object Button1: TStrControl\n"
                                          "    Left = 4\n"
                                          "  end\n"
                                          "  object Panel1: TStrPanel\n"
                                          "    Left = oops\n"
                                          "  end\n"
                                          "end\n");
    EXPECT_NE(Message.find("(line 6)"), std::string::npos) << Message;
    // Panel1 counts too, since it is created, owned and stored in its field before its properties
    // are read.
    ASSERT_EQ(Form->ComponentCount(), 2);
    EXPECT_EQ(Form->Button1->Left, 4);
    EXPECT_EQ(Form->Panel1, Form->Components(1));
    // Each was told that loading ended, in creation order.
    EXPECT_EQ(std::vector<std::string>(Log().end() - 3, Log().end()),
              (std::vector<std::string>{"Loaded Form1", "Loaded Button1", "Loaded Panel1"}));
}

// Object blocks nested Depth deep, the root included.
std::string Nested(int Depth) {
    // Nested(3) gives Form1, C1 and C2, each header on its own line, then three end lines. The
    // block at depth d therefore opens on line d.
    std::string Text = "object Form1: TStrForm\n";
    for (int I = 1; I < Depth; ++I)
        Text += std::string(static_cast<size_t>(I) * 2, ' ') + "object C" + std::to_string(I) +
                ": TStrControl\n";
    for (int I = Depth - 1; I >= 0; --I)
        Text += std::string(static_cast<size_t>(I) * 2, ' ') + "end\n";
    return Text;
}

TEST_F(ReadComponentTextTest, NestingIsLimited) {
    // The limit itself is still accepted. The root takes one level and is not among its own
    // components, which leaves MaxFormNesting - 1.
    ReadComponentText(Form.get(), Nested(MaxFormNesting));
    ASSERT_EQ(Form->ComponentCount(), MaxFormNesting - 1);
    // Components(k) is the object named C followed by k + 1, so the innermost block must have the
    // one created just before it as parent.
    EXPECT_EQ(Form->Components(MaxFormNesting - 2)->GetParentComponent(),
              Form->Components(MaxFormNesting - 3));

    // One level more fails at the header that goes too deep, which is also line MaxFormNesting +
    // 1.
    const std::string Message = ReadError(Nested(MaxFormNesting + 1));
    EXPECT_NE(
        Message.find("Objects nested too deeply (line " + std::to_string(MaxFormNesting + 1) + ")"),
        std::string::npos)
        << Message;
}

// The carriage returns must count as blanks and not end up in values: the caption is two
// characters and the data two bytes. The \xBF escape stops at the o of object because o is not a
// hex digit.
TEST_F(ReadComponentTextTest, LineEndsAndByteOrderMarkAreTolerated) {
    ReadComponentText(Form.get(), "\xEF\xBB\xBFobject Form1: TStrForm\r\n"
                                  "\tLeft = 5\r\n"
                                  "  Caption = 'a' +\r\n"
                                  "    'b'\r\n"
                                  "  Data = {\r\n    0A0B\r\n    }\r\n"
                                  "end\r\n");
    EXPECT_EQ(Form->Left, 5);
    EXPECT_EQ(Form->Caption, "ab");
    EXPECT_EQ(Form->Data, (std::vector<uint8_t>{10, 11}));
}

// Builds 300000 bytes as 600000 hex digits over many lines, and a caption of 500000 characters on
// one line, to show that no fixed buffer cuts values short.
TEST_F(ReadComponentTextTest, LongValuesAreLimitedOnlyByTheText) {
    std::string Hex, Quoted;
    std::vector<uint8_t> Bytes;
    for (int I = 0; I < 300000; ++I) {
        static const char Digits[] = "0123456789ABCDEF";
        // The cast keeps the low eight bits, so the values wrap round. As 7 is odd, each of the
        // 256 byte values turns up.
        Bytes.push_back(static_cast<uint8_t>(I * 7));
        // High digit first: for I = 3 the byte is 21, or 0x15, and is written as 1 and then 5.
        Hex += Digits[Bytes.back() >> 4];
        Hex += Digits[Bytes.back() & 15];
        // Breaks the line after every 64 bytes, between pairs of digits.
        if (I % 64 == 63) Hex += "\n      ";
    }
    Quoted.assign(500000, 'q');
    ReadComponentText(Form.get(),
                      WithButton("    Caption = '" + Quoted + "'\n    Data = {" + Hex + "}"));
    EXPECT_EQ(Form->Button1->Caption, Quoted);
    EXPECT_EQ(Form->Button1->Data, Bytes);
}

} // namespace
