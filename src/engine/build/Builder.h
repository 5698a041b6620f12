#pragma once
// Builder: expands a resolved rule collection breadth first, one generation at a time,
// into primitives sent to a renderer, within generation, object and pending-rule limits,
// and runs the script's set commands. Reports progress through BuildProgress only.

#include "LoopWalk.h"
#include "PendingRule.h"
#include "Random.h"
#include "engine/rules/BuildState.h"

#include <QString>

#include <chrono>
#include <vector>

namespace Tesserin::Engine {

class BuildProgress;
class Rule;
class RuleCollection;
class BuildSink;

class Builder {
public:
    // Neither is owned; both must outlive the builder. The build only reads the rules, so
    // builders on several threads may share one collection. The generator starts at `seed`.
    Builder(BuildSink* sink, const RuleCollection* rules, int seed = 1);

    // Without a progress (the default) nothing is reported and the build is never cancelled.
    void setProgress(BuildProgress* progress) { buildProgress = progress; }
    // Runs the generation loop. Exceptions of set commands leave it unchanged; primitives
    // sent before stay with the renderer.
    void build();
    // Executes one set command; throws Exception on a bad key or value.
    void runSetCommand(const QString& key, const QString& value);

    // The generator ambiguous rules draw from; 'set seed' reseeds it.
    Random& random() { return generator; }
    bool seedChanged() const { return seedWasChanged; }
    int newSeed() const { return seedFromScript; }
    qint64 objectCount() const { return objects; }
    int maxGenerations() const { return generationLimit; }
    void setMaxGenerations(int n) { generationLimit = n; }
    int maxObjects() const { return objectLimit; }
    void setMaxObjects(int n) { objectLimit = n; }
    // The most rules one generation may schedule. By default it follows the object limit,
    // but never drops below defaultMaxPendingRules (a loop action holds its states as one
    // entry, but a generation of plain calls costs an entry of 184 bytes for each).
    qsizetype maxPendingRules() const;
    void setMaxPendingRules(qsizetype n) { pendingLimit = n; }
    static constexpr qsizetype defaultMaxPendingRules = 2'000'000;
    // How many rules were left unapplied when the loop stopped, each state of a loop
    // action counted.
    qsizetype pendingRuleCount() const { return pendingCount; }
    // Whether the last build ended at its generation, object or pending-rule limit.
    bool stoppedAtLimit() const { return limitReached; }

    // What rules use while they are applied.
    const BuildState& state() const { return current; }
    BuildSink* sink() const { return target; }
    // HSVtoRGB of the current state's colour. The last one is remembered: neighbouring
    // primitives mostly share their colour.
    Tesserin::Base::Math::Float3 currentRgb();
    // The current state's depth counters with `rule`'s counter set to `depth`. The map is
    // remembered, so that the states of one loop entry, which share their counters, share
    // this map too instead of each writing one of its own.
    const QMap<const Rule*, int>& depthCountersWith(const Rule* rule, int depth);
    // Whether the build is to stop because Cancel was pressed. Rules ask it for every
    // `work` units they do (an action, a loop step), so that the progress is shown and
    // Cancel is noticed every pollInterval whatever the script's shape: the clock is read
    // only every workPerClockRead units. Once true it stays true for the build.
    bool stopRequested(qsizetype work = 1) {
        workUntilClock -= work;
        if (workUntilClock > 0)
            return false;
        return pollByTime();
    }
    static constexpr qsizetype workPerClockRead = 4096;
    static constexpr std::chrono::milliseconds pollInterval{40};
    void countObject() { ++objects; }
    void countObjects(qint64 n) { objects += n; }
    // Appends `rule` in the current state to the next generation, if there is room.
    // Non-null `depthCounters` replace the state's.
    void schedule(Rule* rule, const QMap<const Rule*, int>* depthCounters);
    // Appends `rule` once for every combination of the action's loops (see LoopWalk) walked from
    // the current state, as far as there is room; the states are made when the next generation
    // applies them, and their previous matrix is the current frame. Asking for more than
    // fits drops the rest and ends the build after the current generation; filling the room
    // exactly does not. The action is remembered until its states are made.
    void scheduleLoops(Rule* rule, const Action& action,
                       const QMap<const Rule*, int>* depthCounters);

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
    // How many of `wanted` more rules fit in the next generation; notes when some do not.
    qsizetype schedulingRoom(qsizetype wanted);
    PendingRule& appendPending(Rule* rule, qsizetype count,
                               const QMap<const Rule*, int>* depthCounters);
    // False when the build was cancelled in the middle of the generation.
    bool applyGeneration();
    // Reads the clock; once pollInterval has passed since the last progress update, shows
    // the progress once more (one event pass) and asks whether Cancel was pressed.
    bool pollByTime();
    // Sets the progress value and label to where the build stands, and shows them.
    void updateProgress(int percent);
    int percentDone() const;

    BuildState current;
    std::vector<PendingRule> pending;
    std::vector<PendingRule> nextPending;
    qsizetype pendingCount = 0; // rules in `pending`, each state of a loop entry counted
    qsizetype nextPendingCount = 0;
    LoopWalk loopWalk;
    int generation = 0;
    qsizetype workUntilClock = workPerClockRead;
    std::chrono::steady_clock::time_point lastProgressUpdate;
    bool stopSeen = false;
    struct {
        float hue = -1, saturation = 0, brightness = 0;
        Tesserin::Base::Math::Float3 rgb;
        bool valid = false;
    } lastColour;
    struct {
        const Rule* rule = nullptr;
        int depth = 0;
        QMap<const Rule*, int> from;
        QMap<const Rule*, int> written;
    } lastCounters;
    BuildSink* target;
    const RuleCollection* ruleCollection;
    Random generator;
    int generationLimit = 1000;
    int objectLimit = 100000;
    qint64 objects = 0;
    int seedFromScript = 0;
    bool seedWasChanged = false;
    qsizetype pendingLimit = -1; // -1: follow the object limit
    bool pendingLimitReached = false;
    bool limitReached = false;
    BuildProgress* buildProgress = nullptr;
    std::vector<const Rule*> retirementChain;
    bool cycleReported = false;
    bool nonFiniteReported = false;
};

} // namespace Tesserin::Engine
