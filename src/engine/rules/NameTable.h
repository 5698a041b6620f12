#pragma once
// NameTable: the names of one rule collection. Each distinct name (of a rule, a call, a set
// command) has one string, which every rule and call of that name shares, and the position
// of the rule of that name in the collection's list, so that finding a rule by name and
// merging definitions of one name cost one lookup. An open-addressing table of each name's
// hash and entry; the entries never move, so that calls can point at their strings.
// Each name also has one call of it that long runs of plain calls share (see CallRun).

#include "RuleReference.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

namespace Tesserin::Engine {

class NameTable {
public:
    static constexpr uint32_t noRule = UINT32_MAX;

    // The one string for `name`, made on its first use; valid as long as the table.
    const QString& intern(QStringView name) { return entryOf(name).text; }
    // Where the position of the rule named `name` is kept (noRule while there is none).
    uint32_t& rulePosition(QStringView name) { return entryOf(name).rule; }
    // The position of the rule named `name`, or noRule.
    uint32_t findRule(QStringView name) const {
        const Entry* entry = find(name, hashOf(name));
        return entry ? entry->rule : noRule;
    }
    // The call of `name` that every long run of plain calls of it shares; its position is
    // that of the name's first call, and it is bound like any other reference.
    RuleReference& sharedCall(QStringView name) {
        Entry& entry = entryOf(name);
        if (entry.call == 0) {
            calls.emplace_back(entry.text);
            entry.call = uint32_t(calls.size());
        }
        return calls[entry.call - 1];
    }
    // Forgets every rule position, keeping the names.
    void clearRules() {
        for (Entry& entry : entries)
            entry.rule = noRule;
    }

private:
    struct Entry {
        QString text;
        uint32_t rule = noRule;
        // Index + 1 into `calls`, made when first asked for (most names have none); 0 while
        // there is none. An index rather than a pointer keeps the entry at 32 bytes.
        uint32_t call = 0;
    };
    struct Place {
        uint32_t hash = 0;
        uint32_t entry = 0; // index + 1 into `entries`; 0 for a free place
    };

    // Names are short: eight bytes of characters at a time, mixed once at the end.
    static uint32_t hashOf(QStringView name) {
        const char16_t* at = name.utf16();
        qsizetype left = name.size();
        uint64_t h = 0x9E3779B97F4A7C15ull ^ uint64_t(left);
        for (; left >= 4; at += 4, left -= 4) {
            uint64_t word;
            std::memcpy(&word, at, 8);
            h = (h ^ word) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        }
        // The last characters one by one: a copy of a variable length into a word would
        // be read back before the processor has it.
        uint64_t tail = 0;
        for (qsizetype i = 0; i < left; ++i)
            tail |= uint64_t(at[i]) << (16 * i);
        h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 33;
        return uint32_t(h);
    }

    static bool sameName(const QString& text, QStringView name) {
        if (text.size() != name.size())
            return false;
        const QChar* a = text.constData();
        const QChar* b = name.data();
        qsizetype left = name.size();
        for (; left >= 4; a += 4, b += 4, left -= 4) {
            uint64_t x, y;
            std::memcpy(&x, a, 8);
            std::memcpy(&y, b, 8);
            if (x != y)
                return false;
        }
        for (qsizetype i = 0; i < left; ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }

    const Entry* find(QStringView name, uint32_t h) const {
        if (places.empty())
            return nullptr;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Place place = places[i];
            if (place.entry == 0)
                return nullptr;
            const Entry& entry = entries[place.entry - 1];
            if (place.hash == h && sameName(entry.text, name))
                return &entry;
        }
    }

    // The entries last found, by the address of their characters: a name that is one of
    // the table's own strings (a rule's name, as the collection adds the rule) is found
    // again without hashing it.
    static size_t recentSlot(const void* characters) {
        return (reinterpret_cast<std::uintptr_t>(characters) >> 4) % recentCount;
    }
    Entry& remembered(Entry& entry) {
        recent[recentSlot(entry.text.constData())] = &entry;
        return entry;
    }

    Entry& entryOf(QStringView name) {
        if (Entry* known = recent[recentSlot(name.data())];
            known && known->text.constData() == name.data() && known->text.size() == name.size())
            return *known;
        // Three quarters full at most: a place is small, and a probe sequence short.
        if (4 * (entryCount + 1) > 3 * places.size())
            grow();
        const uint32_t h = hashOf(name);
        size_t i = h & mask;
        for (; places[i].entry != 0; i = (i + 1) & mask) {
            const Place place = places[i];
            Entry& entry = entries[place.entry - 1];
            if (place.hash == h && sameName(entry.text, name))
                return remembered(entry);
        }
        entries.push_back(Entry{name.toString()});
        places[i] = Place{h, uint32_t(++entryCount)};
        return remembered(entries.back());
    }

    void grow() {
        std::vector<Place> old;
        old.swap(places);
        places.resize(old.empty() ? 256 : old.size() * 2);
        mask = places.size() - 1;
        for (const Place& place : old) {
            if (place.entry == 0)
                continue;
            size_t i = place.hash & mask;
            while (places[i].entry != 0)
                i = (i + 1) & mask;
            places[i] = place;
        }
    }

    static constexpr size_t recentCount = 16;
    std::vector<Place> places;
    std::deque<Entry> entries;
    std::deque<RuleReference> calls; // the shared calls, which never move either
    size_t entryCount = 0;           // entries.size(), which a deque works out each time
    std::array<Entry*, recentCount> recent{};
    size_t mask = 0;
};

} // namespace Tesserin::Engine
