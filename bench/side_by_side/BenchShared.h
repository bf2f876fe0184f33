#pragma once
// What the side-by-side benchmark shares between its driver and the programs it runs.
//
// The driver maps one block of counters into memory that every program it starts inherits (a
// memory file whose descriptor is named by KORVEL_BENCH_COUNTERS_FD). The present counter, loaded
// into a program with LD_PRELOAD, counts there what the program hands to the X server, through
// SDL or straight through Xlib: the driver reads the counts without waking the program.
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
    // The CPU time korvel_drive's timed resize steps cost it and the X server, in microseconds;
    // -1 when it was not read.
    std::atomic<int64_t> StepsProgramCpuUs, StepsServerCpuUs;
};
static_assert(std::atomic<uint64_t>::is_always_lock_free, "counters are shared between processes");

constexpr const char* CountersFdVariable = "KORVEL_BENCH_COUNTERS_FD";
// Set to 1: the program ends the moment its first whole window has been shown.
constexpr const char* ExitAtFirstFrameVariable = "KORVEL_BENCH_EXIT_AT_FIRST_FRAME";
// Set to 1: changed pixels are counted (each present is compared with what was shown before).
constexpr const char* ComparePixelsVariable = "KORVEL_BENCH_COMPARE_PIXELS";
// The process id of the X server: korvel_drive reads the CPU time its timed resize steps cost it
// and the server into the counters (StepsProgramCpuUs, StepsServerCpuUs).
constexpr const char* ServerPidVariable = "KORVEL_BENCH_SERVER_PID";

inline int64_t MonotonicNs() {
    timespec T{};
    clock_gettime(CLOCK_MONOTONIC, &T);
    return static_cast<int64_t>(T.tv_sec) * 1000000000 + T.tv_nsec;
}

// The CPU time the process has spent, user and system (utime + stime of /proc/<pid>/stat), in
// milliseconds; nothing when it cannot be read.
inline std::optional<double> CpuMs(pid_t Pid) {
    std::ifstream File("/proc/" + std::to_string(Pid) + "/stat");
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
