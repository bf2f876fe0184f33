// korvel-skin's command line: help, usage errors and failures, each with its exit status.
#include <gtest/gtest.h>

#include <filesystem>

#include "tools/SkinFixture.h"

namespace {
// Describes one command line and what must come of it. The table below feeds the parameterised
// test, which expands the placeholders in Args, runs the tool with the changes in Env, and
// compares the exit status and one output stream. The last test stands apart because it first has
// to change a setting of the skin.
struct TCall {
    const char* Name;
    std::vector<std::string> Args; // "SKIN" stands for a copy of the demo skin, "ROOT" its parent
    // 0 is success, 1 a failure while doing the work, and 2 a command line that is itself wrong.
    int Status;
    const char* Stream; // "out" or "err": where Words must appear
    // Only a part of the output has to match, so messages may carry paths that differ from run to
    // run.
    const char* Words;
    // Entries such as "DISPLAY=" remove the variable. Cases that leave this out get an empty list
    // and run in the inherited environment.
    std::vector<std::string> Env;
};
// Cases are named by their name in failure messages.
inline void PrintTo(const TCall& Case, std::ostream* Os) { *Os << Case.Name; }

// The side limit is checked after scaling and gives status 1, while a malformed or zero size gives
// 2. So 3000x10 fails at scale 3, because 3000 * 3 = 9000 is above 8192. The preview cases clear
// DISPLAY, so they do not depend on the machine having a screen.
const TCall Calls[] = {
    {"NoArguments", {}, 2, "err", "usage: korvel-skin check DIR"},
    {"Help", {"--help"}, 0, "out", "usage: korvel-skin check DIR"},
    {"CheckHelp", {"check", "--help"}, 0, "out", "--json"},
    {"RenderHelp", {"render", "--help"}, 0, "out", "--pressed BUTTON"},
    {"PreviewHelp", {"preview", "--help"}, 0, "out", "reloads the skin"},
    {"UnknownCommand", {"draw", "SKIN"}, 2, "err", "unknown command draw"},
    {"NoDirectory", {"check"}, 2, "err", "no skin directory given"},
    // A folder that cannot be read is a failure, not a usage error (check reports it as its
    // finding: SkinCheckTest).
    {"RenderMissingFolder",
     {"render", "ROOT/nowhere", "-o", "ROOT/w.png"},
     1,
     "err",
     "nowhere: cannot read the skin folder: No such file or directory"},
    {"PreviewMissingFolder",
     {"preview", "ROOT/nowhere"},
     1,
     "err",
     "nowhere: cannot read the skin folder: No such file or directory",
     {"DISPLAY="}},
    {"UnknownOption", {"check", "SKIN", "--jsn"}, 2, "err", "unknown option --jsn"},
    {"TwoDirectories", {"check", "SKIN", "SKIN"}, 2, "err", "unexpected argument"},
    {"BadKey",
     {"check", "SKIN", "--key", "green-ish"},
     2,
     "err",
     "--key green-ish is not a colour"},
    {"KeyWithoutValue", {"check", "SKIN", "--key"}, 2, "err", "--key needs a value"},
    {"RenderWithoutOutput", {"render", "SKIN"}, 2, "err", "no output file given"},
    {"BadSize",
     {"render", "SKIN", "-o", "ROOT/w.png", "--size", "800by600"},
     2,
     "err",
     "--size 800by600 is not WIDTHxHEIGHT"},
    {"ZeroSize",
     {"render", "SKIN", "-o", "ROOT/w.png", "--size", "0x600"},
     2,
     "err",
     "--size 0x600 is not WIDTHxHEIGHT"},
    {"HugeSize",
     {"render", "SKIN", "-o", "ROOT/w.png", "--size", "9000x10"},
     1,
     "err",
     "Cannot draw a window of 9000x10 pixels"},
    {"ScaleAboveTheMost",
     {"render", "SKIN", "-o", "ROOT/w.png", "--scale", "5"},
     2,
     "err",
     "--scale 5 is not a whole number from 1 to 4"},
    {"ScaleZero",
     {"render", "SKIN", "-o", "ROOT/w.png", "--scale", "0"},
     2,
     "err",
     "--scale 0 is not a whole number from 1 to 4"},
    {"ScaleNotANumber",
     {"render", "SKIN", "-o", "ROOT/w.png", "--scale", "2x"},
     2,
     "err",
     "--scale 2x is not a whole number"},
    {"HugeSizeAtScale",
     {"render", "SKIN", "-o", "ROOT/w.png", "--size", "3000x10", "--scale", "3"},
     1,
     "err",
     "Cannot draw a window of 9000x30 pixels (at scale 3): each side must be 1 to 8192"},
    {"UnknownButton",
     {"render", "SKIN", "-o", "ROOT/w.png", "--hot", "help"},
     2,
     "err",
     "the button is minimize, maximize or close"},
    {"HotAndPressed",
     {"render", "SKIN", "-o", "ROOT/w.png", "--hot", "close", "--pressed", "close"},
     2,
     "err",
     "not both"},
    {"UnwritableOutput", {"render", "SKIN", "-o", "ROOT/nowhere/w.png"}, 1, "err", "Cannot write"},
    {"MissingIcon",
     {"render", "SKIN", "-o", "ROOT/w.png", "--icon", "ROOT/none.ico"},
     1,
     "err",
     "none.ico"},
    {"PreviewWithoutDisplay",
     {"preview", "SKIN"},
     1,
     "err",
     "needs a display",
     {"DISPLAY=", "SDL_VIDEODRIVER="}},
};

// "SKIN" is replaced only as a whole argument, but "ROOT" as a prefix, so "ROOT/w.png" becomes
// Root followed by "/w.png". Anything else passes unchanged.
std::string Expand(std::string S, const std::string& Skin, const std::string& Root) {
    if (S == "SKIN") return Skin;
    if (S.compare(0, 4, "ROOT") == 0) return Root + S.substr(4);
    return S;
}
} // namespace

