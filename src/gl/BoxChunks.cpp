#include "BoxChunks.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace Tesserin::Gl {

namespace {

using Tesserin::Scene::BoxRecord;
using Matrix = Tesserin::Scene::Camera::Matrix;
using Tesserin::Base::Math::Float3;

double component(const Float3& v, int axis) {
    return double(axis == 0 ? v.x : axis == 1 ? v.y : v.z);
}

// Whether clip coordinate `c` lies beyond `w`, by more than the float arithmetic of the GL
// could take back.
bool beyond(double c, double w) {
    return c - w > 1e-6 * (std::abs(c) + std::abs(w));
}

// The eight corners of the box `low`..`high` in clip coordinates.
struct ClipCorners {
    double clip[8][4];
};

ClipCorners clipCorners(const double low[3], const double high[3], const Matrix& m) {
    ClipCorners corners{};
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {corner & 1 ? high[0] : low[0], corner & 2 ? high[1] : low[1],
                             corner & 4 ? high[2] : low[2]};
        for (int row = 0; row < 4; ++row)
            corners.clip[corner][row] = m[std::size_t(row)] * p[0] +
                                        m[std::size_t(4 + row)] * p[1] +
                                        m[std::size_t(8 + row)] * p[2] + m[std::size_t(12 + row)];
    }
    return corners;
}

// Whether the box lies wholly beyond one plane of the clip volume (-w <= x, y, z <= w). Each
// plane is a linear test, so if all eight corners fail it, every point of the box does,
// whatever the sign of w.
bool outsideClipVolume(const ClipCorners& corners) {
    int outside[6] = {};
    for (const auto& clip : corners.clip)
        for (int axis = 0; axis < 3; ++axis) {
            outside[2 * axis] += beyond(clip[axis], clip[3]) ? 1 : 0;
            outside[2 * axis + 1] += beyond(-clip[axis], clip[3]) ? 1 : 0;
        }
    return std::any_of(std::begin(outside), std::end(outside), [](int n) { return n == 8; });
}

// Whether every corner lies within the clip volume, and so the whole box (it is convex).
bool insideClipVolume(const ClipCorners& corners) {
    for (const auto& clip : corners.clip) {
        if (!(clip[3] > 0.0 && std::isfinite(clip[3])))
            return false;
        for (int axis = 0; axis < 3; ++axis)
            if (!(std::abs(clip[axis]) <= clip[3]))
                return false;
    }
    return true;
}

// The length of the linear part of row `row` of `m`: how fast that clip coordinate changes
// along a unit step in the world.
double rowLength(const Matrix& m, int row) {
    const double x = m[std::size_t(row)], y = m[std::size_t(4 + row)], z = m[std::size_t(8 + row)];
    return std::sqrt(x * x + y * y + z * z);
}

// An upper bound, in device pixels, of how far apart two points of the box can lie on screen
// that are `span` apart in the world and seen in the view. On screen x is clip x over w; a
// step moves it by at most (|dx| + |x / w| |dw|) / w, and |x / w| <= 1 in the view. Infinite
// where the box reaches to or behind the eye, or has no finite bounds.
double screenSpan(const ClipCorners& corners, const ChunkView& view, double span) {
    double nearest = std::numeric_limits<double>::infinity();
    for (const auto& clip : corners.clip)
        nearest = std::min(nearest, clip[3]);
    if (!(nearest > 0.0 && std::isfinite(nearest)))
        return std::numeric_limits<double>::infinity();
    const Matrix& m = view.clipFromWorld;
    const double dw = rowLength(m, 3);
    const double across =
        std::max(view.halfWidth * (rowLength(m, 0) + dw), view.halfHeight * (rowLength(m, 1) + dw));
    return span * across / nearest;
}

// The longest of a box's four diagonals; not a number where an edge has one.
double widestDiagonal(const BoxRecord& box) {
    double widest = 0.0;
    for (const float s1 : {1.0f, -1.0f})
        for (const float s2 : {1.0f, -1.0f}) {
            const double length = double((box.dir1 * s1 + box.dir2 * s2 + box.dir3).length());
            widest = std::isnan(length) ? length : std::max(widest, length);
        }
    return widest;
}

// A box's bounds in the world, infinite where a coordinate is not a number, and their
// diagonal.
struct BoxBounds {
    double low[3], high[3];
    double diagonal;
};

