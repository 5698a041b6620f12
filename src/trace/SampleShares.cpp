#include "SampleShares.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Tesserin::Trace {

namespace {

// A pixel's share of the samples beyond the first lies between these times the picture's:
// the plainest pixel still takes a few more, and no pixel takes the time of many.
constexpr float leastShare = 0.1f;
constexpr float mostShare = 6.0f;

} // namespace

FirstLooks::FirstLooks(const QRect& ringed_, int gridStep_, int width, int height)
    : ringed(ringed_), gridStep(gridStep_), gridColumns((width + gridStep_ - 1) / gridStep_),
      inside(std::size_t(ringed_.width()) * std::size_t(ringed_.height())),
      grid(std::size_t(gridColumns) * std::size_t((height + gridStep_ - 1) / gridStep_) * 9) {}

std::size_t FirstLooks::indexOf(int x, int y) const {
    if (ringed.contains(x, y))
        return std::size_t(y - ringed.top()) * std::size_t(ringed.width()) +
               std::size_t(x - ringed.left());
    // The nearest grid pixel: within one of (x, y), since grid pixels lie three or more apart.
    const int gx = (x + 1) / gridStep, gy = (y + 1) / gridStep;
    const int dx = x - gx * gridStep + 1, dy = y - gy * gridStep + 1;
    return (std::size_t(gy) * std::size_t(gridColumns) + std::size_t(gx)) * 9 +
           std::size_t(dy * 3 + dx);
}

FirstLooks SampleShares::firstLooks() const {
    return FirstLooks(region.adjusted(-1, -1, 1, 1) & QRect(0, 0, width, height), gridStep, width,
                      height);
}

void SampleShares::reset(const QRect& region_, int width_, int height_) {
    region = region_;
    width = width_;
    height = height_;
    // At least 3, so that no two grid pixels share a neighbour.
    gridStep = std::clamp(int(std::sqrt(double(width) * double(height) / 1024.0)), 3, 32);
    shares.clear();
}

std::vector<QPoint> SampleShares::neededBeyondRegion() const {
    std::vector<QPoint> out;
    const QRect picture(0, 0, width, height);
    // The ring around the region, for the smoothing of its edge pixels.
    const QRect ringed = region.adjusted(-1, -1, 1, 1) & picture;
    for (int y = ringed.top(); y <= ringed.bottom(); ++y) {
        if (y < region.top() || y > region.bottom()) {
            for (int x = ringed.left(); x <= ringed.right(); ++x)
                out.emplace_back(x, y);
            continue;
        }
        if (ringed.left() < region.left())
            out.emplace_back(ringed.left(), y);
        if (ringed.right() > region.right())
            out.emplace_back(ringed.right(), y);
    }
    // The grid's pixels with their neighbours (the grid's step keeps them apart).
    for (int gy = 0; gy < height; gy += gridStep)
        for (int gx = 0; gx < width; gx += gridStep)
            for (int y = std::max(0, gy - 1); y <= std::min(height - 1, gy + 1); ++y)
                for (int x = std::max(0, gx - 1); x <= std::min(width - 1, gx + 1); ++x)
                    if (!ringed.contains(x, y))
                        out.emplace_back(x, y);
    return out;
}

float SampleShares::spread(const FirstLooks& looks, int x, int y, float& cost) const {
    double variance = 0.0, costs = 0.0;
    int count = 0;
    for (int v = std::max(0, y - 1); v <= std::min(height - 1, y + 1); ++v)
        for (int u = std::max(0, x - 1); u <= std::min(width - 1, x + 1); ++u) {
            const FirstLook& look = looks.at(u, v);
            variance += double(look.variance);
            costs += double(look.cost);
            ++count;
        }
    cost = float(std::max(costs / count, 1e-3));
    return float(std::sqrt(variance / count));
}

bool SampleShares::settleGrid(const FirstLooks& looks) {
    shares.clear();
    std::vector<std::pair<float, float>> grid; // deviation and cost
    double sum = 0.0;
    for (int gy = 0; gy < height; gy += gridStep)
        for (int gx = 0; gx < width; gx += gridStep) {
            float cost = 0.0f;
            const float deviation = spread(looks, gx, gy, cost);
            grid.emplace_back(deviation, cost);
            sum += double(deviation);
        }
    gridMean = float(sum / double(grid.size()));
    if (!(gridMean > 0.0f) || !std::isfinite(gridMean))
        return false;
    // The clamped shares are scaled once more so that the grid's samples cost what as many
    // samples in every pixel would.
    double evenCost = 0.0, sharedCost = 0.0;
    for (const auto& [deviation, cost] : grid) {
        evenCost += double(cost);
        sharedCost += double(clampedShare(deviation)) * double(cost);
    }
    scale = float(evenCost / sharedCost);
    shares.resize(std::size_t(region.width()) * std::size_t(region.height()));
    return true;
}

void SampleShares::settleRows(const FirstLooks& looks, int first, int end) {
    for (int row = first; row < end; ++row) {
        float* share = &shares[std::size_t(row) * std::size_t(region.width())];
        const int y = region.top() + row;
        for (int x = region.left(); x <= region.right(); ++x) {
            float cost = 0.0f;
            *share++ = std::min(mostShare, clampedShare(spread(looks, x, y, cost)) * scale);
        }
    }
}

float SampleShares::clampedShare(float deviation) const {
    return std::clamp(deviation / gridMean, leastShare, mostShare);
}

std::uint32_t SampleShares::samplesAt(std::size_t index, int total) const {
    if (shares.empty() || total <= firstSamples)
        return std::uint32_t(total);
    return std::uint32_t(firstSamples) +
           std::uint32_t(std::floor(double(total - firstSamples) * double(shares[index]) + 0.5));
}

} // namespace Tesserin::Trace
