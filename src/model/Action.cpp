#include "Action.h"

#include "Builder.h"

#include <QVarLengthArray>

#include <algorithm>
#include <climits>

namespace Tesserin::Model {

Action::Action(const QString& key, const QString& value, int position)
    : command(std::make_shared<SetCommand>(SetCommand{key, value, position})) {}

Action::Action(const QString& ruleName) : reference(std::make_shared<RuleReference>(ruleName)) {}

Action::Action(const Transformation& t, const QString& ruleName)
    : reference(std::make_shared<RuleReference>(ruleName)) {
    loopList.append(TransformationLoop(1, t));
}

void Action::setRuleReference(const QString& name) {
    reference = std::make_shared<RuleReference>(name);
    command.reset();
}

namespace {

// Fills the scheduled states of a loop action. Combinations are scheduled in odometer
// order (the first loop written varies fastest), and in each the first loop's
// transformation is applied counter[0] times, then the second's counter[1] times, and so
// on. The states are computed depth first in application order, so each step is one
// applyTo of its parent's state, exactly the sequence the odometer would apply, while
// each result lands at its odometer index. Only the first `room` indices are made.
class LoopWalk {
public:
    LoopWalk(Builder& b, const QList<TransformationLoop>& l, Rule* r, qsizetype firstIndex,
             qsizetype roomLeft, const qsizetype* s)
        : builder(b), loops(l), rule(r), first(firstIndex), room(roomLeft), strides(s) {}

    void walk(int level, const BuildState& parent, qsizetype offset) {
        const int count = std::max(1, loops[level].count);
        const Transformation& t = loops[level].transformation;
        const bool last = level == int(loops.size()) - 1;
        BuildState state = parent;
        for (int c = 0; c < count; ++c) {
            const qsizetype index = offset + qsizetype(c) * strides[level];
            if (index >= room)
                break;
            state = t.applyTo(state);
            if (last) {
                PendingRule& slot = builder.nextPendingAt(first + index);
                slot.rule = rule;
                slot.state = state;
            } else {
                walk(level + 1, state, index);
            }
        }
    }

private:
    Builder& builder;
    const QList<TransformationLoop>& loops;
    Rule* rule;
    qsizetype first;
    qsizetype room;
    const qsizetype* strides;
};

} // namespace

void Action::apply(Builder& builder, const QMap<const Rule*, int>* depthCounters) const {
    if (command) {
        atSetCommand(*command, [&] { builder.runSetCommand(command->key, command->value); });
        return;
    }
    BuildState entry = builder.state();
    // Set here rather than per scheduled state: the loops never change the counters, so
    // every state this action schedules shares the one map.
    if (depthCounters)
        entry.depthCounters = *depthCounters;
    Rule* rule = reference->rule;
    if (loopList.isEmpty()) {
        builder.schedule(rule, entry);
        return;
    }

    // Loop counts of 0 or less run once, in every position. The strides live on the stack:
    // this runs for every rule application, and scripts rarely nest more than a few loops.
    QVarLengthArray<qsizetype, 8> strides(loopList.size());
    qsizetype combinations = 1;
    for (qsizetype j = 0; j < loopList.size(); ++j) {
        strides[j] = combinations;
        const qsizetype count = std::max(1, loopList[j].count);
        combinations = combinations > LLONG_MAX / count ? LLONG_MAX : combinations * count;
    }
    const qsizetype room = builder.schedulingRoom(combinations);
    if (room <= 0)
        return;
    const qsizetype first = builder.appendPending(room);
    BuildState start = entry;
    start.setPreviousMatrix(entry.matrix);
    LoopWalk(builder, loopList, rule, first, room, strides.constData()).walk(0, start, 0);
}

} // namespace Tesserin::Model
