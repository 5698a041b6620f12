#pragma once
// SceneRecorder: fills a retained scene during a build, headless. Every primitive becomes a
// record with the current colour and alpha; the script's background and camera settings go
// into the scene's view settings, for whoever draws the scene to apply.

#include "BuildSink.h"

#include "scene/Scene.h"

namespace Tesserin::Engine {

class SceneRecorder : public BuildSink {
public:
    // The scene is not owned and must outlive the renderer.
    explicit SceneRecorder(Scene::Scene* scene);

    // Empties the scene (view settings too); colour opaque red.
    void begin() override;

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

    void setTranslation(const Float3& v) override;
    void setScale(double s) override;
    void setRotation(Float4x4 m) override;
    void setPivot(const Float3& v) override;

    Scene::Scene& scene() const { return *target; }

private:
    Scene::Rgba currentColor() const { return {color.x, color.y, color.z, float(alpha)}; }

    Scene::Scene* target;
    Float3 color{0.0f, 0.0f, 0.0f};
    double alpha = 1.0;
};

} // namespace Tesserin::Engine
