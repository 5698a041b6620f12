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

// Whether the box of corners `low`..`high` lies wholly beyond one plane of the clip volume
// (-w <= x, y, z <= w). Each plane is a linear test, so if all eight corners fail it, every
// point of the box does, whatever the sign of w.
bool outsideClipVolume(const double low[3], const double high[3], const Matrix& m) {
    int outside[6] = {};
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {corner & 1 ? high[0] : low[0], corner & 2 ? high[1] : low[1],
                             corner & 4 ? high[2] : low[2]};
        double clip[4];
        for (int row = 0; row < 4; ++row)
            clip[row] = m[std::size_t(row)] * p[0] + m[std::size_t(4 + row)] * p[1] +
                        m[std::size_t(8 + row)] * p[2] + m[std::size_t(12 + row)];
        for (int axis = 0; axis < 3; ++axis) {
            outside[2 * axis] += beyond(clip[axis], clip[3]) ? 1 : 0;
            outside[2 * axis + 1] += beyond(-clip[axis], clip[3]) ? 1 : 0;
        }
    }
    return std::any_of(std::begin(outside), std::end(outside), [](int n) { return n == 8; });
}

} // namespace

void BoxChunks::build(const std::vector<BoxRecord>& boxes) {
    total = boxes.size();
    bounds.assign((total + chunkSize - 1) / chunkSize, {});
    constexpr double infinity = std::numeric_limits<double>::infinity();
    for (std::size_t chunk = 0; chunk < bounds.size(); ++chunk) {
        Bounds& b = bounds[chunk];
        std::fill(std::begin(b.low), std::end(b.low), infinity);
        std::fill(std::begin(b.high), std::end(b.high), -infinity);
        const std::size_t end = std::min(total, (chunk + 1) * chunkSize);
        for (std::size_t i = chunk * chunkSize; i < end; ++i) {
            const BoxRecord& box = boxes[i];
            for (int axis = 0; axis < 3; ++axis) {
                double low = component(box.base, axis), high = low;
                for (const Float3* edge : {&box.dir1, &box.dir2, &box.dir3}) {
                    low += std::min(0.0, component(*edge, axis));
                    high += std::max(0.0, component(*edge, axis));
                }
                // A box with a coordinate that is not a number has no bounds to test: its
                // chunk is always drawn, as the boxes were before (std::min and std::max
                // would pass over the NaN).
                if (std::isnan(low) || std::isnan(high)) {
                    low = -infinity;
                    high = infinity;
                }
                b.low[axis] = std::min(b.low[axis], low);
                b.high[axis] = std::max(b.high[axis], high);
            }
        }
    }
}

std::vector<RecordRange> BoxChunks::visible(const RecordRange& range,
                                            const Matrix& clipFromWorld) const {
    std::vector<RecordRange> parts;
    const std::size_t end = std::min(total, range.first + range.count);
    if (bounds.empty() || range.first >= end)
        return {range};
    for (std::size_t chunk = range.first / chunkSize; chunk * chunkSize < end; ++chunk) {
        const Bounds& b = bounds[chunk];
        if (outsideClipVolume(b.low, b.high, clipFromWorld))
            continue;
        const std::size_t from = std::max(range.first, chunk * chunkSize);
        const std::size_t to = std::min(end, (chunk + 1) * chunkSize);
        if (!parts.empty() && parts.back().first + parts.back().count == from)
            parts.back().count += to - from;
        else
            parts.push_back({from, to - from});
    }
    return parts;
}

} // namespace Tesserin::Gl
