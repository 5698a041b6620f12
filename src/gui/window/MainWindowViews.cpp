// The View menu: cameras saved by name for each script file, and the named directions.

#include "MainWindow.h"

#include "SavedViews.h"
#include "WindowDialogs.h"
#include "base/logging/Logging.h"
#include "gui/view/EngineWidget.h"
#include "scene/ViewPresets.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>

#include <utility>

using namespace Tesserin::Base::Logging;

namespace Tesserin::Gui {

// Builds a menu with two kinds of entries: fixed directions, made once, and saved views, made anew
// by refreshSavedViews. The saved entries follow the current tab's file, so they are refreshed
// when the tab changes, when one of the submenus opens and after a view is stored or removed. Each
// saved view appears three times, to show it, write it into the script or delete it. A tab without
// a file has no saved views.
void MainWindow::buildViewsMenu() {
    menuView = menuBar()->addMenu(tr("&View"));
    menuView->setObjectName("menuView");
    menuView->addAction(tr("Save view..."), this, &MainWindow::saveView)
        ->setObjectName("actionSaveView");
    menuViews = menuView->addMenu(tr("Views"));
    menuViews->setObjectName("menuViews");
    menuWriteView = menuView->addMenu(tr("Write view into script"));
    menuWriteView->setObjectName("menuWriteView");
    menuDeleteView = menuView->addMenu(tr("Delete view"));
    menuDeleteView->setObjectName("menuDeleteView");

    // The directions of the command line's --view, Ctrl+1 to Ctrl+7 beside Fit View's Ctrl+0.
    const QStringList names = Scene::viewNames();
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        QAction* action = menuViews->addAction(name.left(1).toUpper() + name.mid(1), this,
                                               [this, name] { showViewDirection(name); });
        action->setObjectName("actionView_" + name);
        // The key codes of the digits follow one another, so the entry at i = 0 gets Ctrl+1 and
        // the one at i = 2 gets Ctrl+3. The order of the names thus fixes the shortcuts.
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
        // Kept by the window, so that the shortcuts work in full screen too.
        addAction(action);
    }
    menuViews->addSeparator();

    for (QMenu* menu : {menuViews, menuWriteView, menuDeleteView})
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::refreshSavedViews);
    connect(scriptTabBar, &QTabBar::currentChanged, this, &MainWindow::refreshSavedViews);
    refreshSavedViews();
}

// Empty when no tab is open or the tab has no file yet; its displayed name, such as "Unnamed",
// must not serve as a key for stored views.
QString MainWindow::currentScriptFile() const {
    const int index = scriptTabBar->currentIndex();
    if (index < 0 || index >= tabs.size() || !tabs[index].hasFile)
        return {};
    return tabs[index].name;
}

void MainWindow::refreshSavedViews() {
    // Also reached from one of these entries: each goes once its signal has been handled.
    for (QAction* entry : std::as_const(savedViewActions)) {
        // An entry sits in just one of the three menus; removing it from the others does nothing,
        // so its menu need not be recorded.
        for (QMenu* menu : {menuViews, menuWriteView, menuDeleteView})
            menu->removeAction(entry);
        entry->deleteLater();
    }
    savedViewActions.clear();
    const QString file = currentScriptFile();
    const QList<SavedViews::View> views =
        file.isEmpty() ? QList<SavedViews::View>() : SavedViews::load(file);
    for (const SavedViews::View& saved : views) {
        // The handlers run long after this loop and its list are gone, so they capture copies of
        // the camera and name, not references.
        const Scene::Camera camera = saved.camera;
        const QString name = saved.name;
        savedViewActions << menuViews->addAction(name, this, [this, camera] {
            // The view keeps its own projection and viewport.
            view->setTranslation(camera.translation);
            view->setScale(camera.scale);
            view->setRotation(camera.rotation);
            view->setPivot(camera.pivot);
            view->requestRedraw();
        });
        savedViewActions << menuWriteView->addAction(
            name, this, [this, camera] { writeCameraIntoScript(camera); });
        // The file is captured too, so the view is removed from the script it was listed for.
        savedViewActions << menuDeleteView->addAction(name, this, [this, file, name] {
            SavedViews::remove(file, name);
            refreshSavedViews();
        });
    }
    // The Views menu stays enabled without saved views, because it also holds the fixed
    // directions.
    menuWriteView->setEnabled(!views.isEmpty());
    menuDeleteView->setEnabled(!views.isEmpty());
}

void MainWindow::saveView() {
    if (!requireOpenTab())
        return;
    const QString file = currentScriptFile();
    if (file.isEmpty()) {
        logWarning(tr("Views are kept with the script's file: save the script first."));
        return;
    }
    // Trims the ends and joins runs of spaces, so "  top   left " becomes "top left". A cancelled
    // dialog or a name of blanks only ends up empty and stores nothing.
    const QString name =
        dialogs->textLine(this, tr("Save view"), tr("Name of the view:")).simplified();
    if (name.isEmpty())
        return;
    SavedViews::store(file, name, view->camera());
    refreshSavedViews();
    logInfo(tr("Saved the view '%1'; View > Views shows it again.").arg(name));
}

// A name that has no rotation leaves the view untouched.
void MainWindow::showViewDirection(const QString& name) {
    const std::optional<Base::Math::Float4x4> rotation = Scene::viewRotation(name);
    if (!rotation)
        return;
    view->setRotation(*rotation);
    // Turned to the side, then framed whole from there.
    view->fitView();
    view->requestRedraw();
}

} // namespace Tesserin::Gui
