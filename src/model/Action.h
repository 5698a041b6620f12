#pragma once
// Action: one statement of a rule body: a set command, or a rule call under zero or more
// counted transformation loops. A value; the rule reference lives inside the action (a
// script has as many of them as calls, so no separate allocation each), and copies share
// the set command.

#include "RuleReference.h"
#include "SetCommand.h"
#include "TransformationLoop.h"

#include <QList>
#include <QMap>

#include <memory>
#include <optional>

namespace Tesserin::Model {

class Builder;
class Rule;

class Action {
public:
    Action() = default;
    Action(const QString& key, const QString& value, int position = -1);
    explicit Action(const QString& ruleName);
    Action(const Transformation& t, const QString& ruleName);

    void addTransformationLoop(const TransformationLoop& loop) { loopList.append(loop); }
    void setTransformationLoops(QList<TransformationLoop> loops) { loopList = std::move(loops); }
    void setRuleReference(const QString& name);

    const QList<TransformationLoop>& loops() const { return loopList; }
    // Null for a set command. Binding writes through it, also on a rule's const actions.
    RuleReference* ruleReference() const { return reference ? &*reference : nullptr; }
    const SetCommand* setCommand() const { return command.get(); }

    // Runs the set command, or schedules the called rule for the next generation once per
    // combination of loop iterations (see LoopWalk). Non-null `depthCounters` replace the current
    // state's in every scheduled state: a depth-limited rule passes its map with its own counter
    // written, made once for all of its actions so that they share it.
    void apply(Builder& builder, const QMap<const Rule*, int>* depthCounters) const;

private:
    QList<TransformationLoop> loopList;
    mutable std::optional<RuleReference> reference;
    std::shared_ptr<SetCommand> command;
};

} // namespace Tesserin::Model
