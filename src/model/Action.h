#pragma once
// Action: one statement of a rule body: a set command, or a rule call under zero or more
// counted transformation loops. A small value (a script has one per statement): the rule
// reference lives inside the action, while the called name, the loop list and the set
// command are kept by whoever made it (the parser keeps them in the rule collection) and
// must outlive it.

#include "RuleReference.h"
#include "SetCommand.h"
#include "TransformationLoop.h"

#include <QMap>

namespace Tesserin::Model {

class Builder;
class Rule;

class Action {
public:
    // Does nothing.
    Action() : reference(noName()) {}
    // A call of `ruleName`, under `loops` (none: a plain call).
    explicit Action(const QString& ruleName, LoopList loops = {})
        : reference(ruleName), loopData(loops.data()), loopCount(int(loops.size())),
          kind(Kind::Call) {}
    // Runs `command`.
    explicit Action(const SetCommand* command)
        : reference(noName()), commandData(command), kind(Kind::SetCommand) {}

    LoopList loops() const {
        return kind == Kind::Call ? LoopList(loopData, loopCount) : LoopList();
    }
    // Null for a set command. Binding writes through it, also on a rule's const actions.
    RuleReference* ruleReference() const { return kind == Kind::Call ? &reference : nullptr; }
    const SetCommand* setCommand() const {
        return kind == Kind::SetCommand ? commandData : nullptr;
    }

    // Runs the set command, or schedules the called rule for the next generation once per
    // combination of loop iterations (see LoopWalk). Non-null `depthCounters` replace the current
    // state's in every scheduled state: a depth-limited rule passes its map with its own counter
    // written, made once for all of its actions so that they share it.
    void apply(Builder& builder, const QMap<const Rule*, int>* depthCounters) const;

private:
    static const QString& noName();

    enum class Kind : unsigned char { Nothing, Call, SetCommand };

    mutable RuleReference reference;
    union {
        const TransformationLoop* loopData = nullptr; // a call's
        const SetCommand* commandData;                // a set command's
    };
    int loopCount = 0;
    Kind kind = Kind::Nothing;
};

} // namespace Tesserin::Model
