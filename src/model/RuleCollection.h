#pragma once
// RuleCollection: every rule of one script: the built-in primitives, the rule holding the
// top-level statements, and the user's rules, merged by name. It owns them all, and binds
// every rule reference once parsing is done.

#include "CustomRule.h"
#include "PrimitiveRule.h"

#include <QHash>
#include <QList>

#include <memory>
#include <vector>

namespace Tesserin::Model {

class RuleCollection {
public:
    RuleCollection();
    ~RuleCollection();
    RuleCollection(const RuleCollection&) = delete;
    RuleCollection& operator=(const RuleCollection&) = delete;

    CustomRule* topLevelRule() const { return topLevel; }
    // Adds a parsed rule, merging same-named custom rules into an ambiguous rule. Takes
    // ownership always: a rule that is refused (an Exception) is deleted.
    void addRule(Rule* rule);
    // Binds every reference, making class variants of primitives (box::shiny) on the way.
    // Throws Exception at the first name that cannot be resolved.
    void resolveReferences();
    void logSummary() const;

    const QList<Rule*>& rules() const { return ruleList; }

private:
    QList<Rule*> ruleList;        // owned
    QHash<QString, Rule*> byName; // every rule of the list, so merging is not quadratic
    std::vector<std::unique_ptr<PrimitiveRule>> classRules;
    CustomRule* topLevel = nullptr;
};

} // namespace Tesserin::Model
