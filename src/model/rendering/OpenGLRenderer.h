#pragma once
// OpenGLRenderer: fills the 3D view during a build. Every primitive becomes one scene object
// owned by the view; the script's camera and background settings go straight to the view.

#include "Renderer.h"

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

    void setColor(const Float3& rgb) override { color = rgb; }
    void setBackgroundColor(const Float3& rgb) override;
    void setAlpha(double a) override { alpha = a; }

    // These overwrite the view's camera and ask for no redraw: end() does.
    void setTranslation(const Float3& v) override;
    void setScale(double s) override;
    void setRotation(Float4x4 m) override;
    void setPivot(const Float3& v) override;

private:
    template <typename T> void add(T* object);

    QuorvaneCore::GLEngine::EngineWidget* view;
    Float3 color{0.0f, 0.0f, 0.0f};
    double alpha = 1.0;
};

} // namespace Tesserin::Model::Rendering
