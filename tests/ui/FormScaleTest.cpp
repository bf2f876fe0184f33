// A form read from its description at a display scale: its lengths become device pixels, once,
// as a VCL form's do, unless the form says it is not Scaled.
#include "ui/HeadlessFixture.h"

#include <string>

#include "core/PropInfo.h"
#include "streaming/FormStream.h"
#include "ui/GraphicControl.h"
#include "ui/Scale.h"
#include "ui/SpeedButton.h"

namespace {
// A windowed control that holds others, as a panel does.
class TScalePanel : public TWinControl {
    KORVEL_CLASS_INFO
public:
    explicit TScalePanel(TComponent* AOwner) : TWinControl(AOwner) {}
};

const TClassInfo& TScalePanel::StaticClassInfo() {
    static const TClassInfo Info{
        "TScalePanel",
        &TWinControl::StaticClassInfo(),
        {},
        {},
        {},
        [](TComponent* Owner) -> TComponent* { return new TScalePanel(Owner); }};
    return Info;
}
TClassRegistrar ScalePanelRegistrar(TScalePanel::StaticClassInfo());

// Lengths at scale 1: a form with limits, a panel anchored to three sides holding a button
// anchored to its bottom-right corner, a button of its own font anchored to the form's
// bottom-right corner, and a bar aligned to the top.
const std::string Description = R"(object ScaleForm: TForm
  Left = 100
  Top = 50
  Caption = 'Scaled'
  ClientHeight = 300
  ClientWidth = 400
  Constraints.MinWidth = 200
  Constraints.MaxHeight = 465
  Font.Height = -11%s
  object Panel: TScalePanel
    Left = 10
    Top = 20
    Width = 200
    Height = 100
    Anchors = [akLeft, akTop, akRight]
    Constraints.MaxWidth = 350
    object Inner: TSpeedButton
      Left = 150
      Top = 60
      Width = 40
      Height = 30
      Anchors = [akRight, akBottom]
    end
  end
  object Button: TSpeedButton
    Left = 300
    Top = 250
    Width = 80
    Height = 24
    Anchors = [akRight, akBottom]
    Font.Height = -13
    Font.Name = 'Serif'
    ParentFont = False
  end
  object Bar: TPaintBox
    Left = 0
    Top = 0
    Width = 50
    Height = 16
    Align = alTop
  end
end
)";

// A control the description names.
TControl* Part(TForm* F, const char* Name) {
    auto* C = dynamic_cast<TControl*>(F->FindComponent(Name));
    EXPECT_NE(C, nullptr) << Name;
    return C;
}

class FormScale : public HeadlessTest {
protected:
    void SetUp() override {
        // A screen that holds the form at every scale tried.
        SetWindowSystem(std::make_unique<THeadlessWindowSystem>(Rect(0, 0, 3840, 2160),
                                                                Rect(0, 0, 3840, 2120)));
        System = &Headless();
    }
    void TearDown() override { SetDisplayScale(0); }

    // The form read at Scale, its Scaled property stored as given (nothing: the default).
    TForm* Read(int Scale, const std::string& ScaledLine = "") {
        SetDisplayScale(Scale);
        std::string Text = Description;
        Text.replace(Text.find("%s"), 2, ScaledLine.empty() ? "" : "\n  " + ScaledLine);
        auto* F = new TForm(&App);
        ReadComponentText(F, Text);
        return F;
    }
};

// Every length the description stores, times the factor it is read at.
void ExpectLengthsTimes(TForm* F, int K) {
    EXPECT_EQ(F->BoundsRect(), Bounds(100 * K, 50 * K, 400 * K, 300 * K));
    EXPECT_EQ(F->ClientWidth(), 400 * K);
    EXPECT_EQ(F->ClientHeight(), 300 * K);
    EXPECT_EQ(F->Constraints()->MinWidth(), 200 * K);
    EXPECT_EQ(F->Constraints()->MaxHeight(), 465 * K);
    EXPECT_EQ(F->Constraints()->MaxWidth(), 0); // no limit stays none
    EXPECT_EQ(F->Font()->Height(), -11 * K);

    TControl* Panel = Part(F, "Panel");
    EXPECT_EQ(Panel->BoundsRect(), Bounds(10 * K, 20 * K, 200 * K, 100 * K));
    EXPECT_EQ(Panel->Constraints()->MaxWidth(), 350 * K);
    EXPECT_TRUE(Panel->ParentFont());
    EXPECT_EQ(Panel->Font()->Height(), -11 * K);

    TControl* Inner = Part(F, "Inner");
    EXPECT_EQ(Inner->BoundsRect(), Bounds(150 * K, 60 * K, 40 * K, 30 * K));
    EXPECT_EQ(Inner->Font()->Height(), -11 * K);

    TControl* Button = Part(F, "Button");
    EXPECT_EQ(Button->BoundsRect(), Bounds(300 * K, 250 * K, 80 * K, 24 * K));
    EXPECT_FALSE(Button->ParentFont());
    EXPECT_EQ(Button->Font()->Height(), -13 * K);
    EXPECT_EQ(Button->Font()->Name(), "Serif");

    TControl* Bar = Part(F, "Bar");
    EXPECT_EQ(Bar->BoundsRect(), Bounds(0, 0, 400 * K, 16 * K));
}
} // namespace

