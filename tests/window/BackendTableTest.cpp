// The choice of window backend from the environment, the folders searched for a backend's module,
// and a module that cannot be loaded (said, naming the backend and the loader's reason).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "window/Backends.h"

namespace fs = std::filesystem;

namespace {
struct TChoiceCase {
    std::map<std::string, std::string> Env;
    const char* Chosen; // null: refused
    const char* Error = "";
};

TEnvironment EnvOf(const std::map<std::string, std::string>& Vars) {
    return [&Vars](const char* Name) -> const char* {
        auto It = Vars.find(Name);
        return It == Vars.end() ? nullptr : It->second.c_str();
    };
}
} // namespace

TEST(BackendTable, ChoosesFromTheEnvironment) {
    const TChoiceCase Cases[] = {
        {{}, "x11"},
        {{{"KORVEL_BACKEND", ""}}, "x11"},
        {{{"KORVEL_BACKEND", "x11"}}, "x11"},
        {{{"KORVEL_BACKEND", "sdl"}}, "sdl"},
        {{{"KORVEL_BACKEND", "headless"}}, "headless"},
        // A driver of SDL's other than X11 is SDL's to drive; X11's, or none, the native one's.
        {{{"SDL_VIDEODRIVER", "wayland"}}, "sdl"},
        {{{"SDL_VIDEODRIVER", "dummy"}}, "sdl"},
        {{{"SDL_VIDEODRIVER", "x11"}}, "x11"},
        {{{"SDL_VIDEODRIVER", ""}}, "x11"},
        // What is asked for wins.
        {{{"KORVEL_BACKEND", "x11"}, {"SDL_VIDEODRIVER", "wayland"}}, "x11"},
        {{{"KORVEL_BACKEND", "headless"}, {"SDL_VIDEODRIVER", "dummy"}}, "headless"},
        {{{"KORVEL_BACKEND", "sdl"}, {"SDL_VIDEODRIVER", "x11"}}, "sdl"},
        {{{"KORVEL_BACKEND", "wayland"}},
         nullptr,
         "KORVEL_BACKEND is \"wayland\"; it names sdl, x11 or headless"},
        {{{"KORVEL_BACKEND", "SDL"}, {"SDL_VIDEODRIVER", "wayland"}},
         nullptr,
         "KORVEL_BACKEND is \"SDL\"; it names sdl, x11 or headless"},
    };
    for (const TChoiceCase& C : Cases) {
        std::string Env;
        for (const auto& [Name, Value] : C.Env) Env += Name + "=\"" + Value + "\" ";
        SCOPED_TRACE(Env);
        std::string Error;
        const TBackend* B = ChooseBackend(EnvOf(C.Env), Error);
        if (C.Chosen == nullptr) {
            EXPECT_EQ(B, nullptr);
            EXPECT_EQ(Error, C.Error);
        } else {
            ASSERT_NE(B, nullptr) << Error;
            EXPECT_STREQ(B->Name, C.Chosen);
        }
    }
}

// The native and the headless backends are built in; SDL's comes from its module.
TEST(BackendTable, OnlyBackendsWithLibrariesOfTheirOwnAreModules) {
    std::map<std::string, bool> BuiltIn;
    for (const TBackend& B : Backends()) BuiltIn[B.Name] = B.BuiltIn != nullptr;
    const std::map<std::string, bool> Expected{{"x11", true}, {"headless", true}, {"sdl", false}};
    EXPECT_EQ(BuiltIn, Expected);
}

