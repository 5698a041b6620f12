// The picture tesserin-cli draws with no display equals what the window's 3D view shows of
// the same script at the same size and camera. The view runs on the test's display (Xvfb);
// tesserin-cli runs with no display in its environment.

#include "PictureRun.h"

#include "../support/LogRecorder.h"
#include "../support/Pipeline.h"
#include "gui/view/EngineWidget.h"
#include "gui/view/ViewSceneRecorder.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Tesserin::Gui::EngineWidget;

namespace {

const QString examples = QStringLiteral(TESSERIN_SOURCE_ROOT "/Examples/");

QString readText(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestPictureWindow : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void pictureEqualsTheWindowsView_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QSize>("size");
        QTest::newRow("default script") << "Default.vn" << QSize(400, 300);
        QTest::newRow("camera set by the script") << "Basics/Camera.vn" << QSize(360, 300);
        QTest::newRow("lines, dots, grids, meshes") << "Basics/Primitives.vn" << QSize(400, 240);
    }

    void pictureEqualsTheWindowsView() {
        QFETCH(QString, script);
        QFETCH(QSize, size);

        EngineWidget view(nullptr);
        view.resize(size);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY2(view.hasGL(), "this test needs a display with OpenGL (run under Xvfb)");
        LogRecorder quiet;
        Tesserin::Gui::ViewSceneRecorder renderer(&view);
        buildScript(renderer, readText(examples + script));
        const QImage window = view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(window.size(), size);

        // The window's view has no multisampling.
        const QString output = dir.filePath(QFileInfo(script).baseName() + ".png");
        const PictureRun r =
            runWithoutDisplay({"-q", "--samples", "0", "--size",
                               QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                               examples + script, "-o", output});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QImage picture = QImage(output).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(picture.size(), size);
        QVERIFY(pixelsOffBackground(picture) > size.width() * size.height() / 100);

        // Two GL stacks may round a colour or an edge pixel differently, nothing more.
        int differing = 0;
        int largest = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb a = window.pixel(x, y), b = picture.pixel(x, y);
                const int d = qMax(qAbs(qRed(a) - qRed(b)),
                                   qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
                largest = qMax(largest, d);
                if (d > 12)
                    ++differing;
            }
        qInfo("%d pixels differ, by at most %d", differing, largest);
        QVERIFY2(differing <= size.width() * size.height() / 200,
                 qPrintable(QStringLiteral("%1 pixels differ (largest difference %2)")
                                .arg(differing)
                                .arg(largest)));
    }
};

int main(int argc, char* argv[]) {
    EngineWidget::setDefaultSurfaceFormat();
    QApplication app(argc, argv);
    TestPictureWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_picturewindow.moc"
