// The window's render command, seed controls, camera commands and cursor display.

#include "MainWindow.h"

#include "BuildProgressDialog.h"
#include "ListWidgetLogger.h"
#include "base/exceptions/Exception.h"
#include "base/logging/Logging.h"
#include "base/text/NumberText.h"
#include "engine/build/Builder.h"
#include "engine/build/ScriptBuild.h"
#include "engine/language/ParseError.h"
#include "engine/rules/SetCommandText.h"
#include "gui/editor/ScriptEditor.h"
#include "gui/editor/ScriptErrorReport.h"
#include "gui/editor/VornicHighlighter.h"
#include "gui/view/EngineWidget.h"
#include "gui/view/ViewSceneRecorder.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

using namespace Tesserin::Base::Logging;
using Tesserin::Base::Exceptions::Exception;

namespace Tesserin::Gui {

// The text forms the builder's set commands read back.
using Engine::matrixText;
using Engine::vectorText;

void MainWindow::rehighlightAt(QTextEdit* editor, int position) {
    const QTextBlock block = editor->document()->findBlock(position);
    auto* highlighter = editor->findChild<VornicHighlighter*>();
    if (!block.isValid() || !highlighter)
        return;
    // The document reports the new colours as a change of its contents; the text is the same.
    const QScopedValueRollback<bool> colouring(rehighlighting, true);
    highlighter->rehighlightBlock(block);
}

void MainWindow::render() {
    // Reached again from the builder's event pass: one build at a time.
    if (buildRunning())
        return;
    if (!requireOpenTab())
        return;
    QTextEdit* editor = currentEditor();

    if (autoIncrementBox->isChecked())
        advanceSeed();

    ScriptTab& tab = tabs[scriptTabBar->currentIndex()];
    keepSceneWithinBound(tab);
    // A build while typing of an older text must not replace this one.
    stopLiveBuild();
    const ScriptTab::BuildSource build{editor->toPlainText(), seedBox->value()};
    // The build fills a scene of its own, which the view shows only once it succeeded.
    auto fresh = std::make_shared<Scene::Scene>();
    Gui::ViewSceneRecorder renderer(view, fresh);
    QElapsedTimer clock;
    clock.start();
    handleBuild(editor, [&] {
        Engine::ScriptBuildResult result;
        buildScript(renderer, build.script, true, &result);
        adoptBuild(editor, fresh, build);
        logInfo(tr("Done..."));
        if (result.scriptSeed)
            showScriptSeed(*result.scriptSeed);
        noteBuildTime(editor, std::chrono::milliseconds(clock.elapsed()), result.stoppedAtLimit);
    });
}

void MainWindow::adoptBuild(QTextEdit* editor, const std::shared_ptr<Scene::Scene>& fresh,
                            const ScriptTab::BuildSource& build) {
    // Looked up again: the tab list may have changed while the build let events through.
    if (ScriptTab* built = tabOf(editor)) {
        built->scene = fresh;
        built->built = true;
        built->source = build;
    }
    // The recorder put the new scene in the view; another tab shown meanwhile keeps its own.
    const int shown = scriptTabBar->currentIndex();
    if (currentEditor() != editor && shown >= 0 && shown < tabs.size())
        showTabScene(tabs[shown]);
    clearErrorMark();
    tellFinalPictureItsBuild();
}

void MainWindow::handleBuild(QTextEdit* editor, const std::function<void()>& buildAndShow) {
    try {
        buildAndShow();
    } catch (const Engine::Language::ParseError& error) {
        // Replaces the last mark, also when the error has no position.
        reportScriptError(editor, error);
        markParseError(editor, error.position());
    } catch (const Exception& error) {
        reportScriptError(editor, error);
        if (error.position() >= 0)
            markParseError(editor, error.position());
    }
}

void MainWindow::keepSceneWithinBound(ScriptTab& tab) {
    // Above this many primitives (some hundred megabytes) the last build is let go before the
    // next one starts, so that two such scenes are never held at once; a failed build then
    // leaves the view empty.
    constexpr std::size_t keptPrimitives = 1'000'000;
    if (tab.scene->count() <= keptPrimitives)
        return;
    tab.scene = std::make_shared<Scene::Scene>();
    tab.source.reset();
    showTabScene(tab);
}

void MainWindow::reportScriptError(QTextEdit* editor, const Exception& error) {
    QListWidget* log = logger->listWidget();
    const int first = log->count();
    logScriptError(editor->document(), error);
    // Every line of the error leads to it when clicked.
    if (error.position() < 0)
        return;
    auto* scriptEditor = qobject_cast<ScriptEditor*>(editor);
    for (int row = first; scriptEditor && row < log->count(); ++row) {
        log->item(row)->setData(ErrorPositionRole, error.position());
        log->item(row)->setData(ErrorEditorRole, scriptEditor->id());
    }
}

void MainWindow::showLoggedError(QListWidgetItem* item) {
    const QVariant position = item->data(ErrorPositionRole);
    const quint64 editorId = item->data(ErrorEditorRole).toULongLong();
    if (!position.isValid())
        return;
    for (int index = 0; index < tabs.size(); ++index) {
        auto* editor = qobject_cast<ScriptEditor*>(tabs[index].editor);
        if (!editor || editor->id() != editorId)
            continue;
        scriptTabBar->setCurrentIndex(index);
        QTextCursor cursor(editor->document());
        cursor.setPosition(
            std::clamp(position.toInt(), 0, editor->document()->characterCount() - 1));
        editor->setTextCursor(cursor);
        editor->ensureCursorVisible();
        editor->setFocus();
        return;
    }
}

std::optional<int> MainWindow::buildScript(Engine::BuildSink& renderer, const QString& script,
                                           bool logsSeed, Engine::ScriptBuildResult* result) {
    // Made where the build starts, after parsing, and ended with it.
    std::optional<BuildProgressDialog> progress;
    // Also when the build throws: end the busy state, then run a close that was put off.
    struct EndOfBuild {
        MainWindow* window;
        ~EndOfBuild() {
            if (!window->activeProgress)
                return;
            window->activeProgress = nullptr;
            if (window->closeAfterBuild) {
                window->closeAfterBuild = false;
                QTimer::singleShot(0, window, [w = window] { w->close(); });
            }
        }
    } endOfBuild{this};
    Engine::ScriptBuildRequest request;
    request.script = script;
    request.seed = seedBox->value();
    request.logsSeed = logsSeed;
    request.prepare = [&](Engine::Builder& builder) {
        progress.emplace(this);
        builder.setProgress(&*progress);
        activeProgress = &*progress;
    };
    const Engine::ScriptBuildResult built = Engine::buildScript(request, renderer);
    if (result)
        *result = built;
    return built.scriptSeed;
}

void MainWindow::showScriptSeed(int seed) {
    // The spin box clamps the value; the log names the seed the script chose.
    seedBox->setValue(seed);
    logInfo(tr("Builder changed seed to: %1").arg(seed));
}

void MainWindow::markParseError(QTextEdit* editor, int position) {
    // Only the latest error stays marked.
    clearErrorMark();
    QTextBlock block = editor->document()->findBlock(position);
    if (!block.isValid()) {
        errorMarkPos = -1;
        return;
    }
    block.setUserState(VornicHighlighter::ErrorMarkState);
    rehighlightAt(editor, position);
    // The highlighter's colour goes with the next edit of the line; the gutter's mark stays.
    if (auto* scriptEditor = qobject_cast<ScriptEditor*>(editor))
        scriptEditor->setErrorMark(position);
    errorMarkPos = position;
    errorMarkEditor = editor;
    errorMarkCursor = QTextCursor(editor->document());
    errorMarkCursor.setPosition(position);
}

void MainWindow::clearErrorMark() {
    if (errorMarkPos != -1 && errorMarkEditor && !errorMarkCursor.isNull())
        rehighlightAt(errorMarkEditor, errorMarkCursor.position());
    if (auto* scriptEditor = qobject_cast<ScriptEditor*>(errorMarkEditor.data()))
        scriptEditor->clearErrorMark();
    errorMarkPos = -1;
    errorMarkEditor = nullptr;
    errorMarkCursor = QTextCursor();
}

void MainWindow::advanceSeed() {
    if (!requireOpenTab())
        return;
    {
        // Not a change by the user: auto increment stays on.
        const QSignalBlocker blocker(seedBox);
        seedBox->setValue((seedBox->value() + 1) % 32768);
    }
    logInfo(tr("Auto-incremented random seed: %1").arg(seedBox->value()));
}

void MainWindow::seedChanged() {
    autoIncrementBox->setChecked(false);
}

void MainWindow::fitView() {
    view->fitView();
}

void MainWindow::resetView() {
    view->resetView();
}

void MainWindow::insertCameraSettings() {
    writeCameraIntoScript(view->camera());
}

void MainWindow::writeCameraIntoScript(const Scene::Camera& camera) {
    if (!requireOpenTab())
        return;
    const QStringList lines = {
        tr("// Camera settings. Place these before first rule call."),
        tr("set translation %1").arg(vectorText(camera.translation)),
        tr("set rotation %1").arg(matrixText(camera.rotation)),
        tr("set pivot %1").arg(vectorText(camera.pivot)),
        tr("set scale %1").arg(Base::numberText(camera.scale)),
    };
    currentEditor()->insertPlainText(lines.join("\r\n"));
    logInfo(tr("Camera settings are now pasted into the script window."));
    logInfo(tr("Remember to clear previous 'set' commands if necessary."));
}

void MainWindow::cursorPositionChanged() {
    QTextEdit* editor = currentEditor();
    if (!editor)
        return;
    const QTextCursor cursor = editor->textCursor();
    statusBar()->showMessage(tr("Position: %1, Line: %2, Column: %3")
                                 .arg(cursor.position())
                                 .arg(cursor.blockNumber() + 1)
                                 .arg(cursor.positionInBlock() + 1),
                             5000);
}

} // namespace Tesserin::Gui
