// The resize reference: an Xlib program that resizes its borderless window step by step and, on
// each new size, fills the window from a tile in one pass into one MIT-SHM image and puts it, as
// little as a live-resize step of a skinned window can cost. One step: the size request, the
// window's report of the new size, the fill, the put and its completion, and whatever events the
// step left queued. The sizes are those the demo is driven through (ResizeStepSize). Prints the
// time of each timed step in nanoseconds, one per line; with KORVEL_BENCH_SERVER_PID naming the
// X server's process, the CPU time the timed steps cost this program and the server goes into
// the driver's counters.
// Usage: reference_resize <width> <height> <warm-up steps> <timed steps>
#include <poll.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "ReferenceWindow.h"
#include "side_by_side/BenchShared.h"

namespace {

constexpr int Tile = 64;
uint32_t TilePixels[Tile * Tile];

void MakeTile() {
    for (int Y = 0; Y < Tile; ++Y)
        for (int X = 0; X < Tile; ++X)
            TilePixels[Y * Tile + X] = ((X ^ Y) & 8) != 0 ? 0x3A6EA5 : 0x2F5A88;
}

// Fills W x H of the image from the tile: each pixel written once.
void Fill(XImage* Image, int W, int H) {
    for (int Y = 0; Y < H; ++Y) {
        auto* Row = reinterpret_cast<uint32_t*>(Image->data + Y * Image->bytes_per_line);
        const uint32_t* From = TilePixels + (Y % Tile) * Tile;
        for (int X = 0; X < W; X += Tile)
            std::memcpy(Row + X, From, static_cast<size_t>(W - X < Tile ? W - X : Tile) * 4);
    }
}

// Waits, up to five seconds, for the window's report of the size; the events before it are
// taken, those after it stay queued.
bool WaitForSize(Display* D, Window Win, int W, int H) {
    const int64_t Deadline = MonotonicNs() + 5'000'000'000;
    while (MonotonicNs() < Deadline) {
        while (XPending(D) > 0) {
            XEvent E;
            XNextEvent(D, &E);
            if (E.type == ConfigureNotify && E.xconfigure.window == Win &&
                E.xconfigure.width == W && E.xconfigure.height == H)
                return true;
        }
        pollfd Connection{ConnectionNumber(D), POLLIN, 0};
        poll(&Connection, 1, 100);
    }
    return false;
}

void Drain(Display* D) {
    for (XEvent E; XPending(D) > 0;) XNextEvent(D, &E);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: reference_resize <width> <height> <warm-up> <steps>\n");
        return 2;
    }
    const int Width = std::atoi(argv[1]), Height = std::atoi(argv[2]);
    const int WarmUp = std::atoi(argv[3]), Steps = std::atoi(argv[4]);
    Display* D = XOpenDisplay(nullptr);
    if (D == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    MakeTile();
    const Window Win = MakeBorderlessWindow(D, 0, 0, Width, Height);
    // The steps only shrink the window from its first size and grow it back: one image holds
    // every size.
    XShmSegmentInfo Info{};
    XImage* Image = MakeSharedImage(D, Info, Width, Height);
    if (Image == nullptr) return 1;
    const GC Gc = XCreateGC(D, Win, 0, nullptr);
    XMapWindow(D, Win);
    Fill(Image, Width, Height);
    XShmPutImage(D, Win, Gc, Image, 0, 0, 0, 0, Width, Height, True);
    XFlush(D);
    WaitForCompletion(D);
    usleep(300'000);
    Drain(D);

    TBenchCounters* Counters = MapCounters();
    const char* ServerVariable = std::getenv(ServerPidVariable);
    const pid_t Server = ServerVariable != nullptr ? std::atoi(ServerVariable) : -1;
    std::optional<double> ProgramBefore, ServerBefore;
    for (int Step = 1; Step <= WarmUp + Steps; ++Step) {
        if (Step == WarmUp + 1 && Server > 0) {
            ProgramBefore = CpuMs(getpid());
            ServerBefore = CpuMs(Server);
        }
        const TStepSize Size = ResizeStepSize(Width, Height, Step);
        const int64_t Start = MonotonicNs();
        XResizeWindow(D, Win, static_cast<unsigned>(Size.Width),
                      static_cast<unsigned>(Size.Height));
        if (!WaitForSize(D, Win, Size.Width, Size.Height)) {
            std::fprintf(stderr, "the window did not take %dx%d\n", Size.Width, Size.Height);
            return 1;
        }
        Fill(Image, Size.Width, Size.Height);
        XShmPutImage(D, Win, Gc, Image, 0, 0, 0, 0, static_cast<unsigned>(Size.Width),
                     static_cast<unsigned>(Size.Height), True);
        XFlush(D);
        WaitForCompletion(D);
        // The exposes of a grown window came before the size's report was answered by the put.
        Drain(D);
        const int64_t End = MonotonicNs();
        if (Step > WarmUp) std::printf("%lld\n", static_cast<long long>(End - Start));
    }
    if (ProgramBefore && ServerBefore && Counters != nullptr) {
        const auto ProgramAfter = CpuMs(getpid()), ServerAfter = CpuMs(Server);
        if (ProgramAfter && ServerAfter) {
            Counters->StepsProgramCpuUs = std::llround((*ProgramAfter - *ProgramBefore) * 1e3);
            Counters->StepsServerCpuUs = std::llround((*ServerAfter - *ServerBefore) * 1e3);
        }
    }
    XShmDetach(D, &Info);
    XDestroyImage(Image);
    shmdt(Info.shmaddr);
    XCloseDisplay(D);
    return 0;
}
