#pragma once
// RuleReference: a call of a rule by name, bound to the rule when the collection resolves
// its references.

#include <QString>

namespace Tesserin::Engine {

class Rule;

// The name is not copied: the string must outlive the reference (the parser's names live in
// the rule collection's name table).
struct RuleReference {
    explicit RuleReference(const QString& name) : name(&name) {}
    RuleReference(QString&&) = delete; // a temporary would be gone before the reference
    const QString& referenceName() const { return *name; }

    Rule* rule = nullptr;
    const QString* name;
    int position = -1; // of the name in the script, for errors; -1 when unknown
};

} // namespace Tesserin::Engine
