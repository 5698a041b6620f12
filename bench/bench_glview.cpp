// The 3D view with large scenes, in a real window under Xvfb (Mesa's software GL is the
// slowest driver a user may have). Scenes are boxes in a cube lattice that fills the start
// camera's 800 x 600 view. A frame is one paint with the GL work finished (glFinish), so the
// figures are wall-clock time.
//
// - FullOverPlain/N: the view's full frame against the plainest fast drawing of the same
//   quads (one client-side vertex array, the same light and material), same run, same
//   camera; the counter `ratio` is full / plain.
// - AltPreviewFrame/N: the preview while Alt is held (wire boxes, or a point per box).
// - MillionBoxes/FirstPicture: what F5 costs in the window for the million-box script
//   (parse, build, upload, first full frame), against Context Free's `cfdg` rendering a
//   million squares to an 800-pixel PNG in the same run; also the resident memory after.
// - TenMillionBoxesFirstPicture: the same for ten million boxes, with the resident memory
//   after and at the peak (the whole process's).
// - MillionBoxesFullFrame: the million-box script after Fit View, its full frame drawn again
//   (median of 5).
// - BoxesPerPoint: that frame with a point a box and with up to four boxes to a point
//   (alternating, median of each).
// - HiddenChunks/S: the full frame with the chunks hidden behind nearer ones left out and
//   without (alternating, median of each) for the 100^3 lattice of a million boxes (S = 0)
//   the million-box script after Fit View (S = 1) and a lattice of 6^3 blocks of 16^3 boxes
//   each, built block by block (S = 2); also the boxes left out.
// - MillionBoxes/SmallDrag: a 5-pixel drag after a full frame: the mouse event and the
//   frame it paints.

#include "gui/view/EngineWidget.h"
#include "gui/view/ViewSceneRecorder.h"
#include "scene/Geometry.h"

#include "../tests/support/Pipeline.h"
#include "PeakMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QProcess>
#include <QTemporaryDir>

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Tesserin::Gl;
using namespace Tesserin::Gui;
using Tesserin::Base::Math::Float3;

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
    void move(QMouseEvent* e) { mouseMoveEvent(e); }
    void release(QMouseEvent* e) { mouseReleaseEvent(e); }

protected:
    Qt::KeyboardModifiers currentKeyboardModifiers() const override { return modifiers; }
};

BenchView* view = nullptr;

// The lattice last filled in, so that a scene of the same count built by another benchmark
// (the million-box script) is not taken for it.
int filledLattice = 0;

void fillScene(int boxes) {
    if (filledLattice == boxes && view->objectCount() == boxes)
        return;
    filledLattice = boxes;
    view->clearWorld();
    view->scene().reserve(Tesserin::Scene::Kind::Box, std::size_t(boxes));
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
    view->resetView();
    view->uploadScene();
}

double milliseconds(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The same quads as the view draws, as one client-side vertex array under the fixed-function
// light and material the view's frame leaves set.
struct PlainQuads {
    struct Vertex {
        Float3 position, normal;
        unsigned char colour[4];
    };
    std::vector<Vertex> vertices;

    explicit PlainQuads(const Tesserin::Scene::Scene& scene) {
        vertices.reserve(scene.boxes().size() * 24);
        for (const auto& b : scene.boxes()) {
            const unsigned char c[4] = {(unsigned char)(b.color[0] * 255),
                                        (unsigned char)(b.color[1] * 255),
                                        (unsigned char)(b.color[2] * 255), 255};
            for (const auto& q : Tesserin::Scene::boxQuads(b.base, b.dir1, b.dir2, b.dir3))
                for (const Float3& v : q.vertices)
                    vertices.push_back({v, q.normal, {c[0], c[1], c[2], c[3]}});
        }
    }
    void draw() const {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &vertices[0].position);
        glNormalPointer(GL_FLOAT, sizeof(Vertex), &vertices[0].normal);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), vertices[0].colour);
        glDrawArrays(GL_QUADS, 0, GLsizei(vertices.size()));
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glFinish();
    }
};

