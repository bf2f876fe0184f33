#pragma once
// What the side-by-side benchmark shares between its driver and the programs it runs.
//
// The driver maps one block of counters into memory that every program it starts inherits (a
// memory file whose descriptor is named by KORVEL_BENCH_COUNTERS_FD). The present counter, loaded
// into a program with LD_PRELOAD, counts there what the program hands to the X server, through
// SDL or straight through Xlib: the driver reads the counts without waking the program.
#include <dirent.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

struct TBenchCounters {
    std::atomic<uint64_t> Presents;        // calls that show window pixels
    std::atomic<uint64_t> PresentedPixels; // the area those calls show
    std::atomic<uint64_t> ChangedPixels;   // of that area, pixels that differ from what was shown
    std::atomic<uint64_t> MaskUploads;     // shape masks set on a window
    std::atomic<int64_t> FirstFrameNs;     // MonotonicNs when the first whole window was shown
    std::atomic<int32_t> LastWidth, LastHeight; // the window's size at the last present
    // The CPU time the timed resize steps of korvel_drive or of the resize reference cost the
    // program and the X server, in microseconds; -1 when it was not read.
    std::atomic<int64_t> StepsProgramCpuUs, StepsServerCpuUs;
};
static_assert(std::atomic<uint64_t>::is_always_lock_free, "counters are shared between processes");

constexpr const char* CountersFdVariable = "KORVEL_BENCH_COUNTERS_FD";
// Set to 1: the program ends the moment its first whole window has been shown.
constexpr const char* ExitAtFirstFrameVariable = "KORVEL_BENCH_EXIT_AT_FIRST_FRAME";
// Set to 1: changed pixels are counted (each present is compared with what was shown before).
constexpr const char* ComparePixelsVariable = "KORVEL_BENCH_COMPARE_PIXELS";
// The process id of the X server: korvel_drive and the resize reference read the CPU time their
// timed resize steps cost them and the server into the counters (StepsProgramCpuUs,
// StepsServerCpuUs).
constexpr const char* ServerPidVariable = "KORVEL_BENCH_SERVER_PID";

inline int64_t MonotonicNs() {
    timespec T{};
    clock_gettime(CLOCK_MONOTONIC, &T);
    return static_cast<int64_t>(T.tv_sec) * 1000000000 + T.tv_nsec;
}

// The CPU time the process has spent, in milliseconds, to the nanosecond: for this process its
// own clock; for another the run times the scheduler keeps for each of its threads
// (/proc/<pid>/task/<tid>/schedstat), or else, where there are none, utime + stime of
// /proc/<pid>/stat, in clock ticks. Nothing when it cannot be read. Threads that have ended are
// not counted by the run times: they are read for the X server, whose threads last.
inline std::optional<double> CpuMs(pid_t Pid) {
    if (Pid == getpid()) {
        timespec T{};
        if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T) != 0) return std::nullopt;
        return static_cast<double>(T.tv_sec) * 1e3 + static_cast<double>(T.tv_nsec) / 1e6;
    }
    const std::string Proc = "/proc/" + std::to_string(Pid);
    if (DIR* Tasks = opendir((Proc + "/task").c_str())) {
        unsigned long long Ns = 0;
        bool Read = false;
        while (const dirent* E = readdir(Tasks)) {
            if (E->d_name[0] == '.') continue;
            std::ifstream Sched(Proc + "/task/" + E->d_name + "/schedstat");
            unsigned long long Run = 0;
            if (Sched >> Run) {
                Ns += Run;
                Read = true;
            }
        }
        closedir(Tasks);
        if (Read) return static_cast<double>(Ns) / 1e6;
    }
    std::ifstream File(Proc + "/stat");
    std::string Stat;
    std::getline(File, Stat);
    // The command name, in parentheses, may hold spaces: the fields are counted after it.
    const size_t NameEnd = Stat.rfind(')');
    if (NameEnd == std::string::npos) return std::nullopt;
    std::istringstream Fields(Stat.substr(NameEnd + 1));
    std::string Field;
    unsigned long long UserTicks = 0, SystemTicks = 0;
    // Fields 3 (state) to 13 (cmajflt) come before utime (14) and stime (15).
    for (int I = 3; I <= 13 && Fields >> Field;) ++I;
    if (!(Fields >> UserTicks >> SystemTicks)) return std::nullopt;
    return static_cast<double>(UserTicks + SystemTicks) * 1000.0 /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The counters of the driver that started this program; null when it was started otherwise.
inline TBenchCounters* MapCounters() {
    const char* Fd = std::getenv(CountersFdVariable);
    if (Fd == nullptr) return nullptr;
    void* Block =
        mmap(nullptr, sizeof(TBenchCounters), PROT_READ | PROT_WRITE, MAP_SHARED, std::atoi(Fd), 0);
    return Block == MAP_FAILED ? nullptr : static_cast<TBenchCounters*>(Block);
}

// A live resize as a hand makes it, the same for the reference and for the demo: the window
// shrinks by a few pixels per step from its first size, then grows back, over and over. Step 0
// is the first size.
struct TStepSize {
    int Width, Height;
};
inline TStepSize ResizeStepSize(int Width, int Height, int Step) {
    constexpr int Steps = 8, DX = 4, DY = 3;
    const int Phase = Step % (2 * Steps);
    const int Depth = Phase <= Steps ? Phase : 2 * Steps - Phase;
    return {Width - Depth * DX, Height - Depth * DY};
}
