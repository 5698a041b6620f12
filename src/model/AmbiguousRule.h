#pragma once
// AmbiguousRule: several definitions of one name; each application draws one random number
// and applies one definition, chosen by weight.

#include "CustomRule.h"

#include <memory>
#include <vector>

namespace Tesserin::Model {

class AmbiguousRule : public Rule {
public:
    // Made when a second definition arrives, so room for two is always needed.
    explicit AmbiguousRule(const QString& name) : Rule(name) { definitionList.reserve(2); }

    void apply(Builder& builder) override;
    QList<RuleReference*> ruleReferences() override;

    // Takes ownership.
    void addDefinition(CustomRule* definition) { definitionList.emplace_back(definition); }
    QList<CustomRule*> definitions() const;

    // The definition a random value r (0..32767) chooses; null only if rounding leaves
    // every threshold unmet.
    CustomRule* choose(int r) const;

private:
    std::vector<std::unique_ptr<CustomRule>> definitionList;
};

} // namespace Tesserin::Model
