#pragma once
// Boxes grouped into chunks of consecutive records, each with its bounds in the world, so
// that a frame draws only the chunks that reach into the view. Scripts place neighbours one
// after another, so consecutive boxes are near each other and a chunk's bounds stay small.
// Skipping a chunk wholly outside the view changes no pixel: none of its boxes could be seen.
// A chunk whose boxes all look smaller than a few pixels may be drawn a point a box instead
// of face by face; each chunk keeps the widest of its boxes for that, and the widest union of
// two and of four consecutive boxes, so that a point may hold several neighbours where their
// union still looks that small (fewer points cost the driver less). A chunk whose bounds lie
// wholly in front of the eye can also be tested against the depth of what was drawn before
// it, nearest chunks first, and left out where none of its bounds would show.

#include "scene/Camera.h"
#include "scene/Records.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tesserin::Gl {

// A range of records: `count` from `first` on.
struct RecordRange {
    std::size_t first;
    std::size_t count;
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
    bool points = false;   // drawn as points
    int boxesPerPoint = 1; // as points: this many consecutive boxes to a point (1, 2 or 4)
    // The nearest window depth (-1 to 1) of its bounds; minus infinity where they do not lie
    // wholly in front of the eye or are not finite, so that such chunks come first.
    double nearest = 0;
    // Whether its bounds lie wholly in front of the eye and are finite, so that a test can
    // draw them.
    bool testable() const { return std::isfinite(nearest); }
    // Where, if testable, its bounds lie in the window (normalised device coordinates): the
    // lowest and the highest x and y.
    float windowLow[2] = {}, windowHigh[2] = {};
    // Its bounds, a little wider than its boxes so that rounding never puts a box's
    // fragment in front of them: the lowest and the highest corner, in the world.
    float low[3] = {}, high[3] = {};
};

// Boxes drawn as points, `boxes` consecutive ones to a point where they are whole groups
// aligned to that many records (so that one binding of the records draws every group, point
// n holding boxes `boxes` n on): the groups, as ranges of points, and the boxes of a run
// before its first group (`heads`) and after its last (`tails`), a point each. Drawn heads,
// groups, tails, each run keeps its build order, so that of two boxes at the same depth the
// one built first shows, as when every box is a point of its own.
struct PointDraws {
    std::vector<RecordRange> heads;
    std::vector<RecordRange> groups; // in points: point n holds records `boxes` n ..
    std::vector<RecordRange> tails;
};
// Adds the boxes of `run` to `draws`.
void addPointDraws(const RecordRange& run, int boxes, PointDraws& draws);

// `chunks` ordered nearest first (stable: ties keep their order).
void sortNearestFirst(std::vector<ChunkPart>& chunks);

class BoxChunks {
public:
    static constexpr std::size_t chunkSize = 4096; // at most 65,536 (see runStarts)

    // The chunks of `boxes`, in their order.
    void build(const std::vector<Tesserin::Scene::BoxRecord>& boxes);
    void clear() {
        bounds.clear();
        runStarts.clear();
        total = 0;
    }

    // The chunks of `range` that may reach into the clip volume of the view, one by one, in
    // their order; drawn as points where every box spans at most `pointPixels` device pixels
    // in `view` (an upper bound of it) and the chunk lies wholly in the view (a point whose
    // middle lies beyond the view's edge is left out whole). A chunk drawn as points holds up to
    // `mostBoxesPerPoint` consecutive neighbours to a point (1, 2 or 4) where their union
    // spans at most unionPixelsPerBoxPixel times `pointPixels` device pixels.
    std::vector<ChunkPart> visibleChunks(const RecordRange& range, const ChunkView& view,
                                         double pointPixels, int mostBoxesPerPoint = 1) const;

    // The largest number of boxes to a point a chunk may choose.
    static constexpr int mostBoxesPerPoint = 4;
    // How much wider than one box drawn as a point the union of a point's boxes may look:
    // the point costs the driver by its area, but far less than another point would.
    static constexpr double unionPixelsPerBoxPixel = 2.0;
    // The runs of neighbouring boxes within `part` (a range within one chunk), in their
    // order: a point of several boxes holds boxes of one run. None where the chunk has so
    // many runs that its boxes draw a point each.
    std::vector<RecordRange> neighbourRuns(const RecordRange& part) const;

private:
    struct Bounds {
        double low[3], high[3];
        double widest; // the longest diagonal of any of its boxes
        // The longest diagonal of the bounds of any two and of any four consecutive boxes of
        // one of its runs of neighbours (an upper bound of how far apart two of their points
        // lie).
        double widestPair, widestFour;
        // Its runs of neighbours: where in runStarts they start; none where it has too many.
        std::size_t firstRun, runCount;
    };
    // Runs of fewer than eight boxes on average gain too little from sharing points.
    static constexpr std::size_t mostRunsPerChunk = chunkSize / 8;
    std::vector<Bounds> bounds;
    // The first box of each run of each chunk, from the chunk's first.
    std::vector<std::uint16_t> runStarts;
    std::size_t total = 0;
};

} // namespace Tesserin::Gl
