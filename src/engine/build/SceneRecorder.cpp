/*
 * Turns the draw calls of a build into records added to a scene, with nothing rendered. Colour and
 * alpha are the shared state: each draw call puts the values set last into its record, so a setter
 * affects only what is drawn after it. The view setters bypass that state and overwrite one field
 * of the scene's view settings, so the last call wins. A build starts with begin, which drops the
 * previous content and resets colour and alpha.
 */
#include "SceneRecorder.h"

namespace Tesserin::Engine {

SceneRecorder::SceneRecorder(Scene::Scene* scene) : target(scene) {}

void SceneRecorder::begin() {
    target->clear();
    // The member starts out black, so a primitive drawn before begin would be recorded in black
    // instead of red.
    color = Float3(1.0f, 0.0f, 0.0f);
    alpha = 1.0;
}

// The primitive class is ignored here and in the other draw calls, so it leaves no trace in the
// scene.
void SceneRecorder::drawBox(const Float3& base, const Float3& dir1, const Float3& dir2,
                            const Float3& dir3, const QString& /*primitiveClass*/) {
    target->addBox({base, dir1, dir2, dir3, currentColor()});
}

void SceneRecorder::drawMesh(const Float3& startBase, const Float3& startDir1,
                             const Float3& startDir2, const Float3& endBase, const Float3& endDir1,
                             const Float3& endDir2, const QString& /*primitiveClass*/) {
    target->addMesh({startBase, startDir1, startDir2, endBase, endDir1, endDir2, currentColor()});
}

void SceneRecorder::drawGrid(const Float3& base, const Float3& dir1, const Float3& dir2,
                             const Float3& dir3, const QString& /*primitiveClass*/) {
    target->addGrid({base, dir1, dir2, dir3, currentColor()});
}

void SceneRecorder::drawLine(const Float3& from, const Float3& to,
                             const QString& /*primitiveClass*/) {
    target->addLine({from, to, currentColor()});
}

void SceneRecorder::drawDot(const Float3& position, const QString& /*primitiveClass*/) {
    target->addDot({position, currentColor()});
}

void SceneRecorder::drawSphere(const Float3& center, float radius,
                               const QString& /*primitiveClass*/) {
    target->addSphere({center, radius, currentColor()});
}

void SceneRecorder::setBackgroundColor(const Float3& rgb) {
    target->viewSettings().background = rgb;
}

void SceneRecorder::setTranslation(const Float3& v) {
    target->viewSettings().translation = v;
}

void SceneRecorder::setScale(double s) {
    target->viewSettings().scale = s;
}

void SceneRecorder::setRotation(Float4x4 m) {
    target->viewSettings().rotation = m;
}

void SceneRecorder::setPivot(const Float3& v) {
    target->viewSettings().pivot = v;
}

} // namespace Tesserin::Engine
