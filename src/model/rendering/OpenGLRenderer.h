#pragma once
// OpenGLRenderer: fills the 3D view during a build. Every primitive goes into the view's
// retained scene (and becomes the scene object that draws it); the script's camera and
// background settings go straight to the view, and into the scene's view settings.

#include "Renderer.h"
#include "SceneRenderer.h"

namespace QuorvaneCore::GLEngine {
class EngineWidget;
}

namespace Tesserin::Model::Rendering {

class OpenGLRenderer : public Renderer {
public:
    // The view is not owned and must outlive the renderer.
    explicit OpenGLRenderer(QuorvaneCore::GLEngine::EngineWidget* view);

    // Empties the view and gives it a black background; the camera stays.
    void begin() override;
    // Logs the object count and asks the view for a redraw.
    void end() override;

    void drawBox(const Float3& base, const Float3& dir1, const Float3& dir2, const Float3& dir3,
                 const QString& primitiveClass) override;
    void drawMesh(const Float3& startBase, const Float3& startDir1, const Float3& startDir2,
                  const Float3& endBase, const Float3& endDir1, const Float3& endDir2,
                  const QString& primitiveClass) override;
    void drawGrid(const Float3& base, const Float3& dir1, const Float3& dir2, const Float3& dir3,
                  const QString& primitiveClass) override;
    void drawLine(const Float3& from, const Float3& to, const QString& primitiveClass) override;
    void drawDot(const Float3& position, const QString& primitiveClass) override;
    void drawSphere(const Float3& center, float radius, const QString& primitiveClass) override;

    void setColor(const Float3& rgb) override { sceneFill.setColor(rgb); }
    void setBackgroundColor(const Float3& rgb) override;
    void setAlpha(double a) override { sceneFill.setAlpha(a); }

    // These overwrite the view's camera and ask for no redraw: end() does.
    void setTranslation(const Float3& v) override;
    void setScale(double s) override;
    void setRotation(Float4x4 m) override;
    void setPivot(const Float3& v) override;

private:
    QuorvaneCore::GLEngine::EngineWidget* view;
    SceneRenderer sceneFill;
};

} // namespace Tesserin::Model::Rendering
