#pragma once
// AmbiguousRule: several definitions of one name; each application draws one random number
// and applies one definition, chosen by weight.

#include "CustomRule.h"

#include <QVarLengthArray>

namespace Tesserin::Model {

class AmbiguousRule : public Rule {
public:
    explicit AmbiguousRule(const QString& name) : Rule(name) {}
    AmbiguousRule(const AmbiguousRule&) = delete;

    void apply(Builder& builder) override;
    QList<RuleReference*> ruleReferences() override;

    // The definitions stay their owner's (the rule collection's).
    void addDefinition(CustomRule* definition) { definitionList.append(definition); }
    QList<CustomRule*> definitions() const;
    const QVarLengthArray<CustomRule*, 2>& definitionsInPlace() const { return definitionList; }

    // The definition a random value r (0..32767) chooses; null only if rounding leaves
    // every threshold unmet.
    CustomRule* choose(int r) const;

private:
    // Made when a second definition arrives, and most names have just the two: they are
    // held in place, without an allocation of their own.
    QVarLengthArray<CustomRule*, 2> definitionList;
};

} // namespace Tesserin::Model
