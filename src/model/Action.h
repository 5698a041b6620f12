#pragma once
// Action: one statement of a rule body: a set command, or a rule call under zero or more
// counted transformation loops. A value; copies share the reference and the set command,
// which live as long as the rule collection.

#include "RuleReference.h"
#include "SetCommand.h"
#include "TransformationLoop.h"

#include <QList>
#include <QMap>

#include <memory>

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
    void setRuleReference(const QString& name);

    const QList<TransformationLoop>& loops() const { return loopList; }
    RuleReference* ruleReference() const { return reference.get(); }
    const SetCommand* setCommand() const { return command.get(); }

    // Runs the set command, or schedules the called rule for the next generation once per
    // combination of loop iterations (see LoopWalk). Non-null `depthCounters` replace the current
    // state's in every scheduled state: a depth-limited rule passes its map with its own counter
    // written, made once for all of its actions so that they share it.
    void apply(Builder& builder, const QMap<const Rule*, int>* depthCounters) const;

private:
    QList<TransformationLoop> loopList;
    std::shared_ptr<RuleReference> reference;
    std::shared_ptr<SetCommand> command;
};

} // namespace Tesserin::Model
