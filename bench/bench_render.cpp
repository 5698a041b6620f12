// Pictures from tesserin-cli, timed as whole processes (wall-clock, best of a few runs, with
// no display in the environment): a million boxes against Context Free's cfdg drawing a
// million squares, the default script, and a range of seeds on one core against several.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace {

const QString cli = QStringLiteral(TESSERIN_CLI);
const QString examples = QStringLiteral(TESSERIN_SOURCE_ROOT "/Examples/");

QProcessEnvironment withoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

// Seconds the command took, or a negative value when it failed.
double timed(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(withoutDisplay());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return -1.0;
    return timer.nsecsElapsed() / 1e9;
}

double bestOf(int runs, const QString& program, const QStringList& arguments) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const double seconds = timed(program, arguments);
        if (seconds < 0.0)
            return seconds;
        best = std::min(best, seconds);
    }
    return best;
}

bool writeFile(const QString& name, const QByteArray& text) {
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// One million boxes, framed, to an 800 x 600 PNG, against cfdg rendering one million
// squares to an 800-pixel PNG; the ratio is tesserin-cli's time over cfdg's.
void BM_MillionBoxesPictureAgainstCfdg(benchmark::State& state) {
    const QString cfdg = QStandardPaths::findExecutable(QStringLiteral("cfdg"));
    if (cfdg.isEmpty()) {
        state.SkipWithError("cfdg not found: install the contextfree package to compare");
        return;
    }
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("million.vn"));
    const QString grammar = dir.filePath(QStringLiteral("squares.cfdg"));
    if (!writeFile(script, "set maxobjects 1000000\n"
                           "1000 * { x 1 hue 0.3 } 1000 * { y 1 b 0.999 } box\n") ||
        !writeFile(grammar, "startshape Grid\n"
                            "shape Grid { loop 1000 [x 1] Row [] }\n"
                            "shape Row { loop 1000 [y 1] SQUARE [] }\n")) {
        state.SkipWithError("cannot write the inputs");
        return;
    }
    double own = 0.0, other = 0.0;
    for (auto _ : state) {
        own = bestOf(3, cli,
                     {QStringLiteral("-q"), QStringLiteral("--camera"), QStringLiteral("fit"),
                      QStringLiteral("--size"), QStringLiteral("800x600"), script,
                      QStringLiteral("-o"), dir.filePath(QStringLiteral("million.png"))});
        other = bestOf(3, cfdg,
                       {QStringLiteral("-q"), QStringLiteral("-s"), QStringLiteral("800"), grammar,
                        dir.filePath(QStringLiteral("squares.png"))});
        if (own < 0.0 || other < 0.0) {
            state.SkipWithError(own < 0.0 ? "tesserin-cli failed" : "cfdg failed");
            return;
        }
    }
    state.counters["tesserin_s"] = own;
    state.counters["cfdg_s"] = other;
    state.counters["ratio"] = own / other;
}
BENCHMARK(BM_MillionBoxesPictureAgainstCfdg)->Iterations(1)->Unit(benchmark::kSecond);

// The default script to an 800 x 600 PNG: start-up, EGL, build, drawing and writing.
void BM_DefaultScriptPicture(benchmark::State& state) {
    QTemporaryDir dir;
    double seconds = 0.0;
    for (auto _ : state) {
        seconds = bestOf(5, cli,
                         {QStringLiteral("-q"), examples + QStringLiteral("Default.vn"),
                          QStringLiteral("-o"), dir.filePath(QStringLiteral("default.png"))});
        if (seconds < 0.0) {
            state.SkipWithError("tesserin-cli failed");
            return;
        }
    }
    state.counters["process_s"] = seconds;
}
BENCHMARK(BM_DefaultScriptPicture)->Iterations(1)->Unit(benchmark::kMillisecond);

// Seeds 1 to 64 of a random example on one process at a time and on `jobs` at once; the
// speed-up is the first time over the second.
void BM_SeedRange(benchmark::State& state) {
    const int jobs = int(state.range(0));
    QTemporaryDir dir;
    auto run = [&](int processes) {
        return bestOf(1, cli,
                      {QStringLiteral("-q"), QStringLiteral("--seeds"), QStringLiteral("1-64"),
                       QStringLiteral("--jobs"), QString::number(processes),
                       examples + QStringLiteral("Nature/Tree.vn"), QStringLiteral("-o"),
                       dir.filePath(QStringLiteral("tree-%02d.png"))});
    };
    double one = 0.0, many = 0.0;
    for (auto _ : state) {
        one = run(1);
        many = run(jobs);
        if (one < 0.0 || many < 0.0) {
            state.SkipWithError("tesserin-cli failed");
            return;
        }
    }
    state.counters["one_job_s"] = one;
    state.counters["jobs_s"] = many;
    state.counters["speedup"] = one / many;
    state.counters["per_core"] = one / many / jobs;
}
BENCHMARK(BM_SeedRange)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
