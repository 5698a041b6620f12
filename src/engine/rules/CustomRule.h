#pragma once
// CustomRule: a rule written in the script, "rule name { ... }", with its weight among
// same-named rules, its depth limit and the rule it retires to when used up. A script can
// have hundreds of thousands: a rule is small, and its body is kept by the rule collection.

#include "Action.h"
#include "Rule.h"

#include <memory>

namespace Tesserin::Engine {

class CustomRule : public Rule {
public:
    explicit CustomRule(const QString& name) : Rule(name) {}
    ~CustomRule() override;
    CustomRule(const CustomRule&) = delete;

    void apply(Builder& builder) override;
    RuleKind kind() const override { return RuleKind::Custom; }
    void visitReferences(const std::function<void(RuleReference&)>& visit) override;

    // Replaces the body with `count` actions kept by the caller (see
    // RuleCollection::keepActions), which must outlive the rule.
    void setActions(const Action* actions, int count) {
        actionData = actions;
        actionCount = count;
    }
    ArrayView<Action> actions() const { return {actionData, actionCount}; }
    void setWeight(double w) { ruleWeight = w; }
    double weight() const { return ruleWeight; }
    // `name` must outlive the rule (see RuleReference).
    void setRetirementRule(const QString& name);
    void setRetirementRule(QString&&) = delete;
    RuleReference* retirementRule() const { return retirement.get(); }

private:
    int actionCount = 0;
    const Action* actionData = nullptr;
    double ruleWeight = 1.0;
    std::unique_ptr<RuleReference> retirement;
};

} // namespace Tesserin::Engine
