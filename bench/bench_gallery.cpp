// The seed gallery, wall-clock, under Xvfb with Mesa's software OpenGL.
//
// - FirstPage/<example>: from asking for the 16 thumbnails of seeds 1..16 to the last one
//   shown, each time with a new job (threads, offscreen context and all), as when the gallery
//   opens; the window's start camera, 256 x 165 thumbnails.
// - KeyWhileBuilding/<example>: the main window with the gallery open on the example, a page
//   after page of thumbnails being made, while another thread posts a cursor key to the
//   editor every 10 ms; the counters give how long the keys waited until the editor got them
//   (median and worst, milliseconds). The last key is a letter, which changes the script and
//   so stops the page: `letter_ms` is its wait.

#include "gui/gallery/SeedGallery.h"
#include "gui/gallery/ThumbnailJob.h"
#include "gui/view/EngineWidget.h"
#include "gui/window/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace Tesserin::Gui;

namespace {

const char* const examples[] = {"Examples/Default.vn", "Examples/Nature/Tree.vn"};

QString exampleText(int index) {
    QFile file(QDir(TESSERIN_SOURCE_ROOT).filePath(examples[index]));
    return file.open(QFile::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void BM_FirstPage(benchmark::State& state) {
    ThumbnailJob::Request request;
    request.script = exampleText(int(state.range(0)));
    for (int seed = 1; seed <= 16; ++seed)
        request.seeds.append(seed);
    request.camera.setViewport(256, 165);
    state.SetLabel(examples[state.range(0)]);
    int failed = 0;
    for (auto _ : state) {
        auto job = std::make_unique<ThumbnailJob>();
        QEventLoop loop;
        QObject::connect(job.get(), &ThumbnailJob::thumbnailReady,
                         [&](const Thumbnail& t) { failed += t.image.isNull() ? 1 : 0; });
        QObject::connect(job.get(), &ThumbnailJob::finished, &loop, &QEventLoop::quit);
        job->start(request);
        loop.exec();
        // The job's end (threads joined, context freed) is not what the user waits for.
        state.PauseTiming();
        job.reset();
        state.ResumeTiming();
    }
    if (failed > 0)
        state.SkipWithError("a thumbnail was not drawn");
}

// Records when each posted key reaches the editor.
class KeyArrival : public QObject {
public:
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> arrived;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const std::lock_guard lock(mutex);
            arrived.push_back(std::chrono::steady_clock::now());
        }
        return false;
    }
};

double millisecondsBetween(std::chrono::steady_clock::time_point from,
                           std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void BM_KeyWhileBuilding(benchmark::State& state) {
    QDir::setCurrent(TESSERIN_SOURCE_ROOT);
    std::vector<double> waits;
    double letterWait = 0.0;
    for (auto _ : state) {
        QPointer<MainWindow> window = new MainWindow();
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        window->openScript(QDir(TESSERIN_SOURCE_ROOT).filePath(examples[state.range(0)]));
        auto* editor = qobject_cast<QTextEdit*>(
            window->findChild<QStackedWidget*>("editorStack")->currentWidget());
        QCoreApplication::processEvents();
        window->findChild<QAction*>("actionSeedGallery")->trigger();
        auto* gallery = window->findChild<SeedGallery*>("seedGallery");
        KeyArrival arrival;
        editor->installEventFilter(&arrival);

        // Three pages in a row, so that the keys meet building, drawing and showing.
        std::vector<std::chrono::steady_clock::time_point> posted;
        std::atomic<bool> posting{true};
        std::thread poster([&] {
            while (posting) {
                posted.push_back(std::chrono::steady_clock::now());
                QCoreApplication::postEvent(
                    editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        for (int page = 0; page < 3; ++page) {
            if (page > 0)
                gallery->showFrom(gallery->firstSeed() + 16);
            while (gallery->isBuilding())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        gallery->refresh();
        posting = false;
        poster.join();
        QCoreApplication::processEvents();
        {
            const std::lock_guard lock(arrival.mutex);
            for (std::size_t i = 0; i < std::min(posted.size(), arrival.arrived.size()); ++i)
                waits.push_back(millisecondsBetween(posted[i], arrival.arrived[i]));
            arrival.arrived.clear();
        }
        // A letter changes the script: the page stops, and the key must not wait for it.
        const auto letterPosted = std::chrono::steady_clock::now();
        QCoreApplication::postEvent(
            editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        while (arrival.arrived.empty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        letterWait = std::max(letterWait, millisecondsBetween(letterPosted, arrival.arrived[0]));
        if (gallery->isBuilding())
            state.SkipWithError("the page went on after the script changed");
        state.PauseTiming();
        editor->removeEventFilter(&arrival);
        delete window;
        state.ResumeTiming();
    }
    std::sort(waits.begin(), waits.end());
    state.counters["keys"] = double(waits.size());
    state.counters["median_ms"] = waits.empty() ? 0.0 : waits[waits.size() / 2];
    state.counters["worst_ms"] = waits.empty() ? 0.0 : waits.back();
    state.counters["letter_ms"] = letterWait;
    state.SetLabel(examples[state.range(0)]);
}

} // namespace

BENCHMARK(BM_FirstPage)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyWhileBuilding)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    EngineWidget::setDefaultSurfaceFormat();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
