#pragma once
// MainWindow: the editor window. Script tabs above the editors and the 3D view, the log pane
// below, the menus and toolbars; every command of the program is one of its slots.

#include "ProgramVersion.h"
#include "ScriptTab.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>

#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QDockWidget;
class QMenu;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QToolBar;

namespace QuorvaneCore::GLEngine {
class EngineWidget;
}
namespace QuorvaneCore::Logging {
class ListWidgetLogger;
}
namespace Tesserin::Model {
class Builder;
namespace Rendering {
class Renderer;
}
} // namespace Tesserin::Model

namespace Tesserin::GUI {

class BuildProgressDialog;
class WindowDialogs;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // Builds the whole window and opens the default script; the caller shows it.
    MainWindow();
    ~MainWindow() override;

    // Replaces the provider of the window's modal dialogs (tests answer them themselves).
    void setDialogs(std::unique_ptr<WindowDialogs> dialogs);
    // Opens a script in a new tab, as Open does (a file named on the command line).
    void openScript(const QString& path);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void insertCameraSettings();
    void cursorPositionChanged();
    void seedChanged();
    void tabChanged(int index);
    void makeScreenshot();
    void closeTab();
    void launchSfHome();
    void launchGallery();
    void launchReferenceHome();
    void templateRender();
    void templateRenderToFile();
    // The export pipeline; an empty name means the clipboard. Takes the template from the
    // menu entry that is the signal sender.
    void templateRender(QString fileName);
    void openFile();
    void newFile();
    void open();
    bool save();
    bool saveAs();
    void about();
    void documentWasModified();
    void render();
    void resetView();
    void fitView();
    void toggleFullScreen();

private:
    void buildWindow();
    void buildActions();
    void buildMenus();
    // Parts of buildMenus: the Render menu's template submenus, and the Examples menu.
    void buildTemplateMenus();
    void buildExamplesMenu(QMenu* examplesMenu);
    void buildToolBars();
    void buildStatusBar();
    void buildLogDock();
    void buildViewMenu();
    // Cut, Copy and Paste on the current editor; Cut and Copy follow its selection.
    void buildEditActions();
    void updateEditActions();

    void loadWindowSettings();
    void storeWindowSettings();

    // Tabs and files.
    void openTab(const QString& path);
    bool writeTab(const QString& path);
    // Replaces the file with `text` only once all of it is on disk; otherwise keeps the old
    // file, shows a warning box and returns false.
    bool writeTextFile(const QString& path, const QString& text);
    QString displayName(const QString& path) const;
    QString tabTitle(const ScriptTab& tab) const;
    QTextEdit* currentEditor() const;
    // Logs "No open tab" and returns false when no tab is open.
    bool requireOpenTab() const;

    // Builds and runs.
    void advanceSeed();
    // Runs one build behind the progress dialog. While it runs, render and the exports are
    // refused and a window close is put off until the build has been cancelled and ended.
    // Exceptions from the build pass through.
    void runBuild(Model::Builder& builder);
    // The pipeline render and the template exports share: renderer begin, parse, resolve,
    // build, renderer end, with their log lines. Exceptions pass through. Returns the seed
    // the script chose with "set seed", if it did.
    std::optional<int> buildScript(Model::Rendering::Renderer& renderer, const QString& script);
    // Shows the script's own seed in the seed box and logs it.
    void showScriptSeed(int seed);
    bool buildRunning() const { return activeProgress != nullptr; }
    // Colours the block holding `position` until it is highlighted again.
    void markParseError(QTextEdit* editor, int position);
    // Has the marked block highlighted normally again.
    void clearErrorMark();
    // Highlights the block holding `position` again, without marking its tab modified.
    void rehighlightAt(QTextEdit* editor, int position);

    QSpinBox* seedBox = nullptr;
    QCheckBox* autoIncrementBox = nullptr;
    QDockWidget* logDock = nullptr;
    QAction* actionFullScreen = nullptr;
    QAction* actionCopyCamera = nullptr;
    QAction* actionSaveBitmap = nullptr;
    QAction* actionHomePage = nullptr;
    QAction* actionReference = nullptr;
    QAction* actionGallery = nullptr;
    QMenu* menuFile = nullptr;
    QMenu* menuEdit = nullptr;
    QMenu* menuRender = nullptr;
    QMenu* menuHelp = nullptr;
    QToolBar* barFile = nullptr;
    QToolBar* barRender = nullptr;
    QToolBar* barEdit = nullptr;
    QToolBar* barRandom = nullptr;
    QAction* actionNew = nullptr;
    QAction* actionOpen = nullptr;
    QAction* actionSave = nullptr;
    QAction* actionSaveAs = nullptr;
    QAction* actionCloseTab = nullptr;
    QAction* actionExit = nullptr;
    QAction* actionCut = nullptr;
    QAction* actionCopy = nullptr;
    QAction* actionPaste = nullptr;
    QAction* actionAbout = nullptr;
    QAction* actionRender = nullptr;
    QAction* actionResetView = nullptr;
    QAction* actionFitView = nullptr;
    QAction* actionFastDrawing = nullptr;
    QuorvaneCore::GLEngine::EngineWidget* view = nullptr;
    QTabBar* scriptTabBar = nullptr;
    ProgramVersion version;
    // The view's context menu; it has no parent and lives as long as the window.
    std::unique_ptr<QMenu> viewMenu;
    bool fullScreenOn = false;
    QStackedWidget* editorStack = nullptr;
    QList<ScriptTab> tabs;
    // Position of the block marked by the last parse error; -1 for none.
    int errorMarkPos = -1;
    // Where that block is now, after any edits, and in which editor: the mark is removed
    // there, also when the lines above it changed or another tab was rendered.
    QPointer<QTextEdit> errorMarkEditor;
    QTextCursor errorMarkCursor;

    std::unique_ptr<WindowDialogs> dialogs;
    // The log pane's sink; destroyed (and so deregistered) before the pane's widgets.
    std::unique_ptr<QuorvaneCore::Logging::ListWidgetLogger> logger;
    BuildProgressDialog* activeProgress = nullptr;
    bool rehighlighting = false;
    bool closeAfterBuild = false;
};

} // namespace Tesserin::GUI
