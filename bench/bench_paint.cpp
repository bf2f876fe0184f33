// The paint pass of the demo's file skin against a plain memcpy of a frame of the same size,
// measured side by side in one process. Ends with one line per size:
//   paint pass 800x600: 1.84x memcpy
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
#include "window/Headless.h"

namespace {
const std::vector<std::pair<int, int>> Sizes = {{800, 600}, {3840, 2160}};

std::string SizeName(int W, int H) { return std::to_string(W) + "x" + std::to_string(H); }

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

void PaintPass(benchmark::State& State, int W, int H) {
    TSkinnedForm F(W, H);
    if (F.Korvel->Width() != W || F.Korvel->Height() != H) {
        State.SkipWithError("the form did not take the size");
        return;
    }
    for (auto _ : State) {
        F.Korvel->Paint();
        benchmark::ClobberMemory();
    }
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
    for (auto [W, H] : Sizes) {
        // Interleaved, so that both sides of a ratio see the same machine state.
        benchmark::RegisterBenchmark(("memcpy/" + SizeName(W, H)).c_str(), Memcpy, W, H)
            ->MinTime(0.2)
            ->Repetitions(7)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("paint/" + SizeName(W, H)).c_str(), PaintPass, W, H)
            ->MinTime(0.2)
            ->Repetitions(7)
            ->ReportAggregatesOnly(true);
    }
    benchmark::Initialize(&argc, argv);
    TRecordingReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    for (auto [W, H] : Sizes) {
        const std::string Name = SizeName(W, H);
        const double Paint = Reporter.Times["paint/" + Name],
                     Copy = Reporter.Times["memcpy/" + Name];
        if (Paint > 0 && Copy > 0)
            std::printf("paint pass %s: %.2fx memcpy\n", Name.c_str(), Paint / Copy);
    }
    return 0;
}
