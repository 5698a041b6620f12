// The picture tesserin-cli draws with no display equals what the window's 3D view shows of
// the same script at the same size and camera. The view runs on the test's display (Xvfb);
// tesserin-cli runs with no display in its environment.

#include "PictureRun.h"

#include "../support/LogRecorder.h"
#include "../support/Pipeline.h"
#include "gui/view/EngineWidget.h"
#include "gui/view/ViewSceneRecorder.h"

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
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

    // tesserin-cli's picture of `script` at `size`, with the further `options`.
    QImage cliPicture(const QString& script, const QSize& size, const QStringList& options) {
        const QString output = dir.filePath(QFileInfo(script).baseName() + ".png");
        const PictureRun r = runWithoutDisplay(
            QStringList{"-q", "--size",
                        QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                        examples + script, "-o", output} +
            options);
        if (r.exitCode != 0)
            qWarning("%s", r.err.constData());
        return QImage(output).convertToFormat(QImage::Format_RGB32);
    }

    // Pixels that differ by more than a rounding.
    static int differingPixels(const QImage& a, const QImage& b) {
        if (a.size() != b.size())
            return a.width() * a.height();
        int differing = 0;
        int largest = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                const int d = qMax(qAbs(qRed(p) - qRed(q)),
                                   qMax(qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))));
                largest = qMax(largest, d);
                if (d > 12)
                    ++differing;
            }
        qInfo("%d pixels differ, by at most %d", differing, largest);
        return differing;
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    // More samples than the driver draws: the view says so once its context is up.
    void moreSamplesThanTheDriverDrawsAreTold() {
        QSettings("Quorvane Software", "Tesserin").setValue(EngineWidget::samplesKey, 64);
        LogRecorder log;
        EngineWidget view(nullptr);
        view.resize(100, 80);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(view.hasGL());
        QSettings("Quorvane Software", "Tesserin").remove(EngineWidget::samplesKey);
        const QStringList told = log.lines.filter("3D view: this OpenGL draws at most ");
        if (told.isEmpty())
            QSKIP("this OpenGL draws 64 samples");
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].endsWith("samples a pixel, not the 64 asked for."), qPrintable(told[0]));
    }

    void pictureEqualsTheWindowsView_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("samples"); // the window's setting; -1 for none
        QTest::newRow("default script") << "Default.vn" << QSize(400, 300) << -1;
        QTest::newRow("camera set by the script") << "Basics/Camera.vn" << QSize(360, 300) << -1;
        QTest::newRow("lines, dots, grids, meshes")
            << "Basics/Primitives.vn" << QSize(400, 240) << -1;
        QTest::newRow("antialiasing set off") << "Default.vn" << QSize(400, 300) << 0;
    }

    void pictureEqualsTheWindowsView() {
        QFETCH(QString, script);
        QFETCH(QSize, size);
        QFETCH(int, samples);
        QSettings settings("Quorvane Software", "Tesserin");
        if (samples < 0)
            settings.remove(EngineWidget::samplesKey);
        else
            settings.setValue(EngineWidget::samplesKey, samples);
        settings.sync();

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

        // The window's view draws with the pictures' default samples unless set otherwise;
        // with the other choice the edges differ.
        const QStringList set = {"--samples", QString::number(samples)};
        const QStringList other = {"--samples", samples == 0 ? "4" : "0"};
        const QImage picture = cliPicture(script, size, samples < 0 ? QStringList() : set);
        QVERIFY(pixelsOffBackground(picture) > size.width() * size.height() / 100);
        QVERIFY(differingPixels(window, cliPicture(script, size, other)) >
                size.width() * size.height() / 200);

        // Two GL stacks may round a colour or an edge pixel differently, nothing more.
        const int differing = differingPixels(window, picture);
        QVERIFY2(differing <= size.width() * size.height() / 200,
                 qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
    }
};

int main(int argc, char* argv[]) {
    // The view reads its samples from the settings: the user's own stay out of the test.
    QStandardPaths::setTestModeEnabled(true);
    EngineWidget::setDefaultSurfaceFormat();
    QApplication app(argc, argv);
    TestPictureWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_picturewindow.moc"
