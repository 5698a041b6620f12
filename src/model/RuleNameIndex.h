#pragma once
// RuleNameIndex: where each rule name stands in the collection's list. An open-addressing
// table of each name's hash and list position only: the names themselves are read from the
// list's rules (through `nameAt`) when two hashes agree, so that an entry is 16 bytes and
// growing the table never hashes a name again. A script of a hundred thousand rules adds as
// many names, and looks each one up.

#include <QHashFunctions>
#include <QString>

#include <vector>

namespace Tesserin::Model {

class RuleNameIndex {
public:
    // The position recorded for `name`, or -1. `nameAt(position)` gives the name of the rule
    // at a recorded position.
    template <typename NameAt> qsizetype find(const QString& name, const NameAt& nameAt) const {
        if (table.empty())
            return -1;
        const size_t h = qHash(name, 0);
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Entry& entry = table[i];
            if (entry.index < 0)
                return -1;
            if (entry.hash == h && nameAt(entry.index) == name)
                return entry.index;
        }
    }

    // The recorded position of `name`, which the caller may change to move the name; or,
    // when the name is new, null after recording `index` for it. Valid until the next call.
    template <typename NameAt>
    qsizetype* findOrAdd(const QString& name, qsizetype index, const NameAt& nameAt) {
        if (2 * (count + 1) > table.size())
            grow();
        const size_t h = qHash(name, 0);
        size_t i = h & mask;
        for (; table[i].index >= 0; i = (i + 1) & mask) {
            if (table[i].hash == h && nameAt(table[i].index) == name)
                return &table[i].index;
        }
        table[i] = Entry{h, index};
        ++count;
        return nullptr;
    }

    void clear() {
        table.clear();
        mask = 0;
        count = 0;
    }

private:
    struct Entry {
        size_t hash = 0;
        qsizetype index = -1; // -1: a free place
    };

    void grow() {
        std::vector<Entry> old;
        old.swap(table);
        table.resize(old.empty() ? 64 : old.size() * 2);
        mask = table.size() - 1;
        for (const Entry& entry : old) {
            if (entry.index < 0)
                continue;
            size_t i = entry.hash & mask;
            while (table[i].index >= 0)
                i = (i + 1) & mask;
            table[i] = entry;
        }
    }

    std::vector<Entry> table;
    size_t mask = 0;
    size_t count = 0;
};

} // namespace Tesserin::Model
