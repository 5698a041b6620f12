#include "AmbiguousRule.h"

#include "Random.h"
#include "core/logging/Logging.h"

namespace Tesserin::Model {

QList<CustomRule*> AmbiguousRule::definitions() const {
    QList<CustomRule*> list;
    for (const auto& d : definitionList)
        list.append(d.get());
    return list;
}

QList<RuleReference*> AmbiguousRule::ruleReferences() {
    QList<RuleReference*> references;
    for (const auto& d : definitionList)
        references.append(d->ruleReferences());
    return references;
}

CustomRule* AmbiguousRule::choose(int r) const {
    double total = 0.0;
    for (const auto& d : definitionList)
        total += d->weight();
    const double threshold = (r / 32767.0) * total;
    double accumulated = 0.0;
    for (const auto& d : definitionList) {
        accumulated += d->weight();
        if (threshold <= accumulated)
            return d.get();
    }
    return nullptr;
}

void AmbiguousRule::apply(Builder& builder) {
    if (definitionList.empty())
        return;
    if (CustomRule* chosen = choose(Random::next())) {
        chosen->apply(builder);
        return;
    }
    definitionList.back()->apply(builder);
    QuorvaneCore::Logging::logWarning(QStringLiteral("Assertion failed: in AmbiguousRule::apply"));
}

} // namespace Tesserin::Model
