/*
 * Calls BuildSink's base operations through a base reference on a subclass that counts its own
 * overrides, then expects that count to be zero. A base default that passed its work on to a
 * drawing or colour operation would therefore show up.
 */
#include "engine/build/BuildSink.h"

#include <QTest>

using namespace Tesserin::Engine;

namespace {

// Implements only the pure operations; everything else is the base behaviour.
class MinimalRenderer : public BuildSink {
public:
    // Shared by every override, so a single comparison with 0 covers them all.
    int calls = 0;
    void drawBox(const Float3&, const Float3&, const Float3&, const Float3&,
                 const QString&) override {
        ++calls;
    }
    void drawMesh(const Float3&, const Float3&, const Float3&, const Float3&, const Float3&,
                  const Float3&, const QString&) override {
        ++calls;
    }
    void drawGrid(const Float3&, const Float3&, const Float3&, const Float3&,
                  const QString&) override {
        ++calls;
    }
    void drawLine(const Float3&, const Float3&, const QString&) override { ++calls; }
    void drawDot(const Float3&, const QString&) override { ++calls; }
    void drawSphere(const Float3&, float, const QString&) override { ++calls; }
    void setColor(const Float3&) override { ++calls; }
    void setBackgroundColor(const Float3&) override { ++calls; }
    void setAlpha(double) override { ++calls; }
};

} // namespace

class TestBuildSink : public QObject {
    Q_OBJECT
private slots:
    void baseOperationsDoNothing() {
        MinimalRenderer r;
        BuildSink& base = r;
        base.begin();
        base.setTranslation({1, 2, 3});
        base.setScale(2);
        base.setRotation(Tesserin::Base::Math::Float4x4::scaling(2, 2, 2));
        base.setPivot({1, 1, 1});
        base.callRenderCommand("template", "x");
        base.end();
        // QCOMPARE uses ==, for which a null and an empty QString are equal, so either passes
        // here.
        QCOMPARE(base.renderCommandName(), QString());
        // Has to come after the calls above, since it judges their combined effect.
        QCOMPARE(r.calls, 0);
    }
};

QTEST_APPLESS_MAIN(TestBuildSink)
#include "tst_buildsink.moc"
