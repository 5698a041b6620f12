#pragma once
// Rule: the polymorphic base of every rule a script can call. Applying a rule in the
// builder's current state either emits a primitive or schedules more rules.

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace Tesserin::Engine {

class Builder;
struct RuleReference;

// The kind of a rule, for code that treats the kinds differently (merging definitions,
// walking bodies): asked of the rule instead of its type, which costs a string comparison
// whenever the type differs. A rule of any other class is Other.
enum class RuleKind { Primitive, Custom, Ambiguous, Other };

class Rule {
public:
    explicit Rule(QString name) : ruleName(std::move(name)) {}
    virtual ~Rule() = default;

    virtual void apply(Builder& builder) = 0;
    // The references this rule calls, for name resolution, each handed to `visit` in order
    // (a body can hold millions: they are not listed first).
    virtual void visitReferences(const std::function<void(RuleReference&)>& visit) { (void)visit; }
    // The same as a list.
    QList<RuleReference*> ruleReferences() {
        QList<RuleReference*> references;
        visitReferences([&](RuleReference& reference) { references.append(&reference); });
        return references;
    }
    virtual RuleKind kind() const { return RuleKind::Other; }
    virtual void setMaxDepth(int depth) { depthLimit = depth; }
    virtual int maxDepth() const { return depthLimit; }

    const QString& name() const { return ruleName; }

    // A copy is a rule of its own, made wherever its maker puts it.
    Rule(const Rule& other) : ruleName(other.ruleName), depthLimit(other.depthLimit) {}
    Rule& operator=(const Rule&) = delete;

protected:
    QString ruleName;
    // The last member, so that a derived rule's first small member fills the space after it.
    int depthLimit = -1; // -1: no limit
};

// Ends a rule: deletes it, or, for a rule made in a rule collection's arena, only destroys it.
struct RuleDisposer {
    bool inArena = false;
    void operator()(Rule* rule) const {
        if (inArena)
            rule->~Rule();
        else
            delete rule;
    }
};
template <typename T> using RulePtr = std::unique_ptr<T, RuleDisposer>;

} // namespace Tesserin::Engine
