// Anchoring of the owner's custom-aligned controls: which controls qualify, which anchor set they
// get, and in what order they are visited.
#include "KorvelFixture.h"
#include "ui/SpeedButton.h"
#include "core/PropInfo.h"

namespace {
constexpr TAnchors LeftTop = akLeft | akTop;
constexpr TAnchors AllFour = akLeft | akTop | akRight | akBottom;
// An anchor set that no call of the component produces.
constexpr TAnchors Untouched = akRight;

// A control under any class name. Each time its class is asked for, it notes itself in Asked
// (once per run of questions), which shows the order in which the controls are visited.
class TNamedControl : public TControl {
public:
    TNamedControl(TComponent* AOwner, const std::string& AClassName, TAlign AAlign,
                  std::vector<const TControl*>* AAsked = nullptr)
        : TControl(AOwner), FInfo{AClassName, &TControl::StaticClassInfo()}, FAsked(AAsked) {
        SetAlign(AAlign);
        SetAnchors(Untouched);
    }
    const TClassInfo& ClassInfo() const override {
        if (FAsked != nullptr && (FAsked->empty() || FAsked->back() != this))
            FAsked->push_back(this);
        return FInfo;
    }

private:
    TClassInfo FInfo;
    std::vector<const TControl*>* FAsked;
};

// A speed button under a name of its own.
class TMySpeedButton : public TSpeedButton {
public:
    using TSpeedButton::TSpeedButton;
    const TClassInfo& ClassInfo() const override {
        static const TClassInfo Info{"TMySpeedButton", &TSpeedButton::StaticClassInfo()};
        return Info;
    }
};

struct ClassCase {
    const char* ClassName;
    bool Excluded;
};
} // namespace

class KorvelAnchorTest : public KorvelTest, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(KorvelAnchorTest, ExcludedClassNamesKeepTheirAnchors) {
    const ClassCase& C = GetParam();
    auto* Control = new TNamedControl(Form, C.ClassName, alCustom);
    K->SetACAS(true);
    EXPECT_EQ(Control->Anchors(), C.Excluded ? Untouched : AllFour) << C.ClassName;
}

INSTANTIATE_TEST_SUITE_P(
    ClassNames, KorvelAnchorTest,
    ::testing::Values(ClassCase{"TEdit", true}, ClassCase{"TPicture", true},
                      ClassCase{"TPictures", true}, ClassCase{"TButton", true},
                      ClassCase{"TForm", true}, ClassCase{"TCheckBox", true},
                      ClassCase{"TRadioButton", true}, ClassCase{"TBitBtn", true},
                      ClassCase{"TSpeedButton", true}, ClassCase{"TMaskEdit", true},
                      // Letter case is ignored; a longer or shorter name is another name.
                      ClassCase{"tmaskedit", true}, ClassCase{"TEditor", false},
                      ClassCase{"TEdi", false}, ClassCase{"TPanel", false},
                      ClassCase{"TLabel", false}),
    [](const auto& Info) {
        std::string Name = Info.param.ClassName;
        return Name + (Info.param.Excluded ? "Excluded" : "Anchored");
    });

TEST_F(KorvelTest, OnlyTheClassItselfIsComparedNotItsAncestors) {
    auto* Derived = new TMySpeedButton(Form);
    Derived->SetAlign(alCustom);
    auto* Plain = new TSpeedButton(Form);
    Plain->SetAlign(alCustom);
    Plain->SetAnchors(Untouched);
    K->SetACAS(true);
    EXPECT_EQ(Derived->Anchors(), AllFour);
    EXPECT_EQ(Plain->Anchors(), Untouched);
}

TEST_F(KorvelTest, OnlyCustomAlignedControlsAreAnchored) {
    std::vector<TNamedControl*> Controls;
    for (TAlign Align : {alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom})
        Controls.push_back(new TNamedControl(Form, "TPanel", Align));
    new TComponent(Form); // not a control: passed over
    K->SetACAS(true);
    for (TNamedControl* C : Controls)
        EXPECT_EQ(C->Anchors(), C->Align() == alCustom ? AllFour : Untouched)
            << "align " << C->Align();
    EXPECT_EQ(K->Align(), alClient);
    EXPECT_EQ(K->Anchors(), LeftTop) << "the component itself";
}

TEST_F(KorvelTest, TheStoredFlagChoosesTheAnchorSetNotTheArgument) {
    auto* Control = new TNamedControl(Form, "TPanel", alCustom);
    struct Step {
        const char* Call;
        std::function<void()> Run;
        bool Flag;
        TAnchors Anchors;
    };
    const std::vector<Step> Steps = {
        {"ComponentAutoSize(true) with the flag off", [&] { K->ComponentAutoSize(true); }, false,
         LeftTop},
        {"SetACAS(true)", [&] { K->SetACAS(true); }, true, AllFour},
        {"ComponentAutoSize(false) with the flag on", [&] { K->ComponentAutoSize(false); }, true,
         AllFour},
        {"SetACAS(false) undoes", [&] { K->SetACAS(false); }, false, LeftTop},
        {"SetACAS(false) again", [&] { K->SetACAS(false); }, false, LeftTop},
    };
    EXPECT_FALSE(K->AutoAnchor());
    for (const Step& S : Steps) {
        S.Run();
        EXPECT_EQ(K->AutoAnchor(), S.Flag) << S.Call;
        EXPECT_EQ(Control->Anchors(), S.Anchors) << S.Call;
    }
}

TEST_F(KorvelTest, TheOwnersComponentsAreVisitedFromLastToFirst) {
    std::vector<const TControl*> Asked;
    std::vector<const TControl*> Created;
    for (int I = 0; I < 4; ++I)
        Created.push_back(new TNamedControl(Form, I % 2 == 0 ? "TPanel" : "TEdit",
                                            I == 2 ? alNone : alCustom, &Asked));
    // A control of the form that lies on another parent is still the form's.
    auto* Panel = new TWinControl(Form);
    Panel->SetParent(Form);
    auto* Child = new TNamedControl(Form, "TPanel", alCustom, &Asked);
    Child->SetParent(Panel);
    Created.push_back(Child);
    Asked.clear();
    K->SetACAS(true);
    EXPECT_EQ(Asked, std::vector<const TControl*>(Created.rbegin(), Created.rend()));
    EXPECT_EQ(Child->Anchors(), AllFour);
}
