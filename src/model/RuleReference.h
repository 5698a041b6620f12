#pragma once
// RuleReference: a call of a rule by name, bound to the rule when the collection resolves
// its references.

#include <QString>

namespace Tesserin::Model {

class Rule;

struct RuleReference {
    explicit RuleReference(QString name) : referenceName(std::move(name)) {}
    Rule* rule = nullptr;
    QString referenceName;
    int position = -1; // of the name in the script, for errors; -1 when unknown
};

} // namespace Tesserin::Model
