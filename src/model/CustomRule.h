#pragma once
// CustomRule: a rule written in the script, "rule name { ... }", with its weight among
// same-named rules, its depth limit and the rule it retires to when used up.

#include "Action.h"
#include "Rule.h"

#include <memory>

namespace Tesserin::Model {

class CustomRule : public Rule {
public:
    explicit CustomRule(const QString& name) : Rule(name) {}
    ~CustomRule() override;

    void apply(Builder& builder) override;
    QList<RuleReference*> ruleReferences() override;

    void addAction(Action action) { actionList.append(std::move(action)); }
    // Replaces the body at once: a parser that knows the whole body hands it over sized
    // exactly, without the slack and copies of growing the list one action at a time.
    void setActions(QList<Action> actions) { actionList = std::move(actions); }
    const QList<Action>& actions() const { return actionList; }
    void setWeight(double w) { ruleWeight = w; }
    double weight() const { return ruleWeight; }
    void setRetirementRule(const QString& name);
    RuleReference* retirementRule() const { return retirement.get(); }

private:
    QList<Action> actionList;
    double ruleWeight = 1.0;
    std::unique_ptr<RuleReference> retirement;
};

} // namespace Tesserin::Model
