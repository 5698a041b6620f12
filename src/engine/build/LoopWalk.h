#pragma once
// LoopWalk: makes the states of a loop action, "2 * { x 1 } 3 * { y 1 } r", one at a time
// in scheduling order, so that a generation can hold the action as a single entry and the
// states are made only when their generation is applied.
//
// Combinations come in odometer order (the first loop written varies fastest), and in each
// the first loop's transformation is applied counter[0] times, then the second's
// counter[1] times, and so on. Every state is reached by the same chain of single steps
// from the start, so its numbers are exactly those of applying the steps one by one.
// Nothing here recurses: a walk over thousands of loops needs no stack.
//
// A walk remembers the loops it unpacked by their address, so the loops it walks must stay
// as they are while it lives or until release() (a builder's rules outlive the builder).

#include "engine/rules/BuildState.h"
#include "engine/rules/PackedLoop.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace Tesserin::Engine {

class LoopWalk {
public:
    // The number of combinations, saturated at `cap`.
    static qsizetype combinations(const LoopList& loops, qsizetype cap);

    // Calls visit(placement) for the first `count` combinations of `loops` walked from
    // `start`. `start` may be changed by `visit`: it is copied before the first call.
    // Every pollSteps steps or so (a combination costs one, or one per loop after the moving
    // one), and at least after every combination that costs more, the walk asks stop(steps)
    // with the steps since it last asked; when it answers true the walk ends there and run()
    // returns false.
    template <typename Visit, typename Stop>
    bool run(const LoopList& loops, qsizetype count, const Placement& start, Visit&& visit,
             Stop&& stop);
    template <typename Visit>
    bool run(const LoopList& loops, qsizetype count, const Placement& start, Visit&& visit) {
        return run(loops, count, start, std::forward<Visit>(visit),
                   [](qsizetype) { return false; });
    }

    static constexpr qsizetype pollSteps = 1024;
    // Hands back the memory of the largest walk so far, and forgets the loops unpacked.
    void release() {
        std::vector<Placement>().swap(row);
        std::vector<Transformation>().swap(laterSteps);
        unpackedLoops = {};
    }

private:
    static qsizetype iterations(const PackedLoop& loop) {
        // A count of 0 or less runs once.
        return std::max(1, loop.count());
    }
    // Fills `row` with the states of the first `levels` loops, in odometer order.
    void fillRow(const LoopList& loops, qsizetype levels, const Placement& start);
    // The transformation of `loop`, unpacked once and remembered: a build walks the same
    // few loops millions of times, one or two steps each. Valid until the next call.
    const Transformation& unpacked(const PackedLoop& loop) {
        const auto address = reinterpret_cast<std::uintptr_t>(&loop);
        UnpackedLoop& slot =
            unpackedLoops[(std::uint32_t(address >> 2) * 0x9E3779B1u) >> (32 - unpackedBits)];
        if (slot.loop != &loop) {
            slot.loop = &loop;
            slot.transformation = loop.transformation();
        }
        return slot.transformation;
    }

    // Kept between walks so that a walk allocates nothing once the row has grown: the
    // states of the loops before the moving one, and the unpacked steps of those after it.
    std::vector<Placement> row;
    std::vector<Transformation> laterSteps;
    struct UnpackedLoop {
        const PackedLoop* loop = nullptr;
        Transformation transformation;
    };
    static constexpr int unpackedBits = 4;
    std::array<UnpackedLoop, size_t(1) << unpackedBits> unpackedLoops;
};

template <typename Visit, typename Stop>
bool LoopWalk::run(const LoopList& loops, qsizetype count, const Placement& start, Visit&& visit,
                   Stop&& stop) {
    if (count <= 0 || loops.isEmpty())
        return true;
    const qsizetype last = loops.size() - 1;
    // The slowest loop whose counter still moves within `count`: every later loop stays at
    // its first iteration, so its step is applied once to each state.
    qsizetype varying = 0;
    qsizetype below = 1; // combinations of the loops before `varying`, all < count
    while (varying < last) {
        const qsizetype n = iterations(loops[varying]);
        if (below >= count / n + (count % n != 0)) // below * n >= count, without overflow
            break;
        below *= n;
        ++varying;
    }
    fillRow(loops, varying, start);
    laterSteps.clear();
    for (qsizetype k = varying + 1; k <= last; ++k)
        laterSteps.push_back(unpacked(loops[k]));
    // Looked up last, so that no other lookup moves it.
    const Transformation& step = unpacked(loops[varying]);
    const qsizetype n = iterations(loops[varying]);
    // Asked every so many combinations, that together cost about pollSteps steps.
    const qsizetype stepsPerCombination = 1 + last - varying;
    const qsizetype askEvery =
        varying == last ? pollSteps : std::max<qsizetype>(1, pollSteps / stepsPerCombination);
    qsizetype untilAsk = askEvery;
    qsizetype made = 0;
    for (qsizetype c = 0; c < n; ++c) {
        for (Placement& p : row) {
            if (made == count)
                return true;
            step.applyTo(p);
            if (varying == last) {
                visit(std::as_const(p));
            } else {
                Placement out = p;
                for (const Transformation& later : laterSteps)
                    later.applyTo(out);
                visit(std::as_const(out));
            }
            ++made;
            if (--untilAsk == 0) {
                untilAsk = askEvery;
                if (stop(askEvery * stepsPerCombination))
                    return false;
            }
        }
    }
    return true;
}

} // namespace Tesserin::Engine
