#pragma once
// KnownTokens: the symbols of tokens already classified, looked up by the token's text. A
// script repeats a few hundred distinct tokens (names, keywords, numbers) over and over;
// classifying each once and copying the result is what keeps the tokenizer fast. An
// open-addressing table: lookups cost one hash of the token and usually one comparison.

#include "Symbol.h"

#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Tesserin::Parser {

class KnownTokens {
public:
    // The symbol recorded for `token`, or null.
    const Symbol* find(QStringView token) const {
        if (probes.empty())
            return nullptr;
        const uint32_t h = hash(token);
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Probe probe = probes[i];
            if (probe.entry == 0)
                return nullptr;
            if (probe.hash != h)
                continue;
            const Entry& entry = entries[probe.entry - 1];
            if (entry.key.size() == token.size() &&
                std::equal(token.begin(), token.end(), entry.key.begin()))
                return &entry.symbol;
        }
    }

    // Records the symbol of a token that is not in the table yet. The characters `token`
    // views must outlive the table. Past `limit` tokens nothing more is recorded, so that a
    // script of ever new words cannot grow the table without bound.
    void insert(QStringView token, const Symbol& symbol) {
        if (entries.size() >= limit)
            return;
        if (2 * (entries.size() + 1) > probes.size())
            grow();
        entries.push_back(Entry{token, symbol});
        place(Probe{hash(token), uint32_t(entries.size())});
    }

private:
    static constexpr size_t limit = 1 << 16;

    // The probe sequence is read for every token: small, so that it stays in the cache.
    struct Probe {
        uint32_t hash = 0;
        uint32_t entry = 0; // index + 1 into `entries`; 0 for a free place
    };
    struct Entry {
        QStringView key;
        Symbol symbol;
    };

    // FNV-1a over the UTF-16 code units.
    static uint32_t hash(QStringView token) {
        uint32_t h = 2166136261u;
        for (QChar c : token)
            h = (h ^ c.unicode()) * 16777619u;
        return h;
    }

    void place(Probe probe) {
        size_t i = probe.hash & mask;
        while (probes[i].entry != 0)
            i = (i + 1) & mask;
        probes[i] = probe;
    }

    void grow() {
        std::vector<Probe> old;
        old.swap(probes);
        probes.resize(old.empty() ? 256 : old.size() * 2);
        mask = probes.size() - 1;
        for (const Probe& probe : old) {
            if (probe.entry != 0)
                place(probe);
        }
    }

    std::vector<Probe> probes;
    std::vector<Entry> entries;
    size_t mask = 0;
};

} // namespace Tesserin::Parser
