#pragma once
// Draws a scene in the current GL context the way the 3D view does.

#include "core/math/Float3.h"
#include "scene/Camera.h"
#include "scene/Scene.h"

namespace Tesserin::Headless {

void drawScene(const Scene::Scene& scene, const Scene::Camera& camera,
               const QuorvaneCore::Math::Float3& background);

} // namespace Tesserin::Headless
