// tesserin-cli started with its standard streams closed or its spool folder refusing
// writes: a clear error, never another descriptor read or written in their place.

#include "../support/FixtureFile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs `shellCommand` with sh, the command-line builder as $0 and `arguments` after it.
Run runThroughShell(
    const QString& shellCommand, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("sh"),
                  QStringList{"-c", shellCommand, QStringLiteral(TESSERIN_CLI)} + arguments);
    if (!process.waitForStarted())
        qFatal("sh did not start");
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) // only catches a hang
        process.kill();
    Run r;
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

} // namespace

class TestStandardStreams : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString script;

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        script = writeFixture(dir.filePath("boxes.vn"), "3000 * { x 1 } box\n");
    }

    void closedStandardInputIsNamed() {
        const Run r = runThroughShell(R"(exec 0<&-; exec "$0" -q -)", {});
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err, QByteArray("<stdin>: error: cannot read the script: standard input is "
                                   "closed.\n"));
        QCOMPARE(r.out, QByteArray());
        // A script from a file needs no standard input.
        const Run fromFile = runThroughShell(R"(exec 0<&-; exec "$0" -q "$1")", {script});
        QCOMPARE(fromFile.exitCode, 0);
        QCOMPARE(fromFile.out, QByteArray("3000 objects\n"));
    }

    void closedStandardOutputFails() {
        const Run r = runThroughShell(R"(exec 1>&-; exec "$0" -q "$1")", {script});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.startsWith("<stdout>: error: cannot write the output: "), r.err);
    }

    // Closed standard error takes no file the program opens: the output stays clean.
    void closedStandardErrorLeavesTheOutputClean() {
        const QString output = dir.filePath("closed-error.txt");
        const Run r =
            runThroughShell(R"(exec 2>&-; exec "$0" -t "$1" -o "$2" "$3")",
                            {TESSERIN_SOURCE_ROOT "/Misc/data.rendertemplate", output, script});
        QCOMPARE(r.exitCode, 0);
        QFile file(output);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(!text.contains("Random seed"));
        QCOMPARE(text.count("\nbox "), 3000);
    }

    // A spool that runs out of room (here a file size limit, as a full disk would) names
    // its folder and the reason, and writes nothing to standard output.
    void failedSpoolNamesItsFolderAndReason() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", dir.path());
        const Run r = runThroughShell(R"(trap '' XFSZ; ulimit -f 8; exec "$0" -q -t "$1" "$2")",
                                      {TESSERIN_SOURCE_ROOT "/Misc/data.rendertemplate", script},
                                      environment);
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(QString::fromUtf8(r.err),
                 QStringLiteral("<stdout>: error: cannot spool the output in '%1' (set TMPDIR "
                                "to choose the folder): File too large\n")
                     .arg(dir.path()));
    }
};

QTEST_GUILESS_MAIN(TestStandardStreams)
#include "tst_standardstreams.moc"
