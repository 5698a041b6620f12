#include "CustomRule.h"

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

} // namespace Tesserin::Engine
