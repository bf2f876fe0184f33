// The change detection of korvel-skin preview.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "core/Exception.h"
#include "skin/DirWatcher.h"

namespace fs = std::filesystem;

// Gives each test its own folder tree with a watched folder, a neighbour and one existing file.
// Process id and test name are in the path, so tests running side by side do not touch each
// other's files.
class DirWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        Root = fs::temp_directory_path() /
               ("korvel-watch-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id may have left.
        fs::remove_all(Root);
        fs::create_directories(Root / "skin");
        fs::create_directories(Root / "other");
        std::ofstream(Root / "skin" / "Close.bmp") << "old";
    }
    void TearDown() override { fs::remove_all(Root); }
    fs::path Root;
};

// The changes run in the order of the table against one watcher. Deleting comes last because the
// steps before it need Close.bmp.
TEST_F(DirWatcherTest, EachKindOfChangeCountsOnce) {
    TDirWatcher W((Root / "skin").string());
    EXPECT_FALSE(W.WaitChange(0));
    const fs::path Close = Root / "skin" / "Close.bmp";
    const std::pair<const char*, std::function<void()>> Changes[] = {
        {"rewritten with several writes",
         [&] {
             // Three flushed writes reach the disk separately but must be reported as one change.
             std::ofstream Out(Close, std::ios::trunc);
             for (int I = 0; I < 3; ++I) Out << "part" << std::flush;
         }},
        {"created", [&] { std::ofstream(Root / "skin" / "skin.ini") << "[SKIN]\n"; }},
        {"saved by renaming a temporary file over it",
         [&] {
             std::ofstream(Root / "skin" / ".Close.bmp.tmp") << "new";
             fs::rename(Root / "skin" / ".Close.bmp.tmp", Close);
         }},
        {"made unreadable", [&] { ::chmod(Close.c_str(), 0); }},
        {"deleted", [&] { fs::remove(Close); }},
    };
    for (const auto& [What, Change] : Changes) {
        Change();
        EXPECT_TRUE(W.WaitChange(2000)) << What;
        // A second call without waiting must find nothing left of the change just reported.
        EXPECT_FALSE(W.WaitChange(0)) << What << ": seen twice";
    }
}

TEST_F(DirWatcherTest, ChangesElsewhereAreNotSeen) {
    TDirWatcher W((Root / "skin").string());
    std::ofstream(Root / "other" / "Close.bmp") << "elsewhere";
    std::ofstream(Root / "Close.bmp") << "beside";
    // Waits a while, so that a report arriving late would still be caught.
    EXPECT_FALSE(W.WaitChange(200));
}

TEST_F(DirWatcherTest, ADirectoryThatIsNotThereCannotBeWatched) {
    EXPECT_THROW(TDirWatcher((Root / "nowhere").string()), EInOutError);
    EXPECT_THROW(TDirWatcher((Root / "skin" / "Close.bmp").string()), EInOutError);
}
