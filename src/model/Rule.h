#pragma once
// Rule: the polymorphic base of every rule a script can call. Applying a rule in the
// builder's current state either emits a primitive or schedules more rules.

#include <QList>
#include <QString>

namespace Tesserin::Model {

class Builder;
struct RuleReference;

class Rule {
public:
    explicit Rule(QString name) : ruleName(std::move(name)) {}
    virtual ~Rule() = default;

    virtual void apply(Builder& builder) = 0;
    // The references this rule calls, for name resolution.
    virtual QList<RuleReference*> ruleReferences() { return {}; }
    virtual void setMaxDepth(int depth) { depthLimit = depth; }
    virtual int maxDepth() const { return depthLimit; }

    const QString& name() const { return ruleName; }

    Rule(const Rule&) = default;
    Rule& operator=(const Rule&) = delete;

protected:
    QString ruleName;
    int depthLimit = -1; // -1: no limit
};

} // namespace Tesserin::Model
