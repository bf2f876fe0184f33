// Runs the demo and the reference programs side by side on the display and prints one line per
// figure a person feels, each a median over repeated rounds, for each backend the demo is asked
// to run on (KORVEL_BENCH_BACKENDS, "x11 sdl" when unset; each Korvel program gets its backend in
// KORVEL_BACKEND, and a backend the demo refuses is skipped with a line saying why). The
// references are plain Xlib programs: reference_startup (the first sight with its caption, drawn
// with fontconfig and FreeType and put through MIT-SHM) and reference_resize (a window filled from
// a tile in one pass on each new size, put through MIT-SHM).
//   resize step 800x600: <ratio>x Xlib reference, program + X server CPU (...); goal ...
//   [<backend>] resize step 800x600 wall time: <ratio>x Xlib reference shaped, <ratio>x plain (...)
//   [...] start-up: <ratio>x Xlib reference (...); goal ... [<backend>] start-up: the skin loads of
//   the stored form take <ms> ms (...) [<backend>] start-up at scale 2: <ratio>x scale 1 (...)
//   [<backend>] memory: RSS <ratio>x, PSS <ratio>x Xlib reference (...); goal ... [<backend>]
//   shared objects: <count> mapped by the demo (...); goal ... [<backend>]
//   idle 10 s: <count> wakeups, <count> presents; goal ... [<backend>]
//   2000 pointer moves over the title bar: <count> presented pixels (...) [<backend>]
// A goal is said with PASS or MISS on the native backend only; a miss does not fail the run.
// Arguments (resize, startup, memory, idle, hover) pick some of the figures; none measures them
// all. Every program runs with the present counter loaded (LD_PRELOAD), which counts what it
// shows into memory shared with this driver. Rounds alternate the programs, so that both sides
// of a ratio see the same machine; a ratio is the median of the rounds' ratios, or for the CPU
// times of the resize steps the ratio of their sums over the rounds.
#include <X11/Xlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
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
constexpr int MemoryRounds = 3;
constexpr int IdleSeconds = 10;
constexpr int HoverMoves = 2000;
constexpr int64_t RunTimeoutNs = 300'000'000'000;
constexpr int64_t FirstFrameTimeoutNs = 20'000'000'000;
// How long the X server is given, once the program has stopped, to finish what it was sent
// before its CPU time is read.
constexpr int ServerSettleMs = 50;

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
    Counters->StepsProgramCpuUs = -1;
    Counters->StepsServerCpuUs = -1;
}

struct TChild {
    pid_t Pid = -1;
    int Output = -1; // what the child writes to the captured stream
};

// Which of the child's streams is captured; the other streams are inherited, except standard
// output, which goes to /dev/null unless it is the one captured.
enum class TCapture { Nothing, Output, Errors };

// Starts Args[0] with the present counter loaded and the given extra environment, whose entries
// stand in for any of the same name.
TChild Start(const std::vector<std::string>& Args, const std::vector<std::string>& Extra,
             TCapture Capture) {
    const auto Overridden = [&](const std::string& Entry) {
        for (const std::string& E : Extra)
            if (Entry.compare(0, E.find('=') + 1, E, 0, E.find('=') + 1) == 0) return true;
        return false;
    };
    std::vector<std::string> Env;
    std::string Preload = KORVEL_PRESENT_COUNTER_PATH;
    bool HasBus = false;
    for (char** E = environ; *E != nullptr; ++E) {
        const std::string Entry = *E;
        if (Entry.rfind("LD_PRELOAD=", 0) == 0)
            Preload.append(":").append(Entry, 11);
        else if (!Overridden(Entry))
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
    if (Capture != TCapture::Nothing) {
        if (pipe(Pipe) != 0) return {};
        posix_spawn_file_actions_adddup2(
            &Actions, Pipe[1], Capture == TCapture::Output ? STDOUT_FILENO : STDERR_FILENO);
        posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
        posix_spawn_file_actions_addclose(&Actions, Pipe[1]);
    }
    if (Capture != TCapture::Output)
        posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    TChild Child;
    if (posix_spawn(&Child.Pid, Argv[0], &Actions, nullptr, Argv.data(), Envp.data()) != 0)
        Child.Pid = -1;
    posix_spawn_file_actions_destroy(&Actions);
    if (Capture != TCapture::Nothing) {
        close(Pipe[1]);
        Child.Output = Pipe[0];
        fcntl(Child.Output, F_SETFL, O_NONBLOCK);
    }
    return Child;
}

// Appends what the child has written to its captured stream so far.
void ReadOutput(const TChild& Child, std::string& Out) {
    if (Child.Output < 0) return;
    char Buffer[4096];
    for (ssize_t N; (N = read(Child.Output, Buffer, sizeof Buffer)) != 0;) {
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) break;
        Out.append(Buffer, static_cast<size_t>(N));
    }
}

