// korvel-skin preview: the skin is reloaded when its files change, and check's findings are
// printed as they change.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "component/Korvel.h"
#include "ui/Form.h"
#include "skin/SkinPreview.h"
#include "tools/SkinFixture.h"
#include "ui/Scale.h"
#include "window/XServerProbe.h"
#include "window/Headless.h"

namespace fs = std::filesystem;

// Drives the preview in-process and calls Reload by hand, so no file watching or timing is
// involved. Out is emptied before each later stage, so each check sees the text of one reload
// alone. The stages build on each other: the skin directory and the findings last reported carry
// over from one to the next.
TEST_F(SkinDirTest, PreviewReloadsTheSkinAndPrintsFindingsWhenTheyChange) {
    SetWindowSystem(std::make_unique<THeadlessWindowSystem>());
    std::ostringstream Out;
    TSkinPreview P(Skin.string(), TSkinHost{}, Out);
    P.Form()->Show();
    const std::string Dir = Skin.string();
    // Making the preview already loads and checks the skin. This first report has no "reloaded"
    // line, unlike those that follow Reload.
    EXPECT_EQ(Out.str(), Dir + ": clean, no problems found\n");
    EXPECT_EQ(P.Form()->ClientWidth(), 800) << "the skin's stable size";
    EXPECT_EQ(P.Component()->SkinBitmaps(spClose)->Width(), 78);

    // Without a settings file the pieces are still read again.
    Out.str("");
    // Two separate faults, a missing settings file and a piece cut from 78 to 77 pixels wide,
    // which give the "2 problems" total below.
    fs::remove(File("skin.ini"));
    Crop("Close", 77, 22);
    P.Reload();
    EXPECT_EQ(P.Component()->SkinBitmaps(spClose)->Width(), 77);
    // rfind with position 0 can match only at the start, so this tests that the output begins with
    // the reloaded line.
    EXPECT_EQ(Out.str().rfind(Dir + ": reloaded\n", 0), 0u) << Out.str();
    EXPECT_NE(Out.str().find(Dir + "/Close.bmp: is 77 pixels wide"), std::string::npos);
    EXPECT_NE(Out.str().find(Dir + "/skin.ini: missing"), std::string::npos);
    EXPECT_NE(Out.str().find(Dir + ": 2 problems\n"), std::string::npos) << Out.str();

    Out.str("");
    P.Reload();
    // No file changed since the last reload, so the findings are summed up in one line instead of
    // being listed again.
    EXPECT_EQ(Out.str(), Dir + ": reloaded, the same 2 problems\n");

    Out.str("");
    // Close.bmp still exists in its cropped form, and fs::copy would throw without
    // overwrite_existing. skin.ini was removed above, so a plain copy does.
    fs::copy(Pak2() / "Close.bmp", File("Close.bmp"), fs::copy_options::overwrite_existing);
    fs::copy(Pak2() / "skin.ini", File("skin.ini"));
    SetSetting("CAPTION_HEIGHT", "40");
    P.Reload();
    EXPECT_EQ(P.Component()->SkinBitmaps(spClose)->Width(), 78);
    // A finding does not keep the setting from taking effect: the component uses 40 although the
    // check reports a mismatch with the drawn 34.
    EXPECT_EQ(P.Component()->Caption_Height(), 40);
    EXPECT_NE(Out.str().find(Dir + "/skin.ini:2: CAPTION_HEIGHT=40, but the title bar is drawn 34"),
              std::string::npos)
        << Out.str();

    Out.str("");
    SetSetting("CAPTION_HEIGHT", "34");
    P.Reload();
    EXPECT_EQ(Out.str(), Dir + ": reloaded\n" + Dir + ": clean, no problems found\n");
    EXPECT_EQ(P.Component()->Caption_Height(), 34);
}

TEST_F(SkinDirTest, PreviewShowsTheStableSizeAtTheDisplaysScale) {
    // A screen that holds the window at every scale.
    SetWindowSystem(
        std::make_unique<THeadlessWindowSystem>(Rect(0, 0, 4096, 4096), Rect(0, 0, 4096, 4096)));
    // At scale 3 the window is 2400 x 1800, which still fits the 4096 x 4096 screen.
    for (const int Scale : {1, 2, 3}) {
        SetDisplayScale(Scale);
        std::ostringstream Out;
        TSkinPreview P(Skin.string(), TSkinHost{}, Out);
        EXPECT_EQ(P.Form()->ClientWidth(), 800 * Scale);
        EXPECT_EQ(P.Form()->ClientHeight(), 600 * Scale);
    }
    // The scale is not tied to the preview's lifetime, so it is set back to 0 lest later tests in
    // this process run at 3.
    SetDisplayScale(0);
}

// The program itself on a real display (Xvfb will do); skipped without DISPLAY.
class SkinPreviewOnDisplay : public SkinDirTest {};