void BM_FullOverPlain(benchmark::State& state) {
    fillScene(int(state.range(0)));
    view->modifiers = Qt::NoModifier;
    const PlainQuads plain(view->scene());
    view->frame(); // warm up; leaves the light and material set
    std::vector<double> full, array;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        view->frame();
        full.push_back(milliseconds(clock));
        view->glSurface()->makeCurrent();
        clock.restart();
        plain.draw();
        array.push_back(milliseconds(clock));
        view->glSurface()->doneCurrent();
    }
    state.counters["full_ms"] = median(full);
    state.counters["plain_ms"] = median(array);
    state.counters["ratio"] = median(full) / median(array);
}

void BM_AltPreviewFrame(benchmark::State& state) {
    fillScene(int(state.range(0)));
    view->modifiers = Qt::AltModifier;
    view->frame();
    for (auto _ : state)
        view->frame();
    view->modifiers = Qt::NoModifier;
}

const char* const millionBoxes =
    "set maxobjects 1000000\n1000 * { x 1 hue 0.3 } 1000 * { y 1 b 0.999 } box\n";

long residentKilobytes() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Seconds Context Free takes for a million squares at 800 pixels; negative if it is missing.
double cfdgSeconds() {
    QTemporaryDir dir;
    QFile grammar(dir.filePath("squares.cfdg"));
    if (!grammar.open(QIODevice::WriteOnly))
        return -1;
    grammar.write("startshape grid\nshape grid {\n  loop 1000 [x 1] {\n"
                  "    loop 1000 [y 1] SQUARE [b 0.5]\n  }\n}\n");
    grammar.close();
    QElapsedTimer clock;
    clock.start();
    QProcess cfdg;
    cfdg.start("/usr/bin/cfdg",
               {"-q", "-s", "800", grammar.fileName(), dir.filePath("squares.png")});
    if (!cfdg.waitForFinished(120000) || cfdg.exitCode() != 0)
        return -1;
    return milliseconds(clock) / 1000.0;
}

void BM_MillionBoxesFirstPicture(benchmark::State& state) {
    view->modifiers = Qt::NoModifier;
    double seconds = 0;
    for (auto _ : state) {
        view->clearWorld();
        QElapsedTimer clock;
        clock.start();
        Tesserin::Gui::ViewSceneRecorder renderer(view);
        buildScript(renderer, millionBoxes);
        view->fitView();
        view->frame();
        seconds = milliseconds(clock) / 1000.0;
    }
    const double cfdg = cfdgSeconds();
    state.counters["view_s"] = seconds;
    state.counters["cfdg_s"] = cfdg;
    state.counters["ratio"] = cfdg > 0 ? seconds / cfdg : 0.0;
    state.counters["rss_MB"] = double(residentKilobytes()) / 1024.0;
    state.counters["frame_ms"] = view->lastFullFrameMs();
}

const char* const tenMillionBoxes =
    "set maxobjects 10000000\n10000 * { x 1 hue 0.03 } 1000 * { y 1 b 0.9999 } box\n";

void BM_TenMillionBoxesFirstPicture(benchmark::State& state) {
    view->modifiers = Qt::NoModifier;
    double seconds = 0;
    for (auto _ : state) {
        view->clearWorld();
        QElapsedTimer clock;
        clock.start();
        Tesserin::Gui::ViewSceneRecorder renderer(view);
        buildScript(renderer, tenMillionBoxes);
        view->fitView();
        view->frame();
        seconds = milliseconds(clock) / 1000.0;
    }
    state.counters["view_s"] = seconds;
    state.counters["rss_MB"] = double(residentKilobytes()) / 1024.0;
    state.counters["peak_MB"] = double(PeakMemory::statusKiB("VmHWM")) / 1024.0;
    state.counters["frame_ms"] = view->lastFullFrameMs();
    view->clearWorld();
}

// The million-box script after Fit View, so that its boxes are all in view: the full frame
// drawn again (median), the first frame's one-time costs left out.
void showMillionBoxes() {
    filledLattice = 0;
    view->clearWorld();
    Tesserin::Gui::ViewSceneRecorder renderer(view);
    buildScript(renderer, millionBoxes);
    view->fitView();
}

