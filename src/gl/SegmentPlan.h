#pragma once
// The draw calls of a frame: which ranges of which batch, in which order. Blending needs the
// build order of translucent primitives; opaque ones are sorted by the depth test in any
// order.

#include "scene/Records.h"

#include <cstddef>
#include <vector>

namespace Tesserin::Gl {

// Whether a primitive of this colour blends over what is drawn before it.
inline bool isTranslucent(const Tesserin::Scene::Rgba& color) {
    return !(color[3] >= 1.0f);
}

// Consecutive primitives that one draw call covers: `count` elements of batch `batch` from
// element `first`.
struct DrawSegment {
    int batch;
    std::size_t first;
    std::size_t count;
};

// `count` elements that follow each other in build order, all in batch `batch`, all opaque
// or all translucent.
struct BatchRun {
    int batch;
    std::size_t count;
    bool translucent = false;
};

struct SegmentPlan {
    std::vector<DrawSegment> segments;
    // How each batch's buffer must hold its elements for these segments: false, in build
    // order; true, its opaque elements first and then its translucent ones, each part in
    // build order.
    bool opaqueFirst = false;
};

// The draw calls that keep the build order across batches: neighbouring runs of one batch
// merge, and each run's elements follow the previous ones of its batch. Where that takes
// more than `maxSegments` segments (a scene that alternates kinds would cost a draw call
// per primitive), every batch's opaque elements are drawn first, one segment each, and then
// the translucent runs in build order, neighbouring ones of a batch merged: the picture is
// the same wherever no translucent primitive was built before an opaque one behind it, and
// there it is the better one.
SegmentPlan planSegments(const std::vector<BatchRun>& runs, int batchCount,
                         std::size_t maxSegments = 1024);

// Appends `count` elements of `batch` to the runs, merged with the last run where it is of
// the same batch and translucency.
void appendRun(std::vector<BatchRun>& runs, int batch, std::size_t count, bool translucent);

// The elements in the order planSegments asked for: `records` itself when opaqueFirst is
// false, else a copy with the opaque records first.
template <typename Record> std::vector<Record> opaqueFirst(const std::vector<Record>& records) {
    std::vector<Record> ordered;
    ordered.reserve(records.size());
    for (const Record& r : records)
        if (!isTranslucent(r.color))
            ordered.push_back(r);
    for (const Record& r : records)
        if (isTranslucent(r.color))
            ordered.push_back(r);
    return ordered;
}

} // namespace Tesserin::Gl