BoxBounds boundsOf(const BoxRecord& box) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    BoxBounds b{};
    for (int axis = 0; axis < 3; ++axis) {
        double low = component(box.base, axis), high = low;
        for (const Float3* edge : {&box.dir1, &box.dir2, &box.dir3}) {
            low += std::min(0.0, component(*edge, axis));
            high += std::max(0.0, component(*edge, axis));
        }
        // A box with a coordinate that is not a number has no bounds to test: its chunk is
        // always drawn, as the boxes were before (std::min and std::max would pass over the
        // NaN).
        if (std::isnan(low) || std::isnan(high)) {
            low = -infinity;
            high = infinity;
        }
        b.low[axis] = low;
        b.high[axis] = high;
    }
    b.diagonal = std::sqrt((b.high[0] - b.low[0]) * (b.high[0] - b.low[0]) +
                           (b.high[1] - b.low[1]) * (b.high[1] - b.low[1]) +
                           (b.high[2] - b.low[2]) * (b.high[2] - b.low[2]));
    return b;
}

// The diagonal of the bounds of boxes `first`..`last` (inclusive) of `boxes`.
double unionDiagonal(const std::vector<BoxBounds>& boxes, std::size_t first, std::size_t last) {
    double squared = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        double low = boxes[first].low[axis], high = boxes[first].high[axis];
        for (std::size_t i = first + 1; i <= last; ++i) {
            low = std::min(low, boxes[i].low[axis]);
            high = std::max(high, boxes[i].high[axis]);
        }
        squared += (high - low) * (high - low);
    }
    return std::sqrt(squared);
}

} // namespace

static_assert(BoxChunks::chunkSize <= 65536, "a run's start within its chunk is 16 bits");

void BoxChunks::build(const std::vector<BoxRecord>& boxes) {
    total = boxes.size();
    runStarts.clear();
    bounds.assign((total + chunkSize - 1) / chunkSize, {});
    constexpr double infinity = std::numeric_limits<double>::infinity();
    std::vector<BoxBounds> boxBounds;
    for (std::size_t chunk = 0; chunk < bounds.size(); ++chunk) {
        Bounds& b = bounds[chunk];
        std::fill(std::begin(b.low), std::end(b.low), infinity);
        std::fill(std::begin(b.high), std::end(b.high), -infinity);
        b.widest = b.widestPair = b.widestFour = 0.0;
        const std::size_t first = chunk * chunkSize, end = std::min(total, first + chunkSize);
        boxBounds.clear();
        for (std::size_t i = first; i < end; ++i) {
            const BoxRecord& box = boxes[i];
            boxBounds.push_back(boundsOf(box));
            for (int axis = 0; axis < 3; ++axis) {
                b.low[axis] = std::min(b.low[axis], boxBounds.back().low[axis]);
                b.high[axis] = std::max(b.high[axis], boxBounds.back().high[axis]);
            }
            // Not a number stays, and such a chunk never draws as points.
            const double widest = widestDiagonal(box);
            b.widest = std::isnan(widest) || std::isnan(b.widest) ? std::nan("")
                                                                  : std::max(b.widest, widest);
        }
        // Runs of neighbours: a box lies apart from the one before it where the bounds of the
        // two are wider than both boxes' bounds laid end to end (a script's rows start anew
        // there). A point holds boxes of one run only, so only their unions count.
        b.firstRun = runStarts.size();
        b.runCount = 1;
        runStarts.push_back(0);
        std::size_t runStart = 0;
        for (std::size_t last = 1; last < boxBounds.size(); ++last) {
            const double pair = unionDiagonal(boxBounds, last - 1, last);
            if (!(pair <= boxBounds[last - 1].diagonal + boxBounds[last].diagonal)) {
                runStart = last;
                runStarts.push_back(std::uint16_t(last));
                ++b.runCount;
                continue;
            }
            b.widestPair = std::max(b.widestPair, pair);
            const std::size_t fourth = last >= 3 ? std::max(runStart, last - 3) : runStart;
            b.widestFour = std::max(b.widestFour, unionDiagonal(boxBounds, fourth, last));
        }
        // So many runs that a point would hold few boxes: a point a box.
        if (b.runCount > mostRunsPerChunk) {
            runStarts.resize(b.firstRun);
            b.runCount = 0;
        }
    }
}

std::vector<RecordRange> BoxChunks::neighbourRuns(const RecordRange& part) const {
    std::vector<RecordRange> runs;
    const std::size_t chunk = part.first / chunkSize, end = part.first + part.count;
    if (chunk >= bounds.size() || bounds[chunk].runCount == 0)
        return runs;
    const Bounds& b = bounds[chunk];
    const std::size_t chunkFirst = chunk * chunkSize;
    const std::size_t chunkEnd = std::min(total, chunkFirst + chunkSize);
    for (std::size_t r = 0; r < b.runCount; ++r) {
        const std::size_t from = std::max(part.first, chunkFirst + runStarts[b.firstRun + r]);
        const std::size_t to = std::min(
            end, r + 1 < b.runCount ? chunkFirst + runStarts[b.firstRun + r + 1] : chunkEnd);
        if (from < to)
            runs.push_back({from, to - from});
    }
    return runs;
}

