// Reading the demo's stored form description. Two views of the same bytes:
//   demo form: what the demo's start-up does, the form and its components created and every stored
//              value assigned through its setter, the skin pictures decoded;
//   text only: the description's binary values (nearly all of its bytes) read into a class that
//              keeps the bytes, so that only the reader's own work is timed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

BENCHMARK(DemoForm)
    ->Name("read demo description/demo form")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(TextOnly)
    ->Name("read demo description/text only")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
