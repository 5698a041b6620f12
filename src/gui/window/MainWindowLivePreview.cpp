// Build while typing: a pause in the typing builds the current script again in the background
// and shows it, as long as its builds stay quick.

#include "BackgroundBuild.h"
#include "MainWindow.h"

#include "base/exceptions/Exception.h"
#include "base/logging/Logging.h"
#include "gui/settings/ProgramSettings.h"
#include "gui/view/EngineWidget.h"
#include "gui/view/ViewSceneRecorder.h"

#include <QAction>
#include <QSpinBox>
#include <QTimer>

#include <exception>

using namespace Tesserin::Base::Logging;

namespace Tesserin::Gui {

namespace {

const QString settingKey = QStringLiteral("buildWhileTyping");
// How long the typing must pause before the build starts.
constexpr std::chrono::milliseconds typingPause{300};
// A build that takes this long, or longer, is too slow to follow the typing.
constexpr std::chrono::milliseconds quickBuild{200};

} // namespace

void MainWindow::buildLivePreview() {
    actionBuildWhileTyping = new QAction(tr("Build while typing"), this);
    actionBuildWhileTyping->setObjectName("actionBuildWhileTyping");
    actionBuildWhileTyping->setStatusTip(
        tr("Builds the script again whenever the typing pauses, while its builds are quick"));
    actionBuildWhileTyping->setCheckable(true);
    actionBuildWhileTyping->setChecked(programSettings().value(settingKey, false).toBool());
    connect(actionBuildWhileTyping, &QAction::toggled, this, [this](bool on) {
        programSettings().setValue(settingKey, on);
        // Turned on again by hand: every tab may try once more.
        for (ScriptTab& tab : tabs)
            tab.liveBuildOff = false;
        if (!on)
            stopLiveBuild();
    });

    liveBuildPause = new QTimer(this);
    liveBuildPause->setSingleShot(true);
    liveBuildPause->setInterval(typingPause);
    connect(liveBuildPause, &QTimer::timeout, this, &MainWindow::startLiveBuild);
    liveBuild = new BackgroundBuild(this);
}

void MainWindow::scheduleLiveBuild() {
    if (!actionBuildWhileTyping->isChecked())
        return;
    QTextEdit* editor = currentEditor();
    const ScriptTab* tab = tabOf(editor);
    if (!tab || tab->liveBuildOff)
        return;
    liveEditor = editor;
    liveBuildPause->start();
}

void MainWindow::stopLiveBuild() {
    liveBuildPause->stop();
    liveBuild->stop();
}

void MainWindow::startLiveBuild() {
    QTextEdit* editor = liveEditor;
    const ScriptTab* tab = tabOf(editor);
    if (!editor || !tab || tab->liveBuildOff || !actionBuildWhileTyping->isChecked())
        return;
    // A build of the window's own is running: try again after another pause.
    if (buildRunning()) {
        liveBuildPause->start();
        return;
    }
    const ScriptTab::BuildSource build{editor->toPlainText(), seedBox->value()};
    const BackgroundBuild::Request request{build.script, build.seed, quickBuild};
    liveBuild->start(request, [this, editor = QPointer<QTextEdit>(editor),
                               build](const BackgroundBuild::Outcome& outcome) {
        ScriptTab* built = tabOf(editor);
        // The text changed again meanwhile (its own build follows), or the tab is gone.
        if (!built || editor->toPlainText() != build.script)
            return;
        if (outcome.error) {
            showLiveBuildError(editor, outcome.error);
            return;
        }
        built->liveError.clear();
        if (outcome.scene) {
            if (currentEditor() == editor)
                ViewSceneRecorder::showBuilt(view, outcome.scene);
            adoptBuild(editor, outcome.scene, build);
            if (outcome.scriptSeed && *outcome.scriptSeed != seedBox->value())
                showScriptSeed(*outcome.scriptSeed);
        }
        noteBuildTime(editor, outcome.took, outcome.stoppedAtLimit);
    });
}

void MainWindow::showLiveBuildError(QTextEdit* editor, const std::exception_ptr& thrown) {
    ScriptTab* tab = tabOf(editor);
    const QString previous = tab->liveError;
    handleBuild(editor, [&] {
        try {
            std::rethrow_exception(thrown);
        } catch (const Base::Exceptions::Exception& error) {
            tab->liveError = QString::number(error.position()) + QLatin1Char(':') + error.message();
            // While the typing goes on the same error at the same place is marked again but
            // logged once.
            if (tab->liveError != previous)
                throw;
            markParseError(editor, error.position());
        } catch (const std::exception& error) {
            // Out of memory, or the like: not the script's fault, and not worth repeating.
            tab->liveBuildOff = true;
            logWarning(tr("Build while typing is off for this tab: %1. Press F5 to build.")
                           .arg(QString::fromLocal8Bit(error.what())));
        } catch (...) {
            tab->liveBuildOff = true;
            logWarning(tr("Build while typing is off for this tab: unexpected error. Press F5 "
                          "to build."));
        }
    });
}

void MainWindow::noteBuildTime(QTextEdit* editor, std::chrono::milliseconds took,
                               bool stoppedAtLimit) {
    ScriptTab* tab = tabOf(editor);
    if (!tab || !actionBuildWhileTyping->isChecked())
        return;
    if (took < quickBuild && !stoppedAtLimit) {
        if (tab->liveBuildOff)
            logInfo(tr("Build while typing is on again for this tab."));
        tab->liveBuildOff = false;
        return;
    }
    // Already off, and the log said so.
    if (tab->liveBuildOff)
        return;
    tab->liveBuildOff = true;
    if (editor == liveEditor)
        liveBuildPause->stop();
    if (stoppedAtLimit)
        logWarning(tr("Build while typing is off for this tab: the build stopped at a limit. "
                      "Press F5 to build."));
    else
        logWarning(tr("Build while typing is off for this tab: the build took %1 ms, and "
                      "builds while typing must take less than %2 ms. Press F5 to build.")
                       .arg(took.count())
                       .arg(quickBuild.count()));
}

} // namespace Tesserin::Gui
