#pragma once
// Action: one statement of a rule body: a set command, a rule call under zero or more
// counted transformation loops, or a long run of plain calls of several rules. A small value (a
// script has one per statement): the rule reference lives inside the action, while the called name,
// the loop list and the set command are kept by whoever made it (the parser keeps them in the rule
// collection) and must outlive it.

#include "ArrayView.h"
#include "PackedLoop.h"
#include "RuleReference.h"
#include "SetCommand.h"

#include <QMap>

#include <type_traits>

namespace Tesserin::Engine {

class Builder;
class Rule;

// A long run of plain calls, "q r q r ...", kept as one pointer a call: each points at the
// call of its name that all runs share (see NameTable::sharedCall), so that a body of
// millions of calls of different rules costs a quarter of as many actions.
using CallRun = ArrayView<RuleReference*>;

// The rule reference is the action's base, so that the action's own members fill the space
// after it: a call is 32 bytes.
class Action : private RuleReference {
public:
    // Does nothing.
    Action() : RuleReference(noName()), loopCount(nothing) {}
    // A call of `ruleName`, under `loops` (none: a plain call). The loops must outlive the
    // action, and so must a list of more than one; of one loop the action keeps the loop.
    explicit Action(const QString& ruleName, LoopList loops = {})
        : RuleReference(ruleName), loopCount(int(loops.size())), loopData(loops.data()) {
        if (loops.isEmpty())
            callCount = 1;
        else if (loops.size() == 1)
            oneLoop = &loops[0];
    }
    explicit Action(QString&&, LoopList = {}) = delete; // the name must outlive the action
    // A plain call of `ruleName` made `calls` times in a row.
    static Action repeatedCall(const QString& ruleName, qsizetype calls) {
        Action action(ruleName);
        action.callCount = calls;
        return action;
    }
    // Runs `command`.
    explicit Action(const SetCommand* command)
        : RuleReference(noName()), loopCount(setCommandMark), commandData(command) {}
    // Makes each call of `run` in turn; the run must outlive the action.
    explicit Action(const CallRun* run)
        : RuleReference(noName()), loopCount(callRunMark), runData(run) {}

    LoopList loops() const {
        if (loopCount == 1)
            return {&oneLoop, 1};
        return loopCount > 0 ? LoopList(loopData, loopCount) : LoopList();
    }
    // How many times the call is made: "q q q" is one plain call made three times, kept as
    // one action (a body of millions of them costs no more than one).
    qsizetype calls() const { return loopCount == 0 ? callCount : 1; }
    // Makes this action stand also for `next`, written right after it, when both are plain
    // calls of the same name; false otherwise. The position stays that of the first.
    bool absorb(const Action& next) {
        if (loopCount != 0 || next.loopCount != 0 || &referenceName() != &next.referenceName())
            return false;
        callCount += next.callCount;
        return true;
    }
    // Null for a set command. Binding writes through it, also on a rule's const actions.
    RuleReference* ruleReference() const {
        return isCall() ? const_cast<RuleReference*>(static_cast<const RuleReference*>(this))
                        : nullptr;
    }
    const SetCommand* setCommand() const {
        return loopCount == setCommandMark ? commandData : nullptr;
    }
    // The calls of a run, in order; empty for any other action.
    CallRun callRun() const { return loopCount == callRunMark ? *runData : CallRun(); }

    // Runs the set command, or schedules the called rule for the next generation once per
    // combination of loop iterations (see LoopWalk). Non-null `depthCounters` replace the current
    // state's in every scheduled state: a depth-limited rule passes its map with its own counter
    // written, made once for all of its actions so that they share it.
    void apply(Builder& builder, const QMap<const Rule*, int>* depthCounters) const;

private:
    static const QString& noName();
    bool isCall() const { return loopCount >= 0; }

    // What the action is: a call under this many loops, or one of the marks.
    static constexpr int setCommandMark = -1;
    static constexpr int nothing = -2;
    static constexpr int callRunMark = -3;
    int loopCount;
    union {
        const PackedLoop* const* loopData; // a call's under several loops
        const PackedLoop* oneLoop;         // a call's under one loop
        qsizetype callCount;               // a plain call's
        const SetCommand* commandData;     // a set command's
        const CallRun* runData;            // a run's
    };
};

// Rule bodies are kept in the rule collection's arena, which never destroys what it holds.
static_assert(std::is_trivially_destructible_v<Action>);

} // namespace Tesserin::Engine
