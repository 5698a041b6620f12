// Every shipped example, built as the window's render command builds it: within the default
// limits, without a warning, and drawn by the 3D view into a picture that is not blank.
// Needs a display with OpenGL (Xvfb).

#include "base/exceptions/Exception.h"
#include "gui/view/EngineWidget.h"
#include "gui/view/ViewSceneRecorder.h"

#include "../support/LogRecorder.h"
#include "../support/Pipeline.h"
#include "WindowTestKit.h"

#include <QDirIterator>
#include <QImage>
#include <QTest>
#include <QTextStream>

using namespace Tesserin;
using Tesserin::Gui::EngineWidget;

class TestExamplesRender : public QObject {
    Q_OBJECT

private slots:
    void example_data() {
        QTest::addColumn<QString>("path");
        const QString root = QStringLiteral(TESSERIN_SOURCE_ROOT "/Examples");
        QStringList paths;
        QDirIterator it(root, {"*.vn"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next();
        paths.sort();
        QVERIFY(paths.size() > 20);
        for (const QString& path : paths)
            QTest::newRow(qPrintable(QDir(root).relativeFilePath(path))) << path;
    }
    void example() {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QFile::ReadOnly | QFile::Text));
        LogRecorder log;
        const qsizetype drawn = render(QTextStream(&file).readAll());
        QVERIFY(drawn >= 0);
        // Depth limits shape many examples; running into the object limits means the example
        // is too big for the defaults.
        for (const QString& line : log.lines)
            QVERIFY2(!line.contains("maximum number of objects") &&
                         !line.contains("maximum number of pending rules"),
                     qPrintable(line));
        // At least one pixel in a hundred shows the structure.
        QVERIFY2(drawn * 100 >= width * height, qPrintable(QString("%1 pixels drawn").arg(drawn)));
    }

    // The pixel count sees the background as empty.
    void backgroundAloneIsBlank() { QCOMPARE(render("set background #203040\n"), 0); }

private:
    static constexpr int width = 320;
    static constexpr int height = 240;

    // Builds the script into a new view and counts the pixels that differ from the
    // background; -1 (after a failure) when the build failed or warned.
    qsizetype render(const QString& script) {
        EngineWidget view(nullptr);
        view.resize(width, height);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view) || !view.hasGL()) {
            qWarning("this test needs a display with OpenGL (run under Xvfb)");
            return -1;
        }

        WarningRecorder warnings;
        Gui::ViewSceneRecorder renderer(&view);
        try {
            buildScript(renderer, script);
        } catch (const Tesserin::Base::Exceptions::Exception& error) {
            qWarning("%s", qPrintable(error.message()));
            return -1;
        }
        if (!warnings.warnings.isEmpty()) {
            qWarning("%s", qPrintable(warnings.warnings.join("\n")));
            return -1;
        }

        const QImage frame = view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        const QRgb background = view.backgroundColor().rgb();
        qsizetype drawn = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                drawn += frame.pixel(x, y) != background ? 1 : 0;
        return drawn;
    }
};

int main(int argc, char** argv) {
    return runWindowTest<TestExamplesRender>(argc, argv);
}
#include "tst_examples_render.moc"
