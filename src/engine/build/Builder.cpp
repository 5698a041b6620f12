/*
 * Build state flows from one generation's queue to the next. build() puts the top-level rule into
 * pending, and applyGeneration() makes each waiting state current and applies its rule. While
 * applied, a rule reads that state back, schedules successors into nextPending and asks
 * stopRequested() whether to go on; the two queues are then swapped. Loop actions wait as a single
 * entry with a count, so the limits work on nextPendingCount and not on the length of the queue.
 * Set commands change the limits and the generator here, or are passed on to the sink.
 */
#include "Builder.h"

#include "engine/rules/Action.h"

#include "BuildProgress.h"
#include "BuildSink.h"
#include "base/colour/ColorUtils.h"
#include "base/exceptions/Exception.h"
#include "base/logging/Logging.h"
#include "engine/rules/ColorNames.h"
#include "engine/rules/RuleCollection.h"
#include "engine/rules/ScriptHints.h"
#include "engine/rules/SetCommand.h"
#include "engine/rules/SetCommandText.h"

#include <algorithm>
#include <cmath>
#include <limits>

using Tesserin::Base::Exceptions::Exception;
using Tesserin::Base::Logging::logInfo;
using Tesserin::Base::Logging::logWarning;

namespace Tesserin::Engine {

namespace {

// Hides the progress when the build ends, also when a set command throws.
class ProgressScope {
public:
    // A null progress is allowed and makes both ends of the scope do nothing.
    explicit ProgressScope(BuildProgress* p) : progress(p) {
        if (progress)
            progress->show();
    }
    ~ProgressScope() {
        if (progress)
            progress->finish();
    }
    // A copy would call finish() a second time for one show().
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    BuildProgress* progress;
};

} // namespace

Builder::Builder(BuildSink* sink, const RuleCollection* rules, int seed)
    : target(sink), ruleCollection(rules), generator(seed) {}

// A negative pendingLimit means none was set. With the default 100000 objects the result is then
// 2000000; with an object limit of 3000000 it is 3000000.
qsizetype Builder::maxPendingRules() const {
    if (pendingLimit >= 0)
        return pendingLimit;
    return std::max<qsizetype>(defaultMaxPendingRules, objectLimit);
}

qsizetype Builder::schedulingRoom(qsizetype wanted) {
    // The limit can be lowered while a generation is under way and fall below what is already
    // booked; the clamp then gives no room instead of a negative one.
    const qsizetype room = std::max<qsizetype>(0, maxPendingRules() - nextPendingCount);
    // With a limit of 2000000 and 1999990 rules booked, asking for 25 grants 10 and sets the flag
    // that ends the build after this generation. Asking for exactly 10 grants 10 and leaves the
    // flag alone.
    if (wanted > room) {
        pendingLimitReached = true;
        return room;
    }
    return wanted;
}

// Callers must have obtained `count` from schedulingRoom() first, as nothing is checked here. The
// returned reference is good only until the next append, which may reallocate nextPending.
PendingRule& Builder::appendPending(Rule* rule, qsizetype count,
                                    const QMap<const Rule*, int>* depthCounters) {
    PendingRule& entry = nextPending.emplace_back();
    entry.rule = rule;
    entry.state = current;
    if (depthCounters)
        entry.state.depthCounters = *depthCounters;
    entry.count = count;
    nextPendingCount += count;
    return entry;
}

void Builder::schedule(Rule* rule, const QMap<const Rule*, int>* depthCounters) {
    if (schedulingRoom(1) < 1)
        return;
    appendPending(rule, 1, depthCounters);
}

void Builder::scheduleLoops(Rule* rule, const Action& action,
                            const QMap<const Rule*, int>* depthCounters) {
    // The total is passed on without regard to the room left, because only a total above the room
    // makes schedulingRoom() set pendingLimitReached.
    const qsizetype wanted =
        LoopWalk::combinations(action.loops(), std::numeric_limits<qsizetype>::max());
    const qsizetype room = schedulingRoom(wanted);
    if (room <= 0)
        return;
    PendingRule& entry = appendPending(rule, room, depthCounters);
    entry.state.setPreviousMatrix(current.matrix);
    // Only the address is kept, so the action must stay alive and in place until the next
    // generation has walked this entry.
    entry.loopAction = &action;
}

Tesserin::Base::Math::Float3 Builder::currentRgb() {
    // Exact float comparison is enough: a tiny difference merely costs one more conversion, never
    // a wrong colour.
    const bool same = lastColour.valid && lastColour.hue == current.hue &&
                      lastColour.saturation == current.saturation &&
                      lastColour.brightness == current.brightness;
    if (same)
        return lastColour.rgb;
    const Tesserin::Base::Math::Float3 rgb =
        Tesserin::Base::ColorUtils::HSVtoRGB(current.hue, current.saturation, current.brightness);
    // Only hues that convert without a warning are remembered, so every warning is still
    // logged.
    // Field by field: a whole new struct is built on the stack and copied, which costs as
    // much as the conversion when the colour changes with every primitive.
    if (current.hue >= 0.0f && current.hue <= 360.0f) {
        lastColour.hue = current.hue;
        lastColour.saturation = current.saturation;
        lastColour.brightness = current.brightness;
        lastColour.rgb = rgb;
        lastColour.valid = true;
    }
    return rgb;
}

// The reference points into lastCounters, and the next call with other arguments or other counters
// overwrites the map behind it. Callers that keep the map must copy it, which is cheap because
// QMap shares its data.
const QMap<const Rule*, int>& Builder::depthCountersWith(const Rule* rule, int depth) {
    // isSharedWith() compares the shared data block, not the contents, so the test costs the same
    // for a map of any size. Holding a copy in `from` keeps that block alive, and so its address
    // cannot be reused by a different map while it is remembered.
    if (lastCounters.rule != rule || lastCounters.depth != depth ||
        !lastCounters.from.isSharedWith(current.depthCounters)) {
        lastCounters.rule = rule;
        lastCounters.depth = depth;
        lastCounters.from = current.depthCounters;
        lastCounters.written = current.depthCounters;
        lastCounters.written.insert(rule, depth);
    }
    return lastCounters.written;
}

// The limit that is closer decides: 25000 of 100000 objects in generation 500 of 1000 gives 50,
// not 25. The clamp holds the value at 100 when a generation overshoots the object limit.
int Builder::percentDone() const {
    const double objectShare = double(objects) / objectLimit;
    const double generationShare = double(generation) / generationLimit;
    return int(100 * std::clamp(std::max(objectShare, generationShare), 0.0, 1.0));
}

// Needs a non-null buildProgress; both callers test for it.
void Builder::updateProgress(int percent) {
    buildProgress->update(percent, QStringLiteral("Building objects...\r\n\r\nGeneration: %1\r\n"
                                                  "Objects: %2\r\nPending rules: %3")
                                       .arg(generation)
                                       .arg(objects)
                                       .arg(pendingCount));
    // Taken after the update, so the time spent in its event pass does not count towards the next
    // pollInterval.
    lastProgressUpdate = std::chrono::steady_clock::now();
}

bool Builder::pollByTime() {
    // Once Cancel is seen every later question comes here and is answered at once.
    workUntilClock = stopSeen ? 0 : workPerClockRead;
    if (stopSeen || !buildProgress)
        return stopSeen;
    if (std::chrono::steady_clock::now() - lastProgressUpdate < pollInterval)
        return false;
    updateProgress(percentDone());
    // Asked after the update, because the event pass in it is what lets a press of Cancel arrive.
    stopSeen = buildProgress->wasCanceled();
    if (stopSeen)
        workUntilClock = 0;
    return stopSeen;
}

// Rules applied here append to nextPending only, so the loop over `pending` is never disturbed.
// Each state is moved out of its entry, which is therefore spent once applied. A stop empties
// `pending` and zeroes its count before returning false.
bool Builder::applyGeneration() {
    nextPending.clear();
    nextPendingCount = 0;
    for (PendingRule& entry : pending) {
        current = std::move(entry.state);
        Rule* rule = entry.rule;
        if (!entry.loopAction) {
            rule->apply(*this);
            if (!stopRequested())
                continue;
            pending.clear();
            pendingCount = 0;
            return false;
        }
        // Every state of the entry shares the depth counters and the previous matrix now
        // in `current`; only the frame and colour change from one to the next.
        const bool walked = loopWalk.run(
            entry.loopAction->loops(), entry.count, current.placement(),
            [&](const Placement& p) {
                current.placement() = p;
                rule->apply(*this);
            },
            [&](qsizetype steps) { return stopRequested(steps); });
        if (!walked) {
            pending.clear();
            pendingCount = 0;
            return false;
        }
    }
    // Swapping keeps the storage of both vectors for reuse. The spent entries land in nextPending
    // and are cleared at the start of the next call.
    std::swap(pending, nextPending);
    pendingCount = nextPendingCount;
    return true;
}

// Each true result must be matched by one leaveRetirement(). After false nothing was pushed, so
// the caller must not pop.
bool Builder::enterRetirement(const Rule* rule) {
    const bool cycle =
        std::find(retirementChain.begin(), retirementChain.end(), rule) != retirementChain.end();
    // A chain through thousands of distinct rules would exhaust the stack just the same.
    const bool tooDeep = retirementChain.size() >= maxRetirementChain;
    if (!cycle && !tooDeep) {
        retirementChain.push_back(rule);
        return true;
    }
    // Both messages share one flag: after a cycle was reported, a chain that is too long stays
    // silent, and the other way round.
    if (!cycleReported) {
        cycleReported = true;
        logWarning(cycle ? QStringLiteral("The retirement rules of '%1' lead back to it: nothing "
                                          "is drawn where that chain would repeat.")
                               .arg(rule->name())
                         : QStringLiteral("The retirement rules after '%1' form a chain of more "
                                          "than %2 rules: nothing is drawn beyond it.")
                               .arg(rule->name())
                               .arg(maxRetirementChain));
    }
    return false;
}

void Builder::reportNonFinitePrimitive() {
    if (nonFiniteReported)
        return;
    nonFiniteReported = true;
    logWarning(QStringLiteral("Some primitives were not drawn: their position or size is too "
                              "large for the numbers used (for example after 's 1e39')."));
}

// Counters and warning flags start afresh, but the limits, the seed and the generator's position
// carry over from earlier calls.
void Builder::build() {
    objects = 0;
    pendingLimitReached = false;
    cycleReported = false;
    nonFiniteReported = false;
    // A set command that threw inside a retirement rule leaves its chain behind.
    retirementChain.clear();
    lastCounters = {};
    logInfo(QStringLiteral("Starting builder..."));
    pending.clear();
    pending.push_back(PendingRule{ruleCollection->topLevelRule(), BuildState()});
    pendingCount = 1;

    generation = 0;
    int lastPercent = 0;
    stopSeen = false;
    workUntilClock = workPerClockRead;
    lastProgressUpdate = std::chrono::steady_clock::now();
    bool canceled = false;
    {
        // The scope closes before the limits are logged, so the progress is finished by then.
        ProgressScope scope(buildProgress);
        do {
            if (objects >= objectLimit)
                break;
            const int percent = percentDone();
            // Reports only a change of whole percent; as lastPercent starts at 0, a first round at
            // 0 percent sends nothing from here.
            if (percent != lastPercent) {
                if (buildProgress)
                    updateProgress(percent);
                lastPercent = percent;
            }
            // A generation can be short: the clock is still read only every so many.
            if (stopRequested() || (buildProgress && buildProgress->wasCanceled())) {
                canceled = true;
                break;
            }
            ++generation;
            if (!applyGeneration()) {
                canceled = true;
                break;
            }
            // Checked after the swap, so the rules that did fit stay in `pending` unapplied and
            // pendingRuleCount() reports them.
            if (pendingLimitReached)
                break;
        } while (!pending.empty() && generation < generationLimit);
    }
    nextPending.clear();
    // clear() alone would keep the memory, which can be large after a wide generation.
    nextPending.shrink_to_fit();
    loopWalk.release();
    limitReached = objects >= objectLimit || generation == generationLimit || pendingLimitReached;
    logLimits(canceled, generation);
    logInfo(QStringLiteral("Done building..."));
}

// The conditions are independent, so one build can log several reasons.
void Builder::logLimits(bool canceled, int generation) const {
    if (canceled)
        logInfo(QStringLiteral("User terminated."));
    if (objects >= objectLimit) {
        logInfo(QStringLiteral("Terminated because maximum number of objects reached (%1).")
                    .arg(objectLimit));
        logInfo(QStringLiteral("Use 'Set MaxObjects' command to increase this number."));
    }
    if (generation == generationLimit) {
        logInfo(QStringLiteral("Terminated because maximum number of generations reached (%1).")
                    .arg(generationLimit));
        logInfo(QStringLiteral("Use 'Set Maxdepth' command to increase this number."));
    }
    if (pendingLimitReached) {
        logInfo(QStringLiteral("Terminated because maximum number of pending rules reached (%1).")
                    .arg(maxPendingRules()));
        logInfo(QStringLiteral("Use 'Set MaxObjects' command to increase this number."));
    }
}

// Keys are matched exactly, in lower case. Values are converted before anything is stored or sent,
// so a bad one throws and leaves the old setting. New limits count at once, even within a running
// build.
void Builder::runSetCommand(const QString& key, const QString& value) {
    auto toInt = [&](const char* name) {
        bool ok = false;
        // The whole text must be a decimal integer within int range: '12.5' and '0x10' both throw.
        const int v = value.toInt(&ok, 10);
        if (!ok) {
            throw SetValueError(QStringLiteral("Command '%1' expected integer parameter. Found: %2")
                                    .arg(QLatin1String(name), value));
        }
        return v;
    };
    if (key == QLatin1String("maxdepth")) {
        generationLimit = toInt("maxdepth");
    } else if (key == QLatin1String("maxobjects")) {
        objectLimit = toInt("maxobjects");
    } else if (key == QLatin1String("seed")) {
        seedFromScript = toInt("seed");
        // Restarts the random sequence at this point; draws made earlier in the build are
        // unaffected.
        generator.seed(seedFromScript);
        seedWasChanged = true;
    } else if (key == QLatin1String("background")) {
        const QColor c = colorFromName(value);
        if (!c.isValid()) {
            throw SetValueError(
                QStringLiteral("Command 'background' expected a valid color identifier: Found: %1")
                    .arg(value));
        }
        target->setBackgroundColor(
            {float(c.red() / 255.0), float(c.green() / 255.0), float(c.blue() / 255.0)});
    } else if (key == QLatin1String("scale")) {
        bool ok = false;
        const double s = value.toDouble(&ok);
        if (!ok || !std::isfinite(s)) {
            throw SetValueError(
                QStringLiteral("Command 'scale' expected floating point parameter. Found: %1")
                    .arg(value));
        }
        target->setScale(s);
    } else if (key == QLatin1String("translation") || key == QLatin1String("pivot")) {
        Tesserin::Base::Math::Float3 v;
        if (!parseVector(value, v)) {
            throw SetValueError(
                QStringLiteral("Command '%1' expected vector (such as [1 3 -10.1]). Found: %2")
                    .arg(key, value));
        }
        if (key == QLatin1String("translation"))
            target->setTranslation(v);
        else
            target->setPivot(v);
    } else if (key == QLatin1String("rotation")) {
        Tesserin::Base::Math::Float4x4 m;
        if (!parseMatrix(value, m)) {
            throw SetValueError(
                QStringLiteral("Command 'rotation' expected matrix (such as [1 0 0 0 "
                               "1 0 0 0 1]). Found: %1")
                    .arg(value));
        }
        target->setRotation(m);
    } else if (key == QLatin1String("opengl")) {
        logInfo(QStringLiteral("Render commands for 'opengl' not impl'ed yet!"));
    } else if (key == QLatin1String("template")) {
        target->callRenderCommand(QStringLiteral("template"), value);
    } else {
        throw Exception(QStringLiteral("Unknown command: %1").arg(key), -1,
                        Hints::unknownSetCommand(key));
    }
}

} // namespace Tesserin::Engine
