#include "LoopWalk.h"

namespace Tesserin::Engine {

qsizetype LoopWalk::combinations(const LoopList& loops, qsizetype cap) {
    qsizetype product = 1;
    for (const PackedLoop& loop : loops) {
        const qsizetype n = iterations(loop);
        if (product > cap / n)
            return cap;
        product *= n;
    }
    return std::min(product, cap);
}

void LoopWalk::fillRow(const LoopList& loops, qsizetype levels, const Placement& start) {
    row.assign(1, start);
    for (qsizetype k = 0; k < levels; ++k) {
        const Transformation& step = unpacked(loops[k]);
        const qsizetype n = iterations(loops[k]);
        const qsizetype size = qsizetype(row.size());
        // Block c holds counter k = c + 1: one step on from block c - 1, for every state of
        // the loops before.
        row.resize(size_t(size * n));
        for (qsizetype c = 0; c < n; ++c) {
            Placement* block = row.data() + c * size;
            for (qsizetype i = 0; i < size; ++i) {
                if (c > 0)
                    block[i] = block[i - size];
                step.applyTo(block[i]);
            }
        }
    }
}

} // namespace Tesserin::Engine
