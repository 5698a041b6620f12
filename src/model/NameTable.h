#pragma once
// NameTable: one string for each distinct name of a script (rule names, calls, set
// commands), so that every rule and call of a name shares it instead of holding a copy of
// its own. An open-addressing table of each name's hash and place in the list of names;
// the strings never move, so that calls can point at them.

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <deque>
#include <vector>

namespace Tesserin::Model {

class NameTable {
public:
    // The one string for `name`, made on its first use; valid as long as the table.
    const QString& intern(QStringView name) {
        if (2 * (names.size() + 1) > places.size())
            grow();
        const uint32_t h = uint32_t(qHash(name, 0));
        size_t i = h & mask;
        for (; places[i].entry != 0; i = (i + 1) & mask) {
            const Slot slot = places[i];
            if (slot.hash == h && names[slot.entry - 1] == name)
                return names[slot.entry - 1];
        }
        names.push_back(name.toString());
        places[i] = Slot{h, uint32_t(names.size())};
        return names.back();
    }

private:
    struct Slot {
        uint32_t hash = 0;
        uint32_t entry = 0; // index + 1 into `names`; 0 for a free place
    };

    void grow() {
        std::vector<Slot> old;
        old.swap(places);
        places.resize(old.empty() ? 256 : old.size() * 2);
        mask = places.size() - 1;
        for (const Slot& slot : old) {
            if (slot.entry == 0)
                continue;
            size_t i = slot.hash & mask;
            while (places[i].entry != 0)
                i = (i + 1) & mask;
            places[i] = slot;
        }
    }

    std::vector<Slot> places;
    std::deque<QString> names;
    size_t mask = 0;
};

} // namespace Tesserin::Model
