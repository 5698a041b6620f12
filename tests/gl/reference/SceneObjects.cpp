/*
 * Turns one record of a scene into the drawing object of its kind: the record's geometry goes to
 * the constructor, then its colour is set before the object is returned.
 */
#include "SceneObjects.h"

#include "Box.h"
#include "Dot.h"
#include "Grid.h"
#include "Line.h"
#include "Mesh.h"
#include "Sphere.h"

namespace Tesserin::Gl {

namespace {

// Hands its argument back, so a case can build, colour and return in one expression.
Object3D* coloured(Object3D* object, const Tesserin::Scene::Rgba& c) {
    object->setColor(Float3(c[0], c[1], c[2]), c[3]);
    return object;
}

} // namespace

// `index` counts within the list of that `kind`, not across the whole scene, and must be below
// that list's size.
Object3D* makeObject(const Tesserin::Scene::Scene& scene, Tesserin::Scene::Kind kind,
                     std::size_t index) {
    using Tesserin::Scene::Kind;
    switch (kind) {
    case Kind::Box: {
        const auto& r = scene.boxes()[index];
        return coloured(new Box(r.base, r.dir1, r.dir2, r.dir3), r.color);
    }
    case Kind::Grid: {
        const auto& r = scene.grids()[index];
        return coloured(new Grid(r.base, r.dir1, r.dir2, r.dir3), r.color);
    }
    case Kind::Sphere: {
        const auto& r = scene.spheres()[index];
        return coloured(new Sphere(r.center, r.radius), r.color);
    }
    case Kind::Line: {
        const auto& r = scene.lines()[index];
        return coloured(new Line(r.from, r.to), r.color);
    }
    case Kind::Dot: {
        const auto& r = scene.dots()[index];
        return coloured(new Dot(r.position), r.color);
    }
    case Kind::Mesh: {
        const auto& r = scene.meshes()[index];
        return coloured(
            new Mesh(r.startBase, r.startDir1, r.startDir2, r.endBase, r.endDir1, r.endDir2),
            r.color);
    }
    }
    // Reached only by a value without a case above.
    return nullptr;
}

} // namespace Tesserin::Gl
