// The OpenGL renderer's side of a build: which primitives it puts in the view's scene, with
// what colour, and how camera and background settings reach the view. Headless.

#include "gui/view/EngineWidget.h"
#include "gui/view/ViewSceneRecorder.h"

#include "../support/LogRecorder.h"

#include <QApplication>
#include <QTest>

using namespace Tesserin::Gl;
using namespace Tesserin::Gui;
using Tesserin::Base::Math::Float3;
using Tesserin::Base::Math::Float4x4;
using Tesserin::Gui::ViewSceneRecorder;

// The recorder writes straight into the scene of the view it was given, and the tests read the
// records back through that view. Colour and alpha are kept for the objects drawn after them,
// while camera and background settings pass on to the view. The view is never shown, so redraw
// requests add up without being served.
class TestViewSceneRecorder : public QObject {
    Q_OBJECT

    std::unique_ptr<EngineWidget> view;
    // Works on the view through a plain pointer. Declared after the view, it is destroyed before
    // it, and cleanup() keeps the same order.
    std::unique_ptr<ViewSceneRecorder> renderer;

    const Tesserin::Scene::Scene& scene() const { return view->scene(); }

private slots:
    void init() {
        view = std::make_unique<EngineWidget>(nullptr);
        renderer = std::make_unique<ViewSceneRecorder>(view.get());
    }
    void cleanup() {
        renderer.reset();
        view.reset();
    }

