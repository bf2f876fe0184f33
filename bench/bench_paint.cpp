// The paint pass of the demo's file skin against a plain memcpy of a frame of the same size,
// measured side by side in one process, at display scale 1 and at scale 2 (the demo's window
// twice as large, from pak2's 2x pieces). Ends with one line per case, with its goal (a miss is
// reported, not a failure):
//   paint pass 800x600: 1.84x memcpy; goal <= 1.5x: MISS
//   paint pass 1600x1200 at scale 2: 1.40x memcpy; goal <= 1.5x: PASS
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Korvel.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/Scale.h"
#include "window/Headless.h"

namespace {
// A window's size in device pixels, at a display scale.
struct TPaintCase {
    int W, H, Scale;
};
const std::vector<TPaintCase> Cases = {{800, 600, 1}, {3840, 2160, 1}, {1600, 1200, 2}};
// The most a paint pass may cost, in copies of its frame.
constexpr double Goal = 1.5;

// "1600x1200@2x" for the benchmark's name; Label for the figure, "1600x1200 at scale 2".
std::string CaseName(const TPaintCase& C) {
    return std::to_string(C.W) + "x" + std::to_string(C.H) +
           (C.Scale == 1 ? "" : "@" + std::to_string(C.Scale) + "x");
}
std::string Label(const TPaintCase& C) {
    return std::to_string(C.W) + "x" + std::to_string(C.H) +
           (C.Scale == 1 ? "" : " at scale " + std::to_string(C.Scale));
}

struct TSkinnedForm {
    std::unique_ptr<TForm> Form;
    TKorvel* Korvel = nullptr;
    TSkinnedForm(int W, int H) {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetColor(clRed);
        Form->SetTransparentColor(true);
        Form->SetTransparentColorValue(clRed);
        Form->SetClientWidth(W);
        Form->SetClientHeight(H);
        Korvel = new TKorvel(Form.get());
        Korvel->Font()->SetName("Verdana");
        Korvel->Font()->SetHeight(-15);
        Korvel->Font()->SetStyle(fsBold);
        Korvel->Font()->SetColor(clYellow);
        Korvel->SetATranspColor(clLime);
        Korvel->SetACaption("Test komponentu Korvel");
        Korvel->SetBitmapDir(std::string(KORVEL_SOURCE_DIR) + "/demo/pak2");
        Korvel->LoadPositionFromIni();
        Form->Show();
        Form->SetClientWidth(W);
        Form->SetClientHeight(H);
        Form->Update();
        Form->FlushPresent();
    }
};

void PaintPass(benchmark::State& State, TPaintCase C) {
    // The scale the form and its skin are made and painted at; a form made in code is sized in
    // device pixels.
    SetDisplayScale(C.Scale);
    {
        TSkinnedForm F(C.W, C.H);
        if (F.Korvel->Width() != C.W || F.Korvel->Height() != C.H) {
            State.SkipWithError("the form did not take the size");
        } else {
            for (auto _ : State) {
                F.Korvel->Paint();
                benchmark::ClobberMemory();
            }
        }
    }
    SetDisplayScale(1);
}

void Memcpy(benchmark::State& State, int W, int H) {
    const size_t Bytes = static_cast<size_t>(W) * H * 4;
    std::vector<uint32_t> A(Bytes / 4, 0x123456), B(Bytes / 4);
    for (auto _ : State) {
        std::memcpy(B.data(), A.data(), Bytes);
        benchmark::DoNotOptimize(B.data());
        benchmark::ClobberMemory();
    }
}

// Keeps the median time per iteration of every benchmark, by name, besides printing as usual.
class TRecordingReporter : public benchmark::ConsoleReporter {
public:
    TRecordingReporter() : ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> Times;
    void ReportRuns(const std::vector<Run>& Runs) override {
        for (const Run& R : Runs)
            if (R.run_type == Run::RT_Aggregate && R.aggregate_name == "median")
                Times[R.run_name.function_name] = R.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(Runs);
    }
};
} // namespace

int main(int argc, char** argv) {
    // The screen must hold the largest frame.
    SetWindowSystem(
        std::make_unique<THeadlessWindowSystem>(Rect(0, 0, 4096, 2304), Rect(0, 0, 4096, 2304)));
    SetDisplayScale(1);
    for (const TPaintCase& C : Cases) {
        // Interleaved, so that both sides of a ratio see the same machine state.
        benchmark::RegisterBenchmark(("memcpy/" + CaseName(C)).c_str(), Memcpy, C.W, C.H)
            ->MinTime(0.2)
            ->Repetitions(7)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("paint/" + CaseName(C)).c_str(), PaintPass, C)
            ->MinTime(0.2)
            ->Repetitions(7)
            ->ReportAggregatesOnly(true);
    }
    benchmark::Initialize(&argc, argv);
    TRecordingReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    for (const TPaintCase& C : Cases) {
        const std::string Name = CaseName(C);
        const double Paint = Reporter.Times["paint/" + Name],
                     Copy = Reporter.Times["memcpy/" + Name];
        if (Paint > 0 && Copy > 0)
            std::printf("paint pass %s: %.2fx memcpy; goal <= %gx: %s\n", Label(C).c_str(),
                        Paint / Copy, Goal, Paint / Copy <= Goal ? "PASS" : "MISS");
    }
    return 0;
}
