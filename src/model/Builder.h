#pragma once
// Builder: expands a resolved rule collection breadth first, one generation at a time,
// into primitives sent to a renderer, within generation, object and pending-rule limits,
// and runs the script's set commands. Reports progress through BuildProgress only.

#include "BuildState.h"
#include "PendingRule.h"

#include <QString>

#include <vector>

namespace Tesserin::Model {

class BuildProgress;
class Rule;
class RuleCollection;
namespace Rendering {
class Renderer;
}

class Builder {
public:
    // Neither is owned; both must outlive the builder.
    Builder(Rendering::Renderer* renderer, RuleCollection* rules);

    // Without a progress (the default) nothing is reported and the build is never cancelled.
    void setProgress(BuildProgress* progress) { buildProgress = progress; }
    // Runs the generation loop. Exceptions of set commands leave it unchanged; primitives
    // sent before stay with the renderer.
    void build();
    // Executes one set command; throws Exception on a bad key or value.
    void runSetCommand(const QString& key, const QString& value);

    bool seedChanged() const { return seedWasChanged; }
    int newSeed() const { return seedFromScript; }
    int objectCount() const { return objects; }
    int maxGenerations() const { return generationLimit; }
    void setMaxGenerations(int n) { generationLimit = n; }
    int maxObjects() const { return objectLimit; }
    void setMaxObjects(int n) { objectLimit = n; }
    // The most rules one generation may schedule. By default it follows the object limit,
    // but never drops below defaultMaxPendingRules (168 bytes a rule, in two lists).
    qsizetype maxPendingRules() const;
    void setMaxPendingRules(qsizetype n) { pendingLimit = n; }
    static constexpr qsizetype defaultMaxPendingRules = 2'000'000;
    // What was left unapplied when the loop stopped.
    const std::vector<PendingRule>& pendingRules() const { return pending; }

    // What rules use while they are applied.
    const BuildState& state() const { return current; }
    Rendering::Renderer* renderer() const { return target; }
    void countObject() { ++objects; }
    // How many of `wanted` more rules fit in the next generation. Asking for more than fits
    // drops the rest and ends the build after the current generation; filling the room
    // exactly does not.
    qsizetype schedulingRoom(qsizetype wanted);
    // Appends to the next generation, if there is room.
    void schedule(Rule* rule, const BuildState& state);
    // Grows the next generation by `count` default entries (room granted by schedulingRoom)
    // for the caller to fill in place; returns the index of the first.
    qsizetype appendPending(qsizetype count);
    PendingRule& nextPendingAt(qsizetype index) { return nextPending[size_t(index)]; }

    // Retirement chains: a used-up rule applies its retirement rule at once, in the same
    // state. enterRetirement returns false (and warns once per build) when `rule` is already
    // in the current chain, which would recurse without end, or when the chain has grown to
    // maxRetirementChain rules, which would exhaust the stack just the same.
    bool enterRetirement(const Rule* rule);
    static constexpr size_t maxRetirementChain = 2000;
    void leaveRetirement() { retirementChain.pop_back(); }
    // Logs, once per build, that a primitive with non-finite numbers was not drawn.
    void reportNonFinitePrimitive();

private:
    void logLimits(bool canceled, int generation) const;

    BuildState current;
    std::vector<PendingRule> pending;
    std::vector<PendingRule> nextPending;
    Rendering::Renderer* target;
    RuleCollection* ruleCollection;
    int generationLimit = 1000;
    int objectLimit = 100000;
    int objects = 0;
    int seedFromScript = 0;
    bool seedWasChanged = false;
    qsizetype pendingLimit = -1; // -1: follow the object limit
    bool pendingLimitReached = false;
    BuildProgress* buildProgress = nullptr;
    std::vector<const Rule*> retirementChain;
    bool cycleReported = false;
    bool nonFiniteReported = false;
};

} // namespace Tesserin::Model
