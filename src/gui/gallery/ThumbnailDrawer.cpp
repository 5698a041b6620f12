/*
 * Renders a scene into a thumbnail's image, or leaves a message saying why there is none. The
 * first draw() makes the offscreen view and later ones share it until release() drops it. Built
 * without offscreen support, draw() only sets the message.
 */
#include "ThumbnailDrawer.h"

#include "scene/ViewSettings.h"

#ifdef TESSERIN_HAVE_OFFSCREEN
#include "gl/offscreen/OffscreenView.h"
#endif

#include <algorithm>

namespace Tesserin::Gui {

namespace {
// Enough to smooth the edges of small pictures; more costs the software renderer dearly.
constexpr int thumbnailSamples = 4;
} // namespace

#ifdef TESSERIN_HAVE_OFFSCREEN

ThumbnailDrawer::ThumbnailDrawer() = default;
ThumbnailDrawer::~ThumbnailDrawer() = default;

void ThumbnailDrawer::release() {
    view.reset();
}

void ThumbnailDrawer::draw(const Scene::Scene& scene, Scene::Camera camera, bool fitView,
                           Thumbnail& thumbnail) {
    if (!view && unavailable.isEmpty()) {
        view = Gl::Offscreen::OffscreenView::create(unavailable);
        // The reason must not stay empty, or every later draw() would try to make the view again.
        if (!view && unavailable.isEmpty())
            unavailable = QStringLiteral("no offscreen OpenGL");
    }
    if (!view) {
        thumbnail.message = unavailable;
        return;
    }
    const Scene::ViewSettings& settings = scene.viewSettings();
    // The script's camera settings go on first, so that the fit works from the camera they give.
    camera = Scene::withScriptCamera(camera, settings);
    if (fitView)
        camera.fitToBounds(scene.bounds());
    QString error;
    // A view that allows 2 samples gets 2; one that allows 16 gets 4.
    thumbnail.image = view->render(scene, camera, settings.background,
                                   std::min(thumbnailSamples, view->mostSamples()), error);
    if (thumbnail.image.isNull())
        thumbnail.message = error;
}

#else

ThumbnailDrawer::ThumbnailDrawer() = default;
ThumbnailDrawer::~ThumbnailDrawer() = default;

void ThumbnailDrawer::release() {}

void ThumbnailDrawer::draw(const Scene::Scene&, Scene::Camera, bool, Thumbnail& thumbnail) {
    thumbnail.message = QStringLiteral("this build draws no offscreen pictures");
}

#endif

} // namespace Tesserin::Gui
