// Build while typing in a real window under Xvfb: the main window with Examples/Default.vn,
// "Build while typing" on. Each iteration types one key at the end of the script (a space,
// then a backspace, so the structure stays the same) and waits until the view has painted
// the rebuilt scene.
//
// - KeyToPicture: the key press to the swapped frame of the new scene, wall-clock: the
//   typing pause (300 ms), the build in the background thread, the upload and the frame.
// - KeyWhileBuilding: a key press handled by the editor while a build of the previous text
//   runs in the background (a script that builds until its 200 ms run out): the typing
//   stays responsive.

#include "gui/view/EngineWidget.h"
#include "gui/window/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QOpenGLWidget>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Tesserin::Gui;

namespace {

MainWindow* window = nullptr;

QTextEdit* editor() {
    return qobject_cast<QTextEdit*>(
        window->findChild<QStackedWidget*>("editorStack")->currentWidget());
}
EngineWidget* view() {
    return window->findChild<EngineWidget*>("view");
}

void press(Qt::Key key, const QString& text) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(editor(), &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(editor(), &up);
}

void typeAtEnd(bool space) {
    editor()->moveCursor(QTextCursor::End);
    if (space)
        press(Qt::Key_Space, QStringLiteral(" "));
    else
        press(Qt::Key_Backspace, QString());
}

// Runs events until the view shows a scene other than `before` and has swapped a frame of it;
// false after 10 s.
bool waitForNewPicture(const void* before) {
    bool swapped = false;
    auto* surface = view()->findChild<QOpenGLWidget*>();
    QMetaObject::Connection connection;
    if (surface)
        connection = QObject::connect(surface, &QOpenGLWidget::frameSwapped,
                                      [&] { swapped = &view()->scene() != before; });
    QElapsedTimer limit;
    limit.start();
    while (!swapped && limit.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (!surface && &view()->scene() != before)
            swapped = true;
    }
    QObject::disconnect(connection);
    return swapped;
}

void KeyToPicture(benchmark::State& state) {
    bool space = true;
    for (auto _ : state) {
        const void* before = &view()->scene();
        QElapsedTimer clock;
        clock.start();
        typeAtEnd(space);
        space = !space;
        if (!waitForNewPicture(before)) {
            state.SkipWithError("no new picture within 10 s");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(KeyToPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A chain of rules that draws nothing: its build runs until the time limit ends it.
const QString slowScript = QStringLiteral("set maxdepth 100000000\nR\nrule R { { x 1 } R }\n");

void runEventsFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
}

void KeyWhileBuilding(benchmark::State& state) {
    QAction* live = window->findChild<QAction*>("actionBuildWhileTyping");
    for (auto _ : state) {
        // Turned on again by hand: the slow script's tab may build once more.
        live->setChecked(false);
        live->setChecked(true);
        editor()->setPlainText(slowScript);
        // Past the pause, well inside the 200 ms that the build may run.
        runEventsFor(350);
        QElapsedTimer clock;
        clock.start();
        const int length = editor()->document()->characterCount();
        typeAtEnd(true);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (editor()->document()->characterCount() != length + 1) {
            state.SkipWithError("the key did not reach the editor");
            return;
        }
        runEventsFor(300);
    }
    live->setChecked(false);
}
BENCHMARK(KeyWhileBuilding)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    EngineWidget::setDefaultSurfaceFormat();
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // The examples are found beside the working directory; the settings stay in a scratch
    // folder.
    QDir::setCurrent(QStringLiteral(TESSERIN_SOURCE_ROOT));
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());

    auto owned = std::make_unique<MainWindow>();
    window = owned.get();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(1200, 800);
    window->show();
    window->findChild<QAction*>("actionBuildWhileTyping")->setChecked(true);
    // The first build of the tab, so that the view has the structure before timing.
    QMetaObject::invokeMethod(window, "render");
    for (int i = 0; i < 50; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
