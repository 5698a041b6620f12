// One offscreen view drawing picture after picture, as seed runs, turntables and the
// gallery do: each picture must be what a fresh view draws, whatever came before it.

#include "engine/build/SceneRecorder.h"
#include "gl/offscreen/OffscreenView.h"
#include "scene/Camera.h"
#include "scene/Scene.h"

#include "../support/Pipeline.h"

#include <QImage>
#include <QTest>

#include <memory>
#include <vector>

using Tesserin::Gl::Offscreen::OffscreenView;
using Tesserin::Scene::Camera;
using Tesserin::Scene::Scene;

namespace {

struct Picture {
    const char* script;
    int width;
    int height;
    int samples;
};

std::unique_ptr<Scene> built(const char* script) {
    auto scene = std::make_unique<Scene>();
    Tesserin::Engine::SceneRecorder recorder(scene.get());
    buildScript(recorder, QString::fromUtf8(script));
    return scene;
}

QImage draw(OffscreenView& view, const Picture& picture) {
    const std::unique_ptr<Scene> scene = built(picture.script);
    Camera camera;
    camera.setViewport(picture.width, picture.height);
    camera.fitToBounds(scene->bounds());
    QString error;
    const QImage image = view.render(*scene, camera, {0.2f, 0.3f, 0.4f}, picture.samples, error);
    if (image.isNull())
        qWarning("%s", qPrintable(error));
    return image;
}

} // namespace

class OffscreenViewTest : public QObject {
    Q_OBJECT

private slots:
    void laterPicturesEqualFreshOnes() {
        // Same size and samples (the kept target), then a new size with an odd height, a
        // new sample count, none, and back: a target left from an earlier picture would
        // show its size, its samples or its content. The first two scenes have as many
        // primitives and are built at the same place, as the seeds of a worker are.
        const Picture pictures[] = {
            {"{ hue 0 sat 1 } box { x 2 } sphere", 96, 64, 4},
            {"{ hue 120 sat 1 s 3 } box { x 9 } dot", 96, 64, 4},
            {"{ hue 240 sat 1 } grid { y 2 } box", 81, 61, 4},
            {"{ hue 60 sat 1 } sphere", 81, 61, 2},
            {"{ hue 300 sat 1 } box { x 3 } box", 81, 61, 0},
            {"{ hue 0 sat 1 } box { x 2 } sphere", 96, 64, 4},
        };
        QString error;
        // One context is current at a time on this thread: the kept view draws all its
        // pictures before the fresh ones are made.
        std::vector<QImage> later;
        if (const std::unique_ptr<OffscreenView> kept = OffscreenView::create(error))
            for (const Picture& picture : pictures)
                later.push_back(draw(*kept, picture));
        else
            QSKIP(qPrintable(error));
        for (std::size_t i = 0; i < later.size(); ++i) {
            const std::unique_ptr<OffscreenView> fresh = OffscreenView::create(error);
            QVERIFY2(fresh, qPrintable(error));
            const QImage alone = draw(*fresh, pictures[i]);
            QVERIFY(!alone.isNull());
            QCOMPARE(later[i].size(), QSize(pictures[i].width, pictures[i].height));
            QCOMPARE(later[i], alone);
        }
    }

    // Readied ahead for the picture's size and samples, for others, or for a size the GL
    // refuses: the picture that follows is what an unreadied view draws.
    void preparedPicturesEqualUnpreparedOnes_data() {
        QTest::addColumn<QSize>("preparedSize");
        QTest::addColumn<int>("preparedSamples");
        QTest::newRow("same size and samples") << QSize(96, 64) << 4;
        QTest::newRow("other size") << QSize(81, 61) << 4;
        QTest::newRow("other samples") << QSize(96, 64) << 0;
        QTest::newRow("refused size") << QSize(1 << 20, 8) << 4;
    }

    void preparedPicturesEqualUnpreparedOnes() {
        QFETCH(QSize, preparedSize);
        QFETCH(int, preparedSamples);
        const Picture picture{"{ hue 0 sat 1 } box { x 2 a 0.5 } sphere { y 2 } dot", 96, 64, 4};
        QString error;
        QImage prepared;
        if (const std::unique_ptr<OffscreenView> view = OffscreenView::create(error)) {
            view->prepare(preparedSize.width(), preparedSize.height(), preparedSamples);
            prepared = draw(*view, picture);
        } else {
            QSKIP(qPrintable(error));
        }
        const std::unique_ptr<OffscreenView> unprepared = OffscreenView::create(error);
        QVERIFY2(unprepared, qPrintable(error));
        const QImage alone = draw(*unprepared, picture);
        QVERIFY(!alone.isNull());
        QCOMPARE(prepared, alone);
    }
};

QTEST_GUILESS_MAIN(OffscreenViewTest)
#include "tst_offscreenview.moc"
