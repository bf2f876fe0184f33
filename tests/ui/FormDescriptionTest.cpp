// A form class built from a stored description, as the demo's main form is.
#include "ui/HeadlessFixture.h"

#include <string>
#include <vector>

#include "ui/SpeedButton.h"
#include "core/PropInfo.h"
#include "streaming/FormStream.h"
#include "ui/Scale.h"

namespace {
// Builds a form class from stored description text and checks what loading, showing, clicking,
// resizing and writing back do with it. The text names a field and two handlers, which the class
// info of TDescForm ties to a member pointer and to entries in Calls. Each test creates its own
// form through App.CreateForm, so the description must be loaded by the time that call returns.
// The button's distances to the right and bottom edges are the measure shared by the resize and
// clamping tests.
const std::string Description = R"(object DescForm: TDescForm
  Left = 197
  Top = 157
  BorderStyle = bsNone
  Caption = 'Form1'
  ClientHeight = 600
  ClientWidth = 800
  Color = clRed
  TransparentColor = True
  TransparentColorValue = clRed
  Constraints.MaxHeight = 930
  Position = poDesktopCenter
  OnShow = FormShow
  object Button1: TSpeedButton
    Left = 516
    Top = 463
    Width = 243
    Height = 28
    Anchors = [akRight, akBottom]
    Caption = 'Zmie'#324' sk'#243'rk'#281
    Font.Height = -13
    Font.Name = 'Serif'
    ParentFont = False
    OnClick = ButtonClick
  end
end
)";

class TDescForm : public TForm {
    KORVEL_CLASS_INFO
public:
    // The base constructor runs before Button1 and Calls are initialised, so a field bound during
    // it would be set back to null; binding has to come after construction.
    explicit TDescForm(TComponent* Owner) : TForm(Owner, Description.data(), Description.size()) {}
    TSpeedButton* Button1 = nullptr;
    std::vector<std::string> Calls;
};

const TClassInfo& TDescForm::StaticClassInfo() {
    static const TClassInfo Info = [] {
        TClassInfo I{"TDescForm", &TForm::StaticClassInfo()};
        // The names here must match the object and handler names in the description. The
        // static_casts check nothing at run time, so an entry must name the class it casts to.
        I.Fields = {{"Button1", &TSpeedButton::StaticClassInfo(), [](TObject* Self, TComponent* V) {
                         static_cast<TDescForm*>(Self)->Button1 = static_cast<TSpeedButton*>(V);
                     }}};
        I.Methods = {{"FormShow",
                      [](TObject* Self, TObject*) {
                          static_cast<TDescForm*>(Self)->Calls.push_back("FormShow");
                      }},
                     {"ButtonClick", [](TObject* Self, TObject*) {
                          static_cast<TDescForm*>(Self)->Calls.push_back("ButtonClick");
                      }}};
        return I;
    }();
    return Info;
}

// Distances of a control to its parent's right and bottom edges.
TPoint FarDistances(const TControl* C) {
    // The control must have a parent. Width and Height stand for the client size here because the
    // form has no border: 800 - (516 + 243) = 41 and 600 - (463 + 28) = 109.
    const TWinControl* P = C->Parent();
    return {P->Width() - (C->Left() + C->Width()), P->Height() - (C->Top() + C->Height())};
}
} // namespace

using FormDescription = HeadlessTest;

TEST_F(FormDescription, CreateFormReadsTheDescriptionIntoTheDerivedForm) {
    TDescForm* F = nullptr;
    App.CreateForm(&F);
    ASSERT_NE(F->Button1, nullptr);
    EXPECT_EQ(F->Button1->Parent(), F);
    EXPECT_EQ(F->Button1->Owner(), F);
    // The description's #324, #243 and #281 are character codes, which arrive in the caption as
    // two UTF-8 bytes each: 324 becomes C5 84.
    EXPECT_EQ(F->Button1->Caption(), "Zmie\xC5\x84 sk\xC3\xB3rk\xC4\x99");
    EXPECT_FALSE(F->Button1->ParentFont());
    EXPECT_EQ(F->ClientWidth(), 800);
    EXPECT_EQ(F->ClientHeight(), 600);
    EXPECT_EQ(F->Constraints()->MaxHeight(), 930);

    F->Show();
    Pump();
    EXPECT_EQ(F->Calls, std::vector<std::string>{"FormShow"});
    EXPECT_TRUE(Window(F).Borderless());
    // poDesktopCenter wins over the stored Left and Top: (560, 240) puts the centre of the 800 x
    // 600 form at (960, 540).
    EXPECT_EQ(Window(F).Bounds(), Bounds(560, 240, 800, 600));
    EXPECT_FALSE(Window(F).ShownAt(0, 0)); // the red form is cut out where nothing covers it
    EXPECT_TRUE(Window(F).ShownAt(516, 463));

    // The point lies inside the button, which spans 516 to 759 across and 463 to 491 down.
    Down(F, 600, 470);
    Up(F, 600, 470);
    EXPECT_EQ(F->Calls, (std::vector<std::string>{"FormShow", "ButtonClick"}));
}

