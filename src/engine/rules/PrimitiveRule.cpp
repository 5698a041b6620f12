/*
 * Derives a primitive's rule name from its type while the rule is being constructed.
 */
#include "PrimitiveRule.h"

#include "base/logging/Logging.h"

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
    // Reached only by a value that matches no enumerator; the rule then gets a null name.
    Tesserin::Base::Logging::logWarning(
        QStringLiteral("PrimitiveRule constructor: unknown PrimitiveType"));
    return QString();
}

} // namespace

// The base is initialised before primitiveType, so the name is worked out from the parameter, not
// the member.
PrimitiveRule::PrimitiveRule(PrimitiveType type) : Rule(primitiveName(type)), primitiveType(type) {}

} // namespace Tesserin::Engine