void BM_MillionBoxesFullFrame(benchmark::State& state) {
    showMillionBoxes();
    view->modifiers = Qt::NoModifier;
    view->frame();
    std::vector<double> frames;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        view->frame();
        frames.push_back(milliseconds(clock));
    }
    state.counters["frame_ms"] = median(frames);
    state.counters["boxes_as_points"] = double(view->boxesDrawnAsPoints());
    state.counters["points"] = double(view->boxPointsSent());
}

// The million-box script's frame drawn again with a point a box and with up to four boxes to
// a point, alternating in one loop.
void BM_BoxesPerPoint(benchmark::State& state) {
    showMillionBoxes();
    view->modifiers = Qt::NoModifier;
    view->frame();
    std::vector<double> single, shared;
    for (auto _ : state) {
        for (const int boxes : {1, 4}) {
            view->setMostBoxesPerPoint(boxes);
            view->frame(); // the first frame after the change compiles the driver's state
            QElapsedTimer clock;
            clock.start();
            view->frame();
            (boxes == 1 ? single : shared).push_back(milliseconds(clock));
        }
    }
    view->setMostBoxesPerPoint(4);
    state.counters["one_ms"] = median(single);
    state.counters["four_ms"] = median(shared);
    state.counters["points"] = double(view->boxPointsSent());
}

const char* const blockLattice =
    "set maxobjects 1000000\n6 * { x 22.4 } 6 * { y 22.4 } 6 * { z 22.4 } block\n"
    "rule block { 16 * { x 1.4 hue 1 } 16 * { y 1.4 } 16 * { z 1.4 b 0.99 } box }\n";

void BM_HiddenChunks(benchmark::State& state) {
    if (state.range(0) == 0) {
        fillScene(1000000);
    } else if (state.range(0) == 1) {
        showMillionBoxes();
    } else {
        filledLattice = 0;
        view->clearWorld();
        Tesserin::Gui::ViewSceneRecorder renderer(view);
        buildScript(renderer, blockLattice);
        view->fitView();
    }
    view->modifiers = Qt::NoModifier;
    view->frame();
    std::vector<double> culled, all;
    std::size_t hidden = 0;
    for (auto _ : state) {
        for (const bool cull : {true, false}) {
            view->setHiddenChunksCulled(cull);
            QElapsedTimer clock;
            clock.start();
            view->frame();
            (cull ? culled : all).push_back(milliseconds(clock));
            if (cull)
                hidden = view->boxesLeftHidden();
        }
    }
    view->setHiddenChunksCulled(true);
    state.counters["culled_ms"] = median(culled);
    state.counters["all_ms"] = median(all);
    state.counters["hidden_boxes"] = double(hidden);
}

void BM_MillionBoxesSmallDrag(benchmark::State& state) {
    if (view->objectCount() != 1000000) {
        Tesserin::Gui::ViewSceneRecorder renderer(view);
        buildScript(renderer, millionBoxes);
        view->fitView();
    }
    view->modifiers = Qt::NoModifier;
    view->frame(); // the full picture, slow enough to draw the preview while dragging
    const QPointF start(400, 300);
    std::vector<double> drag;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QMouseEvent first(QEvent::MouseMove, start, start, Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        view->move(&first);
        const QPointF to = start + QPointF(5, 0);
        QMouseEvent moved(QEvent::MouseMove, to, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        view->move(&moved);
        view->frame();
        drag.push_back(milliseconds(clock));
        QMouseEvent released(QEvent::MouseButtonRelease, to, to, Qt::LeftButton, Qt::NoButton,
                             Qt::NoModifier);
        view->release(&released);
    }
    state.counters["drag_frame_ms"] = median(drag);
}

BENCHMARK(BM_MillionBoxesFirstPicture)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenMillionBoxesFirstPicture)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MillionBoxesFullFrame)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxesPerPoint)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HiddenChunks)->Arg(0)->Arg(1)->Arg(2)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MillionBoxesSmallDrag)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullOverPlain)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AltPreviewFrame)
    ->Arg(10000)
    ->Arg(1000000)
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
