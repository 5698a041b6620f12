#include "MainWindow.h"

#include "BuildProgressDialog.h"
#include "FolderLookup.h"
#include "ListWidgetLogger.h"
#include "RecoveryStore.h"
#include "WindowDialogs.h"
#include "gui/editor/FindBar.h"
#include "gui/gallery/SeedGallery.h"
#include "gui/settings/ProgramSettings.h"
#include "gui/view/EngineWidget.h"

#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Tesserin::Base::Logging;

namespace Tesserin::Gui {

MainWindow::MainWindow() : dialogs(std::make_unique<WindowDialogs>()) {
    buildWindow();
}

MainWindow::~MainWindow() = default;

void MainWindow::setDialogs(std::unique_ptr<WindowDialogs> replacement) {
    dialogs = std::move(replacement);
}

void MainWindow::buildWindow() {
    errorMarkPos = -1;
    setFocusPolicy(Qt::StrongFocus);
    version = ProgramVersion(0, 8, 5, -1, QStringLiteral(" (\"Velloria\")"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);

    auto* splitter = new QSplitter(this);
    splitter->setObjectName("splitter");
    splitter->setOrientation(Qt::Horizontal);
    editorPane = new QWidget(splitter);
    auto* paneLayout = new QVBoxLayout(editorPane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setSpacing(0);
    editorStack = new QStackedWidget(editorPane);
    editorStack->setObjectName("editorStack");
    findBar = new FindBar(editorPane);
    paneLayout->addWidget(editorStack, 1);
    paneLayout->addWidget(findBar);
    view = new Tesserin::Gui::EngineWidget(splitter);
    view->setObjectName("view");
    scriptTabBar = new QTabBar(this);
    scriptTabBar->setObjectName("scriptTabBar");
    // A tab's close button asks as Close Tab does, about that tab.
    scriptTabBar->setTabsClosable(true);
    connect(scriptTabBar, &QTabBar::tabCloseRequested, this, [this](int index) {
        scriptTabBar->setCurrentIndex(index);
        closeTab();
    });

    // The tab bar runs above both the editors and the view.
    auto* frame = new QFrame(this);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setSpacing(0);
    frameLayout->setContentsMargins(4, 4, 4, 4);
    frameLayout->addWidget(scriptTabBar);
    frameLayout->addWidget(splitter);
    setCentralWidget(frame);
    splitter->setSizes({100, 400});

    buildFileWatch();
    buildActions();
    buildMenus();
    buildToolBars();
    buildStatusBar();

    openTab(QDir(examplesFolder()).absoluteFilePath("Default.vn"));
    // The tab bar's signal is connected only below, so the first tab is shown explicitly.
    tabChanged(0);

    // Everything logged before this point reaches the debugger channel only.
    buildLogDock();
    logInfo(tr("Welcome to Tesserin. A Quorvane Project."));
    logInfo(tr("Hold 'ALT' for speed draw."));
    logInfo(tr("Press 'Reset View' if the view disappears..."));
    logInfo(tr("Zoom by pressing both mouse buttons, holding SHIFT+left mouse button, or using "
               "scroll wheel."));
    logInfo(tr("Translate using right mouse button."));

    fullScreenOn = false;
    buildViewMenu();
    connect(scriptTabBar, &QTabBar::currentChanged, this, &MainWindow::tabChanged);
    // Only a switch to another tab changes what the gallery and the final picture show; edits
    // and saves refresh the tab too, and the gallery follows edits by itself.
    connect(scriptTabBar, &QTabBar::currentChanged, this, [this] {
        if (seedGallery)
            seedGallery->sourceChanged();
        tellFinalPictureItsBuild();
    });
    loadWindowSettings();
    buildRecovery();
}

void MainWindow::focusCurrentEditor() {
    raise();
    activateWindow();
    if (QTextEdit* editor = currentEditor())
        editor->setFocus(Qt::ActiveWindowFocusReason);
}

void MainWindow::buildStatusBar() {
    statusBar()->showMessage(tr("Ready"));
}

void MainWindow::buildLogDock() {
    logDock = new QDockWidget(this);
    logDock->setWindowTitle(tr("Log"));
    logDock->setObjectName("dockWidget");
    logDock->setAllowedAreas(Qt::BottomDockWidgetArea);
    auto* contents = new QWidget(logDock);
    contents->setObjectName("dockWidgetContents");
    auto* layout = new QVBoxLayout(contents);
    layout->setObjectName("vboxLayout1");
    layout->setContentsMargins(0, 0, 0, 0);
    logger = std::make_unique<ListWidgetLogger>(logDock);
    layout->addWidget(logger->listWidget());
    connect(logger->listWidget(), &QListWidget::itemClicked, this, &MainWindow::showLoggedError);
    logDock->setWidget(contents);
    addDockWidget(Qt::BottomDockWidgetArea, logDock);
}

void MainWindow::buildViewMenu() {
    viewMenu = std::make_unique<QMenu>();
    viewMenu->addAction(actionCopyCamera);
    viewMenu->addAction(actionFullScreen);
    viewMenu->addAction(actionSaveBitmap);
    viewMenu->addAction(actionResetView);
    viewMenu->addAction(actionFitView);
    view->setContextMenu(viewMenu.get());
}

void MainWindow::loadWindowSettings() {
    QSettings settings = programSettings();
    const QPoint pos = settings.value("pos", QPoint(200, 200)).toPoint();
    const QSize size = settings.value("size", QSize(1024, 800)).toSize();
    // Both values are the client area's: a frame position restored as the client's, or the
    // other way round, moves the window by the frame on every start.
    setGeometry(QRect(pos, size));
    if (auto* splitter = findChild<QSplitter*>("splitter"))
        splitter->restoreState(settings.value("splitter").toByteArray());
}

void MainWindow::storeWindowSettings() {
    QSettings settings = programSettings();
    // In full screen the window's own geometry is the screen's; keep the one to return to.
    const QRect client = fullScreenOn ? normalGeometry() : geometry();
    settings.setValue("pos", client.topLeft());
    settings.setValue("size", client.size());
    if (auto* splitter = findChild<QSplitter*>("splitter"))
        settings.setValue("splitter", splitter->saveState());
}

void MainWindow::toggleFullScreen() {
    if (!fullScreenOn) {
        showFullScreen();
        actionFullScreen->setChecked(true);
        fullScreenOn = true;
        scriptTabBar->hide();
        editorStack->hide();
        editorPane->hide();
        logDock->hide();
        menuBar()->hide();
        statusBar()->hide();
        if (auto* reference = findChild<QDockWidget*>("referenceDock")) {
            referenceShownBeforeFullScreen = reference->isVisible();
            reference->hide();
        }
        barFile->hide();
        barEdit->hide();
        barRender->hide();
    } else {
        showNormal();
        actionFullScreen->setChecked(false);
        fullScreenOn = false;
        editorPane->show();
        editorStack->show();
        logDock->show();
        menuBar()->show();
        statusBar()->show();
        if (auto* reference = findChild<QDockWidget*>("referenceDock"))
            reference->setVisible(referenceShownBeforeFullScreen);
        barFile->show();
        barEdit->show();
        barRender->show();
        scriptTabBar->show();
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
        escapePressed = true;
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
    // A held key repeats its release; only the real one toggles. A dialog that Escape
    // cancelled took the press, and its release then reaches this window: that one is not
    // ours.
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
        const bool ours = escapePressed;
        escapePressed = false;
        if (ours)
            toggleFullScreen();
        return;
    }
    event->ignore();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The seed box keeps the release of every key it was given, Escape included; in full
    // screen it is the only place left for the keyboard focus.
    const bool inSeedBox = watched == seedBox || watched == seedBox->findChild<QLineEdit*>();
    if (inSeedBox && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) {
            keyReleaseEvent(key);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The build is on the stack below us: cancel it, and close once it has ended.
    if (buildRunning()) {
        activeProgress->cancel();
        closeAfterBuild = true;
        event->ignore();
        return;
    }

    QStringList unsaved;
    for (const ScriptTab& tab : tabs)
        if (holdsUnsavedWork(tab))
            unsaved << displayName(tab.name);
    if (!unsaved.isEmpty()) {
        const QMessageBox::StandardButton answer =
            askToSave(tr("There are tabs with unsaved changes.\r\nContinue and lose changes?"),
                      tr("Modified: %1").arg(unsaved.join(", ")));
        // Saved, nothing is lost now; discarded, the changes are not offered again at the next
        // start. Either way the close goes on as one without changes.
        const bool goesOn =
            (answer == QMessageBox::Save && saveAllUnsaved()) || answer == QMessageBox::Discard;
        if (!goesOn) {
            event->ignore();
            return;
        }
    }
    event->accept();
    storeWindowSettings();
    endSession();
}

} // namespace Tesserin::Gui
