/*
 * Keeps the rules of one script, finds them by name and binds calls to them. Rules enter through
 * addRule, which merges repeated custom definitions into an ambiguous rule; resolveReferences then
 * walks the rules and points each reference at its target. The list, its count of emptied slots
 * and the positions in the name table belong together: a merge leaves a gap, and rules() closes
 * the gaps and renumbers the names before the list is read. Add rules before resolving, since a
 * later merge leaves references bound to the single definition.
 */
#include "RuleCollection.h"

#include "AmbiguousRule.h"
#include "ScriptHints.h"
#include "base/exceptions/Exception.h"
#include "base/logging/Logging.h"

#include <QHash>

using Tesserin::Base::Exceptions::Exception;
using Tesserin::Base::Logging::logDebug;
using Tesserin::Base::Logging::logInfo;

namespace Tesserin::Engine {

RuleCollection::RuleCollection() {
    for (PrimitiveType t :
         {PrimitiveType::Box, PrimitiveType::Sphere, PrimitiveType::Cylinder, PrimitiveType::Mesh,
          PrimitiveType::Line, PrimitiveType::Dot, PrimitiveType::Grid})
        ruleList.append(arena.make<PrimitiveRule>(t));
    topLevel = arena.make<CustomRule>(QStringLiteral("TopLevelRule"));
    ruleList.append(topLevel);
    // The rules above went into the list without addRule, so their names get positions only here.
    // Without this a script could define a rule under a primitive's name and not be refused.
    reindexNames();
}

RuleCollection::~RuleCollection() {
    // Rules passed in as a unique_ptr came from the heap and are deleted. The others lie in the
    // arena, which frees memory without running destructors, so they are destroyed in place.
    auto dispose = [this](Rule* rule) { RuleDisposer{!handedOver.contains(rule)}(rule); };
    for (Rule* rule : std::as_const(ruleList)) {
        if (!rule)
            continue;
        if (rule->kind() == RuleKind::Ambiguous) {
            // The definitions go first, because they are reached through the ambiguous rule.
            const auto* ambiguous = static_cast<AmbiguousRule*>(rule);
            for (int i = 0; i < ambiguous->definitionCount(); ++i)
                dispose(ambiguous->definition(i));
        }
        dispose(rule);
    }
}

// If the caller drops the rule instead of adding it, its destructor runs at once, but its bytes
// stay taken until the arena goes.
RulePtr<CustomRule> RuleCollection::makeRule(const QString& name) {
    return RulePtr<CustomRule>(arena.make<CustomRule>(name), RuleDisposer{true});
}

void RuleCollection::addRule(std::unique_ptr<Rule> rule) {
    Rule* given = rule.get();
    addRule(RulePtr<Rule>(rule.release(), RuleDisposer{false})); // deletes it when refused
    // Recorded only once the rule is accepted: when the other overload throws, the rule is already
    // deleted, and its address must not stay in the set that the destructor consults.
    handedOver.insert(given);
}

void RuleCollection::addRule(RulePtr<Rule> rule) {
    const QString& name = rule->name();
    // A reference into the name table, so the assignments below update the index itself. It stays
    // valid because the table's entries never move.
    uint32_t& position = names.rulePosition(name);
    if (position == NameTable::noRule) {
        position = uint32_t(ruleList.size());
        ruleList.append(rule.release());
        return;
    }
    Rule* existing = ruleList[position];
    if (existing->kind() == RuleKind::Primitive) {
        throw Exception(QStringLiteral("A primitive rule already exists with the name: '%1'. "
                                       "New definitions can not merged.")
                            .arg(name));
    }
    auto* ambiguous =
        existing->kind() == RuleKind::Ambiguous ? static_cast<AmbiguousRule*>(existing) : nullptr;
    // Only custom rules merge; anything else (also an unknown kind of rule already in the
    // list) is refused before the list changes.
    if (rule->kind() != RuleKind::Custom || (!ambiguous && existing->kind() != RuleKind::Custom)) {
        throw Exception(
            QStringLiteral("Trying to add non-custom rule to ambiguous rule: '%1'. ").arg(name));
    }
    if (ambiguous) {
        ambiguous->addDefinition(static_cast<CustomRule*>(rule.release()));
        return;
    }
    // A second definition: both move into a new ambiguous rule at the end of the list. The
    // old slot is only emptied here (the list closes up when it is next read), so that
    // scripts defining every name twice stay linear.
    RulePtr<AmbiguousRule> merged(arena.make<AmbiguousRule>(name), RuleDisposer{true});
    merged->addDefinition(static_cast<CustomRule*>(existing));
    merged->addDefinition(static_cast<CustomRule*>(rule.release()));
    ruleList[position] = nullptr;
    ++emptySlots;
    // With the seven primitives at 0 to 6 and the top-level rule at 7, a first user rule sits at
    // 8. Its second definition empties slot 8 and puts the merged rule at 9. Nothing else shifts,
    // so the other positions hold until rules() closes the gap and renumbers.
    position = uint32_t(ruleList.size());
    ruleList.append(merged.release());
}

// The list must have no emptied slots here, since each entry is dereferenced.
void RuleCollection::reindexNames() const {
    names.clearRules();
    for (qsizetype i = 0; i < ruleList.size(); ++i) {
        uint32_t& position = names.rulePosition(ruleList[i]->name());
        if (position == NameTable::noRule) // the first of a name wins, as in a lookup
            position = uint32_t(i);
    }
}

// Returns the live list, not a snapshot: a merge after this call can put a null into it, so ask
// again after adding rules.
const QList<Rule*>& RuleCollection::rules() const {
    if (emptySlots > 0) {
        ruleList.removeAll(nullptr);
        emptySlots = 0;
        reindexNames();
    }
    return ruleList;
}

void RuleCollection::resolveReferences() {
    const QList<Rule*>& list = rules(); // also brings the name index up to date
    QHash<QString, Rule*> classes;      // the class variants made on the way
    auto lookUp = [&](const QString& name) -> Rule* {
        const uint32_t position = names.findRule(name);
        return position != NameTable::noRule ? list[position] : classes.value(name);
    };

    // Made once: each rule is handed the same function.
    const std::function<void(RuleReference&)> resolve = [&](RuleReference& reference) {
        const QString& s = reference.referenceName();
        Rule* found = lookUp(s);
        if (!found) {
            // "box::shiny" gives the parts "box" and "shiny". A name without "::", or with two of
            // them, does not give exactly two parts and is reported as unknown.
            const QStringList parts = s.split(QStringLiteral("::"), Qt::KeepEmptyParts);
            if (parts.size() != 2)
                throw Exception(QStringLiteral("Unable to resolve rule: %1").arg(s),
                                reference.position, unknownNameHint(s));
            const QString& base = parts[0];
            Rule* baseRule = lookUp(base);
            if (!baseRule) {
                throw Exception(
                    QStringLiteral("Unable to resolve base rule name: %1 for rule %2").arg(base, s),
                    reference.position, unknownNameHint(base));
            }
            if (baseRule->kind() != RuleKind::Primitive) {
                throw Exception(QStringLiteral("Only primitive rules (box, sphere, ...) may have "
                                               "a class specifier: %1 is invalid")
                                    .arg(s),
                                reference.position);
            }
            // The copy keeps the base rule's type, name and depth limit and differs only in its
            // class. classRules owns it, while `classes` lets later calls of the same full name
            // share it.
            auto classRule =
                std::make_unique<PrimitiveRule>(*static_cast<PrimitiveRule*>(baseRule));
            classRule->setClassSpecifier(parts[1]);
            found = classRule.get();
            classes.insert(s, found);
            classRules.push_back(std::move(classRule));
            logInfo(QStringLiteral("Created new class for rule: ") + s);
        }
        reference.rule = found;
    };
    // New class variants go to classRules and not into the list, so neither the list nor the
    // positions change during the walk. If a name cannot be resolved, the references visited
    // before it stay bound.
    for (Rule* r : list)
        r->visitReferences(resolve);
}

QString RuleCollection::unknownNameHint(const QString& name) const {
    const QString glued = Hints::gluedOperator(name);
    if (!glued.isEmpty())
        return glued;
    // This local list hides the name table member. The top-level rule is left out of it because
    // the constructor makes that rule, not the script.
    QStringList names;
    for (const Rule* r : rules()) {
        if (r != topLevel)
            names.append(r->name());
    }
    return Hints::didYouMean(name, names);
}

void RuleCollection::logSummary() const {
    int custom = 0, ambiguous = 0, primitive = 0;
    for (const Rule* r : rules()) {
        if (r->kind() == RuleKind::Custom)
            ++custom;
        else if (r->kind() == RuleKind::Ambiguous)
            ++ambiguous;
        else if (r->kind() == RuleKind::Primitive)
            ++primitive;
    }
    // The user rules include the top-level rule, and an ambiguous rule counts once however many
    // definitions it has. A script with one rule defined once and another defined twice has 7 + 1
    // + 2 = 10 entries: 3 user rules, of which 2 are custom and 1 is ambiguous.
    logDebug(QStringLiteral("Loaded %1 user rules: %2 Custom Rules, %3 Ambiguous Rules")
                 .arg(rules().size() - primitive)
                 .arg(custom)
                 .arg(ambiguous));
    logDebug(QStringLiteral("Loaded %1 built-in rules.").arg(primitive));
}

} // namespace Tesserin::Engine
