#pragma once
// SampleShares: how many samples each pixel of a final picture takes. Every pixel takes the
// first few alike; the noise they show then sets each pixel's share of the rest, so that noisy
// pixels (the gaps of a structure, the edges of its shadows) take more and quiet ones (the
// plain background, faces in full sun) fewer. For the least error, a pixel's samples follow
// the spread of its values (not their variance). Their number is scaled by what a sample costs
// where it is taken (the rays it traces), so that a picture of N samples a pixel takes about
// the time of N samples in every pixel: a sample of the background, which meets nothing, costs
// a fraction of one that bounces in the structure.
//
// The shares are a pure function of the picture's first samples, so the picture stays the
// same at any number of threads and however its samples are split into passes. They are
// measured against the noise on a fixed sparse grid of the whole picture and smoothed over
// each pixel's neighbours, so that a part of the picture traced apart, which traces those few
// pixels beyond it too, takes the same shares as it does in the whole picture.

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <vector>

namespace Tesserin::Trace {

// What a pixel's first samples showed: the variance of one sample's displayed value, and the
// rays a sample took there on average (the cost of a sample).
struct FirstLook {
    float variance = 0.0f;
    float cost = 0.0f;
};

// The first looks at the pixels the shares of a region read: the region with a ring of one
// pixel about it, and the grid's pixels with their neighbours, a part of a large picture
// keeping no more than it reads.
class FirstLooks {
public:
    FirstLooks(const QRect& ringed, int gridStep, int width, int height);
    // The look at (x, y), one of the pixels above.
    FirstLook& at(int x, int y) {
        const std::size_t i = indexOf(x, y);
        return ringed.contains(x, y) ? inside[i] : grid[i];
    }
    const FirstLook& at(int x, int y) const {
        const std::size_t i = indexOf(x, y);
        return ringed.contains(x, y) ? inside[i] : grid[i];
    }

private:
    // Where (x, y) is kept: in `inside` where the ringed region holds it, else in `grid`.
    std::size_t indexOf(int x, int y) const;

    QRect ringed;
    int gridStep, gridColumns;
    std::vector<FirstLook> inside; // the ringed region, row by row
    std::vector<FirstLook> grid;   // each grid pixel's 3 x 3, row by row
};

class SampleShares {
public:
    // The samples every pixel takes before the shares are set.
    static constexpr int firstSamples = 4;

    // Every pixel of `region` of a width × height picture takes the samples of the picture.
    void reset(const QRect& region, int width, int height);

    // The pixels of the whole picture beyond the region whose first looks the shares read.
    std::vector<QPoint> neededBeyondRegion() const;
    // Room for the first looks at the region's pixels and at neededBeyondRegion().
    FirstLooks firstLooks() const;

    // Sets the shares from `looks`, the first looks at the region's pixels and at
    // neededBeyondRegion(). First settleGrid(), which
    // measures the grid: where it shows no noise at all, it returns false and every pixel
    // keeps taking the picture's samples. Otherwise then settleRows() for every row of the
    // region (its own numbers, from 0), on any threads.
    bool settleGrid(const FirstLooks& looks);
    void settleRows(const FirstLooks& looks, int first, int end);

    // The samples of the region's pixel `index` (row by row) once the picture has `total`.
    std::uint32_t samplesAt(std::size_t index, int total) const;

private:
    // The deviation of (x, y)'s displayed value, and the cost of a sample there into `cost`,
    // both smoothed over the pixel's neighbours.
    float spread(const FirstLooks& looks, int x, int y, float& cost) const;
    // A pixel's share before the last scaling, from its deviation.
    float clampedShare(float deviation) const;

    QRect region;
    int width = 0, height = 0;
    // The picture's pixels whose noise the shares are measured against: every gridStep-th
    // across and down, some thousand of them. A part traced apart traces them too, so that
    // many parts cost little more than the whole picture.
    int gridStep = 3;
    float gridMean = 0.0f;     // the grid's mean deviation
    float scale = 1.0f;        // makes the grid's samples cost what the picture's even ones would
    std::vector<float> shares; // of the samples beyond the first; empty while all take alike
};

} // namespace Tesserin::Trace
