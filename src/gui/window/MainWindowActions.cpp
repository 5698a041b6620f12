// The window's actions, menus and toolbars.

#include "MainWindow.h"

#include "MeshExportChoices.h"
#include "gui/view/EngineWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QToolBar>

namespace Tesserin::Gui {

namespace {

// One row of the action table; empty texts mean none.
struct ActionRow {
    // Address of the window's field that receives the new action: buildActions stores the pointer
    // through it, so the field stays null until the loop has handled its row.
    QAction** member;
    // Not passed through tr, unlike the other texts, so a lookup by object name works in each
    // language.
    const char* objectName;
    QString text;
    QString icon;
    // Key text such as "Ctrl+Shift+Z", which the QKeySequence constructor parses. It passes
    // through tr, so a translation can change the keys.
    QString shortcut;
    QString statusTip;
};

} // namespace

// Creates the actions from a table, then connects them, then hands over to the helpers that build
// on them. It has to run before buildMenus and buildToolBars, which add the same QAction objects
// through the fields filled here. actionBuildWhileTyping has no row, yet buildMenus adds it as
// well, so it too must exist by then.
void MainWindow::buildActions() {
    // A row only creates an action; what it does comes from a connection, below or in a helper.
    // Shortcuts must stay unique within the window, because Qt treats a key shared by two active
    // actions as ambiguous and triggers neither. Ctrl+F belongs to full screen, for instance, so
    // Find has Ctrl+Shift+F, and F7 is given out in buildMenus.
    const QList<ActionRow> rows = {
        {&actionFullScreen, "actionFullScreen", tr("F&ullscreen"), {}, tr("Ctrl+F"), {}},
        {&actionCopyCamera,
         "actionCopyCamera",
         tr("&Copy Camera settings to Vornic Window"),
         {},
         {},
         {}},
        {&actionSaveBitmap, "actionSaveBitmap", tr("&Save as bitmap..."), {}, {}, {}},
        {&actionNew, "actionNew", tr("&New"), ":/images/new.png", tr("Ctrl+N"),
         tr("Create a new file")},
        {&actionOpen, "actionOpen", tr("&Open..."), ":/images/open.png", tr("Ctrl+O"),
         tr("Open an existing file")},
        {&actionSave, "actionSave", tr("&Save"), ":/images/save.png", tr("Ctrl+S"),
         tr("Save the script to disk")},
        {&actionSaveAs,
         "actionSaveAs",
         tr("Save &As..."),
         ":/images/filesaveas.png",
         {},
         tr("Save the script under a new name")},
        {&actionCloseTab, "actionCloseTab", tr("&Close Tab"), ":/images/fileclose.png",
         tr("Ctrl+W"), tr("Close this tab")},
        {&actionReopenTabs,
         "actionReopenTabs",
         tr("Reopen &Tabs at Start"),
         {},
         {},
         tr("Open the tabs of the last run when Tesserin starts")},
        {&actionExit, "actionExit", tr("E&xit Application"), ":/images/exit.png", tr("Ctrl+Q"),
         tr("Exit the application")},
        {&actionCut, "actionCut", tr("Cu&t"), ":/images/cut.png", tr("Ctrl+X"),
         tr("Cut the current selection's contents to the clipboard")},
        {&actionCopy, "actionCopy", tr("&Copy"), ":/images/copy.png", tr("Ctrl+C"),
         tr("Copy the current selection's contents to the clipboard")},
        {&actionPaste, "actionPaste", tr("&Paste"), ":/images/paste.png", tr("Ctrl+V"),
         tr("Paste the clipboard's contents into the current selection")},
        {&actionRender, "actionRender", tr("&Render"), ":/images/render.png", tr("F5"),
         tr("Render the current ruleset")},
        {&actionResetView, "actionResetView", tr("Reset View"), {}, {}, tr("Resets the viewport")},
        {&actionFitView,
         "actionFitView",
         tr("&Fit View"),
         {},
         tr("Ctrl+0"),
         tr("Frames the whole structure without turning it")},
        {&actionSeedGallery,
         "actionSeedGallery",
         tr("Seed gallery"),
         {},
         tr("F6"),
         tr("Shows thumbnails of the script for a page of seeds")},
        {&actionFastDrawing,
         "actionFastDrawing",
         tr("Fast drawing while moving"),
         {},
         {},
         tr("Draws wire boxes while a large structure is dragged")},
        {&actionVornicReference, "actionVornicReference", tr("Vornic &Reference"),
         ":/images/documentinfo.png", tr("F1"), tr("Show the description of the Vornic language")},
        {&actionAbout,
         "actionAbout",
         tr("&About"),
         ":/images/documentinfo.png",
         {},
         tr("Show the About box")},
        {&actionHomePage,
         "actionHomePage",
         tr("&Project Homepage (web link)"),
         ":/images/agt_internet.png",
         {},
         tr("Open the SourceForge project page in a browser.")},
        {&actionReference,
         "actionReference",
         tr("&Tesserin Reference (web link)"),
         ":/images/agt_internet.png",
         {},
         tr("Open a Tesserin reference web page in a browser.")},
        {&actionGallery,
         "actionGallery",
         tr("&Flickr Tesserin Group (web link)"),
         ":/images/agt_internet.png",
         {},
         tr("Opens the main Flickr group for Tesserin creations.")},
        {&actionUndo, "actionUndo", tr("&Undo"), {}, tr("Ctrl+Z"), tr("Undo the last change")},
        {&actionRedo, "actionRedo", tr("&Redo"), {}, tr("Ctrl+Shift+Z"), tr("Redo the change")},
        {&actionSelectAll, "actionSelectAll", tr("Select &All"), {}, tr("Ctrl+A"), {}},
        {&actionFind, "actionFind", tr("&Find..."), {}, tr("Ctrl+Shift+F"), tr("Find text")},
        {&actionReplace,
         "actionReplace",
         tr("R&eplace..."),
         {},
         tr("Ctrl+H"),
         tr("Find and replace text")},
        {&actionFindNext, "actionFindNext", tr("Find &Next"), {}, tr("F3"), {}},
        {&actionFindPrevious, "actionFindPrevious", tr("Find Pre&vious"), {}, tr("Shift+F3"), {}},
        {&actionGoToLine, "actionGoToLine", tr("&Go to Line..."), {}, tr("Ctrl+L"), {}},
        {&actionToggleComment,
         "actionToggleComment",
         tr("Toggle Co&mment"),
         {},
         tr("Ctrl+/"),
         tr("Turn the selected lines into comments, or back")},
        {&actionZoomIn, "actionZoomIn", tr("Zoom &In"), {}, tr("Ctrl++"), {}},
        {&actionZoomOut, "actionZoomOut", tr("Zoom &Out"), {}, tr("Ctrl+-"), {}},
        {&actionZoomReset, "actionZoomReset", tr("Reset &Zoom"), {}, {}, {}},
        {&actionPreferences, "actionPreferences", tr("Preference&s..."), {}, {}, {}},
    };
    // Empty texts leave the action's defaults alone. The row of actionSelectAll, for example, has
    // only a shortcut, so its icon and status tip are not set, while actionZoomReset gets nothing
    // beyond its text and object name.
    for (const ActionRow& row : rows) {
        // The window is the parent and deletes the action; the fields, menus and toolbars only
        // refer to it.
        auto* action = new QAction(row.text, this);
        action->setObjectName(row.objectName);
        if (!row.icon.isEmpty())
            action->setIcon(QIcon(row.icon));
        if (!row.shortcut.isEmpty())
            action->setShortcut(QKeySequence(row.shortcut));
        if (!row.statusTip.isEmpty())
            action->setStatusTip(row.statusTip);
        *row.member = action;
    }

    // The check mark is connected through triggered, which fires when the user activates the
    // action but not on setChecked. Code can therefore correct the mark without switching full
    // screen again.
    actionFullScreen->setCheckable(true);
    connect(actionFullScreen, &QAction::triggered, this, &MainWindow::toggleFullScreen);
    connect(actionCopyCamera, &QAction::triggered, this, &MainWindow::insertCameraSettings);
    connect(actionSaveBitmap, &QAction::triggered, this, &MainWindow::makeScreenshot);
    connect(actionNew, &QAction::triggered, this, &MainWindow::newFile);
    connect(actionOpen, &QAction::triggered, this, &MainWindow::open);
    // The signal ignores the bool that save and saveAs return; callers that need to know whether
    // the file was written have to call them directly.
    connect(actionSave, &QAction::triggered, this, &MainWindow::save);
    connect(actionSaveAs, &QAction::triggered, this, &MainWindow::saveAs);
    connect(actionCloseTab, &QAction::triggered, this, &MainWindow::closeTab);
    // Needs actionReopenTabs, so it can only come after the loop.
    connectReopenTabsAction();
    // Exit goes through QWidget::close and so through closeEvent, the same path as the window's
    // own close button.
    connect(actionExit, &QAction::triggered, this, &QWidget::close);
    connect(actionRender, &QAction::triggered, this, &MainWindow::render);
    connect(actionResetView, &QAction::triggered, this, &MainWindow::resetView);
    connect(actionFitView, &QAction::triggered, this, &MainWindow::fitView);
    connect(actionSeedGallery, &QAction::triggered, this, &MainWindow::toggleSeedGallery);
    actionFastDrawing->setCheckable(true);
    // Set before the connection is made: toggled also fires on setChecked, so in the other order
    // this line would already call into the view. The view is thus not told of this starting value
    // here.
    actionFastDrawing->setChecked(true);
    // The lambda reads the view field when the action is toggled, not when it is connected, so the
    // view may be created later than this line but must exist before the first toggle.
    connect(actionFastDrawing, &QAction::toggled, this,
            [this](bool on) { view->setFastDrawingWhileMoving(on); });
    connect(actionAbout, &QAction::triggered, this, &MainWindow::about);
    connect(actionVornicReference, &QAction::triggered, this, &MainWindow::showReference);
    connect(actionHomePage, &QAction::triggered, this, &MainWindow::launchSfHome);
    connect(actionReference, &QAction::triggered, this, &MainWindow::launchReferenceHome);
    connect(actionGallery, &QAction::triggered, this, &MainWindow::launchGallery);

    // Without a selection there is nothing to cut or copy, so both start disabled. This comes
    // before buildEditActions, so that any state set there is not overwritten. Paste does not
    // depend on a selection and stays enabled.
    actionCut->setEnabled(false);
    actionCopy->setEnabled(false);
    buildEditActions();
    buildLivePreview();
    // Undo, Redo, Select All, the find, comment and zoom actions and Preferences have rows in the
    // table but no connection above; they are this helper's part.
    buildEditorAids();
    // Full screen hides the menus and toolbars, and with them their shortcuts: the window
    // holds every action that has one, so that each keeps working there.
    for (QAction* action : {actionNew, actionOpen, actionSave, actionCloseTab, actionExit,
                            actionCut, actionCopy, actionPaste, actionRender, actionFullScreen,
                            actionVornicReference, actionFitView, actionSeedGallery})
        addAction(action);
}

// Entries appear in the order of these calls. Menus and toolbars share one QAction per command, so
// disabling or checking it shows in both places at once.
void MainWindow::buildMenus() {
    menuFile = menuBar()->addMenu(tr("&File"));
    menuFile->addAction(actionNew);
    menuFile->addAction(actionOpen);
    // Must come before the next line, which adds the menu through the menuRecentFiles field.
    buildRecentFilesMenu();
    menuFile->addMenu(menuRecentFiles);
    menuFile->addAction(actionSave);
    menuFile->addAction(actionSaveAs);
    // This action has no field in the window, so its object name is the way to find it again.
    menuFile->addAction(tr("Export mesh..."), this, &MainWindow::exportMesh)
        ->setObjectName("actionExportMesh");
    // QMenu::addMenu does not take ownership of a menu passed to it, so the menu needs an owner
    // elsewhere; the window is handed over for this.
    menuFile->addMenu(makeMeshUpAxisMenu(this));
    menuFile->addAction(makeMeshInstancingAction(this));
    menuFile->addSeparator();
    menuFile->addAction(actionReopenTabs);
    menuFile->addAction(actionCloseTab);
    menuFile->addAction(actionExit);

    menuEdit = menuBar()->addMenu(tr("&Edit"));
    menuEdit->addAction(actionCut);
    menuEdit->addAction(actionCopy);
    menuEdit->addAction(actionPaste);
    menuEdit->addAction(actionSelectAll);
    // Inserted before Cut after the fact, and the separator then goes between them: the menu reads
    // Undo, Redo, separator, Cut, Copy, Paste, Select All. Swapping the two calls would put the
    // separator above Undo.
    menuEdit->insertActions(actionCut, {actionUndo, actionRedo});
    menuEdit->insertSeparator(actionCut);
    menuEdit->addSeparator();
    menuEdit->addActions({actionFind, actionReplace, actionFindNext, actionFindPrevious,
                          actionGoToLine, actionToggleComment});
    menuEdit->addSeparator();
    menuEdit->addActions({actionZoomIn, actionZoomOut, actionZoomReset});
    menuEdit->addSeparator();
    menuEdit->addAction(actionPreferences);

    menuRender = menuBar()->addMenu(tr("&Render"));
    menuRender->addAction(actionRender);
    menuRender->addAction(actionBuildWhileTyping);
    // Needs menuRender to be set, and its place here puts the template submenus between the build
    // commands and the view commands.
    buildTemplateMenus();
    menuRender->addSeparator();
    menuRender->addAction(actionFitView);
    menuRender->addAction(actionFastDrawing);
    menuRender->addSeparator();
    menuRender->addAction(actionFullScreen);
    menuRender->addAction(actionSaveBitmap);
    menuRender->addAction(actionCopyCamera);
    // This local hides the field of the same name, which is the picture pane: within this function
    // finalPicture means the menu action.
    QAction* finalPicture =
        menuRender->addAction(tr("Final picture"), this, &MainWindow::showFinalPicture);
    finalPicture->setObjectName("actionFinalPicture");
    // Near F5's Render (F6 is the seed gallery): the picture of what was just built.
    finalPicture->setShortcut(QKeySequence(tr("F7")));

    // menuView must be set before the separator is added to it below. The gallery entry is
    // appended at the end of the menu, so it has to be added before that separator and the
    // reference entry.
    buildViewsMenu();
    addSeedGalleryToViewMenu();
    menuView->addSeparator();
    // Building the menu also creates the reference pane, since the entry is the action that this
    // call returns.
    menuView->addAction(buildReferenceDock());

    menuBar()->addSeparator();
    buildExamplesMenu(menuBar()->addMenu(tr("&Examples")));

    menuHelp = menuBar()->addMenu(tr("&Help"));
    menuHelp->addAction(actionVornicReference);
    menuHelp->addAction(actionAbout);
    menuHelp->addSeparator();
    menuHelp->addAction(actionHomePage);
    menuHelp->addAction(actionReference);
    menuHelp->addAction(actionGallery);
}

// Needs the actions of buildActions, and creates the seed box and the auto increment box, whose
// fields are null until then. The toolbars line up in the order they are added.
void MainWindow::buildToolBars() {
    barFile = addToolBar(tr("File"));
    // QMainWindow's saveState and restoreState recognise a toolbar by its object name, so renaming
    // one loses its stored position.
    barFile->setObjectName("barFile");
    barFile->addAction(actionNew);
    barFile->addAction(actionOpen);
    barFile->addAction(actionSave);

    barEdit = addToolBar(tr("Edit"));
    barEdit->setObjectName("barEdit");
    barEdit->addAction(actionCut);
    barEdit->addAction(actionCopy);
    barEdit->addAction(actionPaste);

    barRandom = addToolBar(tr("Random"));
    barRandom->setObjectName("barRandom");
    barRandom->addWidget(new QLabel(tr("Seed:"), barRandom));
    seedBox = new QSpinBox(barRandom);
    seedBox->setObjectName("seedBox");
    // The spin box clamps values set by code to this range: 0 becomes 1 and 40000 becomes 32768.
    seedBox->setRange(1, 32768);
    seedBox->setValue(1);
    barRandom->addWidget(seedBox);
    // A filter sees only the events of the object it is installed on. The spin box's text field is
    // a child widget with events of its own, so both get the window's eventFilter; the check
    // covers a spin box in which no such child is found.
    seedBox->installEventFilter(this);
    if (auto* seedText = seedBox->findChild<QLineEdit*>())
        seedText->installEventFilter(this);
    autoIncrementBox = new QCheckBox(tr("Auto Increment"), barRandom);
    autoIncrementBox->setObjectName("autoIncrementBox");
    autoIncrementBox->setChecked(true);
    barRandom->addWidget(autoIncrementBox);
    // Only now, so that the start-up values leave auto increment on.
    connect(seedBox, &QSpinBox::valueChanged, this, &MainWindow::seedChanged);

    // Added last, so rendering sits after the seed controls. Its Render button is the same action
    // as the menu entry and F5.
    barRender = addToolBar(tr("Render"));
    barRender->setObjectName("barRender");
    barRender->addAction(actionRender);
    barRender->addAction(actionResetView);
}

} // namespace Tesserin::Gui
