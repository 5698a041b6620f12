#include "CustomRule.h"

namespace Tesserin::Engine {

CustomRule::~CustomRule() = default;

void CustomRule::setRetirementRule(const QString& name) {
    retirement = std::make_unique<RuleReference>(name);
}

void CustomRule::visitReferences(const std::function<void(RuleReference&)>& visit) {
    for (const Action& action : actions()) {
        if (RuleReference* reference = action.ruleReference())
            visit(*reference);
        // A run's calls are shared: each is bound once, not once per use.
        for (RuleReference* call : action.callRun()) {
            if (!call->rule)
                visit(*call);
        }
    }
    if (retirement)
        visit(*retirement);
}

} // namespace Tesserin::Engine