TEST_F(SkinPreviewOnDisplay, FollowsTheFilesUntilStopped) {
    const char* Display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as none. The null test has to come first, as the second one reads
    // the string.
    if (Display == nullptr || *Display == '\0') GTEST_SKIP() << "no DISPLAY";
    ToolProcess::TChild Child({KORVEL_SKIN_EXE, "preview", Skin.string()}, {"SDL_VIDEODRIVER=x11"});
    ASSERT_TRUE(Child.Started());
    // The first load must be over before a piece is changed, or the crop could become part of that
    // load and not be seen as a change.
    ASSERT_TRUE(Child.WaitForOutput("clean, no problems found", 0, 20000))
        << Child.Out() << Child.Err();
    // Marks the end of the output so far, so that the next wait looks only at newer text. It
    // matters most for the second "clean" wait, which the startup report would otherwise satisfy
    // at once.
    size_t From = Child.Out().size();
    Crop("Minimize", 77, 22);
    ASSERT_TRUE(Child.WaitForOutput("/Minimize.bmp: is 77 pixels wide", From, 10000))
        << Child.Out() << Child.Err();
    From = Child.Out().size();
    fs::copy(Pak2() / "Minimize.bmp", File("Minimize.bmp"), fs::copy_options::overwrite_existing);
    ASSERT_TRUE(Child.WaitForOutput("clean, no problems found", From, 10000))
        << Child.Out() << Child.Err();
    ::kill(Child.Pid(), SIGTERM);
    // Status 0 means the program handled SIGTERM and exited normally.
    EXPECT_EQ(Child.Finish().Status, 0) << Child.Err();
}

TEST_F(SkinPreviewOnDisplay, TheWindowFollowsTheDisplaysScale) {
    const char* Display = std::getenv("DISPLAY");
    if (Display == nullptr || *Display == '\0') GTEST_SKIP() << "no DISPLAY";
    // A small stable size keeps the window at 640 x 360 at scale 2, where the skin's own 800 x 600
    // would need 1600 x 1200 of the display.
    SetSetting("STABLEWIDTH", "320");
    SetSetting("STABLEHEIGHT", "180");
    TXServerProbe Probe;
    ASSERT_TRUE(Probe.Connected());
    for (const int Scale : {1, 2}) {
        SCOPED_TRACE(Scale);
        ToolProcess::TChild Child({KORVEL_SKIN_EXE, "preview", Skin.string()},
                                  {"SDL_VIDEODRIVER=x11", "KORVEL_SCALE=" + std::to_string(Scale)});
        ASSERT_TRUE(Child.Started());
        ASSERT_TRUE(Child.WaitForOutput("clean, no problems found", 0, 20000))
            << Child.Out() << Child.Err();
        unsigned long Window = 0;
        // The report can be printed before the window is found on the server, so this looks up to
        // 100 times, 50 ms apart, or about five seconds.
        for (int Try = 0; Try < 100 && Window == 0; ++Try) {
            Window = Probe.Find("korvel-skin preview: " + Skin.string());
            if (Window == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_NE(Window, 0ul);
        const TRect Bounds = Probe.ScreenBounds(Window);
        EXPECT_EQ(Bounds.Width(), 320 * Scale);
        EXPECT_EQ(Bounds.Height(), 180 * Scale);
        ::kill(Child.Pid(), SIGTERM);
        // The child has to be gone before the next scale starts, since both windows have the same
        // title and Find could return the old one.
        EXPECT_EQ(Child.Finish().Status, 0) << Child.Err();
    }
}

TEST_F(SkinPreviewOnDisplay, EndsWithinASecondOnSigtermAndSigint) {
    const char* Display = std::getenv("DISPLAY");
    if (Display == nullptr || *Display == '\0') GTEST_SKIP() << "no DISPLAY";
    for (const int Signal : {SIGTERM, SIGINT}) {
        ToolProcess::TChild Child({KORVEL_SKIN_EXE, "preview", Skin.string()},
                                  {"SDL_VIDEODRIVER=x11"});
        ASSERT_TRUE(Child.Started());
        // Waits until the skin is loaded, so that the signal reaches a running preview and not one
        // still starting up.
        ASSERT_TRUE(Child.WaitForOutput("clean, no problems found", 0, 20000))
            << Child.Out() << Child.Err();
        // Taken before the signal is sent, so the measured second covers the whole shutdown up to
        // the return of Finish.
        const auto Sent = std::chrono::steady_clock::now();
        ::kill(Child.Pid(), Signal);
        EXPECT_EQ(Child.Finish().Status, 0) << Signal << Child.Err();
        EXPECT_LT(std::chrono::steady_clock::now() - Sent, std::chrono::seconds(1)) << Signal;
    }
}
