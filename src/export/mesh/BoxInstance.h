#pragma once
// A box's placement as the translation, rotation and scale of one unit box, for formats that
// draw many copies of one mesh (glTF's GPU instancing). Only placements of exactly that form
// qualify: edges at right angles, none of length zero, not mirrored (a positive scale with a
// rotation cannot mirror).

#include "SceneSurfaces.h"

#include "scene/Records.h"

#include <array>
#include <optional>

namespace Tesserin::Export::Mesh {

struct BoxInstance {
    Float3 translation;
    std::array<float, 4> rotation; // unit quaternion x, y, z, w
    Float3 scale;
};

// The box (in the file's axes) as the unit box [0, 1]^3 scaled, rotated and then moved, or
// none when its edges are sheared, mirrored, of length zero or not finite.
std::optional<BoxInstance> boxInstance(const Scene::BoxRecord& box, UpAxis up);

} // namespace Tesserin::Export::Mesh