class SkinToolCall : public SkinDirTest, public ::testing::WithParamInterface<TCall> {};

TEST_P(SkinToolCall, ExitsWithItsStatusAndSaysWhy) {
    const TCall& Call = GetParam();
    std::vector<std::string> Args;
    for (const std::string& A : Call.Args) Args.push_back(Expand(A, Skin.string(), Root.string()));
    const auto R = Tool(Args, Call.Env);
    EXPECT_EQ(R.Status, Call.Status) << R.Out << R.Err;
    // The conversion to std::string makes this compare the text; comparing the two char pointers
    // would compare addresses.
    const std::string& Text = std::string(Call.Stream) == "out" ? R.Out : R.Err;
    EXPECT_NE(Text.find(Call.Words), std::string::npos) << "\"" << Call.Words << "\" not in:\n"
                                                        << Text;
    // Help is the only kind of case with status 0, and it may write to standard output. For the
    // others that stream must stay empty, even where Words are looked for in the error text.
    if (Call.Status != 0) {
        EXPECT_EQ(R.Out, "") << "failures print only to stderr";
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, SkinToolCall, ::testing::ValuesIn(Calls),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The command line is valid and only the skin's setting rules the button out, hence status 1 and
// not 2. The refusal must also come before any output file is left behind.
TEST_F(SkinDirTest, RenderRefusesAMaximizeButtonThatALockedSkinHides) {
    SetSetting("LOCKSIZE", "1");
    const auto R =
        Tool({"render", Skin.string(), "-o", (Root / "w.png").string(), "--hot", "maximize"});
    EXPECT_EQ(R.Status, 1);
    EXPECT_NE(R.Err.find("shows no maximize button"), std::string::npos) << R.Err;
    EXPECT_FALSE(std::filesystem::exists(Root / "w.png"));
}
