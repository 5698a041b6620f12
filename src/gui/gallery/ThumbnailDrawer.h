#pragma once
// ThumbnailDrawer: draws built scenes into thumbnails on the thread it lives in, through an
// offscreen OpenGL context made there on first use and kept for later runs.

#include "Thumbnail.h"

#include "scene/Camera.h"
#include "scene/Scene.h"

#include <QObject>

#include <memory>

namespace Tesserin::Gl::Offscreen {
class OffscreenView;
}

namespace Tesserin::Gui {

class ThumbnailDrawer : public QObject {
public:
    ThumbnailDrawer();
    ~ThumbnailDrawer() override;

    // Draws `scene` into `thumbnail` through `camera` (with the scene's own camera settings
    // on top, and framed whole if `fitView`); a thumbnail that cannot be drawn gets the reason
    // as its message and no picture.
    void draw(const Scene::Scene& scene, Scene::Camera camera, bool fitView, Thumbnail& thumbnail);
    // Lets go of the OpenGL context; on the drawer's thread, which made it current.
    void release();

private:
    std::unique_ptr<Gl::Offscreen::OffscreenView> view;
    QString unavailable; // why there is no view, once making one failed
};

} // namespace Tesserin::Gui