TEST(BackendTable, ModuleFolders) {
    struct TCase {
        const char* BackendPath;
        const char* Executable;
        std::vector<std::string> Folders;
    };
    const TCase Cases[] = {
        // A program of the build tree takes the build tree's modules, any other the installed.
        {nullptr, "/src/build/korvel_demo", {"/src/build/korvel/backends"}},
        {nullptr, "/src/build/sub/tool", {"/src/build/korvel/backends"}},
        {nullptr, "/usr/bin/app", {"/usr/lib/korvel/backends"}},
        {nullptr, "/src/build-release/app", {"/usr/lib/korvel/backends"}},
        {"", "/src/build/korvel_demo", {"/src/build/korvel/backends"}},
        // KORVEL_BACKEND_PATH replaces both.
        {"/a", "/src/build/korvel_demo", {"/a"}},
        {"/a:/b/c", "/usr/bin/app", {"/a", "/b/c"}},
        {":/a::/b:", "/usr/bin/app", {"/a", "/b"}},
        {":", "/usr/bin/app", {}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string(C.BackendPath ? C.BackendPath : "(unset)") + " " + C.Executable);
        EXPECT_EQ(BackendModuleFolders(C.BackendPath, C.Executable, "/src/build",
                                       "/usr/lib/korvel/backends"),
                  C.Folders);
    }
}

namespace {
const TBackend& Sdl() {
    for (const TBackend& B : Backends())
        if (std::string(B.Name) == "sdl") return B;
    throw std::logic_error("no sdl backend");
}

// KORVEL_BACKEND_PATH set for one test, and put back after it.
class BackendPath : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* Was = std::getenv("KORVEL_BACKEND_PATH")) FWas = Was;
        FDir = fs::temp_directory_path() /
               ("korvel-backends-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(FDir);
    }
    void TearDown() override {
        if (FWas)
            ::setenv("KORVEL_BACKEND_PATH", FWas->c_str(), 1);
        else
            ::unsetenv("KORVEL_BACKEND_PATH");
        fs::remove_all(FDir);
    }
    void SetPath(const std::string& Path) { ::setenv("KORVEL_BACKEND_PATH", Path.c_str(), 1); }
    std::optional<std::string> FWas;
    fs::path FDir;
};
} // namespace

// The module cannot be loaded: the line for the user names the backend and says why, in the
// loader's words where it has them.
TEST_F(BackendPath, AModuleThatCannotBeLoadedIsSaid) {
    const std::string Empty = (FDir / "empty").string();
    const std::string Broken = (FDir / "broken").string();
    fs::create_directories(Empty);
    fs::create_directories(Broken);
    std::ofstream(Broken + "/korvel-backend-sdl.so") << std::string(200, 'x');
    const std::string Tests = KORVEL_TEST_MODULES_DIR;
    struct TCase {
        std::string Path;
        std::string Said;
    };
    const TCase Cases[] = {
        {Empty, "cannot load the sdl backend: " + Empty +
                    "/korvel-backend-sdl.so: cannot open shared object file: No such file or "
                    "directory"},
        {Broken,
         "cannot load the sdl backend: " + Broken + "/korvel-backend-sdl.so: invalid ELF header"},
        {Tests + "/no_entry", "cannot load the sdl backend: " + Tests +
                                  "/no_entry/korvel-backend-sdl.so: undefined symbol: "
                                  "KorvelBackendModule"},
        {Tests + "/stale", "cannot load the sdl backend: " + Tests +
                               "/stale/korvel-backend-sdl.so: built for another version of "
                               "Korvel (its interface 2, this program's 1)"},
        // The first folder that holds the module is the one taken.
        {Empty + ":" + Tests + "/stale:" + Tests + "/no_entry",
         "cannot load the sdl backend: " + Tests +
             "/stale/korvel-backend-sdl.so: built for another version of Korvel (its interface "
             "2, this program's 1)"},
        {":", "cannot load the sdl backend: KORVEL_BACKEND_PATH names no folder"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Path);
        SetPath(C.Path);
        std::string Error;
        EXPECT_EQ(StartBackend(Sdl(), &Error), nullptr);
        EXPECT_EQ(Error, C.Said);
    }
}

// The build tree's module is found by a program of the build tree and loads: SDL then starts,
// or says why it cannot (without a display), but the module is not what fails.
TEST_F(BackendPath, TheBuildTreesModuleLoads) {
    ::unsetenv("KORVEL_BACKEND_PATH");
    std::string Error;
    if (StartBackend(Sdl(), &Error) == nullptr) {
        EXPECT_EQ(Error.find("cannot load"), std::string::npos) << Error;
    }
}
