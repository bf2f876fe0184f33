// Reading the demo's stored form description. Two views of the same bytes:
//   demo form: what the demo's start-up does, the form and its components created and every stored
//              value assigned through its setter, the skin pictures decoded;
//   text only: the description's binary values (nearly all of its bytes) read into a class that
//              keeps the bytes, so that only the reader's own work is timed;
// and what the skin loads the stored form makes take. Its values load the file skin seven times
// (its folder, then each repaint-type property after it): the first load reads and decodes
// pak2's pieces, the six others take them from the component's memo of the files it read, and
// each load is followed by a paint:
//   skin/read: the twelve pieces of pak2 read and decoded, as the first load does;
//   skin/reload and paint: one repaint-type property written again on the demo form (Caption_Hpos,
//              to its value): a load from the memo and the paint.
// Ends with the line
//   skin loads of the stored form: <ms> ms CPU (one read <ms> + six reloads with their paint ...);
//   the memo keeps a second copy of the decoded pieces, <n> KB
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Korvel.h"
#include "Unit1.h"
#include "core/Component.h"
#include "core/PropInfo.h"
#include "streaming/FormStream.h"

namespace {

class TBytesForm : public TComponent {
    KORVEL_CLASS_INFO
public:
    using TComponent::TComponent;
    std::vector<uint8_t> Data;
};

const TClassInfo& TBytesForm::StaticClassInfo() {
    static const TClassInfo Info = [] {
        TClassInfo I{"TBytesForm", &TComponent::StaticClassInfo()};
        TPropInfo P;
        P.Name = "Data";
        P.Kind = TPropKind::Binary;
        P.SetData = [](TObject* O, const std::vector<uint8_t>& V) {
            static_cast<TBytesForm*>(O)->Data = V;
        };
        I.Props = {P};
        return I;
    }();
    return Info;
}

// Every binary value of the demo's description, each as a Data line of one TBytesForm.
std::string BinaryValuesOfTheDemo() {
    const std::string Demo = Unit1Description();
    std::string Text = "object Bytes: TBytesForm\n";
    for (size_t At = Demo.find("= {"); At != std::string::npos; At = Demo.find("= {", At)) {
        const size_t Close = Demo.find('}', At);
        Text += "  Data " + Demo.substr(At, Close + 1 - At) + "\n";
        At = Close;
    }
    return Text + "end\n";
}

void DemoForm(benchmark::State& State) {
    for (auto _ : State) {
        auto Form = std::make_unique<TForm1>(nullptr);
        Form->AfterConstruction();
        benchmark::DoNotOptimize(Form->Korvel1);
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) *
                            static_cast<int64_t>(Unit1Description().size()));
}

void TextOnly(benchmark::State& State) {
    const std::string Text = BinaryValuesOfTheDemo();
    for (auto _ : State) {
        TBytesForm Form(nullptr);
        ReadComponentText(&Form, Text);
        benchmark::DoNotOptimize(Form.Data.data());
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) *
                            static_cast<int64_t>(Text.size()));
}

// The bytes of pak2's decoded pieces: what the component's memo keeps a second copy of.
int64_t SkinBytes = 0;

void SkinRead(benchmark::State& State) {
    for (auto _ : State) {
        std::array<std::unique_ptr<TBitmap>, SkinPieceCount> Owned;
        std::array<TBitmap*, SkinPieceCount> Pieces{};
        for (size_t I = 0; I < Owned.size(); ++I) {
            Owned[I] = std::make_unique<TBitmap>();
            Pieces[I] = Owned[I].get();
        }
        LoadSkinPieces(Pieces, "pak2");
        if (Pieces[0]->Empty()) State.SkipWithError("pak2 was not read");
        benchmark::DoNotOptimize(Pieces.data());
        SkinBytes = 0;
        for (const TBitmap* B : Pieces) SkinBytes += int64_t{B->Width()} * B->Height() * 4;
    }
}

void SkinReloadAndPaint(benchmark::State& State) {
    auto Form = std::make_unique<TForm1>(nullptr);
    Form->AfterConstruction();
    TKorvel* K = Form->Korvel1;
    for (auto _ : State) {
        K->SetATp(K->Caption_Hpos());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(DemoForm)
    ->Name("read demo description/demo form")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(SkinRead)
    ->Name("skin/read")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(SkinReloadAndPaint)
    ->Name("skin/reload and paint")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(TextOnly)
    ->Name("read demo description/text only")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// Keeps the median CPU time per iteration of every benchmark, by name, besides printing as usual.
class TRecordingReporter : public benchmark::ConsoleReporter {
public:
    TRecordingReporter() : ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> CpuMs;
    void ReportRuns(const std::vector<Run>& Runs) override {
        for (const Run& R : Runs)
            if (R.run_type == Run::RT_Aggregate && R.aggregate_name == "median")
                CpuMs[R.run_name.function_name] = R.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(Runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    // The stored skin folder, "pak2", is the demo's, found from the current folder.
    if (chdir(KORVEL_SOURCE_DIR "/demo") != 0) {
        std::perror("bench_form_stream: the demo's folder");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    TRecordingReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    const double Read = Reporter.CpuMs["skin/read"],
                 Reload = Reporter.CpuMs["skin/reload and paint"],
                 Form = Reporter.CpuMs["read demo description/demo form"];
    if (Read > 0 && Reload > 0)
        std::printf("skin loads of the stored form: %.3f ms CPU (medians: one read of pak2 %.3f "
                    "ms + six reloads from the memo, each with its paint, %.3f ms each; the whole "
                    "form read %.3f ms); the memo keeps a second copy of the decoded pieces, "
                    "%.0f KB\n",
                    Read + 6 * Reload, Read, Reload, Form, static_cast<double>(SkinBytes) / 1024);
    return 0;
}
