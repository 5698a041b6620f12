// Building GLSL programs on a real driver (Mesa under Xvfb): a refused compile or link keeps
// the driver's log and warns once with it; a good program answers its lookups.

#include "gl/ShaderProgram.h"

#include "base/logging/Logging.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QTest>

#include <GL/gl.h>

#include <string>
#include <utility>
#include <vector>

using Tesserin::Base::Logging::Logger;
using Tesserin::Base::Logging::LogLevel;
using Tesserin::Gl::ShaderProgram;
using Stage = ShaderProgram::Stage;

namespace {

// The warnings logged while it lives.
class WarningRecorder : public Logger {
public:
    void log(QString message, LogLevel level) override {
        if (level == Tesserin::Base::Logging::Warning)
            warnings.append(message);
    }
    QStringList warnings;
};

const char* const goodVertex = R"(#version 330
uniform mat4 placement;
in vec3 corner;
void main() {
    gl_Position = placement * vec4(corner, 1.0);
}
)";

const char* const goodFragment = R"(#version 330
out vec4 fragment;
void main() {
    fragment = vec4(1.0);
}
)";

} // namespace

class TestShaderProgram : public QObject {
    Q_OBJECT

    QOpenGLContext context;
    QOffscreenSurface surface;

private slots:
    void initTestCase() {
        if (!context.create())
            QSKIP("no OpenGL context");
        surface.setFormat(context.format());
        surface.create();
        if (!context.makeCurrent(&surface))
            QSKIP("no OpenGL context");
        if (context.format().version() < qMakePair(3, 3) || context.isOpenGLES())
            QSKIP("needs desktop OpenGL 3.3");
    }
    void cleanupTestCase() { context.doneCurrent(); }

    void refusedProgramsKeepAndReportTheDriversLog_data() {
        QTest::addColumn<QString>("vertex");
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QString>("failure");
        // Each row's text differs, so each is a failure of its own and is warned about.
        QTest::newRow("vertex shader syntax")
            << "#version 330\nvoid main() { gl_Position = vec4(0.0) }\n"
            << goodFragment << "the vertex shader did not compile";
        QTest::newRow("vertex shader unknown name")
            << "#version 330\nvoid main() { gl_Position = vec4(undeclaredName); }\n"
            << goodFragment << "the vertex shader did not compile";
        QTest::newRow("fragment shader type error")
            << goodVertex << "#version 330\nout vec4 fragment;\nvoid main() { fragment = 1; }\n"
            << "the fragment shader did not compile";
        // Declared and called but defined nowhere: only the link can tell.
        QTest::newRow("link: undefined function")
            << "#version 330\nvec4 missingFunction();\nvoid main() { gl_Position = "
               "missingFunction(); }\n"
            << goodFragment << "the program did not link";
    }

    void refusedProgramsKeepAndReportTheDriversLog() {
        QFETCH(QString, vertex);
        QFETCH(QString, fragment);
        QFETCH(QString, failure);
        WarningRecorder recorder;
        ShaderProgram program("test program");
        program.compile(Stage::Vertex, vertex.toStdString());
        program.compile(Stage::Fragment, fragment.toStdString());
        QVERIFY(!program.link());
        QVERIFY(!program.isLinked());
        QCOMPARE(program.name(), 0u);
        QCOMPARE(program.uniform("placement"), -1);

        // The driver's own words, kept and in the one warning, with what failed and on which
        // driver.
        const QString log = QString::fromStdString(program.infoLog());
        QVERIFY2(log.contains("error", Qt::CaseInsensitive), qPrintable(log));
        QCOMPARE(recorder.warnings.size(), 1);
        const QString warning = recorder.warnings.first();
        QCOMPARE(warning, QString::fromStdString(program.failureReport()));
        QVERIFY2(warning.startsWith("OpenGL shader program \"test program\": " + failure + "."),
                 qPrintable(warning));
        QVERIFY(warning.contains(reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
        QVERIFY(warning.endsWith(log));

        // The same failure again, as on a new context: kept, but not warned about twice.
        ShaderProgram again("test program");
        again.compile(Stage::Vertex, vertex.toStdString());
        again.compile(Stage::Fragment, fragment.toStdString());
        QVERIFY(!again.link());
        QCOMPARE(again.infoLog(), program.infoLog());
        QCOMPARE(recorder.warnings.size(), 1);

        // Released, it can be built again, and its failure is forgotten.
        program.release();
        QVERIFY(program.infoLog().empty());
        QVERIFY(program.compile(Stage::Vertex, goodVertex));
        QVERIFY(program.compile(Stage::Fragment, goodFragment));
        QVERIFY(program.link());
        program.release();
        again.release();
        QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
    }

    void aGoodProgramLinksAndFindsItsInputs() {
        WarningRecorder recorder;
        ShaderProgram program("good");
        QVERIFY(program.compile(Stage::Vertex, goodVertex));
        QVERIFY(program.compile(Stage::Fragment, goodFragment));
        QVERIFY(program.link());
        QVERIFY(program.name() != 0);
        QVERIFY(program.uniform("placement") >= 0);
        QVERIFY(program.attribute("corner") >= 0);
        QCOMPARE(program.uniform("absent"), -1);
        QCOMPARE(program.attribute("absent"), -1);
        QVERIFY(program.infoLog().empty());
        QVERIFY(program.failureReport().empty());
        QVERIFY(recorder.warnings.isEmpty());

        // Moved, the program goes with it and the source holds nothing to free twice.
        ShaderProgram moved = std::move(program);
        QVERIFY(moved.isLinked());
        QVERIFY(!program.isLinked()); // NOLINT(bugprone-use-after-move): moved-from is empty
        moved.release();
        program.release();
        QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
    }
};

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    TestShaderProgram test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shaderprogram.moc"
