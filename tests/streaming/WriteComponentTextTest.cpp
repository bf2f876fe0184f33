/*
 * Checks WriteComponentText both against literal text and by feeding its output back through
 * ReadComponentText. The fixture holds a root form named Form1, and the tests hang controls on it,
 * set fields and then look at the text. The common path is to write the form, read the text into a
 * fresh form, write that one and require the same text, after which the copy's fields can be
 * compared. Equal text does not show a value that the writer left out, so tests look at the fields
 * or at single lines as well.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "streaming/FormStream.h"
#include "streaming/StreamTestClasses.h"

using namespace streamtest;

namespace {

// Cuts at line feeds, which are dropped. A line feed at the very end adds no empty entry: "a\nb\n"
// gives two lines.
std::vector<std::string> Lines(const std::string& Text) {
    std::vector<std::string> Result;
    std::istringstream In(Text);
    for (std::string L; std::getline(In, L);) Result.push_back(L);
    return Result;
}

// Takes the length of each character from the high bits of its first byte, then wants 10 as the
// top bits of each byte that follows. For C5 84, C5 >> 5 is 6, so N is 2, and 84 & C0 is 80, so
// the pair passes.
bool ValidUtf8(const std::string& S) {
    for (size_t I = 0; I < S.size();) {
        const auto B = static_cast<unsigned char>(S[I]);
        const size_t N = B < 0x80         ? 1
                         : (B >> 5) == 6  ? 2
                         : (B >> 4) == 14 ? 3
                         : (B >> 3) == 30 ? 4
                                          : 0;
        // A line cut inside a character shows up here at both ends: the next line starts with a
        // continuation byte, for which N is 0, and this one ends before its N bytes are there.
        if (N == 0 || I + N > S.size()) return false;
        for (size_t K = 1; K < N; ++K)
            if ((static_cast<unsigned char>(S[I + K]) & 0xC0) != 0x80) return false;
        I += N;
    }
    return true;
}

// Form is passed as the owner whatever Parent is, so callers never delete the result. Parent may
// be null, another control or something outside the form, which lets a test set the two relations
// apart.
TStrControl* AddControl(TStrForm* Form, const std::string& Name, TComponent* Parent) {
    auto* C = new TStrControl(Form);
    C->SetName(Name);
    C->SetParentComponent(Parent);
    return C;
}

// Writes Form, reads the text into a fresh form, and checks that writing that one gives the
// same text.
std::unique_ptr<TStrForm> RoundTrip(TStrForm* Form, std::string* Text = nullptr) {
    // The first text is the yardstick for the second, so a test that wants a certain layout or
    // value must still check it itself, through Text or the returned copy.
    const std::string First = WriteComponentText(Form);
    // The copy starts without a name or children; what it holds beyond its constructed values
    // comes from the text.
    auto Copy = std::make_unique<TStrForm>(nullptr);
    ReadComponentText(Copy.get(), First);
    EXPECT_EQ(WriteComponentText(Copy.get()), First);
    if (Text != nullptr) *Text = First;
    return Copy;
}

class WriteComponentTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is shared by all tests in the program, so entries of an earlier one would still
        // be there.
        Log().clear();
        Form->SetName("Form1");
    }
    // Lives until the fixture is destroyed, which is after the locals of the test body are gone.
    std::unique_ptr<TStrForm> Form = std::make_unique<TStrForm>(nullptr);
};

// Compares the whole text, so a property too many fails as well as one too few. Vpos appears
// though nobody sets it, because its constructed value -2 differs from the stored default 0.
// Font.Height and Font.Name are written at their constructed values, while Font.Charset and
// Font.Color stay out. Each nested object is indented by two more blanks and follows its parent's
// properties.
TEST_F(WriteComponentTextTest, PublishedOrderDefaultsLeftOutAndLayout) {
    Form->Left = 197;
    Form->Color = clRed;
    Form->Caption = "Form1";
    Form->Font.Style = 1;
    // An event is written by its method name, so it is set by name here. A plain function put into
    // the field has none to write, as a case in WhichValuesAreWritten shows.
    Form->SetEventName("OnShow", "FormShow");
    TStrControl* B = AddControl(Form.get(), "Button1", Form.get());
    // The first two bytes are below 0x10 and show that a leading zero is kept: 0A0BFF, not ABFF.
    B->Data = {0x0A, 0x0B, 0xFF};
    B->SetEventName("OnClick", "ButtonClick");
    EXPECT_EQ(WriteComponentText(Form.get()), "object Form1: TStrForm\n"
                                              "  Left = 197\n"
                                              "  Vpos = -2\n"
                                              "  Color = clRed\n"
                                              "  Caption = 'Form1'\n"
                                              "  Font.Height = -11\n"
                                              "  Font.Name = 'Sans'\n"
                                              "  Font.Style = [fsBold]\n"
                                              "  OnShow = FormShow\n"
                                              "  object Button1: TStrControl\n"
                                              "    Vpos = -2\n"
                                              "    Data = {\n"
                                              "      0A0BFF}\n"
                                              "    Font.Height = -11\n"
                                              "    Font.Name = 'Sans'\n"
                                              "    OnClick = ButtonClick\n"
                                              "  end\n"
                                              "end\n");
}

TEST_F(WriteComponentTextTest, ValueEqualToStoredDefaultIsLeftOut) {
    // Vpos is -2 after construction and 0 is its stored default: a 0 is not written, so it
    // reads back as -2.
    TStrControl* B = AddControl(Form.get(), "Button1", Form.get());
    B->Vpos = 0;
    const std::string Text = WriteComponentText(Form.get());
    EXPECT_EQ(Text.find("Vpos = 0"), std::string::npos) << Text;
    TStrForm Copy(nullptr);
    ReadComponentText(&Copy, Text);
    // The reader fills the form's field from the object's name. Without this stop a null field
    // would crash the next line.
    ASSERT_NE(Copy.Button1, nullptr);
    EXPECT_EQ(Copy.Button1->Vpos, -2);

    B->Vpos = 5;
    std::string Five;
    auto Copy5 = RoundTrip(Form.get(), &Five);
    // The four blanks pick the child's line: the form's own Vpos stands behind two.
    EXPECT_NE(Five.find("    Vpos = 5\n"), std::string::npos) << Five;
    EXPECT_EQ(Copy5->Button1->Vpos, 5);
}

// Each case changes one field of a fresh control and looks for one line. For a value that must be
// left out, Line holds just the property name, so the test fails whatever value is written after
// it. Numbers that have a name are written by it, such as 238 as EASTEUROPE_CHARSET; 300 and the
// colour 47031 have none and stay numbers.
TEST_F(WriteComponentTextTest, WhichValuesAreWritten) {
    const struct {
        const char* What;
        void (*Set)(TStrControl*);
        const char* Line; // written when Present
        bool Present;
    } Cases[] = {
        {"bool at default", [](TStrControl* C) { C->Visible = true; }, "Visible", false},
        {"bool off default", [](TStrControl* C) { C->Visible = false; }, "Visible = False", true},
        {"set at default", [](TStrControl* C) { C->Anchors = 3; }, "Anchors", false},
        {"empty set off default", [](TStrControl* C) { C->Anchors = 0; }, "Anchors = []", true},
        {"enum", [](TStrControl* C) { C->Align = salClient; }, "Align = alClient", true},
        {"colour without a name", [](TStrControl* C) { C->Color = 47031; }, "Color = 47031", true},
        {"system colour", [](TStrControl* C) { C->Color = clWindow; }, "Color = clWindow", true},
        {"empty string", [](TStrControl* C) { C->Caption.clear(); }, "Caption", false},
        {"empty binary", [](TStrControl* C) { C->Data.clear(); }, "Data", false},
        {"held value without a default", [](TStrControl* C) { C->Font.Height = -11; },
         "Font.Height = -11", true},
        {"held value at its default", [](TStrControl* C) { C->Font.Charset = 1; }, "Font.Charset",
         false},
        {"character set", [](TStrControl* C) { C->Font.Charset = 238; },
         "Font.Charset = EASTEUROPE_CHARSET", true},
        {"character set without a name", [](TStrControl* C) { C->Font.Charset = 300; },
         "Font.Charset = 300", true},
        {"value held two levels deep", [](TStrControl* C) { C->Pict.Close.Data = {1}; },
         "Pict.Close.Data = {", true},
        {"read-only", [](TStrControl* C) { C->Handle = 5; }, "Handle", false},
        {"event without a name", [](TStrControl* C) { C->OnClick = [](TObject*) {}; }, "OnClick",
         false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // A new form for each case, so no value set by one case can show in the text of the next.
        TStrForm F(nullptr);
        auto* B = new TStrControl(&F);
        B->SetName("Button1");
        Case.Set(B);
        const std::string Text = WriteComponentText(&F);
        // Four blanks are the indent of Button1's properties. They keep a form property of the
        // same name, which has two, from matching.
        EXPECT_EQ(Text.find("    " + std::string(Case.Line)) != std::string::npos, Case.Present)
            << Text;
    }
}

TEST_F(WriteComponentTextTest, BinaryIsWrittenAsUpperCaseHexLinesOf64Bytes) {
    // The factor 37 is odd, so the 150 byte values are all different and a swapped or lost byte
    // shows. The cast keeps the low eight bits: for I = 7, 270 becomes 14, written as 0E.
    for (int I = 0; I < 150; ++I) Form->Data.push_back(static_cast<uint8_t>(I * 37 + 11));
    std::string Text;
    auto Copy = RoundTrip(Form.get(), &Text);
    EXPECT_EQ(Copy->Data, Form->Data);

    const std::vector<std::string> L = Lines(Text);
    size_t At = 0;
    while (At < L.size() && L[At] != "  Data = {") ++At;
    // The loop below reads up to L[At + 3]. This also stops the test if the Data line was not
    // found, since At is then L.size().
    ASSERT_LT(At + 3, L.size()) << Text;
    // Two full lines of 64 bytes, then the other 22: 300 digits less 256 leaves 44.
    const size_t Lengths[] = {128, 128, 150 * 2 - 256};
    for (size_t K = 0; K < 3; ++K) {
        std::string Hex = L[At + 1 + K];
        ASSERT_EQ(Hex.compare(0, 4, "    "), 0) << Hex;
        Hex.erase(0, 4);
        // The closing brace stands right behind the last digit and must go before the digits are
        // counted.
        if (K == 2) {
            ASSERT_EQ(Hex.back(), '}');
            Hex.pop_back();
        }
        EXPECT_EQ(Hex.size(), Lengths[K]);
        EXPECT_EQ(Hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << Hex;
    }
}

TEST_F(WriteComponentTextTest, StringsKeepEveryByte) {
    std::string Long;
    // One round is 21 bytes, so the whole is 840. It mixes two-byte letters, quotes and control
    // characters, so that line breaks have to fall near each of them.
    for (int I = 0; I < 40; ++I) Long += "Zmie\xC5\x84 'sk\xC3\xB3rk\xC4\x99' \r\n\t";
    // The string with a null byte needs its length, 10, or it would end after "nul". The 200 bytes
    // C4 are lead bytes without their second byte, so there is no character boundary to split at;
    // they must still come back unchanged and in lines of at most 100 bytes.
    const std::string Cases[] = {
        "It's", std::string("nul\0inside", 10), "\x01\x1F\x7F", "ends with a quote'", "'",
        Long,   std::string(200, '\xC4') + "x",
    };
    for (const std::string& S : Cases) {
        SCOPED_TRACE(S.substr(0, 20));
        Form->Caption = S;
        std::string Text;
        auto Copy = RoundTrip(Form.get(), &Text);
        EXPECT_EQ(Copy->Caption, S);
        // Control characters are written as codes: the text holds none but its line ends.
        for (const char C : Text)
            EXPECT_TRUE(C == '\n' || (static_cast<unsigned char>(C) >= 32 && C != 127))
                << static_cast<int>(C);
        for (const std::string& L : Lines(Text)) EXPECT_LE(L.size(), 100u) << L;
    }
    // The long text is split between characters, so every written line is valid UTF-8.
    Form->Caption = Long;
    // Written again for Long alone, because the case made of lone C4 bytes could not pass a UTF-8
    // check.
    const std::string Text = WriteComponentText(Form.get());
    // Without the caption the form takes five lines: header, Vpos, Font.Height, Font.Name and end.
    // More than ten means that the caption really was split.
    EXPECT_GT(Lines(Text).size(), 10u);
    for (const std::string& L : Lines(Text)) EXPECT_TRUE(ValidUtf8(L)) << L;
}

// All five controls are owned by the form and differ in their parent. Button1 and Inner belong
// inside Box1. Loose has no parent and Outsider one that the text does not contain, so both are
// written directly under the form.
TEST_F(WriteComponentTextTest, ChildrenAreWrittenInsideTheirParent) {
    TStrControl* Panel = AddControl(Form.get(), "Box1", Form.get());
    AddControl(Form.get(), "Button1", Panel)->Left = 3;
    AddControl(Form.get(), "Loose", nullptr);
    AddControl(Form.get(), "Inner", Panel);
    // A parent that is not owned by the root does not count.
    TStrForm Stranger(nullptr);
    AddControl(Form.get(), "Outsider", &Stranger);

    std::string Text;
    auto Copy = RoundTrip(Form.get(), &Text);
    const std::vector<std::string> L = Lines(Text);
    // Compares whole lines including the indent, which is what tells the nesting: four blanks
    // inside Box1, two directly in the form.
    const auto IndexOf = [&](const std::string& Line) {
        for (size_t I = 0; I < L.size(); ++I)
            if (L[I] == Line) return static_cast<int>(I);
        return -1;
    };
    EXPECT_GE(IndexOf("    object Button1: TStrControl"), 0) << Text;
    EXPECT_GE(IndexOf("    object Inner: TStrControl"), 0) << Text;
    EXPECT_GE(IndexOf("  object Loose: TStrControl"), 0) << Text;
    EXPECT_GE(IndexOf("  object Outsider: TStrControl"), 0) << Text;

    // The root owns nested controls too, so all five count here and FindComponent on the root
    // finds Inner and Button1.
    ASSERT_EQ(Copy->ComponentCount(), 5);
    TComponent* CopyPanel = Copy->FindComponent("Box1");
    EXPECT_EQ(Copy->FindComponent("Button1")->GetParentComponent(), CopyPanel);
    EXPECT_EQ(Copy->FindComponent("Inner")->GetParentComponent(), CopyPanel);
    EXPECT_EQ(CopyPanel->GetParentComponent(), Copy.get());
    // A missing parent does not survive the trip: what was written directly under the form has the
    // form as its parent afterwards.
    EXPECT_EQ(Copy->FindComponent("Loose")->GetParentComponent(), Copy.get());
    EXPECT_EQ(Copy->Button1->Left, 3);
}

// A, B and C form a ring and Self is its own parent. None of them leads up to the form, so walking
// down from the form by parent alone would miss all four, and following the parents up would not
// end.
TEST_F(WriteComponentTextTest, ParentCycleStillWritesEachComponentOnce) {
    TStrControl* A = AddControl(Form.get(), "A", nullptr);
    TStrControl* B = AddControl(Form.get(), "B", A);
    TStrControl* C = AddControl(Form.get(), "C", B);
    // The ring can be closed only now, since C did not exist when A was made.
    A->SetParentComponent(C);
    TStrControl* Self = AddControl(Form.get(), "Self", nullptr);
    Self->SetParentComponent(Self);

    std::string Text;
    auto Copy = RoundTrip(Form.get(), &Text);
    for (const char* Name : {"A", "B", "C", "Self"}) {
        const std::string Header = std::string("object ") + Name + ": ";
        const size_t First = Text.find(Header);
        EXPECT_NE(First, std::string::npos) << Text;
        // Searching on from First + 1 finds a second header of the same name.
        EXPECT_EQ(Text.find(Header, First + 1), std::string::npos) << Text;
    }
    EXPECT_EQ(Copy->ComponentCount(), 4);
}

// Source is deliberately not in the writer's form: its properties stand in another order, defaults
// are spelled out and a string is joined from two parts. So the text is not compared with Source;
// the fields are checked after it has been read, written and read again.
TEST_F(WriteComponentTextTest, ReadThenWriteThenReadKeepsEverything) {
    const std::string Source = "object Form1: TStrForm\n"
                               "  Left = 197\n"
                               "  Top = -157\n"
                               "  Caption = 'Form1'\n"
                               "  Color = clRed\n"
                               "  Font.Charset = DEFAULT_CHARSET\n"
                               "  Font.Color = clWindowText\n"
                               "  Font.Height = -11\n"
                               "  Font.Name = 'MS Sans Serif'\n"
                               "  Font.Style = []\n"
                               "  OnShow = FormShow\n"
                               "  object Hidden1: TStrHidden\n"
                               "    Align = alClient\n"
                               "    Font.Charset = EASTEUROPE_CHARSET\n"
                               "    Font.Color = 47031\n"
                               "    Font.Style = [fsBold, fsStrikeOut]\n"
                               "    Caption = 'Test komponentu' + ' Korvel'#13#10\n"
                               "    Pos.Right = 23\n"
                               "    Pict.LeftTop.Data = {\n"
                               "      0754426974}\n"
                               "    Pict.Close.Data = {\n"
                               "      }\n"
                               "    Anchors = [akRight, akBottom]\n"
                               "    Visible = False\n"
                               "  end\n"
                               "  object Button1: TStrPanel\n"
                               "    Caption = 'Zmie\xC5\x84 sk\xC3\xB3rk\xC4\x99'\n"
                               "    OnClick = ButtonClick\n"
                               "  end\n"
                               "end\n";
    ReadComponentText(Form.get(), Source);
    auto Copy = RoundTrip(Form.get());

    EXPECT_EQ(Copy->Name(), "Form1");
    EXPECT_EQ(Copy->Left, 197);
    EXPECT_EQ(Copy->Top, -157);
    EXPECT_EQ(Copy->Color, clRed);
    EXPECT_EQ(Copy->Font.Name, "MS Sans Serif");
    ASSERT_NE(Copy->Hidden1, nullptr);
    const TStrControl& H = *Copy->Hidden1;
    EXPECT_EQ(H.Align, salClient);
    EXPECT_EQ(H.Font.Charset, 238);
    EXPECT_EQ(H.Font.Color, 47031);
    // fsBold is bit 0 and fsStrikeOut bit 3, so the set is 9.
    EXPECT_EQ(H.Font.Style, 1u | 8u);
    EXPECT_EQ(H.Caption, "Test komponentu Korvel\r\n");
    EXPECT_EQ(H.Pos.Right, 23);
    EXPECT_EQ(H.Pict.LeftTop.Data, (std::vector<uint8_t>{0x07, 0x54, 0x42, 0x69, 0x74}));
    EXPECT_TRUE(H.Pict.Close.Data.empty());
    // akRight is 4 and akBottom 8. The constructed value 3, akLeft and akTop, must be replaced,
    // not added to.
    EXPECT_EQ(H.Anchors, 4u | 8u);
    EXPECT_FALSE(H.Visible);
    ASSERT_NE(Copy->Button1, nullptr);
    // The field is declared as TStrControl, but the object must be of the class named in the text.
    EXPECT_EQ(Copy->Button1->ClassName(), "TStrPanel");
    EXPECT_EQ(Copy->Button1->Caption, Form->Button1->Caption);

    // Calling the events shows that the names were bound to methods of the copy: Self must be the
    // copy, not the form it was written from.
    Copy->Button1->OnClick(Copy->Button1);
    Copy->OnShow(Copy.get());
    ASSERT_EQ(Copy->Calls.size(), 2u);
    EXPECT_EQ(Copy->Calls[0].Method, "ButtonClick");
    EXPECT_EQ(Copy->Calls[0].Self, Copy.get());
    EXPECT_EQ(Copy->Calls[1].Method, "FormShow");
}

TEST_F(WriteComponentTextTest, ReferencesAreWrittenByNameWhenTheTextCanNameThem) {
    TStrControl* B = AddControl(Form.get(), "Button1", Form.get());
    auto* P = new TStrPanel(Form.get());
    P->SetName("Panel1");
    P->SetParentComponent(Form.get());
    B->Buddy = P;
    // Has no owner and is not part of the form, so its name in the text would lead nowhere. The
    // property is left out and reads back as null.
    TStrPanel Stranger(nullptr);
    Stranger.SetName("Stranger");
    P->Buddy = &Stranger;
    std::string Text;
    const auto Copy = RoundTrip(Form.get(), &Text);
    EXPECT_NE(Text.find("    Buddy = Panel1\n"), std::string::npos) << Text;
    EXPECT_EQ(Text.find("Stranger"), std::string::npos) << Text;
    // Compares pointers: the reference must lead to the copy's own panel.
    EXPECT_EQ(Copy->Button1->Buddy, Copy->Panel1);
    EXPECT_EQ(Copy->Panel1->Buddy, nullptr);
    // Stranger is destroyed at the end of this body, before Form, and P must not keep a pointer to
    // it.
    P->Buddy = nullptr;
}

TEST_F(WriteComponentTextTest, UnnamedComponentsRoundTrip) {
    // Takes away the name given in SetUp. The header then has the class alone, without name and
    // colon.
    Form->SetName("");
    new TStrControl(Form.get());
    std::string Text;
    auto Copy = RoundTrip(Form.get(), &Text);
    // A find from the end limited to position 0 is a test for the beginning of the text.
    EXPECT_EQ(Text.rfind("object TStrForm\n", 0), 0u) << Text;
    ASSERT_EQ(Copy->ComponentCount(), 1);
    EXPECT_EQ(Copy->Components(0)->Name(), "");
}

} // namespace
