#pragma once
// AmbiguousRule: several definitions of one name; each application draws one random number
// and applies one definition, chosen by weight.

#include "CustomRule.h"

#include <memory>
#include <vector>

namespace Tesserin::Engine {

class AmbiguousRule : public Rule {
public:
    explicit AmbiguousRule(const QString& name) : Rule(name) {}
    AmbiguousRule(const AmbiguousRule&) = delete;

    void apply(Builder& builder) override;
    RuleKind kind() const override { return RuleKind::Ambiguous; }
    void visitReferences(const std::function<void(RuleReference&)>& visit) override;

    // The definitions stay their owner's (the rule collection's).
    void addDefinition(CustomRule* definition);
    QList<CustomRule*> definitions() const;
    int definitionCount() const { return count; }
    CustomRule* definition(int i) const { return i < 2 ? firstTwo[i] : (*more)[size_t(i - 2)]; }

    // The definition a random value r (0..32767) chooses; null only if rounding leaves
    // every threshold unmet.
    CustomRule* choose(int r) const;

private:
    // Made when a second definition arrives, and most names have just the two: they are
    // held in place, the rest in a list of their own.
    int count = 0;
    CustomRule* firstTwo[2] = {nullptr, nullptr};
    std::unique_ptr<std::vector<CustomRule*>> more;
};

} // namespace Tesserin::Engine
