#pragma once
// ViewSceneRecorder: fills the 3D view during a build. It is the headless SceneRecorder filling
// the view's retained scene, plus what the window needs: the script's camera and background
// settings go straight to the view too, and the end of the build uploads and redraws.

#include "engine/build/SceneRecorder.h"

#include <memory>

namespace Tesserin::Gui {
class EngineWidget;
}

namespace Tesserin::Gui {

class ViewSceneRecorder : public Engine::SceneRecorder {
public:
    // The view is not owned and must outlive the renderer.
    explicit ViewSceneRecorder(Tesserin::Gui::EngineWidget* view);
    // Fills `fresh` instead, and leaves the view as it is until end(), which shows the new
    // scene with its background and camera: a build that fails keeps the last picture.
    ViewSceneRecorder(Tesserin::Gui::EngineWidget* view, std::shared_ptr<Scene::Scene> fresh);

    // Empties the view and gives it a black background; the camera stays.
    void begin() override;
    // Logs the object count and asks the view for a redraw.
    void end() override;

    // Puts a scene built elsewhere in the view, as end() does with the fresh one: its
    // background and script camera too, uploaded and redrawn.
    static void showBuilt(Tesserin::Gui::EngineWidget* view,
                          const std::shared_ptr<Scene::Scene>& built);

    void setBackgroundColor(const Float3& rgb) override;
    // These overwrite the view's camera and ask for no redraw: end() does.
    void setTranslation(const Float3& v) override;
    void setScale(double s) override;
    void setRotation(Float4x4 m) override;
    void setPivot(const Float3& v) override;

private:
    // The script's camera settings so far, on the view's camera.
    void followScriptCamera();

    Tesserin::Gui::EngineWidget* view;
    // The scene the view gets at end(); null when the build fills the view's own scene.
    std::shared_ptr<Scene::Scene> fresh;
};

} // namespace Tesserin::Gui
