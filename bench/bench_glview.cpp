// Frame time of the 3D view for scenes of boxes, with full immediate-mode drawing and with
// the Alt wire-box preview. The argument is the number of boxes, laid out in a cube lattice
// that fills the start camera's view. A frame is one paint with the GL work finished
// (glFinish), so the figure is wall-clock time. Run under xvfb-run.

#include "core/glengine/EngineWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLWidget>

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

using namespace QuorvaneCore::GLEngine;
using QuorvaneCore::Math::Float3;

namespace {

class BenchView : public EngineWidget {
public:
    BenchView() : EngineWidget(nullptr) {}
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;

    void frame() {
        glSurface()->makeCurrent();
        paintGL();
        glFinish();
        glSurface()->doneCurrent();
    }

protected:
    Qt::KeyboardModifiers currentKeyboardModifiers() const override { return modifiers; }
};

BenchView* view = nullptr;

void fillScene(int boxes) {
    if (view->objectCount() == boxes)
        return;
    view->clearWorld();
    const int side = int(std::ceil(std::cbrt(double(boxes))));
    const float spacing = 20.0f / side;
    const float size = spacing * 0.7f;
    for (int i = 0; i < boxes; ++i) {
        const int x = i % side, y = (i / side) % side, z = i / (side * side);
        const Float3 base(-10.0f + x * spacing, -10.0f + y * spacing, -10.0f + z * spacing);
        view->scene().addBox({base,
                              {size, 0, 0},
                              {0, size, 0},
                              {0, 0, size},
                              {float(x) / side, float(y) / side, 1.0f, 1.0f}});
    }
}

void drawFrames(benchmark::State& state, Qt::KeyboardModifiers modifiers) {
    fillScene(int(state.range(0)));
    view->modifiers = modifiers;
    view->frame(); // warm up
    for (auto _ : state)
        view->frame();
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FullFrame(benchmark::State& state) {
    drawFrames(state, Qt::NoModifier);
}
void BM_AltPreviewFrame(benchmark::State& state) {
    drawFrames(state, Qt::AltModifier);
}

BENCHMARK(BM_FullFrame)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AltPreviewFrame)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    EngineWidget::setDefaultSurfaceFormat();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto owned = std::make_unique<BenchView>();
    view = owned.get();
    view->resize(800, 600);
    view->show();
    QElapsedTimer waited;
    waited.start();
    while (!view->hasGL() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!view->hasGL()) {
        std::fprintf(stderr, "bench_glview needs a display with OpenGL (run it under xvfb-run)\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
