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
    CustomRule(const CustomRule&) = delete;

    void apply(Builder& builder) override;
    QList<RuleReference*> ruleReferences() override;

    // Replaces the body at once with actions made in place by the caller (the parser makes
    // them in the collection's arena): the rule destroys them, the memory stays the
    // caller's. A parser that knows the whole body hands it over this way, with no list of
    // the rule's own.
    void setActions(Action* actions, qsizetype count);
    // Appends one action, copying the body into memory of the rule's own: for rules put
    // together one statement at a time, which are few and short.
    void addAction(Action action);
    ArrayView<Action> actions() const { return {actionData, actionCount}; }
    void setWeight(double w) { ruleWeight = w; }
    double weight() const { return ruleWeight; }
    // `name` must outlive the rule (see RuleReference).
    void setRetirementRule(const QString& name);
    RuleReference* retirementRule() const { return retirement.get(); }

private:
    void destroyActions();

    Action* actionData = nullptr;
    qsizetype actionCount = 0;
    std::unique_ptr<Action[]> ownActions; // when the body was put together by addAction
    double ruleWeight = 1.0;
    std::unique_ptr<RuleReference> retirement;
};

} // namespace Tesserin::Model
