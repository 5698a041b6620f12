#pragma once
// RuleNameIndex: where each rule name stands in the collection's list. An open-addressing
// table that keeps each name's hash, so that growing it never hashes a name again: a
// script of a hundred thousand rules adds as many names, and looks each one up.

#include <QHashFunctions>
#include <QString>

#include <vector>

namespace Tesserin::Model {

class RuleNameIndex {
public:
    // The index recorded for `name`, or -1.
    qsizetype find(const QString& name) const {
        if (table.empty())
            return -1;
        const size_t h = qHash(name, 0);
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Entry& entry = table[i];
            if (entry.index < 0)
                return -1;
            if (entry.hash == h && entry.name == name)
                return entry.index;
        }
    }

    // Records `index` for `name`, replacing the index recorded before.
    void set(const QString& name, qsizetype index) {
        if (2 * (count + 1) > table.size())
            grow();
        const size_t h = qHash(name, 0);
        size_t i = h & mask;
        for (; table[i].index >= 0; i = (i + 1) & mask) {
            if (table[i].hash == h && table[i].name == name) {
                table[i].index = index;
                return;
            }
        }
        table[i] = Entry{h, index, name};
        ++count;
    }

private:
    struct Entry {
        size_t hash = 0;
        qsizetype index = -1; // -1: a free place
        QString name;
    };

    void grow() {
        std::vector<Entry> old;
        old.swap(table);
        table.resize(old.empty() ? 64 : old.size() * 2);
        mask = table.size() - 1;
        for (Entry& entry : old) {
            if (entry.index < 0)
                continue;
            size_t i = entry.hash & mask;
            while (table[i].index >= 0)
                i = (i + 1) & mask;
            table[i] = std::move(entry);
        }
    }

    std::vector<Entry> table;
    size_t mask = 0;
    size_t count = 0;
};

} // namespace Tesserin::Model
