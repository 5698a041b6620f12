// Mesh export throughput: megabytes of file written per second for the million-box scene and
// for fifty thousand spheres in each format, each scene built once beforehand. The file goes
// to the system's temporary folder and is replaced on every iteration.

#include "base/logging/Logging.h"
#include "engine/build/SceneRecorder.h"
#include "export/mesh/MeshFileWriter.h"

#include "../tests/support/Pipeline.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using Tesserin::Export::Mesh::MeshExportOptions;
using Tesserin::Export::Mesh::MeshFileWriter;

// The loops multiply to 1000 x 1000 = 1,000,000 boxes, exactly the maxobjects value, so a larger
// count needs a larger limit too.
const char* const millionBoxes = "set maxobjects 1000000\n"
                                 "1000 * { x 1 hue 0.3 } 1000 * { y 1 b 0.999 } box\n";

// 250 x 200 = 50,000 spheres, again equal to the limit set in the same script.
const char* const fiftyThousandSpheres = "set maxobjects 50000\n"
                                         "250 * { x 1 hue 0.3 } 200 * { y 1 b 0.999 } sphere\n";

Tesserin::Scene::Scene builtScene(const char* script) {
    // Set before the build, so that debug messages are dropped instead of printed.
    Tesserin::Base::Logging::setDebugChannel([](const QString&) {});
    Tesserin::Scene::Scene built;
    // The recorder is given a pointer to the local scene, which therefore has to be declared
    // first.
    Tesserin::Engine::SceneRecorder renderer(&built);
    buildScript(renderer, QString::fromUtf8(script));
    return built;
}

const Tesserin::Scene::Scene& millionBoxScene() {
    // Built on the first call and kept for the whole process: the benchmarks share it, and a
    // filtered run without boxes never pays for it. Callers fetch it before the timed loop starts.
    static const Tesserin::Scene::Scene scene = builtScene(millionBoxes);
    return scene;
}

const Tesserin::Scene::Scene& sphereScene() {
    static const Tesserin::Scene::Scene scene = builtScene(fiftyThousandSpheres);
    return scene;
}

void writeScene(benchmark::State& state, const Tesserin::Scene::Scene& scene, const char* extension,
                const MeshExportOptions& options = {}) {
    // The writer is told no format apart from this path, so the extension has to be right.
    const QString path =
        QDir::temp().filePath(QStringLiteral("tesserin-bench.") + QLatin1String(extension));
    qint64 bytes = 0;
    for (auto _ : state) {
        MeshFileWriter writer(path, options);
        if (!writer.write(scene)) {
            state.SkipWithError(qPrintable(writer.error()));
            break;
        }
        // Summed over the iterations, because SetBytesProcessed expects the total and not the size
        // of one file. Only the file at `path` counts, not the .mtl beside it.
        bytes += QFileInfo(path).size();
    }
    QFile::remove(path);
    // Tried after every format; where no such file exists, remove just returns false.
    QFile::remove(QDir::temp().filePath(QStringLiteral("tesserin-bench.mtl")));
    state.SetBytesProcessed(bytes);
    // Mean size of one file in decimal megabytes: 150,000,000 bytes over 3 iterations give 50.
    state.counters["output_MB"] = double(bytes) / double(state.iterations()) / 1e6;
}

void BM_WriteMillionBoxes(benchmark::State& state, const char* extension) {
    writeScene(state, millionBoxScene(), extension);
}

// The boxes as instances of one unit box (--instancing).
void BM_WriteMillionBoxesInstanced(benchmark::State& state) {
    MeshExportOptions options;
    options.instancing = true;
    writeScene(state, millionBoxScene(), "glb", options);
}

void BM_WriteSpheres(benchmark::State& state, const char* extension) {
    writeScene(state, sphereScene(), extension);
}
// Wall-clock time makes the rate include waiting for the disk, which CPU time would leave out.
BENCHMARK_CAPTURE(BM_WriteMillionBoxes, glb, "glb")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_WriteMillionBoxesInstanced)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteMillionBoxes, gltf, "gltf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteMillionBoxes, ply, "ply")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteMillionBoxes, obj, "obj")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteMillionBoxes, stl, "stl")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
// In registration order, this is the first run that builds the sphere scene.
BENCHMARK_CAPTURE(BM_WriteSpheres, glb, "glb")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteSpheres, ply, "ply")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteSpheres, obj, "obj")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteSpheres, stl, "stl")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