// Waits for the child to end, up to TimeoutNs; ends it when it takes longer. Collects what it
// writes to its captured stream into Out, when given. Exit code 0 is success; Code, when given,
// gets the code the child ended with (-1 when it was killed).
bool Finish(TChild& Child, std::string* Out = nullptr, int* Code = nullptr,
            int64_t TimeoutNs = RunTimeoutNs) {
    const int64_t Deadline = MonotonicNs() + TimeoutNs;
    std::string Ignored;
    std::string& Collected = Out != nullptr ? *Out : Ignored;
    int ExitStatus = 0;
    for (;;) {
        ReadOutput(Child, Collected);
        if (waitpid(Child.Pid, &ExitStatus, WNOHANG) == Child.Pid) break;
        if (MonotonicNs() > Deadline) {
            kill(Child.Pid, SIGKILL);
            waitpid(Child.Pid, &ExitStatus, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (Child.Output >= 0) {
        const int Flags = fcntl(Child.Output, F_GETFL);
        fcntl(Child.Output, F_SETFL, Flags & ~O_NONBLOCK);
        ReadOutput(Child, Collected);
        close(Child.Output);
        Child.Output = -1;
    }
    const int Exit = WIFEXITED(ExitStatus) ? WEXITSTATUS(ExitStatus) : -1;
    if (Code != nullptr) *Code = Exit;
    return Exit == 0;
}

// Runs a program to its end and returns what it printed; nothing when it failed.
std::optional<std::string> Run(const std::vector<std::string>& Args,
                               const std::vector<std::string>& Extra = {}) {
    ResetCounters();
    TChild Child = Start(Args, Extra, TCapture::Output);
    if (Child.Pid < 0) return std::nullopt;
    std::string Out;
    if (!Finish(Child, &Out)) {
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

// --- Processes

// A line of a /proc file that starts with Key, as a number; nothing when there is none.
std::optional<double> ProcField(const std::string& Path, const std::string& Key) {
    std::ifstream File(Path);
    for (std::string Line; std::getline(File, Line);)
        if (Line.rfind(Key, 0) == 0) return std::strtod(Line.c_str() + Key.size(), nullptr);
    return std::nullopt;
}

// The process of the X server that serves DISPLAY: the one its lock file names, or else an Xvfb
// started with the display's name as an argument. -1 when none is found.
pid_t ServerPid() {
    const char* Name = std::getenv("DISPLAY");
    const char* Colon = Name != nullptr ? std::strrchr(Name, ':') : nullptr;
    if (Colon == nullptr) return -1;
    const int Number = std::atoi(Colon + 1);
    const auto Running = [](pid_t Pid) { return Pid > 0 && CpuMs(Pid).has_value(); };
    std::ifstream Lock("/tmp/.X" + std::to_string(Number) + "-lock");
    if (pid_t Pid = -1; Lock >> Pid && Running(Pid)) return Pid;
    const std::string Argument = ":" + std::to_string(Number);
    DIR* Dir = opendir("/proc");
    if (Dir == nullptr) return -1;
    pid_t Found = -1;
    while (const dirent* E = readdir(Dir)) {
        if (E->d_name[0] < '0' || E->d_name[0] > '9') continue;
        std::ifstream CmdLine(std::string("/proc/") + E->d_name + "/cmdline");
        std::vector<std::string> Argv;
        for (std::string A; std::getline(CmdLine, A, '\0');) Argv.push_back(A);
        if (Argv.empty() || Argv[0].substr(Argv[0].rfind('/') + 1) != "Xvfb") continue;
        if (std::find(Argv.begin(), Argv.end(), Argument) != Argv.end()) {
            Found = std::atoi(E->d_name);
            break;
        }
    }
    closedir(Dir);
    return Found;
}

// The environment entry that gives a Korvel program its backend.
std::string BackendEntry(const std::string& Backend) { return "KORVEL_BACKEND=" + Backend; }

// --- Goals

// The goal a figure is held to, said after it: "goal <= 1.10x: PASS" or "... MISS". The goals are
// the native backend's; on another backend the figure is printed without one. A miss is
// reported, not a failure of the run.
std::string Goal(double Value, double Limit, const std::string& Backend, const char* Unit = "x") {
    if (Backend != "x11") return "";
    char Text[64];
    std::snprintf(Text, sizeof Text, "; goal <= %g%s: %s", Limit, Unit,
                  Value <= Limit ? "PASS" : "MISS");
    return Text;
}

constexpr double StartupGoal = 1.1, MemoryGoal = 1.2, ResizeGoal = 1.5;
constexpr int SharedObjectsGoal = 32;

// --- Resize

// The CPU time of a program's timed resize steps and the X server's, summed over rounds: the
// programs read it themselves, as their first timed step begins and after their last.
struct TStepCpu {
    double ProgramMs = 0, ServerMs = 0;
    int Steps = 0;
    bool Read = true;
    void Add(int StepCount) {
        if (Counters->StepsProgramCpuUs < 0 || Counters->StepsServerCpuUs < 0) {
            Read = false;
            return;
        }
        ProgramMs += static_cast<double>(Counters->StepsProgramCpuUs) / 1e3;
        ServerMs += static_cast<double>(Counters->StepsServerCpuUs) / 1e3;
        Steps += StepCount;
    }
    bool Valid() const { return Read && Steps > 0; }
    double Program() const { return ProgramMs / Steps; }
    double Server() const { return ServerMs / Steps; }
    double Total() const { return (ProgramMs + ServerMs) / Steps; }
};

void ResizeStep(const TResizeCase& C, int ScreenW, int ScreenH, const std::string& Backend,
                pid_t Server) {
    const std::string Name = std::to_string(C.Width) + "x" + std::to_string(C.Height);
    const char* Tag = Backend.c_str();
    if (C.Width > ScreenW || C.Height > ScreenH) {
        std::printf("resize step %s: not measured, the screen is only %dx%d [%s]\n", Name.c_str(),
                    ScreenW, ScreenH, Tag);
        return;
    }
    if (Server <= 0) {
        std::printf("resize step %s: not measured, the X server's process was not found [%s]\n",
                    Name.c_str(), Tag);
        return;
    }
    const std::string W = std::to_string(C.Width), H = std::to_string(C.Height),
                      WarmUp = std::to_string(C.WarmUp), Steps = std::to_string(C.Steps);
    const std::string ServerEntry = std::string(ServerPidVariable) + "=" + std::to_string(Server);
    const std::vector<std::string> Env = {BackendEntry(Backend), ServerEntry};
    std::vector<double> Reference, Plain, Shaped, PlainRatio, ShapedRatio;
    std::vector<double> PlainPresents, ShapedPresents, ShapedMasks, PlainPixels, ShapedPixels;
    // The clock of the CPU times is fine, but one round's steps are few: they are summed over the
    // rounds.
    TStepCpu ReferenceCpu, PlainCpu, ShapedCpu;
    for (int Round = 0; Round < ResizeRounds; ++Round) {
        const auto R = Run({REFERENCE_RESIZE_PATH, W, H, WarmUp, Steps}, {ServerEntry});
        ReferenceCpu.Add(C.Steps);
        const auto P = Run({KORVEL_DRIVE_PATH, "resize", W, H, "plain", WarmUp, Steps}, Env);
        PlainCpu.Add(C.Steps);
        const auto S = Run({KORVEL_DRIVE_PATH, "resize", W, H, "shaped", WarmUp, Steps}, Env);
        ShapedCpu.Add(C.Steps);
        if (!R || !P || !S) {
            std::printf("resize step %s: not measured, a program failed [%s]\n", Name.c_str(), Tag);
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
    if (!ReferenceCpu.Valid() || !PlainCpu.Valid() || !ShapedCpu.Valid()) {
        std::printf("resize step %s: not measured, the CPU times could not be read [%s]\n",
                    Name.c_str(), Tag);
    } else {
        const double Ratio = ShapedCpu.Total() / ReferenceCpu.Total();
        std::printf("resize step %s: %.2fx Xlib reference, program + X server CPU (the demo as it "
                    "ships, shaped: %.3f + %.3f ms a step; reference %.3f + %.3f ms; plain "
                    "%.2fx: %.3f + %.3f ms)%s [%s]\n",
                    Name.c_str(), Ratio, ShapedCpu.Program(), ShapedCpu.Server(),
                    ReferenceCpu.Program(), ReferenceCpu.Server(),
                    PlainCpu.Total() / ReferenceCpu.Total(), PlainCpu.Program(), PlainCpu.Server(),
                    Goal(Ratio, ResizeGoal, Backend).c_str(), Tag);
    }
    std::printf("resize step %s wall time: %.2fx Xlib reference shaped, %.2fx plain (medians: "
                "%.2f ms a step shaped, %.2f ms plain, reference %.2f ms; presents per step: "
                "%g shaped, %g plain, presenting %.2fx the window's pixels shaped, %.2fx plain; "
                "mask uploads per step: %g) [%s]\n",
                Name.c_str(), Median(ShapedRatio), Median(PlainRatio), Median(Shaped) / 1e6,
                Median(Plain) / 1e6, Median(Reference) / 1e6, Median(ShapedPresents),
                Median(PlainPresents), Median(ShapedPixels), Median(PlainPixels),
                Median(ShapedMasks), Tag);
    std::fflush(stdout);
}

// --- Start-up

// Milliseconds from the start of the program to its first whole frame on the screen.
std::optional<double> StartupMs(const std::vector<std::string>& Args,
                                const std::vector<std::string>& Extra = {}) {
    ResetCounters();
    std::vector<std::string> Env = Extra;
    Env.push_back(std::string(ExitAtFirstFrameVariable) + "=1");
    const int64_t Begin = MonotonicNs();
    TChild Child = Start(Args, Env, TCapture::Nothing);
    if (Child.Pid < 0 || !Finish(Child) || Counters->FirstFrameNs == 0) return std::nullopt;
    return static_cast<double>(Counters->FirstFrameNs - Begin) / 1e6;
}

void Startup(const std::string& Backend) {
    const std::vector<std::string> Reference = {REFERENCE_STARTUP_PATH};
    const std::vector<std::string> Demo = {KORVEL_DEMO_PATH};
    const std::vector<std::string> Scale1 = {BackendEntry(Backend), "KORVEL_SCALE=1"};
    std::vector<double> ReferenceMs, DemoMs, Demo2Ms, Ratio, ScaleRatio;
    // The demo at display scale 1, and at 2 (its window 1600x1200): the size of its first frame.
    int Width1 = 0, Height1 = 0, Width2 = 0, Height2 = 0;
    const auto Pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); };
    // The first round warms the file cache and the X server; it is not counted.
    for (int Round = 0; Round <= StartupRounds; ++Round) {
        const auto R = StartupMs(Reference);
        Pause();
        const auto D = StartupMs(Demo, Scale1);
        Width1 = Counters->LastWidth;
        Height1 = Counters->LastHeight;
        Pause();
        const auto D2 = StartupMs(Demo, {BackendEntry(Backend), "KORVEL_SCALE=2"});
        Width2 = Counters->LastWidth;
        Height2 = Counters->LastHeight;
        Pause();
        if (!R || !D || !D2) {
            std::printf("start-up: not measured, a program failed [%s]\n", Backend.c_str());
            return;
        }
        if (Round == 0) continue;
        ReferenceMs.push_back(*R);
        DemoMs.push_back(*D);
        Demo2Ms.push_back(*D2);
        Ratio.push_back(*D / *R);
        ScaleRatio.push_back(*D2 / *D);
    }
    const double Ratio1 = Median(Ratio);
    std::printf("start-up: %.2fx Xlib reference (medians: %.1f ms to the first frame, reference "
                "%.1f ms)%s [%s]\n",
                Ratio1, Median(DemoMs), Median(ReferenceMs),
                Goal(Ratio1, StartupGoal, Backend).c_str(), Backend.c_str());
    std::printf("start-up at scale 2: %.2fx scale 1 (medians: %.1f ms to the first frame of "
                "%dx%d, at scale 1 %.1f ms to %dx%d) [%s]\n",
                Median(ScaleRatio), Median(Demo2Ms), Width2, Height2, Median(DemoMs), Width1,
                Height1, Backend.c_str());
    std::fflush(stdout);
}

// --- Memory

struct TMemory {
    double RssKb, PssKb;
    int SharedObjects;
};

// The shared objects the process maps: the files of /proc/<pid>/maps whose names end in ".so"
// or hold ".so.", each once, the present counter left out.
std::optional<int> SharedObjects(pid_t Pid) {
    std::ifstream Maps("/proc/" + std::to_string(Pid) + "/maps");
    if (!Maps) return std::nullopt;
    std::vector<std::string> Files;
    for (std::string Line; std::getline(Maps, Line);) {
        const size_t Slash = Line.find('/');
        if (Slash == std::string::npos) continue;
        const std::string Path = Line.substr(Slash);
        const std::string Name = Path.substr(Path.rfind('/') + 1);
        const size_t So = Name.find(".so");
        if (So == std::string::npos || (So + 3 != Name.size() && Name[So + 3] != '.')) continue;
        if (Path == KORVEL_PRESENT_COUNTER_PATH) continue;
        if (std::find(Files.begin(), Files.end(), Path) == Files.end()) Files.push_back(Path);
    }
    return static_cast<int>(Files.size());
}

// Starts the program, waits for its first whole frame and one second more, and reads its
// resident (VmRSS) and proportional (Pss) set sizes and the shared objects it maps; then ends it.
std::optional<TMemory> MemoryAfterFirstFrame(const std::vector<std::string>& Args,
                                             const std::vector<std::string>& Extra = {}) {
    ResetCounters();
    TChild Child = Start(Args, Extra, TCapture::Nothing);
    if (Child.Pid < 0) return std::nullopt;
    const int64_t Deadline = MonotonicNs() + FirstFrameTimeoutNs;
    while (Counters->FirstFrameNs == 0 && MonotonicNs() < Deadline &&
           waitpid(Child.Pid, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::optional<double> Rss, Pss;
    std::optional<int> Objects;
    if (Counters->FirstFrameNs != 0) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const std::string Proc = "/proc/" + std::to_string(Child.Pid);
        Rss = ProcField(Proc + "/status", "VmRSS:");
        Pss = ProcField(Proc + "/smaps_rollup", "Pss:");
        Objects = SharedObjects(Child.Pid);
    }
    kill(Child.Pid, SIGTERM);
    Finish(Child, nullptr, nullptr, 10'000'000'000);
    if (!Rss || !Pss || !Objects) return std::nullopt;
    return TMemory{*Rss, *Pss, *Objects};
}

void Memory(const std::string& Backend) {
    std::vector<double> RssRatio, PssRatio, DemoRss, DemoPss, ReferenceRss, ReferencePss;
    int DemoObjects = 0, ReferenceObjects = 0;
    const std::vector<std::string> Env = {BackendEntry(Backend)};
    for (int Round = 0; Round < MemoryRounds; ++Round) {
        const auto R = MemoryAfterFirstFrame({REFERENCE_STARTUP_PATH});
        const auto D = MemoryAfterFirstFrame({KORVEL_DEMO_PATH}, Env);
        if (!R || !D) {
            std::printf("memory: not measured, a program did not show its window [%s]\n",
                        Backend.c_str());
            return;
        }
        DemoRss.push_back(D->RssKb);
        DemoPss.push_back(D->PssKb);
        ReferenceRss.push_back(R->RssKb);
        ReferencePss.push_back(R->PssKb);
        RssRatio.push_back(D->RssKb / R->RssKb);
        PssRatio.push_back(D->PssKb / R->PssKb);
        DemoObjects = D->SharedObjects;
        ReferenceObjects = R->SharedObjects;
    }
    const double Rss = Median(RssRatio);
    std::printf("memory: RSS %.2fx, PSS %.2fx Xlib reference (medians one second after the first "
                "frame: RSS %.1f MB, PSS %.1f MB; reference RSS %.1f MB, PSS %.1f MB)%s [%s]\n",
                Rss, Median(PssRatio), Median(DemoRss) / 1024, Median(DemoPss) / 1024,
                Median(ReferenceRss) / 1024, Median(ReferencePss) / 1024,
                Goal(Rss, MemoryGoal, Backend).c_str(), Backend.c_str());
    std::printf("shared objects: %d mapped by the demo (the Xlib reference: %d)%s [%s]\n",
                DemoObjects, ReferenceObjects,
                Goal(DemoObjects, SharedObjectsGoal, Backend, "").c_str(), Backend.c_str());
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

void Idle(const std::string& Backend) {
    const char* Tag = Backend.c_str();
    ResetCounters();
    TChild Child = Start({KORVEL_DEMO_PATH}, {BackendEntry(Backend)}, TCapture::Nothing);
    if (Child.Pid < 0) {
        std::printf("idle %d s: not measured, the demo did not start [%s]\n", IdleSeconds, Tag);
        return;
    }
    const int64_t Deadline = MonotonicNs() + FirstFrameTimeoutNs;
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
        std::printf("idle %d s: not measured, the demo did not show its window [%s]\n", IdleSeconds,
                    Tag);
        return;
    }
    const uint64_t Wakeups = *SleepsAfter - *SleepsBefore,
                   Presents = PresentsAfter - PresentsBefore;
    std::printf("idle %d s: %llu wakeups, %llu presents%s [%s]\n", IdleSeconds,
                static_cast<unsigned long long>(Wakeups), static_cast<unsigned long long>(Presents),
                Backend != "x11"          ? ""
                : Wakeups + Presents == 0 ? "; goal 0 and 0: PASS"
                                          : "; goal 0 and 0: MISS",
                Tag);
    std::fflush(stdout);
}

// --- Hover

void Hover(const std::string& Backend) {
    const auto Out = Run({KORVEL_DRIVE_PATH, "hover", std::to_string(HoverMoves)},
                         {BackendEntry(Backend), std::string(ComparePixelsVariable) + "=1"});
    const auto R = Out ? Rows(*Out) : std::vector<std::vector<double>>{};
    if (R.empty() || R[0].size() != 8) {
        std::printf("%d pointer moves over the title bar: not measured, the drive failed [%s]\n",
                    HoverMoves, Backend.c_str());
        return;
    }
    const auto Count = [&](size_t I) { return static_cast<unsigned long long>(R[0][I]); };
    const unsigned long long Moves = Count(0), Presents = Count(1), Pixels = Count(2),
                             Changed = Count(3), QuietMoves = Count(4), QuietPixels = Count(5);
    std::printf("%llu pointer moves over the title bar: %llu presented pixels (%llu presents; "
                "the %llu moves that change no pixel: %llu; the %llu hover changes: %llu, of which "
                "%llu changed; one button is %llux%llu = %llu) [%s]\n",
                Moves, Pixels, Presents, QuietMoves, QuietPixels, Moves - QuietMoves,
                Pixels - QuietPixels, Changed, Count(6), Count(7), Count(6) * Count(7),
                Backend.c_str());
    std::fflush(stdout);
}

// --- Backends

// The backends to measure: the words of KORVEL_BENCH_BACKENDS, "x11 sdl" when it is unset.
std::vector<std::string> Backends() {
    const char* Listed = std::getenv("KORVEL_BENCH_BACKENDS");
    std::istringstream Words(Listed != nullptr ? Listed : "x11 sdl");
    std::vector<std::string> Result;
    for (std::string Word; Words >> Word;) Result.push_back(Word);
    return Result;
}

// Why the demo cannot be measured on the backend (it refuses it, or shows no frame with it on
// the display); nothing when it can.
std::optional<std::string> Unusable(const std::string& Backend) {
    ResetCounters();
    TChild Child = Start({KORVEL_DEMO_PATH},
                         {BackendEntry(Backend), std::string(ExitAtFirstFrameVariable) + "=1"},
                         TCapture::Errors);
    if (Child.Pid < 0) return "the demo did not start";
    std::string Errors;
    int Code = 0;
    Finish(Child, &Errors, &Code, FirstFrameTimeoutNs);
    if (Code == 0 && Counters->FirstFrameNs != 0) return std::nullopt;
    const std::string Said = Errors.substr(0, Errors.find('\n'));
    if (Errors.find("KORVEL_BACKEND is") != std::string::npos)
        return "the demo refuses it: " + Said;
    return "the demo showed no frame with it" + (Said.empty() ? "" : ": " + Said);
}

} // namespace

int main(int argc, char** argv) {
    // With names given (resize, startup, memory, idle, hover), only those figures are measured.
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

    const pid_t Server = ServerPid();
    for (const std::string& Backend : Backends()) {
        if (const auto Why = Unusable(Backend)) {
            std::printf("backend %s: skipped, %s\n", Backend.c_str(), Why->c_str());
            std::fflush(stdout);
            continue;
        }
        if (Wanted("resize"))
            for (const TResizeCase& C : ResizeCases)
                ResizeStep(C, ScreenW, ScreenH, Backend, Server);
        if (Wanted("startup")) Startup(Backend);
        if (Wanted("memory")) Memory(Backend);
        if (Wanted("idle")) Idle(Backend);
        if (Wanted("hover")) Hover(Backend);
    }
    return 0;
}
