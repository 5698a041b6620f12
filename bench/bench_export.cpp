// Export throughput: megabytes of template output per second, for the template renderer on
// its own and for the whole export of the million-box script (parse, build, fill, encode).

#include "core/logging/Logging.h"
#include "model/rendering/TemplateRenderer.h"

#include "../tests/support/Pipeline.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using QuorvaneCore::Math::Float3;
using Tesserin::Model::Rendering::TemplateRenderer;

const char* const millionBoxes = "set maxobjects 1000000\n"
                                 "1000 * { x 1 hue 0.3 } 1000 * { y 1 b 0.999 } box\n";

QString misc(const char* name) {
    return QStringLiteral(TESSERIN_SOURCE_ROOT "/Misc/") + QLatin1String(name);
}

void silence() {
    QuorvaneCore::Logging::setDebugChannel([](const QString&) {});
}

// The renderer alone: one million boxes straight into the plain data template.
void BM_FillBoxes(benchmark::State& state) {
    silence();
    const int boxes = int(state.range(0));
    qint64 bytes = 0;
    for (auto _ : state) {
        TemplateRenderer renderer(misc("data.rendertemplate"));
        renderer.begin();
        for (int i = 0; i < boxes; ++i) {
            renderer.setColor(Float3(0.5f, float(i % 100) / 100.0f, 0.25f));
            renderer.setAlpha(1.0);
            renderer.drawBox(Float3(float(i % 1000), float(i / 1000), 0.0f), Float3(1, 0, 0),
                             Float3(0, 1, 0), Float3(0, 0, 1), QString());
        }
        renderer.end();
        const QByteArray text = renderer.getOutput().toUtf8();
        bytes += text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetBytesProcessed(bytes);
    state.counters["output_MB"] = double(bytes) / state.iterations() / 1e6;
}
BENCHMARK(BM_FillBoxes)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The command-line export of the million-box script through a shipped template.
void BM_ExportMillionBoxes(benchmark::State& state, const char* templateName) {
    silence();
    qint64 bytes = 0;
    for (auto _ : state) {
        TemplateRenderer renderer(misc(templateName));
        buildScript(renderer, QString::fromUtf8(millionBoxes));
        const QByteArray text = renderer.getOutput().toUtf8();
        bytes += text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetBytesProcessed(bytes);
    state.counters["output_MB"] = double(bytes) / state.iterations() / 1e6;
}
BENCHMARK_CAPTURE(BM_ExportMillionBoxes, data, "data.rendertemplate")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ExportMillionBoxes, povray, "povray.rendertemplate")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
