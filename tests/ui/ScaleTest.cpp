// The program's display scale: its sources in their order, and the scale chosen once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ui/Application.h"
#include "ui/HeadlessFixture.h"
#include "ui/Scale.h"

namespace {
struct TScaleCase {
    const char* Korvel; // KORVEL_SCALE; null: unset
    const char* Dpi;    // Xft.dpi; null: unset
    const char* Gdk;    // GDK_SCALE; null: unset
    int Scale;
    std::vector<std::string> Warnings; // the lines said, in order
};

// The lines a refused or too large value gives.
std::string NotWhole(const std::string& Name, const std::string& Value) {
    return Name + "=\"" + Value + "\" is not a whole number above 0; ignored";
}
std::string TooLarge(const std::string& Name, const std::string& Value) {
    return Name + "=\"" + Value + "\" is a scale above 4; taken as 4";
}
std::string NotDpi(const std::string& Value) {
    return "Xft.dpi=\"" + Value + "\" is not a number above 0; ignored";
}
std::string TooLargeDpi(const std::string& Value) {
    return "Xft.dpi=\"" + Value + "\" is above 384 dpi, a scale above 4; taken as 4";
}

const TScaleCase ScaleCases[] = {
    // Nothing set.
    {nullptr, nullptr, nullptr, 1, {}},
    // KORVEL_SCALE: a whole number wins over everything.
    {"1", "192", "3", 1, {}},
    {"2", nullptr, nullptr, 2, {}},
    {"3", "96", nullptr, 3, {}},
    {"4", nullptr, "2", 4, {}},
    // ... above 4 it is 4.
    {"5", nullptr, "3", 4, {TooLarge("KORVEL_SCALE", "5")}},
    {"99999999999999999999",
     nullptr,
     nullptr,
     4,
     {TooLarge("KORVEL_SCALE", "99999999999999999999")}},
    // Anything else is refused, and the next source counts.
    {"0", nullptr, nullptr, 1, {NotWhole("KORVEL_SCALE", "0")}},
    {"2x", nullptr, nullptr, 1, {NotWhole("KORVEL_SCALE", "2x")}},
    {"", nullptr, nullptr, 1, {NotWhole("KORVEL_SCALE", "")}},
    {" 2", nullptr, nullptr, 1, {NotWhole("KORVEL_SCALE", " 2")}},
    {"2 ", nullptr, nullptr, 1, {NotWhole("KORVEL_SCALE", "2 ")}},
    {"-2", nullptr, nullptr, 1, {NotWhole("KORVEL_SCALE", "-2")}},
    {"+2", nullptr, nullptr, 1, {NotWhole("KORVEL_SCALE", "+2")}},
    {"1.5", nullptr, nullptr, 1, {NotWhole("KORVEL_SCALE", "1.5")}},
    {"0", "192", nullptr, 2, {NotWhole("KORVEL_SCALE", "0")}},
    {"x", nullptr, "3", 3, {NotWhole("KORVEL_SCALE", "x")}},
    // Xft.dpi: the whole number nearest to dpi/96, a half rounding down, at least 1.
    {nullptr, "96", nullptr, 1, {}},
    {nullptr, "120", nullptr, 1, {}},
    {nullptr, "144", nullptr, 1, {}},
    {nullptr, "145", nullptr, 2, {}},
    {nullptr, "168", nullptr, 2, {}},
    {nullptr, "192", nullptr, 2, {}},
    {nullptr, "96.5", nullptr, 1, {}},
    {nullptr, "240", nullptr, 2, {}},
    {nullptr, "288", nullptr, 3, {}},
    {nullptr, "384", nullptr, 4, {}},
    {nullptr, "48", nullptr, 1, {}},
    {nullptr, "0.5", nullptr, 1, {}},
    // ... above 4 x 96 it is 4.
    {nullptr, "385", nullptr, 4, {TooLargeDpi("385")}},
    {nullptr, "960", "2", 4, {TooLargeDpi("960")}},
    // ... no number above 0 is refused, and GDK_SCALE counts.
    {nullptr, "abc", nullptr, 1, {NotDpi("abc")}},
    {nullptr, "0", "2", 2, {NotDpi("0")}},
    {nullptr, "-96", nullptr, 1, {NotDpi("-96")}},
    {nullptr, "nan", nullptr, 1, {NotDpi("nan")}},
    {nullptr, "inf", nullptr, 1, {NotDpi("inf")}},
    {nullptr, "1e999", nullptr, 1, {NotDpi("1e999")}},
    {nullptr, "192dpi", nullptr, 1, {NotDpi("192dpi")}},
    {nullptr, "", nullptr, 1, {NotDpi("")}},
    // Xft.dpi wins over GDK_SCALE.
    {nullptr, "96", "2", 1, {}},
    {nullptr, "288", "2", 3, {}},
    // GDK_SCALE, a whole number above 0.
    {nullptr, nullptr, "2", 2, {}},
    {nullptr, nullptr, "3", 3, {}},
    {nullptr, nullptr, "5", 4, {TooLarge("GDK_SCALE", "5")}},
    {nullptr, nullptr, "2x", 1, {NotWhole("GDK_SCALE", "2x")}},
    {nullptr, nullptr, "0", 1, {NotWhole("GDK_SCALE", "0")}},
    {nullptr, nullptr, "-1", 1, {NotWhole("GDK_SCALE", "-1")}},
    {nullptr, nullptr, "", 1, {NotWhole("GDK_SCALE", "")}},
    // Every refused source is named, in the order they are asked.
    {"big",
     "huge",
     "2.0",
     1,
     {NotWhole("KORVEL_SCALE", "big"), NotDpi("huge"), NotWhole("GDK_SCALE", "2.0")}},
};

std::string Describe(const TScaleCase& C) {
    const auto Text = [](const char* S) {
        return S == nullptr ? std::string("unset") : '"' + std::string(S) + '"';
    };
    return "KORVEL_SCALE " + Text(C.Korvel) + ", Xft.dpi " + Text(C.Dpi) + ", GDK_SCALE " +
           Text(C.Gdk);
}
} // namespace

