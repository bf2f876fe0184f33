// Runs the demo and the reference programs side by side on the display and prints one line per
// figure a person feels, each a median over repeated rounds:
//   resize step 800x600: <ratio>x reference (...)
//   resize step 800x600 shaped: <ratio>x reference (...)
//   start-up: <ratio>x minimal (...)
//   idle 10 s: <count> wakeups, <count> presents
//   2000 pointer moves over the title bar: <count> presented pixels (...)
// Arguments (resize, startup, idle, hover) pick some of the figures; none measures them all.
// Every program runs with the present counter loaded (LD_PRELOAD), which counts what it shows
// into memory shared with this driver. Rounds alternate the programs, so that both sides of a
// ratio see the same machine; a ratio is the median of the rounds' ratios.
#include <X11/Xlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "side_by_side/BenchShared.h"

extern char** environ;

namespace {

constexpr int StartupRounds = 7;
constexpr int ResizeRounds = 5;
constexpr int IdleSeconds = 10;
constexpr int HoverMoves = 2000;
constexpr int64_t RunTimeoutNs = 300'000'000'000;

struct TResizeCase {
    int Width, Height;
    int WarmUp, Steps;
};
const TResizeCase ResizeCases[] = {{800, 600, 4, 24}, {3840, 2160, 2, 8}};

TBenchCounters* Counters = nullptr;
int CountersFd = -1;

double Median(std::vector<double> V) {
    if (V.empty()) return 0;
    std::sort(V.begin(), V.end());
    const size_t N = V.size();
    return N % 2 == 1 ? V[N / 2] : (V[N / 2 - 1] + V[N / 2]) / 2;
}

void ResetCounters() {
    Counters->Presents = 0;
    Counters->PresentedPixels = 0;
    Counters->ChangedPixels = 0;
    Counters->MaskUploads = 0;
    Counters->FirstFrameNs = 0;
    Counters->LastWidth = 0;
    Counters->LastHeight = 0;
}

struct TChild {
    pid_t Pid = -1;
    int Output = -1; // the child's standard output, when captured
};

// Starts Args[0] with the present counter loaded and the given extra environment.
TChild Start(const std::vector<std::string>& Args, const std::vector<std::string>& Extra,
             bool Capture) {
    std::vector<std::string> Env;
    std::string Preload = KORVEL_PRESENT_COUNTER_PATH;
    bool HasBus = false;
    for (char** E = environ; *E != nullptr; ++E) {
        const std::string Entry = *E;
        if (Entry.rfind("LD_PRELOAD=", 0) == 0)
            Preload.append(":").append(Entry, 11);
        else
            Env.push_back(Entry);
        HasBus = HasBus || Entry.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0;
    }
    Env.push_back("LD_PRELOAD=" + Preload);
    Env.push_back(std::string(CountersFdVariable) + "=" + std::to_string(CountersFd));
    // The same for every program: none of them looks for a session bus that is not there.
    if (!HasBus) Env.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
    Env.insert(Env.end(), Extra.begin(), Extra.end());

    std::vector<char*> Argv, Envp;
    for (const std::string& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    for (const std::string& E : Env) Envp.push_back(const_cast<char*>(E.c_str()));
    Envp.push_back(nullptr);

    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    int Pipe[2] = {-1, -1};
    if (Capture) {
        if (pipe(Pipe) != 0) return {};
        posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
        posix_spawn_file_actions_addclose(&Actions, Pipe[1]);
    } else {
        posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    TChild Child;
    if (posix_spawn(&Child.Pid, Argv[0], &Actions, nullptr, Argv.data(), Envp.data()) != 0)
        Child.Pid = -1;
    posix_spawn_file_actions_destroy(&Actions);
    if (Capture) {
        close(Pipe[1]);
        Child.Output = Pipe[0];
    }
    return Child;
}

// Waits for the child to end, up to RunTimeoutNs; ends it when it takes longer. True when it
// ended by itself with exit code 0.
bool Finish(TChild& Child) {
    const int64_t Deadline = MonotonicNs() + RunTimeoutNs;
    int ExitStatus = 0;
    for (;;) {
        const pid_t Done = waitpid(Child.Pid, &ExitStatus, WNOHANG);
        if (Done == Child.Pid) break;
        if (MonotonicNs() > Deadline) {
            kill(Child.Pid, SIGKILL);
            waitpid(Child.Pid, &ExitStatus, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(ExitStatus) && WEXITSTATUS(ExitStatus) == 0;
}

// Runs a program to its end and returns what it printed; nothing when it failed.
std::optional<std::string> Run(const std::vector<std::string>& Args,
                               const std::vector<std::string>& Extra = {}) {
    ResetCounters();
    TChild Child = Start(Args, Extra, true);
    if (Child.Pid < 0) return std::nullopt;
    std::string Out;
    char Buffer[4096];
    for (ssize_t N; (N = read(Child.Output, Buffer, sizeof Buffer)) != 0;) {
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) break;
        Out.append(Buffer, static_cast<size_t>(N));
    }
    close(Child.Output);
    if (!Finish(Child)) {
        std::fprintf(stderr, "%s failed\n", Args[0].c_str());
        return std::nullopt;
    }
    return Out;
}

std::vector<std::vector<double>> Rows(const std::string& Text) {
    std::vector<std::vector<double>> Result;
    std::istringstream Lines(Text);
    for (std::string Line; std::getline(Lines, Line);) {
        std::istringstream Fields(Line);
        std::vector<double> Row;
        for (double V; Fields >> V;) Row.push_back(V);
        if (!Row.empty()) Result.push_back(Row);
    }
    return Result;
}

double ColumnMedian(const std::vector<std::vector<double>>& R, size_t Column) {
    std::vector<double> V;
    for (const auto& Row : R)
        if (Column < Row.size()) V.push_back(Row[Column]);
    return Median(V);
}

// --- Resize

void ResizeStep(const TResizeCase& C, int ScreenW, int ScreenH) {
    const std::string Name = std::to_string(C.Width) + "x" + std::to_string(C.Height);
    if (C.Width > ScreenW || C.Height > ScreenH) {
        std::printf("resize step %s: not measured, the screen is only %dx%d\n", Name.c_str(),
                    ScreenW, ScreenH);
        return;
    }
    const std::string W = std::to_string(C.Width), H = std::to_string(C.Height),
                      WarmUp = std::to_string(C.WarmUp), Steps = std::to_string(C.Steps);
    std::vector<double> Reference, Plain, Shaped, PlainRatio, ShapedRatio;
    std::vector<double> PlainPresents, ShapedPresents, ShapedMasks, PlainPixels, ShapedPixels;
    for (int Round = 0; Round < ResizeRounds; ++Round) {
        const auto R = Run({REFERENCE_RESIZE_PATH, W, H, WarmUp, Steps});
        const auto P = Run({KORVEL_DRIVE_PATH, "resize", W, H, "plain", WarmUp, Steps});
        const auto S = Run({KORVEL_DRIVE_PATH, "resize", W, H, "shaped", WarmUp, Steps});
        if (!R || !P || !S) {
            std::printf("resize step %s: not measured, a program failed\n", Name.c_str());
            return;
        }
        const auto RR = Rows(*R), PR = Rows(*P), SR = Rows(*S);
        Reference.push_back(ColumnMedian(RR, 0));
        Plain.push_back(ColumnMedian(PR, 0));
        Shaped.push_back(ColumnMedian(SR, 0));
        PlainRatio.push_back(Plain.back() / Reference.back());
        ShapedRatio.push_back(Shaped.back() / Reference.back());
        PlainPresents.push_back(ColumnMedian(PR, 1));
        ShapedPresents.push_back(ColumnMedian(SR, 1));
        ShapedMasks.push_back(ColumnMedian(SR, 2));
        PlainPixels.push_back(ColumnMedian(PR, 3));
        ShapedPixels.push_back(ColumnMedian(SR, 3));
    }
    std::printf("resize step %s: %.2fx reference (medians: %.1f ms a step, reference %.1f ms; "
                "presents per step: %g, presenting %.2fx the window's pixels)\n",
                Name.c_str(), Median(PlainRatio), Median(Plain) / 1e6, Median(Reference) / 1e6,
                Median(PlainPresents), Median(PlainPixels));
    std::printf("resize step %s shaped: %.2fx reference (medians: %.1f ms a step, reference %.1f "
                "ms; presents per step: %g, presenting %.2fx the window's pixels, mask uploads per "
                "step: %g)\n",
                Name.c_str(), Median(ShapedRatio), Median(Shaped) / 1e6, Median(Reference) / 1e6,
                Median(ShapedPresents), Median(ShapedPixels), Median(ShapedMasks));
    std::fflush(stdout);
}

// --- Start-up

// Milliseconds from the start of the program to its first whole frame on the screen.
std::optional<double> StartupMs(const std::vector<std::string>& Args) {
    ResetCounters();
    const int64_t Begin = MonotonicNs();
    TChild Child = Start(Args, {std::string(ExitAtFirstFrameVariable) + "=1"}, false);
    if (Child.Pid < 0 || !Finish(Child) || Counters->FirstFrameNs == 0) return std::nullopt;
    return static_cast<double>(Counters->FirstFrameNs - Begin) / 1e6;
}

void Startup() {
    const std::vector<std::string> Minimal = {REFERENCE_STARTUP_PATH,
                                              KORVEL_SOURCE_DIR "/demo/picture/LeftTop.bmp"};
    const std::vector<std::string> Demo = {KORVEL_DEMO_PATH};
    std::vector<double> MinimalMs, DemoMs, Ratio;
    // The first round warms the file cache and the X server; it is not counted.
    for (int Round = 0; Round <= StartupRounds; ++Round) {
        const auto M = StartupMs(Minimal);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto D = StartupMs(Demo);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (!M || !D) {
            std::printf("start-up: not measured, a program failed\n");
            return;
        }
        if (Round == 0) continue;
        MinimalMs.push_back(*M);
        DemoMs.push_back(*D);
        Ratio.push_back(*D / *M);
    }
    std::printf("start-up: %.2fx minimal (medians: %.1f ms to the first frame, minimal %.1f ms)\n",
                Median(Ratio), Median(DemoMs), Median(MinimalMs));
    std::fflush(stdout);
}

// --- Idle

// Times any thread of the process went to sleep: each is followed by a wakeup.
std::optional<uint64_t> Sleeps(pid_t Pid) {
    const std::string Tasks = "/proc/" + std::to_string(Pid) + "/task";
    DIR* Dir = opendir(Tasks.c_str());
    if (Dir == nullptr) return std::nullopt;
    uint64_t Total = 0;
    while (const dirent* E = readdir(Dir)) {
        if (E->d_name[0] == '.') continue;
        std::ifstream StatusFile(Tasks + "/" + E->d_name + "/status");
        for (std::string Line; std::getline(StatusFile, Line);)
            if (Line.rfind("voluntary_ctxt_switches:", 0) == 0)
                Total += std::stoull(Line.substr(Line.find(':') + 1));
    }
    closedir(Dir);
    return Total;
}

void Idle() {
    ResetCounters();
    TChild Child = Start({KORVEL_DEMO_PATH}, {}, false);
    if (Child.Pid < 0) {
        std::printf("idle %d s: not measured, the demo did not start\n", IdleSeconds);
        return;
    }
    const int64_t Deadline = MonotonicNs() + 20'000'000'000;
    while (Counters->FirstFrameNs == 0 && MonotonicNs() < Deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Whatever the start left to do is done by now.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto SleepsBefore = Sleeps(Child.Pid);
    const uint64_t PresentsBefore = Counters->Presents;
    std::this_thread::sleep_for(std::chrono::seconds(IdleSeconds));
    const auto SleepsAfter = Sleeps(Child.Pid);
    const uint64_t PresentsAfter = Counters->Presents;
    kill(Child.Pid, SIGTERM);
    Finish(Child);
    if (Counters->FirstFrameNs == 0 || !SleepsBefore || !SleepsAfter) {
        std::printf("idle %d s: not measured, the demo did not show its window\n", IdleSeconds);
        return;
    }
    std::printf("idle %d s: %llu wakeups, %llu presents\n", IdleSeconds,
                static_cast<unsigned long long>(*SleepsAfter - *SleepsBefore),
                static_cast<unsigned long long>(PresentsAfter - PresentsBefore));
    std::fflush(stdout);
}

// --- Hover

void Hover() {
    const auto Out = Run({KORVEL_DRIVE_PATH, "hover", std::to_string(HoverMoves)},
                         {std::string(ComparePixelsVariable) + "=1"});
    const auto R = Out ? Rows(*Out) : std::vector<std::vector<double>>{};
    if (R.empty() || R[0].size() != 8) {
        std::printf("%d pointer moves over the title bar: not measured, the drive failed\n",
                    HoverMoves);
        return;
    }
    const auto Count = [&](size_t I) { return static_cast<unsigned long long>(R[0][I]); };
    const unsigned long long Moves = Count(0), Presents = Count(1), Pixels = Count(2),
                             Changed = Count(3), QuietMoves = Count(4), QuietPixels = Count(5);
    std::printf("%llu pointer moves over the title bar: %llu presented pixels (%llu presents; "
                "the %llu moves that change no pixel: %llu; the %llu hover changes: %llu, of which "
                "%llu changed; one button is %llux%llu = %llu)\n",
                Moves, Pixels, Presents, QuietMoves, QuietPixels, Moves - QuietMoves,
                Pixels - QuietPixels, Changed, Count(6), Count(7), Count(6) * Count(7));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    // With names given (resize, startup, idle, hover), only those figures are measured.
    const auto Wanted = [&](const char* Name) {
        if (argc < 2) return true;
        for (int I = 1; I < argc; ++I)
            if (std::strcmp(argv[I], Name) == 0) return true;
        return false;
    };
    Display* D = XOpenDisplay(nullptr);
    if (D == nullptr) {
        std::fprintf(stderr, "side_by_side: no display\n");
        return 1;
    }
    const int ScreenW = DisplayWidth(D, DefaultScreen(D)),
              ScreenH = DisplayHeight(D, DefaultScreen(D));
    XCloseDisplay(D);

    CountersFd = memfd_create("korvel-bench-counters", 0);
    if (CountersFd < 0 || ftruncate(CountersFd, sizeof(TBenchCounters)) != 0) {
        std::perror("side_by_side: shared counters");
        return 1;
    }
    void* Block =
        mmap(nullptr, sizeof(TBenchCounters), PROT_READ | PROT_WRITE, MAP_SHARED, CountersFd, 0);
    if (Block == MAP_FAILED) {
        std::perror("side_by_side: shared counters");
        return 1;
    }
    Counters = new (Block) TBenchCounters{};
    // The demo reads its skin from "pak2" beside it and under the current directory.
    const std::string Demo = KORVEL_DEMO_PATH;
    if (chdir(Demo.substr(0, Demo.rfind('/')).c_str()) != 0) {
        std::perror("side_by_side: the demo's directory");
        return 1;
    }

    if (Wanted("resize"))
        for (const TResizeCase& C : ResizeCases) ResizeStep(C, ScreenW, ScreenH);
    if (Wanted("startup")) Startup();
    if (Wanted("idle")) Idle();
    if (Wanted("hover")) Hover();
    return 0;
}
