#pragma once
// BuildSink: everything a build produces leaves the rule model through this interface.
// For each primitive the builder sets colour and alpha, then calls one draw operation with
// world-space geometry; the script's camera and background settings arrive as setters.

#include "base/math/Float3.h"
#include "base/math/Float4x4.h"

#include <QString>

namespace Tesserin::Engine {

class BuildSink {
public:
    using Float3 = Tesserin::Base::Math::Float3;
    using Float4x4 = Tesserin::Base::Math::Float4x4;

    virtual ~BuildSink() = default;

    virtual void begin() {}
    virtual void end() {}
    virtual QString renderCommandName() const { return QString(); }

    // Box and grid: the parallelepiped at `base` with edges dir1, dir2, dir3.
    virtual void drawBox(const Float3& base, const Float3& dir1, const Float3& dir2,
                         const Float3& dir3, const QString& primitiveClass) = 0;
    // The band between the start and end parallelograms.
    virtual void drawMesh(const Float3& startBase, const Float3& startDir1, const Float3& startDir2,
                          const Float3& endBase, const Float3& endDir1, const Float3& endDir2,
                          const QString& primitiveClass) = 0;
    virtual void drawGrid(const Float3& base, const Float3& dir1, const Float3& dir2,
                          const Float3& dir3, const QString& primitiveClass) = 0;
    virtual void drawLine(const Float3& from, const Float3& to, const QString& primitiveClass) = 0;
    virtual void drawDot(const Float3& position, const QString& primitiveClass) = 0;
    virtual void drawSphere(const Float3& center, float radius, const QString& primitiveClass) = 0;

    virtual void setColor(const Float3& rgb) = 0;
    virtual void setBackgroundColor(const Float3& rgb) = 0;
    virtual void setAlpha(double alpha) = 0;

    virtual void setTranslation(const Float3& /*v*/) {}
    virtual void setScale(double /*s*/) {}
    virtual void setRotation(Float4x4 /*m*/) {}
    virtual void setPivot(const Float3& /*v*/) {}
    virtual void callRenderCommand(const QString& /*name*/, const QString& /*argument*/) {}
};

} // namespace Tesserin::Engine
