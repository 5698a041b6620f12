/*
 * Applies one definition out of several, drawing a single random number only when the list has
 * entries, and falls back to the last definition when no threshold is met. References are gathered
 * from every definition, since any may be drawn.
 */
#include "AmbiguousRule.h"

#include "Random.h"
#include "core/logging/Logging.h"

namespace Tesserin::Model {

QList<CustomRule*> AmbiguousRule::definitions() const {
    QList<CustomRule*> list;
    for (CustomRule* d : definitionList)
        list.append(d);
    return list;
}

QList<RuleReference*> AmbiguousRule::ruleReferences() {
    QList<RuleReference*> references;
    for (CustomRule* d : definitionList)
        references.append(d->ruleReferences());
    return references;
}

CustomRule* AmbiguousRule::choose(int r) const {
    double total = 0.0;
    for (CustomRule* d : definitionList)
        total += d->weight();
    // Weights 1 and 3 total 4, so r = 16384 gives a threshold just above 2: past the first running
    // sum, 1, and within the second, 4.
    const double threshold = (r / 32767.0) * total;
    double accumulated = 0.0;
    for (CustomRule* d : definitionList) {
        accumulated += d->weight();
        if (threshold <= accumulated)
            return d;
    }
    return nullptr;
}

void AmbiguousRule::apply(Builder& builder) {
    if (definitionList.isEmpty())
        return;
    if (CustomRule* chosen = choose(Random::next())) {
        chosen->apply(builder);
        return;
    }
    definitionList.back()->apply(builder);
    QuorvaneCore::Logging::logWarning(QStringLiteral("Assertion failed: in AmbiguousRule::apply"));
}

} // namespace Tesserin::Model
