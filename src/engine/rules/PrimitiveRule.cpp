#include "PrimitiveRule.h"

#include "base/logging/Logging.h"
#include "engine/build/BuildSink.h"
#include "engine/build/Builder.h"

#include <cmath>

using Tesserin::Base::Math::Float3;
using Tesserin::Base::Math::Float4x4;

namespace Tesserin::Engine {

namespace {

QString primitiveName(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::Box:
        return QStringLiteral("box");
    case PrimitiveType::Sphere:
        return QStringLiteral("sphere");
    case PrimitiveType::Dot:
        return QStringLiteral("dot");
    case PrimitiveType::Grid:
        return QStringLiteral("grid");
    case PrimitiveType::Cylinder:
        return QStringLiteral("cylinder");
    case PrimitiveType::Line:
        return QStringLiteral("line");
    case PrimitiveType::Mesh:
        return QStringLiteral("mesh");
    }
    Tesserin::Base::Logging::logWarning(
        QStringLiteral("PrimitiveRule constructor: unknown PrimitiveType"));
    return QString();
}

bool allFinite(std::initializer_list<Float3> points) {
    for (const Float3& p : points) {
        if (!p.isFinite())
            return false;
    }
    return true;
}

} // namespace

PrimitiveRule::PrimitiveRule(PrimitiveType type) : Rule(primitiveName(type)), primitiveType(type) {}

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
