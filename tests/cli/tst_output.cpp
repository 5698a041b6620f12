// Where tesserin-cli's output goes, driven as a user would: a refused write (a full disk, a
// file size limit) keeps the old file and says why, a FIFO or a device is written into and
// never replaced, "-" is standard output for every format, and a name whose extension names
// no format is refused.

#include "../support/FifoAndDeviceNodes.h"
#include "../support/FixtureFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Runs the command line tool as a child process on small scripts and checks its exit code, its two
// output streams and the files left behind. run() joins start(), which sets the folder, the file
// size limit and -q, with finish(), which turns the ended process into a Run to compare. Scripts
// lie outside the out folder where the child works, so files() lists outputs and not inputs.
// initTestCase() has to make that folder and the one-box script first, and init() then removes the
// files in it before each test or data row.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Only catches a hang; a normal run takes milliseconds.
constexpr int runawayMs = 60000;

// The largest file the tool may write, set in the child only, as a nearly full disk would
// refuse the rest.
rlim_t childFileSizeLimit = RLIM_INFINITY;

Run finish(QProcess& process) {
    // The process may already have ended, as after draining a FIFO. waitForFinished() then returns
    // false at once, and kill() has nothing to act on, so the exit code and the buffered output
    // are still there to read.
    if (!process.waitForFinished(runawayMs))
        process.kill();
    Run r;
    // A crash leaves no meaningful exit code. It becomes -1, which matches neither the 0 nor the 2
    // that the tests expect.
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

// The placeholder makes a file that cannot be opened differ from an empty one, so a comparison
// with the expected bytes fails and shows why.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestCliOutput : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    const QString dataTemplate = QStringLiteral(TESSERIN_SOURCE_ROOT "/Misc/data.rendertemplate");
    QString box;

    // Outputs go to their own folder, beside the scripts.
    QString path(const QString& name) const { return dir.filePath("out/" + name); }
    // System brings in FIFOs and device nodes, which Files alone leaves out, and Hidden brings in
    // names with a leading dot, so a leftover temporary file changes the count. Folders are not
    // listed.
    QStringList files() const {
        return QDir(path(".")).entryList(QDir::Files | QDir::System | QDir::Hidden);
    }

    // Starts the tool in the scratch folder, with `fileSizeLimit` bytes as its largest file.
    void start(QProcess& process, const QStringList& arguments,
               rlim_t fileSizeLimit = RLIM_INFINITY) const {
        process.setWorkingDirectory(path("."));
        // Has to be set before process.start(). The modifier has no captures and runs in the
        // forked child, where it reads the child's copy of this variable.
        childFileSizeLimit = fileSizeLimit;
        process.setChildProcessModifier([] {
            const rlimit limit{childFileSizeLimit, childFileSizeLimit};
            if (childFileSizeLimit != RLIM_INFINITY) {
                // The default action of SIGXFSZ ends the process. Ignored, which survives the
                // exec, it lets the write fail with EFBIG instead, and that is the error the tool
                // has to report.
                std::signal(SIGXFSZ, SIG_IGN);
                setrlimit(RLIMIT_FSIZE, &limit);
            }
        });
        process.start(QStringLiteral(TESSERIN_CLI), QStringList{"-q"} + arguments);
        // Closing the channel gives the child an end of file on standard input, so it cannot wait
        // there for a script.
        process.closeWriteChannel();
    }
    Run run(const QStringList& arguments, rlim_t fileSizeLimit = RLIM_INFINITY) const {
        QProcess process;
        start(process, arguments, fileSizeLimit);
        return finish(process);
    }

private slots:
    void initTestCase() {
        // The child starts with out as its working directory, so the folder must exist before the
        // first run.
        QVERIFY(dir.isValid() && QDir(dir.path()).mkdir("out"));
        box = writeFixture(dir.filePath("box.vn"), "box\n");
    }
    // QtTest calls this before each test function and each data row. Without it, the file counts
    // and the empty listings would include what an earlier row wrote.
    void init() {
        for (const QString& name : files())
            QVERIFY(QFile::remove(path(name)));
    }

    void refusedWriteKeepsTheOldFile_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("limit");
        // Builds rows such as k.glb with a limit of 0, at which the first byte written to a
        // regular file is already refused.
        for (const char* extension : {"glb", "gltf", "ply", "obj", "stl", "txt"})
            QTest::newRow(extension) << QString("k.") + extension << QStringList() << 0;
        QTest::newRow("template") << "k.pov" << QStringList{"-t", dataTemplate} << 0;
        // The limit of 100000 bytes lets the write begin and then fail, the case where part of the
        // new content already exists when the error comes. The high sphere detail makes the mesh
        // outgrow it.
        QTest::newRow("glb, refused part-way")
            << "k.glb" << QStringList{"--sphere-detail", "240"} << 100000;
    }
    void refusedWriteKeepsTheOldFile() {
        QFETCH(QString, output);
        QFETCH(QStringList, options);
        QFETCH(int, limit);
        const bool obj = output.endsWith(".obj");
        writeFixture(path(output), "old");
        // An OBJ export has a second file for its materials, so both old files must survive a
        // refusal of either.
        if (obj)
            writeFixture(path("k.mtl"), "old");
        // A limited run needs a scene larger than its limit, hence twenty spheres. With a limit of
        // 0 the single box is enough.
        const QString script =
            limit > 0 ? writeFixture(dir.filePath("spheres.vn"), "20 * { x 1 } sphere\n") : box;
        const Run r = run(options + QStringList{"-o", output, script}, rlim_t(limit));
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.startsWith(output.toUtf8() + ": error: cannot write the output: "),
                 r.err.constData());
        // The tool's message has to end in the system's own text for EFBIG, which is what a write
        // beyond RLIMIT_FSIZE reports.
        QVERIFY2(r.err.endsWith(QString::fromLocal8Bit(strerror(EFBIG)).toUtf8() + "\n"),
                 r.err.constData());
        QCOMPARE(readBytes(path(output)), "old");
        if (obj)
            QCOMPARE(readBytes(path("k.mtl")), "old");
        // The old files must be the only ones: k.obj and k.mtl for OBJ, one file otherwise. A
        // temporary file left by the failed write would raise the count.
        QCOMPARE(files().size(), obj ? 2 : 1);
    }

    void fifoIsWrittenInto_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("mesh") << "out.stl" << QByteArray("Tesserin binary STL");
        QTest::newRow("text") << "out.txt" << QByteArray("1 objects\n");
        QTest::newRow("template") << "out.pov" << QByteArray("# Tesserin build data");
    }
    void fifoIsWrittenInto() {
        QFETCH(QString, output);
        QFETCH(QByteArray, start);
        // The FIFO exists before the tool starts, so the tool meets it as an existing destination.
        QVERIFY(makeFifo(path(output)));
        QProcess process;
        const QStringList templ =
            output.endsWith(".pov") ? QStringList{"-t", dataTemplate} : QStringList();
        // The fetched column named start hides the member function, so the call needs this->.
        this->start(process, templ + QStringList{"-o", output, box});
        // The callback tells the reader whether the writer has ended. No event loop runs here, so
        // waitForFinished(0) is what lets QProcess notice the exit. Once it has, that call returns
        // false, which is why the state is tested first.
        const QByteArray got = drainFifo(path(output), [&] {
            return process.state() == QProcess::NotRunning || process.waitForFinished(0);
        });
        const Run r = finish(process);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(got.startsWith(start), got.left(80).constData());
        // Writing to a temporary file and renaming it over the name would leave a regular file
        // here.
        QCOMPARE(fileType(path(output)), mode_t(S_IFIFO));
        QCOMPARE(files(), QStringList{output});
    }

    void devicesAreWrittenInto() {
        // The numbers 1, 3 and 1, 7 are Linux's null and full devices: one accepts any write, the
        // other answers with ENOSPC. Making nodes takes a privilege that an ordinary user lacks,
        // hence the skip.
        if (!makeCharDevice(path("null.glb"), 1, 3) || !makeCharDevice(path("full.ply"), 1, 7))
            QSKIP("this process may not make device nodes");
        QCOMPARE(run({"-o", "null.glb", box}).exitCode, 0);
        QCOMPARE(fileType(path("null.glb")), mode_t(S_IFCHR));
        // Had the tool replaced the node with a regular file, the write would succeed and the exit
        // code would be 0.
        const Run full = run({"-o", "full.ply", box});
        QCOMPARE(full.exitCode, 2);
        QCOMPARE(full.err, "full.ply: error: cannot write the output: " +
                               QString::fromLocal8Bit(strerror(ENOSPC)).toUtf8() + "\n");
        QCOMPARE(fileType(path("full.ply")), mode_t(S_IFCHR));
        QCOMPARE(files().size(), 2);
    }

    void dashIsStandardOutput_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<int>("size"); // -1: not checked
        // The size is that of the whole output: nine characters and a line feed make 10, so
        // nothing may follow the count.
        QTest::newRow("text") << QStringList() << QByteArray("1 objects\n") << 10;
        QTest::newRow("template") << QStringList{"-t", dataTemplate}
                                  << QByteArray("# Tesserin build data") << -1;
        QTest::newRow("glb") << QStringList{"--format", "glb"} << QByteArray("glTF") << -1;
        // Upper case on purpose: the format name is accepted in either case.
        QTest::newRow("gltf") << QStringList{"--format", "GLTF"} << QByteArray("{\"accessors\"")
                              << -1;
        QTest::newRow("ply") << QStringList{"--format", "ply"} << QByteArray("ply\n") << -1;
        // A binary STL has an 80-byte header, a 4-byte count and 50 bytes per triangle. A box has
        // six faces of two triangles, so 84 + 12 * 50 = 684 bytes.
        QTest::newRow("stl") << QStringList{"--format", "stl"} << QByteArray("Tesserin binary STL")
                             << 84 + 12 * 50;
        QTest::newRow("obj, without its materials")
            << QStringList{"--format", "obj"}
            << QByteArray("# Tesserin export\no Tesserin_surfaces\n") << -1;
    }
    void dashIsStandardOutput() {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, start);
        QFETCH(int, size);
        const Run r = run(options + QStringList{"-o", "-", box});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith(start), r.out.left(80).constData());
        if (size >= 0)
            QCOMPARE(r.out.size(), size);
        // OBJ refers to its colours in a separate file, which a single stream cannot carry, so
        // that row expects one warning. The others must leave standard error empty.
        if (options.contains("obj"))
            QCOMPARE(r.err, "<stdout>: warning: the colours were not exported: an OBJ on "
                            "standard output has no material file.\n");
        else
            QCOMPARE(r.err, QByteArray());
        // Also catches a file literally named "-".
        QCOMPARE(files(), QStringList());
    }

    void formatOverridesTheExtension() {
        // The extension .bin names no format, while .png below names a different one. The option
        // has to win in both cases.
        QCOMPARE(run({"--format", "stl", "-o", "mesh.bin", box}).exitCode, 0);
        QVERIFY(readBytes(path("mesh.bin")).startsWith("Tesserin binary STL"));
        QCOMPARE(run({"--format", "ply", "-o", "mesh.png", box}).exitCode, 0);
        QVERIFY(readBytes(path("mesh.png")).startsWith("ply\n"));
    }

    void outputWithoutAFormat_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("error");
        QTest::newRow("unknown extension")
            << QStringList{"-o", "x.fbx"}
            << QByteArray("tesserin-cli: error: cannot tell what to write to 'x.fbx': '.fbx' "
                          "names no format.");
        QTest::newRow("mesh format with a template")
            << QStringList{"--format", "glb", "-t", dataTemplate, "-o", "x.glb"}
            << QByteArray("tesserin-cli: error: a template writes text, not a glb mesh");
        QTest::newRow("mesh format without an output")
            << QStringList{"--format", "glb"}
            << QByteArray("tesserin-cli: error: --format needs an output file (-o FILE).");
    }
    void outputWithoutAFormat() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, error);
        // The script is valid, so the exit code of 2 comes from the options and not from the
        // scene.
        const Run r = run(arguments + QStringList{box});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.startsWith(error), r.err.constData());
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(files(), QStringList());
    }

    void formatsListedForAnUnknownExtension() {
        const Run r = run({"-o", "scene.fbx", box});
        // The message must name the choices a user has, so a format added to the tool belongs in
        // this list too.
        for (const char* format : {"png", "glb", "gltf", "ply", "obj", "stl", "txt", "--template"})
            QVERIFY2(r.err.contains(format), format);
    }

    // Text is what a name without an extension, or with .txt, or any name with a template gets.
    void textNeedsNoExtension() {
        // The upper-case name checks that the extension is compared without regard to case.
        for (const QString name : {"count", "count.txt", "count.TXT"}) {
            QCOMPARE(run({"-o", name, box}).exitCode, 0);
            QCOMPARE(readBytes(path(name)), "1 objects\n");
        }
        // The extension .fbx is refused without a template, but a template already settles that
        // text is written.
        QCOMPARE(run({"-t", dataTemplate, "-o", "scene.fbx", box}).exitCode, 0);
        QVERIFY(readBytes(path("scene.fbx")).startsWith("# Tesserin build data"));
    }

    // A destination that cannot be written fails before the script is even parsed: the
    // script here would build four million boxes.
    void unwritableOutputFailsBeforeTheBuild_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("reason");

        const QString noSuchFolder = "No such file or directory";
        QTest::newRow("picture in a missing folder")
            << QStringList{"-o", "missing/a.png"} << "missing/a.png" << noSuchFolder;
        QTest::newRow("picture in a read-only folder")
            << QStringList{"-o", "locked/a.png"} << "locked/a.png"
            << "Permission denied";
        QTest::newRow("folder given as the picture")
            << QStringList{"--format", "png", "-o", "folder"} << "folder"
            << "Filename refers to a directory";
        QTest::newRow("mesh in a missing folder")
            << QStringList{"-o", "missing/a.glb"} << "missing/a.glb" << noSuchFolder;
        QTest::newRow("text in a missing folder")
            << QStringList{"-o", "missing/a.txt"} << "missing/a.txt" << noSuchFolder;
        QTest::newRow("template text in a read-only folder")
            << QStringList{"-t", dataTemplate, "-o", "locked/a.txt"} << "locked/a.txt"
            << "Permission denied";
        // The error names the first file of the range, with seed 3 put in place of %d.
        QTest::newRow("seeds named into a missing folder")
            << QStringList{"--seeds", "3-5", "-o", "missing/s-%d.png"} << "missing/s-3.png"
            << noSuchFolder;
        // Frames count from 0, so the first name is t-0.png.
        QTest::newRow("turntable named into a read-only folder")
            << QStringList{"--turntable", "4", "-o", "locked/t-%d.png"} << "locked/t-0.png"
            << "Permission denied";
    }

    void unwritableOutputFailsBeforeTheBuild() {
        QFETCH(QStringList, options);
        QFETCH(QString, failing);
        QFETCH(QString, reason);
        QVERIFY(QDir(path(".")).mkpath("folder") && QDir(path(".")).mkpath("locked"));
        QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner);
        // Root may write whatever the mode bits say, so the locked rows cannot fail as expected
        // there and are skipped.
        const bool lockedWritable = QFileInfo(path("locked")).isWritable();
        if (failing.startsWith("locked/") && lockedWritable)
            QSKIP("this user writes into read-only folders");
        // The counts multiply: 200 * 200 * 100 = 4,000,000.
        const QString large = writeFixture(dir.filePath("large.vn"),
                                           "200 * { x 1 } 200 * { y 1 } 100 * { z 1 } box\n");

        // Started directly because start() would add -q. Without it the tool logs its progress, so
        // the exact comparison of standard error below also shows that no parsing or building was
        // reported.
        QProcess process;
        process.setWorkingDirectory(path("."));
        process.start(QStringLiteral(TESSERIN_CLI), options + QStringList{large});
        process.closeWriteChannel();
        const Run r = finish(process);
        // Write permission is given back before the checks, because a failing QCOMPARE returns
        // from the function at once.
        QFile::setPermissions(path("locked"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(QString::fromUtf8(r.err.trimmed()),
                 failing + ": error: cannot write the output: " + reason);
    }
};

QTEST_GUILESS_MAIN(TestCliOutput)
#include "tst_output.moc"
