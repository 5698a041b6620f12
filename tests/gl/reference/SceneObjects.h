#pragma once
// The scene object that draws one primitive of a retained scene.

#include "Object3D.h"
#include "scene/Scene.h"

#include <cstddef>

namespace Tesserin::Gl {

// A new object (the caller owns it) for primitive `index` of `kind` in `scene`, with its
// geometry and colour.
Object3D* makeObject(const Tesserin::Scene::Scene& scene, Tesserin::Scene::Kind kind,
                     std::size_t index);

} // namespace Tesserin::Gl
