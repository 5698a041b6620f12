/*
 * Keeps same-named definitions in the order they are added and picks one by walking the running
 * sum of their weights.
 */
#include "AmbiguousRule.h"

#include "base/logging/Logging.h"

namespace Tesserin::Engine {

void AmbiguousRule::addDefinition(CustomRule* d) {
    if (count < 2) {
        firstTwo[count] = d;
    } else {
        // The third definition is the first to need the vector: definition(2) reads its element 0.
        if (!more)
            more = std::make_unique<std::vector<CustomRule*>>();
        more->push_back(d);
    }
    ++count;
}

QList<CustomRule*> AmbiguousRule::definitions() const {
    QList<CustomRule*> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(definition(i));
    return list;
}

void AmbiguousRule::visitReferences(const std::function<void(RuleReference&)>& visit) {
    for (int i = 0; i < count; ++i)
        definition(i)->visitReferences(visit);
}

CustomRule* AmbiguousRule::choose(int r) const {
    double total = 0.0;
    for (int i = 0; i < count; ++i)
        total += definition(i)->weight();
    // With weights 1 and 3, r = 8000 gives about 0.98 and picks the first; r = 16000 gives about
    // 1.95 and picks the second.
    const double threshold = (r / 32767.0) * total;
    double accumulated = 0.0;
    for (int i = 0; i < count; ++i) {
        accumulated += definition(i)->weight();
        if (threshold <= accumulated)
            return definition(i);
    }
    return nullptr;
}

} // namespace Tesserin::Engine
