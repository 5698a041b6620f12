#pragma once
// RuleNameIndex: where each rule name stands in the collection's list. An open-addressing
// table of each name's hash and list position only: the names themselves are read from the
// list's rules (through `nameAt`) when two hashes agree, so that an entry is 8 bytes and
// growing the table never hashes a name again. A script of a hundred thousand rules adds as
// many names, and looks each one up.

#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <vector>

namespace Tesserin::Model {

class RuleNameIndex {
public:
    // The position recorded for `name`, or -1. `nameAt(position)` gives the name of the rule
    // at a recorded position.
    template <typename NameAt> qsizetype find(const QString& name, const NameAt& nameAt) const {
        if (table.empty())
            return -1;
        const uint32_t h = hashOf(name);
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Entry& entry = table[i];
            if (entry.index == free)
                return -1;
            if (entry.hash == h && nameAt(entry.index) == name)
                return entry.index;
        }
    }

    // The recorded position of `name`, which the caller may change to move the name; or,
    // when the name is new, null after recording `index` for it. Valid until the next call.
    template <typename NameAt>
    uint32_t* findOrAdd(const QString& name, qsizetype index, const NameAt& nameAt) {
        // Three quarters full at most: an entry is small, and a probe sequence short.
        if (4 * (count + 1) > 3 * table.size())
            grow();
        const uint32_t h = hashOf(name);
        size_t i = h & mask;
        for (; table[i].index != free; i = (i + 1) & mask) {
            if (table[i].hash == h && nameAt(table[i].index) == name)
                return &table[i].index;
        }
        table[i] = Entry{h, uint32_t(index)};
        ++count;
        return nullptr;
    }

    void clear() {
        table.clear();
        mask = 0;
        count = 0;
    }

private:
    // A list position always fits: a collection of 2^32 rules would need far more memory
    // than any script can make.
    static constexpr uint32_t free = UINT32_MAX;
    struct Entry {
        uint32_t hash = 0;
        uint32_t index = free;
    };

    static uint32_t hashOf(const QString& name) { return uint32_t(qHash(name, 0)); }

    void grow() {
        std::vector<Entry> old;
        old.swap(table);
        table.resize(old.empty() ? 64 : old.size() * 2);
        mask = table.size() - 1;
        for (const Entry& entry : old) {
            if (entry.index == free)
                continue;
            size_t i = entry.hash & mask;
            while (table[i].index != free)
                i = (i + 1) & mask;
            table[i] = entry;
        }
    }

    std::vector<Entry> table;
    size_t mask = 0;
    size_t count = 0;
};

} // namespace Tesserin::Model
