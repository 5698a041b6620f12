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

#include "engine/rules/BuildState.h"
#include "engine/rules/TransformationLoop.h"

#include <QList>

#include <algorithm>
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
    // Hands back the memory of the largest walk so far.
    void release() { std::vector<Placement>().swap(row); }

private:
    static qsizetype iterations(const TransformationLoop& loop) {
        // A count of 0 or less runs once.
        return std::max(1, loop.count);
    }
    // Fills `row` with the states of the first `levels` loops, in odometer order.
    void fillRow(const LoopList& loops, qsizetype levels, const Placement& start);

    // Kept between walks so that a walk allocates nothing once the row has grown.
    std::vector<Placement> row;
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

    const Transformation& step = loops[varying].transformation;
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
                for (qsizetype k = varying + 1; k <= last; ++k)
                    loops[k].transformation.applyTo(out);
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
