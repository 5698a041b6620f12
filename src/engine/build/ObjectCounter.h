#pragma once
// ObjectCounter: a renderer that only counts what it is asked to draw, for builds whose
// geometry is not needed (the command line's object count, benchmarks).

#include "BuildSink.h"

namespace Tesserin::Engine {

class ObjectCounter : public BuildSink {
public:
    void drawBox(const Float3&, const Float3&, const Float3&, const Float3&,
                 const QString&) override {
        ++drawn;
    }
    void drawMesh(const Float3&, const Float3&, const Float3&, const Float3&, const Float3&,
                  const Float3&, const QString&) override {
        ++drawn;
    }
    void drawGrid(const Float3&, const Float3&, const Float3&, const Float3&,
                  const QString&) override {
        ++drawn;
    }
    void drawLine(const Float3&, const Float3&, const QString&) override { ++drawn; }
    void drawDot(const Float3&, const QString&) override { ++drawn; }
    void drawSphere(const Float3&, float, const QString&) override { ++drawn; }
    void setColor(const Float3&) override {}
    void setBackgroundColor(const Float3&) override {}
    void setAlpha(double) override {}

    // Draw operations received so far.
    long long count() const { return drawn; }

private:
    long long drawn = 0;
};

} // namespace Tesserin::Engine
