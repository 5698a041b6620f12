#pragma once
// PrimitiveRule: a built-in primitive. Applying it counts one object and hands the unit
// cube, transformed by the state's frame, to the renderer's draw operation of its kind.

#include "Rule.h"

namespace Tesserin::Engine {

enum class PrimitiveType {
    Box = 0,
    Sphere = 1,
    Dot = 2,
    Grid = 3,
    Cylinder = 4,
    Line = 5,
    Mesh = 6
};

class PrimitiveRule : public Rule {
public:
    explicit PrimitiveRule(PrimitiveType type);
    PrimitiveRule(const PrimitiveRule& other) = default;

    void apply(Builder& builder) override;
    RuleKind kind() const override { return RuleKind::Primitive; }

    PrimitiveType type() const { return primitiveType; }
    QString classSpecifier() const { return primitiveClass; }
    void setClassSpecifier(const QString& cls) { primitiveClass = cls; }

private:
    PrimitiveType primitiveType;
    QString primitiveClass;
};

} // namespace Tesserin::Engine
