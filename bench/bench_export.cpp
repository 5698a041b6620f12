// Export throughput: megabytes of template output per second, streamed into a file, for the
// template renderer on its own and for the whole export of the million-box script (parse,
// build, fill, write), each against Context Free's cfdg writing SVG of a million squares,
// measured once in the same run.

#include "base/logging/Logging.h"
#include "export/template/TemplateExporter.h"

#include "../tests/support/Pipeline.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using Tesserin::Base::Math::Float3;
using Tesserin::Export::Template::TemplateExporter;

const char* const millionBoxes = "set maxobjects 1000000\n"
                                 "1000 * { x 1 hue 0.3 } 1000 * { y 1 b 0.999 } box\n";

// The same lattice for Context Free: a million unit squares.
const char* const millionSquares = "startshape Grid\n"
                                   "shape Grid {\n"
                                   "  loop 1000 [x 1] {\n"
                                   "    loop 1000 [y 1] SQUARE []\n"
                                   "  }\n"
                                   "}\n";

QString misc(const char* name) {
    return QStringLiteral(TESSERIN_SOURCE_ROOT "/Misc/") + QLatin1String(name);
}

void silence() {
    Tesserin::Base::Logging::setDebugChannel([](const QString&) {});
}

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// cfdg's SVG output rate in MB/s, or 0 when cfdg is missing or fails (said once on stderr).
double cfdgMegabytesPerSecond() {
    static const double rate = [] {
        const QString cfdg = QStandardPaths::findExecutable(QStringLiteral("cfdg"));
        if (cfdg.isEmpty()) {
            std::fprintf(stderr, "cfdg not found: the comparison with Context Free is skipped\n");
            return 0.0;
        }
        const QString grammar = scratch().filePath(QStringLiteral("squares.cfdg"));
        const QString svg = scratch().filePath(QStringLiteral("squares.svg"));
        QFile file(grammar);
        if (!file.open(QIODevice::WriteOnly) || file.write(millionSquares) < 0)
            return 0.0;
        file.close();
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(cfdg, {QStringLiteral("-q"), QStringLiteral("-V"), QStringLiteral("-m"),
                             QStringLiteral("2000000"), grammar, svg});
        const bool finished = process.waitForFinished(600000);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const qint64 bytes = QFileInfo(svg).size();
        QFile::remove(svg);
        if (!finished || process.exitCode() != 0 || bytes <= 0) {
            std::fprintf(stderr, "cfdg failed: the comparison with Context Free is skipped\n");
            return 0.0;
        }
        std::fprintf(stderr, "cfdg: %.1f MB of SVG in %.2f s, %.1f MB/s\n", double(bytes) / 1e6,
                     seconds, double(bytes) / 1e6 / seconds);
        return double(bytes) / 1e6 / seconds;
    }();
    return rate;
}

void report(benchmark::State& state, qint64 bytes, double seconds) {
    const double rate = double(bytes) / 1e6 / seconds;
    state.SetBytesProcessed(bytes);
    state.counters["output_MB"] = double(bytes) / double(state.iterations()) / 1e6;
    state.counters["MB_per_s"] = rate;
    if (const double cfdg = cfdgMegabytesPerSecond(); cfdg > 0) {
        state.counters["cfdg_MB_per_s"] = cfdg;
        state.counters["ratio_to_cfdg"] = rate / cfdg;
    }
}

// Streams into a file of the scratch folder, committed at the end as the command line does.
template <typename Fill>
void streamToFile(benchmark::State& state, const char* templateName, Fill&& fillRenderer) {
    silence();
    cfdgMegabytesPerSecond(); // measured before the timed runs
    const QString path = scratch().filePath(QStringLiteral("export.txt"));
    qint64 bytes = 0;
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the scratch file");
            return;
        }
        TemplateExporter renderer(misc(templateName));
        renderer.setOutputDevice(&file);
        fillRenderer(renderer);
        if (!file.commit()) {
            state.SkipWithError("cannot commit the scratch file");
            return;
        }
        seconds += double(timer.nsecsElapsed()) / 1e9;
        bytes += QFileInfo(path).size();
    }
    QFile::remove(path);
    report(state, bytes, seconds);
}

// The renderer alone: one million boxes straight into the plain data template.
void BM_FillBoxes(benchmark::State& state) {
    const int boxes = int(state.range(0));
    streamToFile(state, "data.rendertemplate", [boxes](TemplateExporter& renderer) {
        renderer.begin();
        for (int i = 0; i < boxes; ++i) {
            renderer.setColor(Float3(0.5f, float(i % 100) / 100.0f, 0.25f));
            renderer.setAlpha(1.0);
            renderer.drawBox(Float3(float(i % 1000), float(i / 1000), 0.0f), Float3(1, 0, 0),
                             Float3(0, 1, 0), Float3(0, 0, 1), QString());
        }
        renderer.end();
    });
}
BENCHMARK(BM_FillBoxes)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// What tesserin-cli -t -o does with the million-box script through a shipped template.
void BM_ExportMillionBoxes(benchmark::State& state, const char* templateName) {
    streamToFile(state, templateName, [](TemplateExporter& renderer) {
        buildScript(renderer, QString::fromUtf8(millionBoxes));
    });
}
BENCHMARK_CAPTURE(BM_ExportMillionBoxes, data, "data.rendertemplate")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ExportMillionBoxes, povray, "povray.rendertemplate")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ExportMillionBoxes, sunflow, "sunflow.rendertemplate")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