namespace {

// The window depth (-1 to 1) nearest the eye of `corners`; minus infinity where one of them
// lies at or behind the eye or before the near plane, or is not finite.
double nearestDepth(const ClipCorners& corners) {
    double nearest = std::numeric_limits<double>::infinity();
    for (const auto& clip : corners.clip) {
        if (!(clip[3] > 0.0 && std::isfinite(clip[3]) && std::isfinite(clip[2])) ||
            clip[2] < -clip[3])
            return -std::numeric_limits<double>::infinity();
        nearest = std::min(nearest, clip[2] / clip[3]);
    }
    return nearest;
}

// The rectangle in the window that holds `corners`, all in front of the eye.
void windowRectangle(const ClipCorners& corners, float low[2], float high[2]) {
    for (int axis = 0; axis < 2; ++axis) {
        double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
        for (const auto& clip : corners.clip) {
            lowest = std::min(lowest, clip[axis] / clip[3]);
            highest = std::max(highest, clip[axis] / clip[3]);
        }
        low[axis] = float(lowest);
        high[axis] = float(highest);
    }
}

} // namespace

std::vector<ChunkPart> BoxChunks::visibleChunks(const RecordRange& range, const ChunkView& view,
                                                double pointPixels, int mostBoxesPerPoint) const {
    std::vector<ChunkPart> chunks;
    const std::size_t end = std::min(total, range.first + range.count);
    if (bounds.empty() || range.first >= end) {
        ChunkPart whole;
        whole.range = range;
        whole.nearest = -std::numeric_limits<double>::infinity();
        chunks.push_back(whole);
        return chunks;
    }
    for (std::size_t chunk = range.first / chunkSize; chunk * chunkSize < end; ++chunk) {
        const Bounds& b = bounds[chunk];
        const ClipCorners corners = clipCorners(b.low, b.high, view.clipFromWorld);
        if (outsideClipVolume(corners))
            continue;
        ChunkPart part;
        const std::size_t from = std::max(range.first, chunk * chunkSize);
        part.range = {from, std::min(end, (chunk + 1) * chunkSize) - from};
        auto small = [&](double span) {
            return pointPixels > 0.0 && screenSpan(corners, view, span) <= pointPixels;
        };
        // Only chunks wholly in the view: a point is left out whole where its middle lies
        // beyond the view's edge, though a box's faces about that middle reach into it.
        part.points = small(b.widest) && insideClipVolume(corners);
        if (part.points && b.runCount > 0) {
            if (mostBoxesPerPoint >= 4 && small(b.widestFour / unionPixelsPerBoxPixel))
                part.boxesPerPoint = 4;
            else if (mostBoxesPerPoint >= 2 && small(b.widestPair / unionPixelsPerBoxPixel))
                part.boxesPerPoint = 2;
        }
        // Wider by a hundredth of its widest box (a box drawn as a point places its faces
        // about its middle, a little off the true faces) and by a little of its size (the
        // float rounding of the corners).
        double extent = 0.0;
        for (int axis = 0; axis < 3; ++axis)
            extent = std::max(extent, b.high[axis] - b.low[axis]);
        const double margin = 0.01 * b.widest + 1e-5 * extent;
        double low[3], high[3];
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = b.low[axis] - margin;
            high[axis] = b.high[axis] + margin;
            part.low[axis] = float(low[axis]);
            part.high[axis] = float(high[axis]);
        }
        const ClipCorners wider = clipCorners(low, high, view.clipFromWorld);
        part.nearest =
            std::isfinite(margin) ? nearestDepth(wider) : -std::numeric_limits<double>::infinity();
        if (part.testable())
            windowRectangle(wider, part.windowLow, part.windowHigh);
        chunks.push_back(part);
    }
    return chunks;
}

void addPointDraws(const RecordRange& run, int boxes, PointDraws& draws) {
    auto add = [](std::vector<RecordRange>& to, std::size_t first, std::size_t count) {
        if (count == 0)
            return;
        if (!to.empty() && to.back().first + to.back().count == first)
            to.back().count += count;
        else
            to.push_back({first, count});
    };
    const std::size_t k = std::size_t(std::max(boxes, 1));
    const std::size_t end = run.first + run.count;
    const std::size_t groupsFrom = std::min(end, (run.first + k - 1) / k * k);
    const std::size_t groups = (end - groupsFrom) / k;
    add(draws.heads, run.first, groupsFrom - run.first);
    add(draws.groups, groupsFrom / k, groups);
    add(draws.tails, groupsFrom + groups * k, end - groupsFrom - groups * k);
}

void sortNearestFirst(std::vector<ChunkPart>& chunks) {
    std::stable_sort(chunks.begin(), chunks.end(),
                     [](const ChunkPart& a, const ChunkPart& b) { return a.nearest < b.nearest; });
}

} // namespace Tesserin::Gl
