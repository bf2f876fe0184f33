// What a small RLE8 file that claims a large image costs (8192 x 8192, the general pixel cap, and
// 4096 x 4096, the skin pieces' cap): refused because its stream is cut before the end code,
// read whole, and as the background piece of the demo's skin while the demo's form is created
// from its description and shown (which loads the skin ten times). The demo's own skin is the
// reference for the last. Every benchmark reports the bytes allocated per
// iteration, from SDL's allocator and the C++ heap together (images of 1 MB and more are
// mappings of their own and not counted).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Unit1.h"
#include "core/Exception.h"
#include "graphics/Bitmap.h"
#include "graphics/BmpCodec.h"
#include "window/Headless.h"

namespace {

std::atomic<uint64_t> AllocatedBytes{0};

void* CountingMalloc(size_t Size) {
    AllocatedBytes += Size;
    return std::malloc(Size);
}
void* CountingCalloc(size_t Count, size_t Size) {
    AllocatedBytes += Count * Size;
    return std::calloc(Count, Size);
}
void* CountingRealloc(void* P, size_t Size) {
    AllocatedBytes += Size;
    return std::realloc(P, Size);
}
// Not inlined: the compiler would take a free() of what operator new returned for a mismatch.
[[gnu::noinline]] void Free(void* P) { std::free(P); }

// An RLE8 file of Side x Side pixels and two colours: a bottom row of runs, then deltas up to
// the top, then the end code unless Cut.
std::vector<uint8_t> RleFile(int Side, bool Cut) {
    std::vector<uint8_t> Stream;
    for (int X = 0; X < Side; X += 128) Stream.insert(Stream.end(), {128, 1});
    Stream.insert(Stream.end(), {0, 0});
    for (int Y = 1; Y < Side; Y += 255) {
        const int Step = std::min(255, Side - Y);
        Stream.insert(Stream.end(), {0, 2, 0, static_cast<uint8_t>(Step)});
    }
    if (!Cut) Stream.insert(Stream.end(), {0, 1});

    std::vector<uint8_t> File{'B', 'M'};
    const uint32_t Offset = 14 + 40 + 2 * 4;
    BmpBytes::Put32(File, Offset + static_cast<uint32_t>(Stream.size()));
    BmpBytes::Put32(File, 0);
    BmpBytes::Put32(File, Offset);
    BmpBytes::Put32(File, 40);
    BmpBytes::Put32(File, Side);
    BmpBytes::Put32(File, Side);
    BmpBytes::Put16(File, 1);
    BmpBytes::Put16(File, 8);
    BmpBytes::Put32(File, 1); // RLE8
    BmpBytes::Put32(File, static_cast<uint32_t>(Stream.size()));
    BmpBytes::Put32(File, 2835);
    BmpBytes::Put32(File, 2835);
    BmpBytes::Put32(File, 2);
    BmpBytes::Put32(File, 0);
    BmpBytes::Put32(File, 0x203040);
    BmpBytes::Put32(File, 0xC0D0E0);
    File.insert(File.end(), Stream.begin(), Stream.end());
    return File;
}

void ReportAllocations(benchmark::State& State, uint64_t Before) {
    State.counters["bytes_allocated"] =
        benchmark::Counter(static_cast<double>(AllocatedBytes - Before),
                           benchmark::Counter::kAvgIterations, benchmark::Counter::kIs1024);
}

void Decode(benchmark::State& State, int Side, bool Cut) {
    const std::vector<uint8_t> File = RleFile(Side, Cut);
    State.SetLabel(std::to_string(File.size()) + " bytes");
    bool Refused = false;
    const uint64_t Before = AllocatedBytes;
    for (auto _ : State) {
        try {
            TBitmap B;
            B.LoadFromStream(File);
            benchmark::DoNotOptimize(B.Pixels().Pixels);
        } catch (const EInvalidGraphic&) {
            Refused = true;
        }
    }
    ReportAllocations(State, Before);
    if (Refused != Cut) State.SkipWithError(Cut ? "the cut file was read" : "the file was refused");
}

// The current directory, for the time of one benchmark, holds a copy of the demo's skin
// directory "pak2", with the bomb as its background piece when asked. The form's stored
// description loads the skin from there seven times and its show handler three times more; its
// last switch, to "pak2" beside the executable, takes the demo's own skin.
class TSkinDir {
public:
    explicit TSkinDir(int BombSide) : FOld(std::filesystem::current_path()) {
        FRoot = std::filesystem::temp_directory_path() /
                ("korvel-bench-" + std::to_string(::getpid()) + "-" + std::to_string(BombSide));
        std::filesystem::remove_all(FRoot);
        std::filesystem::create_directories(FRoot);
        std::filesystem::copy(std::filesystem::path(KORVEL_SOURCE_DIR) / "demo" / "pak2",
                              FRoot / "pak2");
        if (BombSide != 0) {
            const std::vector<uint8_t> File = RleFile(BombSide, false);
            std::ofstream(FRoot / "pak2" / "Background.bmp", std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(File.data()),
                       static_cast<std::streamsize>(File.size()));
        }
        std::filesystem::current_path(FRoot);
    }
    ~TSkinDir() {
        std::filesystem::current_path(FOld);
        std::filesystem::remove_all(FRoot);
    }

private:
    std::filesystem::path FOld, FRoot;
};

// BombSide 0 keeps the demo's own background.
void StartUp(benchmark::State& State, int BombSide) {
    const TSkinDir Dir(BombSide);
    const uint64_t Before = AllocatedBytes;
    for (auto _ : State) {
        TForm1 Form(nullptr);
        Form.Show();
        Form.Update();
        Form.FlushPresent();
    }
    ReportAllocations(State, Before);
}

} // namespace

void* operator new(size_t Size) {
    if (void* P = CountingMalloc(Size == 0 ? 1 : Size)) return P;
    throw std::bad_alloc();
}
void* operator new[](size_t Size) { return operator new(Size); }
void operator delete(void* P) noexcept { Free(P); }
void operator delete[](void* P) noexcept { Free(P); }
void operator delete(void* P, size_t) noexcept { Free(P); }
void operator delete[](void* P, size_t) noexcept { Free(P); }

int main(int argc, char** argv) {
    SDL_SetMemoryFunctions(CountingMalloc, CountingCalloc, CountingRealloc, Free);
    SetWindowSystem(std::make_unique<THeadlessWindowSystem>());
    for (int Side : {4096, 8192}) {
        const std::string Size = std::to_string(Side) + "x" + std::to_string(Side);
        benchmark::RegisterBenchmark(("decode/rle8_" + Size + "_cut").c_str(), Decode, Side, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("decode/rle8_" + Size).c_str(), Decode, Side, false)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("startup/demo_skin", StartUp, 0)->Unit(benchmark::kMillisecond);
    for (int Side : {4096, 8192})
        benchmark::RegisterBenchmark(
            ("startup/rle8_" + std::to_string(Side) + "x" + std::to_string(Side) + "_background")
                .c_str(),
            StartUp, Side)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
