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
        if (entries.empty())
            return nullptr;
        const uint32_t h = hash(token);
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot& slot = entries[i];
            if (!slot.used)
                return nullptr;
            if (slot.hash == h && slot.key.size() == token.size() &&
                std::equal(token.begin(), token.end(), slot.key.begin()))
                return &slot.symbol;
        }
    }

    // Records the symbol of a token that is not in the table yet. The characters `token`
    // views must outlive the table. Past `limit` tokens nothing more is recorded, so that a
    // script of ever new words cannot grow the table without bound.
    void insert(QStringView token, const Symbol& symbol) {
        if (count >= limit)
            return;
        if (2 * (count + 1) > entries.size())
            grow();
        const uint32_t h = hash(token);
        size_t i = h & mask;
        while (entries[i].used)
            i = (i + 1) & mask;
        entries[i] = Slot{h, true, token, symbol};
        ++count;
    }

private:
    static constexpr size_t limit = 1 << 16;

    struct Slot {
        uint32_t hash = 0;
        bool used = false;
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

    void grow() {
        std::vector<Slot> old;
        old.swap(entries);
        entries.resize(old.empty() ? 256 : old.size() * 2);
        mask = entries.size() - 1;
        for (Slot& slot : old) {
            if (!slot.used)
                continue;
            size_t i = slot.hash & mask;
            while (entries[i].used)
                i = (i + 1) & mask;
            entries[i] = std::move(slot);
        }
    }

    std::vector<Slot> entries;
    size_t mask = 0;
    size_t count = 0;
};

} // namespace Tesserin::Parser