TEST(ChooseScale, TakesTheFirstSourceThatGivesAScaleAndNamesWhatItRefuses) {
    for (const TScaleCase& C : ScaleCases) {
        std::vector<std::string> Warnings;
        EXPECT_EQ(ChooseScale(C.Korvel, C.Dpi, C.Gdk, Warnings), C.Scale) << Describe(C);
        EXPECT_EQ(Warnings, C.Warnings) << Describe(C);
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
    System->SetResourceDpi("192");
    EXPECT_EQ(DisplayScale(), 2);
    EXPECT_EQ(Screen->PixelsPerInch(), 192);
    System->SetResourceDpi("288");
    EXPECT_EQ(DisplayScale(), 2); // kept

    SetDisplayScale(0); // forgotten: chosen again
    EXPECT_EQ(DisplayScale(), 3);
    EXPECT_EQ(Scaled(10), 30);

    SetDisplayScale(1);
    EXPECT_EQ(Screen->PixelsPerInch(), 96);
}

TEST_F(DisplayScaleTest, RefusedValuesAreNamedOnStderrOnce) {
    TEnvVar Korvel("KORVEL_SCALE", "2x");
    TEnvVar GdkScale("GDK_SCALE", "7");
    System->SetResourceDpi("192dpi");
    testing::internal::CaptureStderr();
    const int First = DisplayScale(), Second = DisplayScale();
    const std::string Err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(First, 4);
    EXPECT_EQ(Second, 4);
    EXPECT_EQ(Err, "korvel: " + NotWhole("KORVEL_SCALE", "2x") + "\nkorvel: " + NotDpi("192dpi") +
                       "\nkorvel: " + TooLarge("GDK_SCALE", "7") + "\n");
}