TEST_F(FormScale, LengthsAreMultipliedOnceByTheScaleOfAScaledForm) {
    struct TCase {
        int Scale;
        std::string ScaledLine;
        int Factor;
    };
    const TCase Cases[] = {{1, "", 1},
                           {2, "", 2},
                           {3, "", 3},
                           {2, "Scaled = True", 2},
                           {1, "Scaled = False", 1},
                           {2, "Scaled = False", 1},
                           {3, "Scaled = False", 1}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE("scale " + std::to_string(C.Scale) + " " + C.ScaledLine);
        TForm* F = Read(C.Scale, C.ScaledLine);
        EXPECT_EQ(F->Scaled(), C.ScaledLine != "Scaled = False");
        ExpectLengthsTimes(F, C.Factor);
        // Shown, the window has the device size.
        F->Show();
        Pump();
        EXPECT_EQ(Window(F).Bounds(),
                  Bounds(100 * C.Factor, 50 * C.Factor, 400 * C.Factor, 300 * C.Factor));
        delete F;
    }
}

// After reading, the program works in device pixels: what it sets is taken as it is, and anchored
// and aligned controls keep their scaled distances.
TEST_F(FormScale, AfterReadingBoundsAreDevicePixelsAndAnchorsHoldTheScaledDistances) {
    TForm* F = Read(2);
    F->SetClientWidth(1000);
    F->SetClientHeight(700);
    EXPECT_EQ(F->ClientWidth(), 1000);
    EXPECT_EQ(F->ClientHeight(), 700);
    // 40 and 52 from the right and bottom edges, twice the stored 20 and 26.
    EXPECT_EQ(Part(F, "Button")->BoundsRect(), Bounds(1000 - 40 - 160, 700 - 52 - 48, 160, 48));
    // The panel stretches by the 200 pixels, its button keeps 20 from the panel's right edge.
    EXPECT_EQ(Part(F, "Panel")->BoundsRect(), Bounds(20, 40, 600, 200));
    EXPECT_EQ(Part(F, "Inner")->BoundsRect(), Bounds(600 - 20 - 80, 120, 80, 60));
    EXPECT_EQ(Part(F, "Bar")->BoundsRect(), Bounds(0, 0, 1000, 32));

    // The panel's limit, scaled, holds it: 700 and no wider.
    F->SetClientWidth(1400);
    EXPECT_EQ(Part(F, "Panel")->Width(), 700);

    // The same when the window system gives the size.
    F->Show();
    Window(F).UserSetBounds(Bounds(0, 0, 900, 640));
    Pump();
    EXPECT_EQ(Part(F, "Button")->BoundsRect(), Bounds(900 - 40 - 160, 640 - 52 - 48, 160, 48));
}

// Lengths beyond what a coordinate can be end at its limit, and a font at its own.
TEST_F(FormScale, HugeStoredLengthsStopAtTheLimitOfACoordinate) {
    SetDisplayScale(4);
    auto* F = new TForm(&App);
    ReadComponentText(F, R"(object Huge: TForm
  Left = -2000000000
  Top = 2000000000
  Font.Height = -2000000000
  object Button: TSpeedButton
    Left = 2147483647
    Top = -2147483648
    Width = 2000000000
    Height = 10
    Constraints.MaxHeight = 2147483647
  end
end
)");
    EXPECT_EQ(F->Left(), -MaxCoord);
    EXPECT_EQ(F->Top(), MaxCoord);
    EXPECT_EQ(F->Font()->Height(), -MaxCoord);
    EXPECT_EQ(Part(F, "Button")->BoundsRect(), Bounds(MaxCoord, -MaxCoord, MaxCoord, 40));
    EXPECT_EQ(Part(F, "Button")->Constraints()->MaxHeight(), MaxCoord);
}

// Scaled is stored only when false.
TEST_F(FormScale, ScaledIsWrittenOnlyWhenFalse) {
    TForm* F = Read(1);
    EXPECT_EQ(WriteComponentText(F).find("Scaled ="), std::string::npos);
    F->SetScaled(false);
    EXPECT_NE(WriteComponentText(F).find("  Scaled = False\n"), std::string::npos);
}
