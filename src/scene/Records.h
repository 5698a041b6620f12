#pragma once
// The compact record of each primitive kind, in world coordinates, with the RGBA colour the
// view draws it in (the build's colour and alpha, in single precision).

#include "base/math/Float3.h"

#include <array>
#include <cstdint>

namespace Tesserin::Scene {

using Tesserin::Base::Math::Float3;

// Red, green, blue, alpha, each 0..1: contiguous, ready for glColor4fv and glMaterialfv.
using Rgba = std::array<float, 4>;

enum class Kind : std::uint8_t { Box, Grid, Sphere, Line, Dot, Mesh };
constexpr int kindCount = 6;

// Box and grid: the parallelepiped with one corner at `base` and edges dir1, dir2, dir3.
struct BoxRecord {
    Float3 base, dir1, dir2, dir3;
    Rgba color;
};
using GridRecord = BoxRecord;

struct SphereRecord {
    Float3 center;
    float radius;
    Rgba color;
};

struct LineRecord {
    Float3 from, to;
    Rgba color;
};

struct DotRecord {
    Float3 position;
    Rgba color;
};

// The band between the start parallelogram (startBase, startDir1, startDir2) and the end one.
struct MeshRecord {
    Float3 startBase, startDir1, startDir2;
    Float3 endBase, endDir1, endDir2;
    Rgba color;
};

// `count` primitives of one kind that follow each other in build order.
struct Run {
    Kind kind;
    std::uint32_t count;
};

} // namespace Tesserin::Scene
