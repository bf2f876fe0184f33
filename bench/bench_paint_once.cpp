// What a new size costs the demo's form before it goes to the window, the way each pixel was once
// painted twice and the shape read from every pixel, against the way now: side by side in one
// process, for both of the demo's skins at 800x600 and 3840x2160.
//   - paint: a whole paint cycle of the form (the form's colour only where the skin leaves
//     pixels, then the skin) against the form's colour over the whole client and then the skin;
//   - shape: the window's shape mask of the new size built from the areas the cycle says may
//     hold the key colour, against one read from every pixel.
// The ratios are of CPU time (the median of seven runs). Ends with one line per case:
//   paint once 800x600 file skin: 0.71x painting twice
//   shape 800x600 file skin: 0.08x reading every pixel (6.1 % of the pixels read)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Unit1.h"
#include "ui/Application.h"
#include "ui/BackingStore.h"
#include "window/Headless.h"
#include "window/ShapeMask.h"

namespace {
struct TCase {
    int W, H;
    bool Picture;
};
const std::vector<TCase> Cases = {
    {800, 600, false}, {3840, 2160, false}, {800, 600, true}, {3840, 2160, true}};

std::string CaseName(const TCase& C) {
    return std::to_string(C.W) + "x" + std::to_string(C.H) + (C.Picture ? "/picture" : "/file");
}
std::string Label(const TCase& C) {
    return std::to_string(C.W) + "x" + std::to_string(C.H) +
           (C.Picture ? " picture skin" : " file skin");
}

TApplication* GApp = nullptr;

// The demo's form with the case's skin at the case's size, painted and shown once.
TForm1* MakeForm(const TCase& C) {
    TForm1* F = nullptr;
    GApp->CreateForm(&F);
    F->Show();
    GApp->ProcessMessages();
    if (C.Picture) F->ChangeSkinClick(F->ChangeSkin);
    F->SetClientWidth(C.W);
    F->SetClientHeight(C.H);
    GApp->ProcessMessages();
    return F;
}

void PaintOnce(benchmark::State& State, TCase C) {
    TForm1* F = MakeForm(C);
    const TBackingStore::THeldPresents Held; // the pixels only: no present
    for (auto _ : State) {
        F->Invalidate();
        F->Update();
        benchmark::ClobberMemory();
    }
    delete F;
}

void PaintTwice(benchmark::State& State, TCase C) {
    TForm1* F = MakeForm(C);
    const TBackingStore::THeldPresents Held;
    for (auto _ : State) {
        TCanvas* Canvas = F->Canvas();
        Canvas->Brush()->SetColor(F->Color());
        Canvas->FillRect(F->ClientRect());
        for (int I = 0; I < F->ControlCount(); ++I)
            if (TControl* Child = F->Controls(I); Child->Visible())
                Child->PaintControl(IntersectRect(Child->BoundsRect(), F->ClientRect()));
        benchmark::ClobberMemory();
    }
    delete F;
}

// The share of the pixels the fast shape read, by case.
std::map<std::string, double> GShare;

void Shape(benchmark::State& State, TCase C, bool FromKeyAreas) {
    TForm1* F = MakeForm(C);
    const THeadlessWindow& W = HeadlessWindow(F->Handle());
    const TPixelView View = W.Shown();
    const TKeyAreas Areas = W.ShapeMask().KeyAreas();
    const uint32_t Key = ColorToPixel(F->TransparentColorValue());
    if (Areas.Width != View.Width || Areas.Height != View.Height) {
        State.SkipWithError("the window was told no key areas for its size");
    } else {
        for (auto _ : State) {
            TShapeMask Mask; // a new size: nothing of the old mask is kept
            if (FromKeyAreas)
                Mask.Rebuild(View, Key, Areas.Areas);
            else
                Mask.Rebuild(View, Key);
            benchmark::DoNotOptimize(Mask.Bits().data());
            if (FromKeyAreas) GShare[CaseName(C)] = double(Mask.PixelsRead()) / (double(C.W) * C.H);
        }
    }
    delete F;
}

// Keeps the median time per iteration of every benchmark, by name, besides printing as usual.
class TRecordingReporter : public benchmark::ConsoleReporter {
public:
    TRecordingReporter() : ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> Times;
    void ReportRuns(const std::vector<Run>& Runs) override {
        for (const Run& R : Runs)
            if (R.run_type == Run::RT_Aggregate && R.aggregate_name == "median")
                Times[R.run_name.function_name] = R.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(Runs);
    }
};
} // namespace

int main(int argc, char** argv) {
    // The screen must hold the largest frame; the demo reads its skin from "pak2" here.
    SetWindowSystem(
        std::make_unique<THeadlessWindowSystem>(Rect(0, 0, 4096, 2304), Rect(0, 0, 4096, 2304)));
    if (chdir(KORVEL_SOURCE_DIR "/demo") != 0) return 1;
    TApplication App(nullptr);
    TApplication* Saved = Application;
    Application = &App;
    GApp = &App;
    for (const TCase& C : Cases) {
        const std::string Name = CaseName(C);
        // Interleaved, so that both sides of a ratio see the same machine state.
        for (const auto& [Kind, Fn] :
             std::vector<std::pair<std::string, void (*)(benchmark::State&, TCase)>>{
                 {"paint twice/", PaintTwice}, {"paint once/", PaintOnce}})
            benchmark::RegisterBenchmark((Kind + Name).c_str(), Fn, C)
                ->MinTime(0.2)
                ->Repetitions(7)
                ->ReportAggregatesOnly(true);
        for (const bool Fast : {false, true})
            benchmark::RegisterBenchmark(
                ((Fast ? "shape from key areas/" : "shape full/") + Name).c_str(), Shape, C, Fast)
                ->MinTime(0.2)
                ->Repetitions(7)
                ->ReportAggregatesOnly(true);
    }
    benchmark::Initialize(&argc, argv);
    TRecordingReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    for (const TCase& C : Cases) {
        const std::string Name = CaseName(C);
        const double Once = Reporter.Times["paint once/" + Name],
                     Twice = Reporter.Times["paint twice/" + Name];
        if (Once > 0 && Twice > 0)
            std::printf("paint once %s: %.2fx painting twice (%.3f ms against %.3f ms)\n",
                        Label(C).c_str(), Once / Twice, Once / 1e6, Twice / 1e6);
        const double Fast = Reporter.Times["shape from key areas/" + Name],
                     Full = Reporter.Times["shape full/" + Name];
        if (Fast > 0 && Full > 0)
            std::printf("shape %s: %.2fx reading every pixel (%.3f ms against %.3f ms; %.1f %% "
                        "of the pixels read)\n",
                        Label(C).c_str(), Fast / Full, Fast / 1e6, Full / 1e6, 100 * GShare[Name]);
    }
    std::fflush(stdout);
    Application = Saved;
    return 0;
}
