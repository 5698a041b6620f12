#pragma once
// OpenGLRenderer: fills the 3D view during a build. It is the headless SceneRenderer filling
// the view's retained scene, plus what the window needs: the script's camera and background
// settings go straight to the view too, and the end of the build uploads and redraws.

#include "SceneRenderer.h"

namespace QuorvaneCore::GLEngine {
class EngineWidget;
}

namespace Tesserin::Model::Rendering {

class OpenGLRenderer : public SceneRenderer {
public:
    // The view is not owned and must outlive the renderer.
    explicit OpenGLRenderer(QuorvaneCore::GLEngine::EngineWidget* view);

    // Empties the view and gives it a black background; the camera stays.
    void begin() override;
    // Logs the object count and asks the view for a redraw.
    void end() override;

    void setBackgroundColor(const Float3& rgb) override;
    // These overwrite the view's camera and ask for no redraw: end() does.
    void setTranslation(const Float3& v) override;
    void setScale(double s) override;
    void setRotation(Float4x4 m) override;
    void setPivot(const Float3& v) override;

private:
    QuorvaneCore::GLEngine::EngineWidget* view;
};

} // namespace Tesserin::Model::Rendering
