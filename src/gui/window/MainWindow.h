#pragma once
// MainWindow: the editor window. Script tabs above the editors and the 3D view, the log pane
// below, the menus and toolbars; every command of the program is one of its slots.

#include "ProgramVersion.h"
#include "ScriptTab.h"
#include "gui/editor/EditorSettings.h"

#include <QList>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTextCursor>
#include <QTextEdit>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QDockWidget;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QFileSystemWatcher;
class QListWidgetItem;
class QMenu;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QTextBrowser;
class QTimer;
class QToolBar;

namespace Tesserin::Scene {
class Camera;
}
namespace Tesserin::Gui {
class EngineWidget;
class FinalPicturePane;
class FindBar;
class SeedGallery;
} // namespace Tesserin::Gui
namespace Tesserin::Base::Exceptions {
class Exception;
}
namespace Tesserin::Base::Files {
class OutputFile;
}
namespace Tesserin::Engine {
class BuildSink;
struct ScriptBuildResult;
} // namespace Tesserin::Engine

namespace Tesserin::Gui {

class BackgroundBuild;
class BuildProgressDialog;
class ListWidgetLogger;
class RecoveryStore;
class WindowDialogs;
struct LeftRecovery;
struct Session;
struct SessionTab;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // What a log line of a script error holds: the error's position, and its editor's id.
    enum LogItemRole { ErrorPositionRole = Qt::UserRole + 1, ErrorEditorRole };

    // Builds the whole window and opens the default script; the caller shows it.
    MainWindow();
    ~MainWindow() override;

    // Replaces the provider of the window's modal dialogs (tests answer them themselves).
    void setDialogs(std::unique_ptr<WindowDialogs> dialogs);
    // Opens a script in a new tab, as Open does (a file named on the command line), or
    // shows the tab that already holds it.
    void openScript(const QString& path);
    void openScripts(const QStringList& paths);
    // Activates the window and gives the keyboard focus to the current tab's editor.
    void focusCurrentEditor();
    // At the program's start: offers back the unsaved tabs of windows that did not close,
    // and opens the tabs of the last run when the setting asks for it. `beforeAsking` runs
    // before the question appears (the splash makes way for it).
    void restoreSession(const std::function<void()>& beforeAsking = {});

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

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
    // Builds the current script and writes it as a mesh file chosen in a file dialog.
    void exportMesh();
    void openFile();
    void newFile();
    void open();
    bool save();
    bool saveAs();
    void about();
    // Shows the language reference page of the data folder in a window of its own.
    void showReference();
    void documentWasModified();
    void render();
    void resetView();
    void fitView();
    void toggleFullScreen();
    // Traces the view's scene through its camera in the final picture pane.
    void showFinalPicture();
    // Opens the seed gallery on the current script from the seed box's seed, or closes it.
    void toggleSeedGallery();

private:
    void buildWindow();
    void buildActions();
    void buildMenus();
    // Parts of buildMenus: the Render menu's template submenus, and the Examples menu.
    void buildTemplateMenus();
    void buildExamplesMenu(QMenu* examplesMenu);
    // The reference as a pane beside the editor, hidden at first; returns the action that
    // shows and hides it.
    QAction* buildReferenceDock();
    void buildToolBars();
    void buildStatusBar();
    void buildLogDock();
    void buildViewMenu();
    // Seed gallery at the end of the View menu.
    void addSeedGalleryToViewMenu();
    // Sets the seed box to a seed chosen in the gallery and builds it.
    void adoptGallerySeed(int seed);
    // Cut, Copy and Paste on the current editor; Cut and Copy follow its selection.
    void buildEditActions();
    void updateEditActions();
    // Undo and Redo, Select All, find and replace, go to line, comment toggle, zoom and the
    // preferences; Undo and Redo follow the current editor's history.
    void buildEditorAids();
    void goToLine();
    void toggleComment();
    void zoomEditors(int steps);
    void showPreferences();
    // Gives every open editor the editor settings, and keeps them.
    void applyEditorSettings();

    void loadWindowSettings();
    void storeWindowSettings();

    // The recovery file and the session (MainWindowSession.cpp).
    void buildRecovery();
    Session currentSession() const;
    // Writes the unsaved tabs to the recovery file, or removes it when there are none.
    void keepRecovery();
    // A clean close: the open files are kept for the next start, the recovery file goes.
    void endSession();
    QMessageBox::StandardButton offerRecovery(const std::vector<LeftRecovery>& left);
    // Opens the session's tabs after the open ones: files from disk, and with
    // `withUnsavedText` the unsaved text it kept, marked modified. Returns the editors of
    // the tabs it opened or found open.
    QSet<const QTextEdit*> restoreTabs(const Session& session, bool withUnsavedText);
    void restoreUnsavedTab(const SessionTab& saved);
    // File > Reopen Tabs at Start: the setting of session restore.
    void connectReopenTabsAction();

