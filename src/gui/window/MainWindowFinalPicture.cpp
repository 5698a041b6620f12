// Render → Final picture: the view's scene through the view's camera, at the view's size
// and on its background, traced in a pane of its own that follows the view's changes.
// Choosing it again starts over with the view as it is then.

#include "MainWindow.h"

#include "gui/view/EngineWidget.h"
#include "gui/view/FinalPicturePane.h"

#include <QTabBar>

namespace Tesserin::Gui {

void MainWindow::showFinalPicture() {
    if (!finalPicture)
        finalPicture = new FinalPicturePane(this);
    tellFinalPictureItsBuild();
    finalPicture->follow(view);
    finalPicture->resize(finalPicture->sizeFor(view->size()));
    finalPicture->show();
    finalPicture->raise();
}

void MainWindow::tellFinalPictureItsBuild() {
    if (!finalPicture)
        return;
    const int shownTab = scriptTabBar->currentIndex();
    std::optional<Export::Picture::PictureBuild> build;
    if (shownTab >= 0 && shownTab < tabs.size() && tabs[shownTab].source)
        build = Export::Picture::PictureBuild{tabs[shownTab].source->script,
                                              tabs[shownTab].source->seed};
    finalPicture->setBuild(build);
}

} // namespace Tesserin::Gui
