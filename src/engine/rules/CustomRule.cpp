#include "CustomRule.h"

#include "engine/build/Builder.h"

namespace Tesserin::Engine {

CustomRule::~CustomRule() = default;

void CustomRule::setRetirementRule(const QString& name) {
    retirement = std::make_unique<RuleReference>(name);
}

QList<RuleReference*> CustomRule::ruleReferences() {
    QList<RuleReference*> references;
    for (const Action& action : actions()) {
        if (action.ruleReference())
            references.append(action.ruleReference());
    }
    if (retirement)
        references.append(retirement.get());
    return references;
}

void CustomRule::apply(Builder& builder) {
    const int limit = maxDepth();
    if (limit == -1) {
        for (const Action& action : actions())
            action.apply(builder, nullptr);
        return;
    }
    // A limit of 0 or below (other than -1) lets the rule run once, like 1.
    int depth = limit > 0 ? limit - 1 : 0;
    const auto& counters = builder.state().depthCounters;
    auto found = counters.constFind(this);
    if (found != counters.constEnd()) {
        if (found.value() <= 0) {
            // Used up: the retirement rule takes over at once, in this same state.
            if (retirement && retirement->rule && builder.enterRetirement(this)) {
                retirement->rule->apply(builder);
                builder.leaveRetirement();
            }
            return;
        }
        depth = found.value() - 1;
    }
    // Every state this application schedules records `depth` for this rule. The map is
    // written once for all actions, and shared with other applications from the same map.
    // Held by value, so that it stays valid whatever the builder remembers next.
    const QMap<const Rule*, int> written = builder.depthCountersWith(this, depth);
    for (const Action& action : actions())
        action.apply(builder, &written);
}

} // namespace Tesserin::Engine
