#pragma once
// RuleCollection: every rule of one script: the built-in primitives, the rule holding the
// top-level statements, and the user's rules, merged by name. It owns them all, and binds
// every rule reference once parsing is done.

#include "CustomRule.h"
#include "GrowingArray.h"
#include "ModelArena.h"
#include "NameTable.h"
#include "PackedLoop.h"
#include "PrimitiveRule.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <memory>
#include <vector>

namespace Tesserin::Engine {

class RuleCollection {
public:
    RuleCollection();
    ~RuleCollection();
    RuleCollection(const RuleCollection&) = delete;
    RuleCollection& operator=(const RuleCollection&) = delete;

    CustomRule* topLevelRule() const { return topLevel; }
    // Adds a parsed rule, merging same-named custom rules into an ambiguous rule. A rule
    // that is refused (an Exception) is deleted.
    void addRule(std::unique_ptr<Rule> rule);
    void addRule(RulePtr<Rule> rule);

    // Made in the collection's memory, for a parser that fills and adds it. Until it is
    // added, the pointer ends it when dropped.
    RulePtr<CustomRule> makeRule(const QString& name);
    // The actions (a rule body, for CustomRule::setActions), loop lists, call runs and set commands
    // of the collection's rules, kept as long as the collection: `scratch` is moved in and left
    // empty.
    const Action* keepActions(GrowingArray<Action>& scratch) { return scratch.handOver(arena); }
    LoopList keepLoops(GrowingArray<const PackedLoop*>& scratch) {
        const qsizetype count = scratch.size();
        return {scratch.handOver(arena), count};
    }
    // `loop` packed (see PackedLoop), kept as long as the collection.
    const PackedLoop* keepLoop(const TransformationLoop& loop) {
        return PackedLoop::pack(arena, loop);
    }
    const CallRun* keepCallRun(GrowingArray<RuleReference*>& scratch) {
        const qsizetype count = scratch.size();
        return arena.make<CallRun>(scratch.handOver(arena), count);
    }
    // The call of `name` that runs of plain calls share (see CallRun); its position is set
    // by the first caller.
    RuleReference& sharedCall(QStringView name) { return names.sharedCall(name); }
    // The collection's one string for a name, kept as long as the collection: what its
    // rule references point at.
    const QString& intern(QStringView name) { return names.intern(name); }
    const SetCommand* keepSetCommand(const SetCommand& command) {
        return arena.make<SetCommand>(command);
    }
    // Binds every reference, making class variants of primitives (box::shiny) on the way.
    // Throws Exception at the first name that cannot be resolved, with the name's position
    // and, where one helps, a hint.
    void resolveReferences();
    void logSummary() const;

    const QList<Rule*>& rules() const;

private:
    // The hint for a call of a name that no rule has: a glued operator, or a close name.
    QString unknownNameHint(const QString& name) const;
    // Records every name of the list afresh, after the list's positions changed.
    void reindexNames() const;

    // The memory of the parsed rules, their actions and loops; first to be made, last to go.
    ModelArena arena;
    // Every name, with the list position of its rule, so that merging is not quadratic.
    mutable NameTable names;
    QSet<const Rule*> handedOver;
    // Owned, and so are the definitions of its ambiguous rules; made in the arena, or
    // handed over by addRule and listed in `handedOver`. A slot emptied by merging holds null
    // until rules() closes the gaps.
    mutable QList<Rule*> ruleList;
    mutable qsizetype emptySlots = 0;
    std::vector<std::unique_ptr<PrimitiveRule>> classRules;
    CustomRule* topLevel = nullptr;
};

} // namespace Tesserin::Engine
