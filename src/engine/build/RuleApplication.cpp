// How each kind of rule applies itself within a build: an action schedules its call or runs
// its set command, a custom rule runs its actions under its depth limit, an ambiguous rule
// draws one definition, a primitive rule hands its geometry to the build's sink. Kept with
// the builder, which these drive, so that the rule model itself knows nothing of a build.

#include "BuildSink.h"
#include "Builder.h"

#include "base/logging/Logging.h"
#include "engine/rules/Action.h"
#include "engine/rules/AmbiguousRule.h"
#include "engine/rules/CustomRule.h"
#include "engine/rules/PrimitiveRule.h"

#include <cmath>

using Tesserin::Base::Math::Float3;
using Tesserin::Base::Math::Float4x4;

namespace Tesserin::Engine {

namespace {

bool allFinite(std::initializer_list<Float3> points) {
    for (const Float3& p : points) {
        if (!p.isFinite())
            return false;
    }
    return true;
}

void applyLongBody(ArrayView<Action> body, Builder& builder,
                   const QMap<const Rule*, int>* depthCounters) {
    for (const Action& action : body) {
        action.apply(builder, depthCounters);
        if (builder.stopRequested())
            return;
    }
}

// A body can hold millions of actions, so a long one asks for Cancel between them; a short
// one, nearly every body, asks once for all of them.
// Kept inline: a build applies rules by the million.
[[gnu::always_inline]] inline void applyActions(ArrayView<Action> body, Builder& builder,
                                                const QMap<const Rule*, int>* depthCounters) {
    if (body.size() <= Builder::workPerClockRead) {
        for (const Action& action : body)
            action.apply(builder, depthCounters);
        // Seen by the next question, when it was the last straw.
        (void)builder.stopRequested(body.size());
        return;
    }
    applyLongBody(body, builder, depthCounters);
}

} // namespace

void Action::apply(Builder& builder, const QMap<const Rule*, int>* depthCounters) const {
    if (loopCount == setCommandMark) {
        const SetCommand& command = *commandData;
        atSetCommand(command, [&] { builder.runSetCommand(command.key(), command.value()); });
        return;
    }
    if (loopCount == callRunMark) {
        for (const RuleReference* call : *runData) {
            builder.schedule(call->rule, depthCounters);
            if (builder.stopRequested())
                return;
        }
        return;
    }
    if (!isCall())
        return;
    if (loopCount == 0) {
        builder.schedule(rule, depthCounters);
        // A run of the same call can be millions long: Cancel is asked for within it.
        for (qsizetype i = 1; i < callCount; ++i) {
            builder.schedule(rule, depthCounters);
            if (builder.stopRequested())
                return;
        }
    } else
        builder.scheduleLoops(rule, *this, depthCounters);
}

void CustomRule::apply(Builder& builder) {
    const int limit = maxDepth();
    if (limit == -1) {
        applyActions(actions(), builder, nullptr);
        return;
    }
    // A limit of 0 or below (other than -1) lets the rule run once, like 1.
    int depth = limit > 0 ? limit - 1 : 0;
    const auto& counters = builder.state().depthCounters;
    auto found = counters.constFind(this);
    if (found != counters.constEnd()) {
        if (found.value() <= 0) {
            // Used up: the retirement rule takes over at once, in this same state.
            if (retirement && retirement->rule && builder.enterRetirement(this)) {
                retirement->rule->apply(builder);
                builder.leaveRetirement();
            }
            return;
        }
        depth = found.value() - 1;
    }
    // Every state this application schedules records `depth` for this rule. The map is
    // written once for all actions, and shared with other applications from the same map.
    // Held by value, so that it stays valid whatever the builder remembers next.
    const QMap<const Rule*, int> written = builder.depthCountersWith(this, depth);
    applyActions(actions(), builder, &written);
}

void AmbiguousRule::apply(Builder& builder) {
    if (count == 0)
        return;
    if (CustomRule* chosen = choose(builder.random().next())) {
        chosen->apply(builder);
        return;
    }
    definition(count - 1)->apply(builder);
    Tesserin::Base::Logging::logWarning(
        QStringLiteral("Assertion failed: in AmbiguousRule::apply"));
}

void PrimitiveRule::apply(Builder& builder) {
    builder.countObject();
    const BuildState& s = builder.state();
    const Float4x4& m = s.matrix;
    const Float3 rgb = builder.currentRgb();
    BuildSink* r = builder.sink();

    // Outside renderers reject "inf" and "nan": a primitive whose numbers overflowed is
    // counted but not drawn.
    auto drawable = [&](std::initializer_list<Float3> points) {
        if (allFinite(points) && rgb.isFinite() && std::isfinite(s.alpha))
            return true;
        builder.reportNonFinitePrimitive();
        return false;
    };
    auto setColour = [&] {
        r->setColor(rgb);
        r->setAlpha(double(s.alpha));
    };

    switch (primitiveType) {
    case PrimitiveType::Box:
    case PrimitiveType::Grid: {
        const Float3 base = m * Float3(0, 0, 0);
        const Float3 d1 = m * Float3(1, 0, 0) - base;
        const Float3 d2 = m * Float3(0, 1, 0) - base;
        const Float3 d3 = m * Float3(0, 0, 1) - base;
        if (!drawable({base, d1, d2, d3}))
            return;
        setColour();
        if (primitiveType == PrimitiveType::Box)
            r->drawBox(base, d1, d2, d3, primitiveClass);
        else
            r->drawGrid(base, d1, d2, d3, primitiveClass);
        return;
    }
    case PrimitiveType::Sphere: {
        const Float3 centre = m * Float3(0.5f, 0.5f, 0.5f);
        const float radius = (centre - m * Float3(0.5f, 0.5f, 0)).length();
        if (!drawable({centre, Float3(radius, 0, 0)}))
            return;
        setColour();
        r->drawSphere(centre, radius, primitiveClass);
        return;
    }
    case PrimitiveType::Dot: {
        const Float3 p = m * Float3(0.5f, 0.5f, 0.5f);
        if (!drawable({p}))
            return;
        setColour();
        r->drawDot(p, primitiveClass);
        return;
    }
    case PrimitiveType::Line: {
        const Float3 from = m * Float3(0, 0.5f, 0.5f);
        const Float3 to = m * Float3(1, 0.5f, 0.5f);
        if (!drawable({from, to}))
            return;
        setColour();
        r->drawLine(from, to, primitiveClass);
        return;
    }
    case PrimitiveType::Mesh: {
        if (!s.previousMatrix) {
            setColour();
            Tesserin::Base::Logging::logInfo(QStringLiteral("No prev"));
            return;
        }
        const Float4x4& p = *s.previousMatrix;
        const Float3 pBase = p * Float3(0, 0, 0);
        const Float3 pd1 = p * Float3(1, 0, 0) - pBase;
        const Float3 pd2 = p * Float3(0, 1, 0) - pBase;
        const Float3 base = m * Float3(0, 0, 0);
        const Float3 d1 = m * Float3(1, 0, 0) - base;
        const Float3 d2 = m * Float3(0, 1, 0) - base;
        if (!drawable({pBase, pd1, pd2, base, d1, d2}))
            return;
        setColour();
        r->drawMesh(pBase, pd1, pd2, base, d1, d2, primitiveClass);
        return;
    }
    case PrimitiveType::Cylinder:
        setColour();
        return;
    }
    // An unknown type draws nothing.
    setColour();
}

} // namespace Tesserin::Engine