    // Tabs and files.
    void openTab(const QString& path);
    // A PNG picture opens as the script it carries.
    static bool isPictureFile(const QString& path);
    void openPicture(const QString& path);
    // The index of the tab showing that file, or -1.
    int tabOfFile(const QString& path) const;
    // Asks before a name the window completed (with an extension the file dialog did not see)
    // replaces an existing file.
    bool mayReplace(const QString& path, const QString& caption);
    static bool readScriptFile(const QString& path, QString& text, QString& error);
    static QByteArray textDigest(const QString& text);
    void refreshTabTitle(int index);
    // Closes the tab without asking.
    void removeTab(int index);
    // `base`, or `base` with a number, so that no open tab has the name.
    QString unusedTabName(const QString& base) const;
    // Opens a shipped example as a new tab without a file, named after it: saving asks for
    // a place and never writes over the example.
    void openExampleCopy(const QString& path);
    // The folder the file dialogs start in: the last one a file was opened from or saved to.
    static QString lastFolder();
    static void rememberFolder(const QString& path);
    // Whether closing the tab loses changes: it is modified, and is no new tab that still
    // holds only its opening text.
    bool holdsUnsavedWork(const ScriptTab& tab) const;
    // Asks whether to save before closing: Save (the default), Discard or Cancel.
    QMessageBox::StandardButton askToSave(const QString& text, const QString& details);
    // Saves every tab that holds unsaved work, each shown as it is saved; false as soon as one
    // is not saved (a cancelled name or a failed write).
    bool saveAllUnsaved();

    // Files changed by other programs: an unchanged tab follows its file, a changed one asks
    // first; a file that disappeared is reported once.
    void buildFileWatch();
    void watchFile(const QString& path);
    void unwatchFileUnlessOpen(const QString& path);
    void checkChangedFiles();
    void fileChanged(int index, const QString& text);
    void fileMissing(const QString& path);
    void reloadTab(int index, const QString& text);

    // The last files opened or saved, kept in the settings store.
    void buildRecentFilesMenu();
    QStringList recentFiles() const;
    void addRecentFile(const QString& path);
    void updateRecentFilesMenu();
    void openRecentFile(const QString& path);
    bool writeTab(const QString& path);
    // Replaces the file with `text` only once all of it is on disk; otherwise keeps the old
    // file, shows a warning box and returns false.
    bool writeTextFile(const QString& path, const QString& text);
    // The warning box of a file that could not be written.
    void warnUnwritable(const QString& path, const QString& reason);
    // Lets `file` be written in place when its folder refuses the temporary file that a safe
    // write needs but the file itself may be written.
    static void allowDirectWriteIfNeeded(Base::Files::OutputFile& file);
    QString displayName(const QString& path) const;
    QString tabTitle(const ScriptTab& tab) const;
    QTextEdit* currentEditor() const;
    // Logs "No open tab" and returns false when no tab is open.
    bool requireOpenTab() const;

    // The file an export to a file proposes: the script's name with the template's usual
    // extension, beside the script.
    QString proposedExportName(const QString& templateName) const;

    // Builds and runs.
    void advanceSeed();
    // Builds `script` into `renderer` with the seed box's seed, behind the progress dialog,
    // logging the seed first if `logsSeed`. While it runs, render and the exports are refused
    // and a window close is put off until the build has been cancelled and ended. Exceptions
    // pass through. Returns the seed the script chose with "set seed", if it did; `result`,
    // if given, gets the whole outcome.
    std::optional<int> buildScript(Engine::BuildSink& renderer, const QString& script,
                                   bool logsSeed, Engine::ScriptBuildResult* result = nullptr);
    // Runs a build and shows it; a script error it throws is logged and its line marked.
    void handleBuild(QTextEdit* editor, const std::function<void()>& buildAndShow);
    // Gives the tab of `editor` the scene of its successful build, and removes the error mark.
    void adoptBuild(QTextEdit* editor, const std::shared_ptr<Scene::Scene>& fresh,
                    const ScriptTab::BuildSource& build);

    // Tells an open final picture the script and seed of the scene the view shows, which its
    // saved pictures carry.
    void tellFinalPictureItsBuild();

    // Writes the camera into the current script as its set commands.
    void writeCameraIntoScript(const Scene::Camera& camera);
    // The View menu: Save view..., the saved views of the current file and the named
    // directions (Views), and writing or deleting a saved view.
    void buildViewsMenu();
    void refreshSavedViews();
    // Asks for a name and saves the view's camera under it, for the current tab's file.
    void saveView();
    // Turns the camera to a direction of Scene::viewNames() and frames the structure.
    void showViewDirection(const QString& name);
    // The current tab's file, or empty while it has none.
    QString currentScriptFile() const;

