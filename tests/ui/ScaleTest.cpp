// The program's display scale: its sources in their order, and the scale chosen once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "ui/Application.h"
#include "ui/HeadlessFixture.h"
#include "ui/Scale.h"

namespace {
constexpr double NoDpi = 0;

struct TScaleCase {
    const char* Korvel; // KORVEL_SCALE; null: unset
    double Dpi;         // Xft.dpi; 0: none
    const char* Gdk;    // GDK_SCALE; null: unset
    int Scale;
    bool Refused; // KORVEL_SCALE is refused with a warning naming its value
};

const TScaleCase ScaleCases[] = {
    // Nothing set.
    {nullptr, NoDpi, nullptr, 1, false},
    // KORVEL_SCALE: a whole number from 1 to 4 wins over everything.
    {"1", 192, "3", 1, false},
    {"2", NoDpi, nullptr, 2, false},
    {"3", 96, nullptr, 3, false},
    {"4", NoDpi, "2", 4, false},
    // Anything else is refused, and the next source counts.
    {"0", NoDpi, nullptr, 1, true},
    {"5", NoDpi, nullptr, 1, true},
    {"2x", NoDpi, nullptr, 1, true},
    {"", NoDpi, nullptr, 1, true},
    {" 2", NoDpi, nullptr, 1, true},
    {"2 ", NoDpi, nullptr, 1, true},
    {"-2", NoDpi, nullptr, 1, true},
    {"+2", NoDpi, nullptr, 1, true},
    {"1.5", NoDpi, nullptr, 1, true},
    {"99999999999999999999", NoDpi, nullptr, 1, true},
    {"0", 192, nullptr, 2, true},
    {"5", NoDpi, "3", 3, true},
    // Xft.dpi: the whole number nearest to dpi/96, a half rounding down.
    {nullptr, 96, nullptr, 1, false},
    {nullptr, 120, nullptr, 1, false},
    {nullptr, 144, nullptr, 1, false},
    {nullptr, 145, nullptr, 2, false},
    {nullptr, 168, nullptr, 2, false},
    {nullptr, 192, nullptr, 2, false},
    {nullptr, 240, nullptr, 2, false},
    {nullptr, 288, nullptr, 3, false},
    {nullptr, 384, nullptr, 4, false},
    // ... within 1 and the most a program takes.
    {nullptr, 48, nullptr, 1, false},
    {nullptr, 960, nullptr, 4, false},
    // Xft.dpi wins over GDK_SCALE.
    {nullptr, 96, "2", 1, false},
    {nullptr, 288, "2", 3, false},
    // GDK_SCALE, a whole number; anything else is passed over without a word.
    {nullptr, NoDpi, "2", 2, false},
    {nullptr, NoDpi, "3", 3, false},
    {nullptr, NoDpi, "2x", 1, false},
    {nullptr, NoDpi, "0", 1, false},
    {nullptr, NoDpi, "", 1, false},
};

std::string Describe(const TScaleCase& C) {
    const auto Text = [](const char* S) {
        return S == nullptr ? std::string("unset") : '"' + std::string(S) + '"';
    };
    return "KORVEL_SCALE " + Text(C.Korvel) + ", Xft.dpi " + std::to_string(C.Dpi) +
           ", GDK_SCALE " + Text(C.Gdk);
}
} // namespace

TEST(ChooseScale, TakesTheFirstSourceThatGivesAScale) {
    for (const TScaleCase& C : ScaleCases) {
        std::string Warning;
        EXPECT_EQ(ChooseScale(C.Korvel, C.Dpi, C.Gdk, Warning), C.Scale) << Describe(C);
        if (C.Refused) {
            // The line names the value as given, blanks and all.
            EXPECT_NE(Warning.find("KORVEL_SCALE=\"" + std::string(C.Korvel) + "\""),
                      std::string::npos)
                << Describe(C) << ": " << Warning;
        } else {
            EXPECT_EQ(Warning, "") << Describe(C);
        }
    }
}

namespace {
// Sets an environment variable for the length of a test, and puts back what it was.
class TEnvVar {
public:
    TEnvVar(const char* Name, const char* Value) : FName(Name) {
        if (const char* Old = std::getenv(Name)) FOld = Old;
        if (Value != nullptr)
            ::setenv(Name, Value, 1);
        else
            ::unsetenv(Name);
    }
    ~TEnvVar() {
        if (FOld)
            ::setenv(FName, FOld->c_str(), 1);
        else
            ::unsetenv(FName);
    }
    TEnvVar(const TEnvVar&) = delete;
    TEnvVar& operator=(const TEnvVar&) = delete;

private:
    const char* FName;
    std::optional<std::string> FOld;
};

class DisplayScaleTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        SetDisplayScale(0);
    }
    void TearDown() override { SetDisplayScale(0); }
    TEnvVar Gdk{"GDK_SCALE", nullptr};
};
} // namespace

// The program's scale comes from the installed window system's resources and the environment,
// once; the screen tells it as pixels per inch.
TEST_F(DisplayScaleTest, IsChosenOnceFromTheWindowSystemAndTheEnvironment) {
    TEnvVar Korvel("KORVEL_SCALE", nullptr);
    System->SetResourceDpi(192);
    EXPECT_EQ(DisplayScale(), 2);
    EXPECT_EQ(Screen->PixelsPerInch(), 192);
    System->SetResourceDpi(288);
    EXPECT_EQ(DisplayScale(), 2); // kept

    SetDisplayScale(0); // forgotten: chosen again
    EXPECT_EQ(DisplayScale(), 3);
    EXPECT_EQ(Scaled(10), 30);

    SetDisplayScale(1);
    EXPECT_EQ(Screen->PixelsPerInch(), 96);
}

TEST_F(DisplayScaleTest, ARefusedVariableIsNamedOnStderrOnce) {
    TEnvVar Korvel("KORVEL_SCALE", "2x");
    System->SetResourceDpi(168);
    testing::internal::CaptureStderr();
    const int First = DisplayScale(), Second = DisplayScale();
    const std::string Err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(First, 2);
    EXPECT_EQ(Second, 2);
    EXPECT_EQ(Err, "korvel: KORVEL_SCALE=\"2x\" is not a whole number from 1 to 4; ignored\n");
}