    // Draws one object of each kind with distinct values, so that a mixed-up argument or a record
    // in the wrong list shows.
    void everyPrimitiveEntersTheScene() {
        renderer->begin();
        renderer->drawBox({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, QString());
        renderer->drawGrid({4, 5, 6}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, QString());
        renderer->drawLine({1, 1, 1}, {2, 2, 2}, QString());
        renderer->drawDot({7, 8, 9}, QString());
        renderer->drawSphere({0, 1, 0}, 0.5f, QString());
        // The first three directions and base describe the start face; the fourth vector is the
        // base of the end face, followed by its two directions.
        renderer->drawMesh({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 0}, {0, 2, 0},
                           QString());
        QCOMPARE(view->objectCount(), 6);
        QCOMPARE(scene().boxes()[0].base, Float3(1, 2, 3));
        QCOMPARE(scene().grids()[0].dir3, Float3(0, 0, 2));
        QCOMPARE(scene().lines()[0].to, Float3(2, 2, 2));
        QCOMPARE(scene().dots()[0].position, Float3(7, 8, 9));
        QCOMPARE(scene().spheres()[0].radius, 0.5f);
        QCOMPARE(scene().meshes()[0].endBase, Float3(0, 0, 1));
        QCOMPARE(scene().meshes()[0].endDir1, Float3(2, 0, 0));
        QCOMPARE(scene().runs().size(), std::size_t(6)); // build order kept across kinds
        // begin() starts every build in opaque red.
        QCOMPARE(scene().boxes()[0].color, (std::array<float, 4>{1, 0, 0, 1}));
    }

    void colourAndAlphaApplyToTheFollowingObjects() {
        renderer->begin();
        renderer->setColor({0, 0.5f, 1});
        // Alpha has a setter of its own and joins the colour as the fourth component. 0.25 and 0.5
        // are exact in binary, so the records can be compared without tolerance.
        renderer->setAlpha(0.25);
        renderer->drawSphere({}, 1.0f, QString());
        QCOMPARE(scene().spheres()[0].color, (std::array<float, 4>{0, 0.5f, 1, 0.25f}));
        renderer->begin(); // a new build starts over
        renderer->drawDot({}, QString());
        QCOMPARE(scene().dots()[0].color, (std::array<float, 4>{1, 0, 0, 1}));
    }

    // The last argument of the draw calls is a class name; two boxes that differ only in it must
    // give equal records.
    void aClassMakesNoDifference() {
        renderer->begin();
        renderer->drawBox({1, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}, QString());
        renderer->drawBox({1, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}, "shiny");
        const Tesserin::Scene::BoxRecord &plain = scene().boxes()[0], &shiny = scene().boxes()[1];
        QCOMPARE(shiny.base, plain.base);
        QCOMPARE(shiny.dir2, plain.dir2);
        QCOMPARE(shiny.color, plain.color);
    }

    void cameraSettingsGoStraightToTheView() {
        const Float4x4 turn = Float4x4::rotation({0, 1, 0}, 0.7f);
        renderer->begin();
        renderer->setTranslation({1, 2, -30});
        renderer->setScale(1.5);
        renderer->setRotation(turn);
        renderer->setPivot({0.5f, 0.5f, 0.5f});
        renderer->setBackgroundColor({0.5f, 0.25f, 1});
        // None of the setters asks for a redraw; a build asks once, in end(), so that
        // half-finished states are not painted.
        QCOMPARE(view->pendingRedraws(), 0);
        QCOMPARE(view->translation(), Float3(1, 2, -30));
        QCOMPARE(view->scale(), 1.5);
        QCOMPARE(view->rotation(), turn);
        QCOMPARE(view->pivot(), Float3(0.5f, 0.5f, 0.5f));
        // Channels are cut, not rounded: 0.5 * 255 = 127.5 gives 127.
        QCOMPARE(view->backgroundColor(), QColor(127, 63, 255));

        // The next build keeps the camera but not the background.
        renderer->begin();
        QCOMPARE(view->translation(), Float3(1, 2, -30));
        // begin() sets the background to black, whatever the build before chose.
        QCOMPARE(view->backgroundColor(), QColor(0, 0, 0));
    }

    void theBuildStaysInTheViewsScene() {
        renderer->begin();
        renderer->setAlpha(0.5);
        renderer->drawBox({10, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, QString());
        renderer->drawDot({14, 2, 2}, QString());
        renderer->setTranslation({0, 0, -40});
        // This local name hides the scene() helper for the rest of the test.
        const Tesserin::Scene::Scene& scene = view->scene();
        QCOMPARE(scene.count(), std::size_t(view->objectCount()));
        QCOMPARE(scene.boxes()[0].color, (std::array<float, 4>{1, 0, 0, 0.5f}));
        // The translation is optional in the scene's settings. If it had not been recorded, the
        // default would be the zero vector and the comparison would fail.
        QCOMPARE(scene.viewSettings().translation.value_or(Float3()), Float3(0, 0, -40));

        // Fit View centres the structure and keeps the turn.
        const Float4x4 turn = Float4x4::rotation({0, 1, 0}, 0.3f);
        view->setRotation(turn);
        view->fitView();
        // The middle of the bounds: x runs from 10 at the box to 14 at the dot, giving 12; y and z
        // run from 0 to 2, giving 1. The dot counts as a point without size.
        QCOMPARE(view->pivot(), Float3(12, 1, 1));
        QCOMPARE(view->rotation(), turn);
        // The turn and the fit together leave a single request.
        QCOMPARE(view->pendingRedraws(), 1);

        view->clearWorld();
        QVERIFY(view->scene().isEmpty());
        QCOMPARE(view->objectCount(), 0);
    }

    void endLogsTheCountAndAsksForARedraw() {
        LogRecorder log;
        renderer->begin();
        renderer->drawDot({}, QString());
        renderer->drawDot({}, QString());
        renderer->end();
        // Compares the whole log, so begin() and the draw calls must stay silent too.
        QCOMPARE(log.lines, QStringList{"Rendering done. Wrote 2 objects."});
        // One request for the whole build, not one for each object.
        QCOMPARE(view->pendingRedraws(), 1);
    }
};

int main(int argc, char** argv) {
    // Set ahead of the application object, as the views are created only once it exists.
    EngineWidget::setDefaultSurfaceFormat();
    QApplication app(argc, argv);
    TestViewSceneRecorder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_viewscenerecorder.moc"
