/*
 * Turns runs of elements into the draw calls of a frame. planSegments() first tries to keep the
 * full build order; if that takes too many segments it drops the attempt and plans opaque elements
 * ahead of translucent ones. The returned flag tells the caller which layout its buffers need, and
 * the ranges are right only for that layout.
 */
#include "SegmentPlan.h"

#include <utility>

namespace Tesserin::Gl {

namespace {

// Extends the last segment where it is of `batch` and ends at `first`, else starts one.
void appendSegment(std::vector<DrawSegment>& segments, int batch, std::size_t first,
                   std::size_t count) {
    if (!segments.empty() && segments.back().batch == batch &&
        segments.back().first + segments.back().count == first)
        segments.back().count += count;
    else
        segments.push_back({batch, first, count});
}

std::vector<DrawSegment> inBuildOrder(const std::vector<BatchRun>& runs, int batchCount,
                                      std::size_t maxSegments) {
    std::vector<DrawSegment> segments;
    std::vector<std::size_t> filled(std::size_t(batchCount), 0);
    for (const BatchRun& run : runs) {
        if (run.count == 0)
            continue;
        // Each batch has its own running position, since its elements lie one after another in its
        // own buffer whatever other batches come between.
        std::size_t& next = filled[std::size_t(run.batch)];
        appendSegment(segments, run.batch, next, run.count);
        next += run.count;
        // One segment over the limit is enough to reject this plan, so the unfinished list is
        // returned and planSegments() discards it.
        if (segments.size() > maxSegments)
            break;
    }
    return segments;
}

// Example: runs of 4 opaque in batch 0, 2 translucent in batch 1 and 3 translucent in batch 0 give
// the segments (0, 0, 4), (1, 0, 2) and (0, 4, 3).
std::vector<DrawSegment> opaqueThenTranslucent(const std::vector<BatchRun>& runs, int batchCount) {
    std::vector<std::size_t> opaque(std::size_t(batchCount), 0);
    for (const BatchRun& run : runs)
        if (!run.translucent)
            opaque[std::size_t(run.batch)] += run.count;
    std::vector<DrawSegment> segments;
    for (int batch = 0; batch < batchCount; ++batch)
        if (opaque[std::size_t(batch)] > 0)
            segments.push_back({batch, 0, opaque[std::size_t(batch)]});
    // Each batch's translucent elements follow its opaque ones.
    std::vector<std::size_t> filled = opaque;
    for (const BatchRun& run : runs) {
        if (!run.translucent || run.count == 0)
            continue;
        std::size_t& next = filled[std::size_t(run.batch)];
        appendSegment(segments, run.batch, next, run.count);
        next += run.count;
    }
    return segments;
}

} // namespace

SegmentPlan planSegments(const std::vector<BatchRun>& runs, int batchCount,
                         std::size_t maxSegments) {
    std::vector<DrawSegment> segments = inBuildOrder(runs, batchCount, maxSegments);
    if (segments.size() <= maxSegments)
        return {std::move(segments), false};
    return {opaqueThenTranslucent(runs, batchCount), true};
}

void appendRun(std::vector<BatchRun>& runs, int batch, std::size_t count, bool translucent) {
    // A change of translucency starts a new run even within a batch, because the opaque-first plan
    // has to tell the two apart.
    if (!runs.empty() && runs.back().batch == batch && runs.back().translucent == translucent)
        runs.back().count += count;
    else
        runs.push_back({batch, count, translucent});
}

} // namespace Tesserin::Gl