TEST_F(FormDescription, AnchoredButtonKeepsItsDistancesAfterLoading) {
    TDescForm* F = nullptr;
    App.CreateForm(&F);
    EXPECT_EQ(FarDistances(F->Button1), (TPoint{41, 109}));

    F->SetClientWidth(1000);
    F->SetClientHeight(700);
    // The size stays and the position follows the far edges: 1000 - 41 - 243 = 716 and 700 - 109 -
    // 28 = 563.
    EXPECT_EQ(F->Button1->BoundsRect(), Bounds(716, 563, 243, 28));

    // The same when the window manager changes the size.
    F->Show();
    Window(F).UserSetBounds(Bounds(0, 0, 640, 480));
    Pump();
    EXPECT_EQ(FarDistances(F->Button1), (TPoint{41, 109}));
    EXPECT_EQ(F->Button1->Width(), 243);
}

TEST_F(FormDescription, WrittenBackOnlyWhatDiffersFromTheStoredDefaults) {
    TDescForm* F = nullptr;
    App.CreateForm(&F);
    const std::string Text = WriteComponentText(F);
    EXPECT_NE(Text.find("Anchors = [akRight, akBottom]"), std::string::npos) << Text;
    EXPECT_NE(Text.find("ClientWidth = 800"), std::string::npos) << Text;
    EXPECT_NE(Text.find("Constraints.MaxHeight = 930"), std::string::npos) << Text;
    // The space and equals sign keep this search from matching TransparentColor, which the form
    // does store.
    EXPECT_EQ(Text.find("Transparent = "), std::string::npos) << Text; // True is its default
    EXPECT_EQ(Text.find("Flat"), std::string::npos) << Text;
    EXPECT_EQ(Text.find("WindowState"), std::string::npos) << Text;

    // A plain button stores no anchors: [akLeft, akTop] is the default.
    auto* Plain = new TSpeedButton(F);
    Plain->SetName("Plain");
    Plain->SetParent(F);
    const std::string Again = WriteComponentText(F);
    // The block runs from the new button to the end of the text; substr would throw if the button
    // had not been written.
    const std::string PlainBlock = Again.substr(Again.find("object Plain"));
    EXPECT_EQ(PlainBlock.find("Anchors"), std::string::npos) << PlainBlock;
    EXPECT_EQ(PlainBlock.find("Visible"), std::string::npos) << PlainBlock;
    EXPECT_NE(PlainBlock.find("Left = 0"), std::string::npos) << PlainBlock; // always stored
}

// A screen smaller than the designed form clamps it; the anchored button keeps its distances to
// the right and bottom edges (at the display scale) in what is left, and after the form shrinks.
TEST_F(FormDescription, AnchoredButtonKeepsItsDistancesInAFormClampedToTheScreen) {
    struct TCase {
        int ScreenWidth, ScreenHeight, Scale;
    };
    // The cases clamp both sides, only the width (2400 x 1800 on 2000 x 1900), or neither (1024 x
    // 768 at scale 1).
    for (const TCase& C : {TCase{640, 480, 1}, TCase{1920, 1080, 3}, TCase{1280, 720, 2},
                           TCase{2000, 1900, 3}, TCase{1024, 768, 1}}) {
        SCOPED_TRACE(std::to_string(C.ScreenWidth) + "x" + std::to_string(C.ScreenHeight) +
                     " at scale " + std::to_string(C.Scale));
        SetWindowSystem(std::make_unique<THeadlessWindowSystem>(
            Rect(0, 0, C.ScreenWidth, C.ScreenHeight), Rect(0, 0, C.ScreenWidth, C.ScreenHeight)));
        // The fixture's pointer must follow the window system just installed, since the earlier
        // one has been replaced.
        System = &Headless();
        // The scale is set before the form is created, so that loading turns the stored sizes into
        // scaled ones.
        SetDisplayScale(C.Scale);
        TDescForm* F = nullptr;
        App.CreateForm(&F);
        const int K = C.Scale;
        EXPECT_EQ(F->Width(), std::min(800 * K, C.ScreenWidth));
        EXPECT_EQ(F->Height(), std::min(600 * K, C.ScreenHeight));
        // At scale 3 on 1920 x 1080 the distances are 123 and 327, measured from the clamped edges
        // and not from the designed 2400 x 1800.
        EXPECT_EQ(FarDistances(F->Button1), (TPoint{41 * K, 109 * K}));
        EXPECT_EQ(F->Button1->Width(), 243 * K);

        F->Show();
        Pump();
        EXPECT_EQ(FarDistances(F->Button1), (TPoint{41 * K, 109 * K}));
        F->SetClientWidth(F->Width() - 100);
        F->SetClientHeight(F->Height() - 50);
        EXPECT_EQ(FarDistances(F->Button1), (TPoint{41 * K, 109 * K}));
        // The form goes before the next pass replaces the window system its window came from.
        delete F;
        SetDisplayScale(0);
    }
}
