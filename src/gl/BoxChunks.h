#pragma once
// Boxes grouped into chunks of consecutive records, each with its bounds in the world, so
// that a frame draws only the chunks that reach into the view. Scripts place neighbours one
// after another, so consecutive boxes are near each other and a chunk's bounds stay small.
// Skipping a chunk wholly outside the view changes no pixel: none of its boxes could be seen.

#include "scene/Camera.h"
#include "scene/Records.h"

#include <cstddef>
#include <vector>

namespace Tesserin::Gl {

// A range of records: `count` from `first` on.
struct RecordRange {
    std::size_t first;
    std::size_t count;
};

class BoxChunks {
public:
    static constexpr std::size_t chunkSize = 4096;

    // The chunks of `boxes`, in their order.
    void build(const std::vector<Tesserin::Scene::BoxRecord>& boxes);
    void clear() {
        bounds.clear();
        total = 0;
    }

    // The parts of `range` whose chunks may reach into the clip volume of `clipFromWorld`
    // (projection times modelview, column-major), neighbouring parts merged.
    std::vector<RecordRange> visible(const RecordRange& range,
                                     const Tesserin::Scene::Camera::Matrix& clipFromWorld) const;

private:
    struct Bounds {
        double low[3], high[3];
    };
    std::vector<Bounds> bounds;
    std::size_t total = 0;
};

} // namespace Tesserin::Gl