    // Build while typing: a pause in the typing builds the script in the background.
    void buildLivePreview();
    // The current tab's text changed: its build starts after the pause, unless it is off.
    void scheduleLiveBuild();
    void startLiveBuild();
    void stopLiveBuild();
    // Logs and marks a script error of a build while typing, as F5 does, without moving the
    // cursor; an error logged by the build before is not logged again.
    void showLiveBuildError(QTextEdit* editor, const std::exception_ptr& thrown);
    // A slow build, or one that stopped at a limit, turns building while typing off for its
    // tab (with a log line); a quick one turns it on again.
    void noteBuildTime(QTextEdit* editor, std::chrono::milliseconds took, bool stoppedAtLimit);
    // Shows the script's own seed in the seed box and logs it.
    void showScriptSeed(int seed);
    bool buildRunning() const { return activeProgress != nullptr; }
    // Logs a script error with its place and hint; the lines lead to the place when clicked.
    void reportScriptError(QTextEdit* editor, const Tesserin::Base::Exceptions::Exception& error);
    // Puts the cursor on the error a log line refers to, in its tab.
    void showLoggedError(QListWidgetItem* item);
    // Colours the block holding `position` until it is highlighted again.
    void markParseError(QTextEdit* editor, int position);
    // Has the marked block highlighted normally again.
    void clearErrorMark();
    // Highlights the block holding `position` again, without marking its tab modified.
    void rehighlightAt(QTextEdit* editor, int position);
    // Puts the tab's scene, and the background of its last build, in the view.
    void showTabScene(const ScriptTab& tab);
    // Lets go of the tab's last build, and shows the empty scene, when it is too large to be
    // kept while the next build fills a second one.
    void keepSceneWithinBound(ScriptTab& tab);
    // The open tab of `editor`, or null.
    ScriptTab* tabOf(const QTextEdit* editor);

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
    QAction* actionReopenTabs = nullptr;
    QAction* actionExit = nullptr;
    QAction* actionCut = nullptr;
    QAction* actionCopy = nullptr;
    QAction* actionPaste = nullptr;
    QAction* actionAbout = nullptr;
    QAction* actionRender = nullptr;
    QAction* actionResetView = nullptr;
    QAction* actionFitView = nullptr;
    QAction* actionFastDrawing = nullptr;
    QAction* actionVornicReference = nullptr;
    QAction* actionBuildWhileTyping = nullptr;
    QMenu* menuView = nullptr;
    QMenu* menuViews = nullptr;
    QMenu* menuWriteView = nullptr;
    QMenu* menuDeleteView = nullptr;
    // The entries of the saved views in those menus, made again when the file changes.
    QList<QAction*> savedViewActions;
    // Restarted by every change of the text; its end starts the build while typing.
    QTimer* liveBuildPause = nullptr;
    BackgroundBuild* liveBuild = nullptr;
    QPointer<QTextEdit> liveEditor;
    QAction* actionUndo = nullptr;
    QAction* actionRedo = nullptr;
    QAction* actionSelectAll = nullptr;
    QAction* actionFind = nullptr;
    QAction* actionReplace = nullptr;
    QAction* actionFindNext = nullptr;
    QAction* actionFindPrevious = nullptr;
    QAction* actionGoToLine = nullptr;
    QAction* actionToggleComment = nullptr;
    QAction* actionZoomIn = nullptr;
    QAction* actionZoomOut = nullptr;
    QAction* actionZoomReset = nullptr;
    QAction* actionPreferences = nullptr;
    EditorSettings editorSettings = EditorSettings::load();
    // The editors' stack and the find bar below it.
    QWidget* editorPane = nullptr;
    FindBar* findBar = nullptr;
    QAction* actionSeedGallery = nullptr;
    QPointer<Tesserin::Gui::SeedGallery> seedGallery; // made on first use
    Tesserin::Gui::EngineWidget* view = nullptr;
    Tesserin::Gui::FinalPicturePane* finalPicture = nullptr; // made on first use
    QTabBar* scriptTabBar = nullptr;
    ProgramVersion version;
    // The view's context menu; it has no parent and lives as long as the window.
    std::unique_ptr<QMenu> viewMenu;
    bool fullScreenOn = false;
    bool referenceShownBeforeFullScreen = false;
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
    std::unique_ptr<Tesserin::Gui::ListWidgetLogger> logger;
    BuildProgressDialog* activeProgress = nullptr;
    bool rehighlighting = false;
    // A tab is being reloaded from its file: not a change by the user.
    bool reloadingTab = false;
    QFileSystemWatcher* fileWatcher = nullptr;
    QSet<QString> changedOnDisk;
    QSet<QString> reportedMissing;
    bool askingAboutDisk = false;
    QMenu* menuRecentFiles = nullptr;
    QPointer<QTextBrowser> referenceBrowser;
    // The window itself received the press of the Escape key now being released.
    bool escapePressed = false;
    bool closeAfterBuild = false;
    std::unique_ptr<RecoveryStore> recovery;
    // The last write of the recovery file failed and was reported.
    bool recoveryWarned = false;
    // Counts the changes of texts, names and tabs, so that the recovery file is looked at
    // again only after one: a long script is not read out every few seconds for nothing.
    quint64 sessionChanges = 0;
    std::optional<quint64> keptChanges;
};

} // namespace Tesserin::Gui
