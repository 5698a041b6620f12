// A build into the retained scene: what each primitive leaves there, in what order, with
// what colour and bounds, and where the script's view settings go.

#include "engine/build/SceneRecorder.h"

#include "../support/Pipeline.h"

#include "../support/Float3Text.h"

#include <QTest>

using namespace Tesserin::Scene;
using Tesserin::Engine::SceneRecorder;

class TestScene : public QObject {
    Q_OBJECT

    static QList<QPair<int, int>> runList(const Scene& scene) {
        QList<QPair<int, int>> list;
        for (const Run& r : scene.runs())
            list.append({int(r.kind), int(r.count)});
        return list;
    }

private slots:
    void aBuildFillsEveryKindInOrder() {
        Scene scene;
        SceneRecorder renderer(&scene);
        const int built = buildScript(renderer, "box\n"
                                                "{ x 2 color #0000ff a 0.25 } box\n"
                                                "{ x -3 } sphere\n"
                                                "{ y 2 } grid\n"
                                                "{ y -2 color yellow } line\n"
                                                "{ z 2 } dot\n"
                                                "{ z 3 } dot\n"
                                                "{ x 3 } mesh\n"
                                                "{ x 5 } cylinder\n"
                                                "box\n");
        QCOMPARE(built, 10); // the builder counts the cylinder, which draws nothing
        QCOMPARE(scene.count(), std::size_t(9));
        QCOMPARE(scene.count(Kind::Box), std::size_t(3));
        QCOMPARE(scene.count(Kind::Dot), std::size_t(2));
        QCOMPARE(scene.count(Kind::Mesh), std::size_t(1));
        const QList<QPair<int, int>> runs{
            {int(Kind::Box), 2}, {int(Kind::Sphere), 1}, {int(Kind::Grid), 1}, {int(Kind::Line), 1},
            {int(Kind::Dot), 2}, {int(Kind::Mesh), 1},   {int(Kind::Box), 1}};
        QCOMPARE(runList(scene), runs);

        // Colour and alpha as the view gets them; a build starts in opaque red.
        QCOMPARE(scene.boxes()[0].color, (Rgba{1, 0, 0, 1}));
        QCOMPARE(scene.boxes()[1].color, (Rgba{0, 0, 1, 0.25f}));
        QCOMPARE(scene.lines()[0].color, (Rgba{1, 1, 0, 1}));
        QCOMPARE(scene.boxes()[1].base, Float3(2, 0, 0));
        QCOMPARE(scene.spheres()[0].center, Float3(-2.5f, 0.5f, 0.5f));
        QCOMPARE(scene.spheres()[0].radius, 0.5f);

        // The visit in build order pairs every primitive with its own record.
        QList<QPair<int, int>> order;
        scene.forEachInBuildOrder([&](Kind kind, std::size_t i) {
            order.append({int(kind), int(i)});
        });
        QCOMPARE(order.size(), 9);
        QCOMPARE(order[1], (QPair<int, int>{int(Kind::Box), 1}));
        QCOMPARE(order[6], (QPair<int, int>{int(Kind::Dot), 1}));
        QCOMPARE(order[8], (QPair<int, int>{int(Kind::Box), 2}));

        // The unit sphere at x -3 reaches x -3; the mesh at x 3 reaches x 4.
        QCOMPARE(scene.bounds().min.x, -3.0f);
        QCOMPARE(scene.bounds().max.x, 4.0f);
        QCOMPARE(scene.bounds().max.z, 3.5f); // the dot at the unit cube's centre, moved up 3
    }

    // Large arrays grow through a path of their own (new room in huge pages, eightfold and
    // then twofold, the records copied over): every record stays, in order, with the bounds
    // of all.
    void largeArraysKeepEveryRecordInOrder_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("past a megabyte") << 100000;                // 6.4 MB of boxes
        QTest::newRow("past 64 MiB, where it doubles") << 1100000; // 70 MB
    }

    void largeArraysKeepEveryRecordInOrder() {
        QFETCH(int, count);
        Scene scene;
        for (int i = 0; i < count; ++i)
            scene.addBox({{float(i), 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {}});
        QCOMPARE(scene.boxes().size(), std::size_t(count));
        // Each side of the steps: 1, 8 and 64 MiB of boxes.
        for (int i :
             {0, 1, 16383, 16384, 16385, 65535, 65536, 131071, 131072, 1048575, 1048576, count - 1})
            if (i < count)
                QCOMPARE(scene.boxes()[std::size_t(i)].base.x, float(i));
        QCOMPARE(scene.runs().size(), std::size_t(1));
        QCOMPARE(scene.bounds().min, Float3(0, -1, 0));
        QCOMPARE(scene.bounds().max, Float3(float(count), 0, 1));
    }

    void boundsEncloseEveryCornerNotOnlyThePreviewOnes() {
        // A box turned so its base and far corner are not its extremes, and a mesh whose two
        // base points do not enclose it.
        Scene scene;
        scene.addBox({{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 1}, {}});
        scene.addMesh({{0, 0, 0}, {5, 0, 0}, {0, 5, 0}, {0, 0, 1}, {5, 0, 0}, {0, 5, 0}, {}});
        QCOMPARE(scene.bounds().min, Float3(-1, 0, 0));
        QCOMPARE(scene.bounds().max, Float3(5, 5, 1));
        scene.clear();
        QVERIFY(scene.bounds().empty);
        QVERIFY(scene.runs().empty());
        QCOMPARE(scene.count(), std::size_t(0));
    }

    void viewSettingsKeepWhatTheScriptSet() {
        Scene scene;
        SceneRecorder renderer(&scene);
        buildScript(renderer, "set background #ff8000\nset scale 2.5\nset pivot [1 3 -10]\nbox\n");
        const ViewSettings& v = scene.viewSettings();
        QCOMPARE(v.background, Float3(1, float(128 / 255.0), 0));
        QCOMPARE(v.scale.value_or(0), 2.5);
        QCOMPARE(v.pivot.value_or(Float3()), Float3(1, 3, -10));
        QVERIFY(!v.translation && !v.rotation);

        // The next build starts over: black, and no camera of its own.
        buildScript(renderer, "box\n");
        QCOMPARE(scene.viewSettings().background, Float3(0, 0, 0));
        QVERIFY(!scene.viewSettings().scale && !scene.viewSettings().pivot);
        QCOMPARE(scene.count(), std::size_t(1));
    }

    void aBoxRecordStaysCompact() {
        // A million boxes must fit comfortably in memory.
        QVERIFY(sizeof(BoxRecord) <= 80);
    }
};

QTEST_GUILESS_MAIN(TestScene)
#include "tst_scene.moc"
