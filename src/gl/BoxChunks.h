#pragma once
// Boxes grouped into chunks of consecutive records, each with its bounds in the world, so
// that a frame draws only the chunks that reach into the view. Scripts place neighbours one
// after another, so consecutive boxes are near each other and a chunk's bounds stay small.
// Skipping a chunk wholly outside the view changes no pixel: none of its boxes could be seen.
// A chunk whose boxes all look smaller than a few pixels may be drawn a point a box instead
// of face by face; each chunk keeps the widest of its boxes for that. A chunk whose bounds lie
// wholly in front of the eye can also be tested against the depth of what was drawn before
// it, nearest chunks first, and left out where none of its bounds would show.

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

// The parts of a range a frame draws: face by face, and a point a box.
struct VisibleParts {
    std::vector<RecordRange> faces;
    std::vector<RecordRange> points;
};

// What a frame sees: projection times modelview (column-major), and half the viewport's
// width and height in device pixels.
struct ChunkView {
    Tesserin::Scene::Camera::Matrix clipFromWorld;
    double halfWidth = 0, halfHeight = 0;
};

// One chunk of a range as a frame may draw it.
struct ChunkPart {
    RecordRange range;
    bool points = false;   // a point a box
    bool testable = false; // its bounds lie wholly in front of the eye and are finite
    // The nearest window depth (-1 to 1) of its bounds; minus infinity where not testable, so
    // that such chunks come first.
    double nearest = 0;
    // Its bounds, a little wider than its boxes so that rounding never puts a box's
    // fragment in front of them: the lowest and the highest corner, in the world.
    float low[3] = {}, high[3] = {};
};

// `chunks` ordered nearest first (stable: ties keep their order).
void sortNearestFirst(std::vector<ChunkPart>& chunks);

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
                                     const Tesserin::Scene::Camera::Matrix& clipFromWorld) const {
        return visibleParts(range, {clipFromWorld, 0, 0}, 0).faces;
    }
    // The same parts, those chunks whose every box spans at most `pointPixels` device pixels
    // in `view` (an upper bound of it) among the points, the others among the faces.
    VisibleParts visibleParts(const RecordRange& range, const ChunkView& view,
                              double pointPixels) const;
    // The same chunks one by one, in their order.
    std::vector<ChunkPart> visibleChunks(const RecordRange& range, const ChunkView& view,
                                         double pointPixels) const;

private:
    struct Bounds {
        double low[3], high[3];
        double widest; // the longest diagonal of any of its boxes
    };
    std::vector<Bounds> bounds;
    std::size_t total = 0;
};

} // namespace Tesserin::Gl
