/*
 * Draws a scene with the fixed-function pipeline into whatever framebuffer the current context has
 * bound. Each call sets the light, material, clear colour and camera matrices itself, then draws
 * the objects in build order. It does not restore the GL state it changes.
 */
#include "SceneDrawing.h"

#include "core/glengine/SceneObjects.h"

#include <GL/gl.h>

#include <memory>

namespace Tesserin::Headless {

void drawScene(const Scene::Scene& scene, const Scene::Camera& camera,
               const QuorvaneCore::Math::Float3& background) {
    static const GLfloat ambient[4] = {0.4f, 0.4f, 0.4f, 1.0f};
    static const GLfloat diffuse[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    static const GLfloat specular[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    static const GLfloat position[4] = {-55.0f, -25.0f, 20.0f, 1.0f};
    static const GLfloat material[4] = {0.0f, 0.8f, 0.2f, 1.0f};
    glMatrixMode(GL_MODELVIEW);
    // GL transforms a light's position by the modelview matrix in force when it is set. With the
    // identity here, the light stays fixed relative to the eye however the camera turns.
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    // Normals are brought back to unit length after the modelview transform; otherwise scaling
    // would change the brightness.
    glEnable(GL_NORMALIZE);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, material);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_POLYGON_SMOOTH);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);

    // The view's 8-bit background channels, truncated.
    auto channel = [](float v) { return v > 0.0f ? (v >= 1.0f ? 255 : int(v * 255.0f)) : 0; };
    glClearColor(channel(background.x) / 255.0f, channel(background.y) / 255.0f,
                 channel(background.z) / 255.0f, 1.0f);
    const std::array<int, 4> viewport = camera.deviceViewport();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(camera.projection().data());
    // Modelview comes last, so it is the matrix mode in force while the objects draw.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(camera.modelView().data());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.forEachInBuildOrder([&](Scene::Kind kind, std::size_t index) {
        // Each object lives only for its own draw call.
        std::unique_ptr<QuorvaneCore::GLEngine::Object3D> object(
            QuorvaneCore::GLEngine::makeObject(scene, kind, index));
        object->draw();
    });
    glFinish();
}

} // namespace Tesserin::Headless
