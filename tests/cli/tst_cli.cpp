// Drives tesserin-cli as a user would: options, standard input and output, output files,
// error lines with positions, and exit statuses.

#include "../support/FixtureFile.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// What one finished process left behind. The -1 stands for a run without a usable exit status, so
// it cannot be mistaken for the 0, 1 or 2 the tests expect.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Only catches a hang; a normal run takes milliseconds.
constexpr int runawayMs = 60000;

} // namespace

// Each test starts the real program, feeds it a script and compares exit status, standard output
// and standard error. The statuses follow one scheme: 0 for success, 1 for a fault in the script
// or template text, 2 for bad usage and for files that cannot be read or written. All tests share
// one temporary folder and files stay in it from test to test, so a new test needs file names of
// its own or must first remove or rewrite what it checks.
class TestCli : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Comes from the source tree, not from the temporary folder, so a change to that template can
    // change the texts expected below.
    const QString dataTemplate = QStringLiteral(TESSERIN_SOURCE_ROOT "/Misc/data.rendertemplate");

    QString path(const QString& name) const { return dir.filePath(name); }

    // Callers pass the result straight on as the script, template or output path. Writing the same
    // name again is how the data-driven tests renew their file for each row.
    QString write(const QString& name, const QByteArray& content) {
        return writeFixture(path(name), content);
    }

    // The whole input goes as one piece without a pause. With no input given, standard input is
    // still closed, so a program that reads it sees the end at once instead of waiting.
    static Run run(const QStringList& arguments, const QByteArray& input = QByteArray()) {
        return runFedSlowly(arguments, {input}, 0);
    }

    // Feeds standard input in pieces, waiting between them as a slow writer (a pipe from
    // another program) would.
    static Run runFedSlowly(const QStringList& arguments, const QList<QByteArray>& pieces,
                            int pauseMs = 300) {
        QProcess process;
        process.start(QStringLiteral(TESSERIN_CLI), arguments);
        if (!process.waitForStarted())
            qFatal("tesserin-cli did not start");
        for (const QByteArray& piece : pieces) {
            process.write(piece);
            // Pushes the piece out to the pipe before the pause; otherwise it could sit in
            // QProcess's own buffer and be sent together with the next one. The loop also ends
            // when writing fails, as it does when the program has already given up on its input.
            while (process.bytesToWrite() > 0 && process.waitForBytesWritten(runawayMs)) {
            }
            QThread::msleep(pauseMs);
        }
        // This is what the program sees as the end of its script. Without it a run that reads
        // standard input to the end would wait until the time limit.
        process.closeWriteChannel();
        if (!process.waitForFinished(runawayMs))
            process.kill();
        Run r;
        // exitCode() has a meaning only after a normal exit, so a crash is turned into -1 rather
        // than reported with a number that might look like a real status.
        r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        r.out = process.readAllStandardOutput();
        r.err = process.readAllStandardError();
        return r;
    }

    // Picks the first line with an error out of output that may also hold notes or log lines. The
    // result has no line break, and it is empty when there is no error, which makes the caller's
    // comparison fail.
    static QByteArray firstErrorLine(const Run& r) {
        for (const QByteArray& line : r.err.split('\n'))
            if (line.contains(": error: "))
                return line;
        return QByteArray();
    }

private slots:
    // When this check fails, Qt Test skips the tests of the class, which could not write their
    // files anyway.
    void initTestCase() { QVERIFY(dir.isValid()); }

    void templateOutputToStdoutAndFile() {
        const QString script = write("two.vn", "{ x 2 } box\n{ s 2 } sphere\n");
        const Run toStdout = run({"-q", "-t", dataTemplate, script});
        QCOMPARE(toStdout.exitCode, 0);
        // The shift by 2 along x shows up as the thirteenth of the sixteen matrix numbers. The
        // number after each name runs on across kinds of object: the box gets 0 and the sphere,
        // coming second, gets 1.
        QVERIFY(toStdout.out.contains("\nbox Box0 1 0 0 0 0 1 0 0 0 0 1 0 2 0 0 1 "));
        QVERIFY(toStdout.out.contains("\nsphere Sphere1 0.5 0.5 0.5 1 "));
        QCOMPARE(toStdout.err, QByteArray());

        const QString output = path("two.txt");
        const Run toFile = run({"--quiet", "--template", dataTemplate, "--output", output, script});
        QCOMPARE(toFile.exitCode, 0);
        QCOMPARE(toFile.out, QByteArray());
        QFile file(output);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file must match standard output byte for byte, so the long option names and the
        // short ones are shown to mean the same as well.
        QCOMPARE(file.readAll(), toStdout.out);
    }

    void countsObjectsWithoutTemplate() {
        // The two repetitions multiply: 3 steps along x times 2 along y give 6 boxes.
        const Run r = run({"-q", "-"}, "3 * { x 1 } 2 * { y 1 } box\n");
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray("6 objects\n"));
    }

    void standardInputIsReadToTheEnd_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("second piece after a pause")
            << QList<QByteArray>{"box\n", "{ x 2 } box\n"} << 0 << QByteArray("2 objects\n")
            << QByteArray();
        // Joined, the pieces read "rule r { box }", then "3 * { x 1 } r", which makes 3 objects.
        // Reading piece by piece would see the word "bo" and a rule that is not closed.
        QTest::newRow("split inside a word and a rule")
            << QList<QByteArray>{"rule r { bo", "x }\n3 * { x 1 }", " r\n"} << 0
            << QByteArray("3 objects\n") << QByteArray();
        // Far more than a pipe holds at once, ending in a piece that changes its meaning.
        QByteArray large = "set maxobjects 100000\n";
        // The 40000 boxes and the sphere in the last piece make 40001 objects, below the limit of
        // 100000 set in the first line. The count therefore shows whether a part of the input went
        // missing.
        for (int i = 0; i < 40000; ++i)
            large += "{ x " + QByteArray::number(i) + " } box\n";
        QTest::newRow("large script")
            << QList<QByteArray>{large.left(large.size() / 2), large.mid(large.size() / 2),
                                 "{ y 1 } sphere\n"}
            << 0 << QByteArray("40001 objects\n") << QByteArray();
        // Two halves of 32 MiB fill the bound of 64 MiB exactly, and the four bytes of "box\n"
        // take the input past it. The script is valid apart from its size, and status 2 marks it
        // as unreadable input rather than a script error.
        const qsizetype half = 32 * 1024 * 1024;
        QTest::newRow("past the size bound")
            << QList<QByteArray>{QByteArray(half, ' '), QByteArray(half, ' '), "box\n"} << 2
            << QByteArray()
            << QByteArray("<stdin>: error: cannot read the script: it is larger than 64 MiB.\n");
    }

    void standardInputIsReadToTheEnd() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(int, exitCode);
        // Uses the default pause of 300 ms after each piece, long enough for the program to empty
        // the pipe and find nothing there while the script is still unfinished.
        const Run r = runFedSlowly({"-q", "-"}, pieces);
        QCOMPARE(r.exitCode, exitCode);
        QTEST(r.out, "out");
        QTEST(r.err, "err");
    }

    void scriptCutAtRandomExportsAsFromItsFile() {
        // Cut at seeded random points, also inside a multi-byte character of the comment.
        const QByteArray script = "// Grüße ✓ ünïcödé\nset maxdepth 40\nr\n"
                                  "rule r { { x 1 rz 12 hue 9 } r { s 0.5 } sphere }\n";
        const Run fromFile = run({"-q", "-t", dataTemplate, write("cut.vn", script)});
        QCOMPARE(fromFile.exitCode, 0);
        // The fixed seed gives the same cuts on every run, so a failure can be repeated.
        QRandomGenerator random(7);
        QList<QByteArray> pieces;
        for (qsizetype at = 0; at < script.size();) {
            // bounded(5) yields 0 to 4, so a piece has 1 to 5 bytes. The length is at least 1,
            // which lets the loop end, and mid() shortens the last piece at the end of the script.
            const int length = 1 + int(random.bounded(5));
            pieces << script.mid(at, length);
            at += length;
        }
        // The script has about 95 bytes, so it falls into 19 pieces or more. The default pause
        // would add over five seconds; 20 ms still separates the writes.
        const Run piped = runFedSlowly({"-q", "-t", dataTemplate, "-"}, pieces, 20);
        QCOMPARE(piped.exitCode, 0);
        QCOMPARE(piped.out, fromFile.out);
    }

    void logMessagesUnlessQuiet() {
        const QString script = write("log.vn", "box\n");
        // Log lines go to standard error, so standard output holds just the count, and a caller
        // can read it without filtering even when --quiet is not given.
        const Run loud = run({script});
        QCOMPARE(loud.exitCode, 0);
        QVERIFY(loud.err.contains("Random seed: 1"));
        QVERIFY(loud.err.contains("Parsing..."));
        QCOMPARE(loud.out, QByteArray("1 objects\n"));
        QCOMPARE(run({"-q", script}).err, QByteArray());
    }

    void scriptErrors_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QByteArrayList>("lines"); // each after "FILE"

        // The same script comes with three kinds of line ending and must give the same position
        // each time: a carriage return with its line feed counts as one break, and so does a lone
        // carriage return. Column 7 is where the 1 stands, not the v in column 5.
        QTest::newRow("line feeds")
            << QByteArray("box\n\nrule r {\n  { v 1 } box\n}\n")
            << QByteArrayList{":4:7: error: Unknown transformation type: v"};
        QTest::newRow("carriage return and line feed")
            << QByteArray("box\r\n\r\nrule r {\r\n  { v 1 } box\r\n}\r\n")
            << QByteArrayList{":4:7: error: Unknown transformation type: v"};
        QTest::newRow("lone carriage returns")
            << QByteArray("box\r\rrule r {\r  { v 1 } box\r}\r")
            << QByteArrayList{":4:7: error: Unknown transformation type: v"};
        QTest::newRow("first character")
            << QByteArray("}")
            << QByteArrayList{":1:1: error: Unexpected symbol found. At this scope only RULE and "
                              "SET statements are allowed. Found: }"};
        QTest::newRow("end of input, at the open brace")
            << QByteArray("rule r {\n box\n")
            << QByteArrayList{":1:8: error: A rule definition must end with a right bracket. "
                              "Found: #END#",
                              ":1:8: note: the '{' of rule 'r' is never closed: end the rule "
                              "with '}'"};
        QTest::newRow("unknown set command, found by the build")
            << QByteArray("box\n  set foo 1\n")
            << QByteArrayList{":2:7: error: Unknown command: foo"};
        // The position is that of the rejected value: x stands in column 16, while the command's
        // name starts in column 7.
        QTest::newRow("bad set value inside a rule")
            << QByteArray("r\nrule r {\n  set maxdepth x\n}\n")
            << QByteArrayList{":3:16: error: Command 'maxdepth' expected integer parameter. "
                              "Found: x"};
        QTest::newRow("unresolved rule close to a defined one")
            << QByteArray("rule tree { box }\n{ x 1 } tre\n")
            << QByteArrayList{":2:9: error: Unable to resolve rule: tre",
                              ":2:9: note: did you mean 'tree'?"};
        QTest::newRow("unresolved retirement rule")
            << QByteArray("rule r md 2 > zzz { box }\nr\n")
            << QByteArrayList{":1:15: error: Unable to resolve rule: zzz"};
        // The short form is already replaced by its long one when the name is checked, so the
        // error says "alpha" though the script says "a". The note ties the two together.
        QTest::newRow("short form of a transformation as a rule name")
            << QByteArray("rule a { box }\n")
            << QByteArrayList{":1:6: error: After rule identifier a rule name is expected. Found: "
                              "alpha",
                              ":1:6: note: 'a' is short for the transformation 'alpha'; rule "
                              "names cannot be transformation names"};
        QTest::newRow("glued asterisk")
            << QByteArray("box\n3*{ x 1 } box\n")
            << QByteArrayList{":2:1: error: Invalid symbol found: 3*",
                              ":2:1: note: write '*' apart from its neighbours, as in '3 * { x 1 } "
                              "box'"};
    }

    void scriptErrors() {
        QFETCH(QByteArray, script);
        QFETCH(QByteArrayList, lines);
        const QString file = write("error.vn", script);
        const QString output = path("error.txt");
        // All rows use the same output name. Removing it first keeps a file left by an earlier row
        // from deciding the check at the end.
        QFile::remove(output);
        // Builds the complete expected text by putting the name of the script in front of each
        // line. The comparison is for equality, so an extra error or note fails the test just as a
        // missing one does.
        auto expected = [&](const QByteArray& name) {
            QByteArray text;
            for (const QByteArray& line : lines)
                text += name + line + '\n';
            return text;
        };

        const Run r = run({"-q", "-t", dataTemplate, "-o", output, file});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, expected(file.toUtf8()));
        QCOMPARE(r.out, QByteArray());
        QVERIFY2(!QFile::exists(output), "a failed build must not leave an output file");

        // The same script through standard input must give the same lines with "<stdin>" as the
        // name. No template or output is given here, so the errors do not depend on either.
        const Run fromStdin = run({"-q", "-"}, script);
        QCOMPARE(fromStdin.exitCode, 1);
        QCOMPARE(fromStdin.err, expected("<stdin>"));
    }

    void failedBuildKeepsExistingOutput() {
        const QString output = write("keep.txt", "precious\n");
        const Run r = run({"-q", "-o", output, "-"}, "rule {");
        QCOMPARE(r.exitCode, 1);
        QFile file(output);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("precious\n"));
        // The pattern also matches names that extend keep.txt, so a temporary file left beside the
        // output under such a name would fail the test even though the old content is intact.
        QCOMPARE(QDir(dir.path()).entryList({"keep.txt*"}, QDir::Files | QDir::Hidden),
                 QStringList{"keep.txt"});
    }

    void templateErrorNamesTheTemplate() {
        // Defines begin, end and box but nothing for box::shiny. The script itself is valid, so
        // the error has to name the template as the place where something is lacking.
        const QString templ = write("plain.rendertemplate",
                                    "<t><substitution name=\"begin\"/><substitution name=\"end\"/>"
                                    "<substitution name=\"box\">b</substitution></t>");
        const QString output = path("classes.txt");
        const Run r = run({"-q", "-t", templ, "-o", output, "-"}, "box::shiny\n");
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(firstErrorLine(r),
                 templ.toUtf8() +
                     ": error: Template error: the primitive 'box::shiny' is not defined.");
        QVERIFY(!QFile::exists(output));
    }

    // A template that cannot be read is reported where the reader found the fault, before
    // the script is even parsed, also under --quiet.
    void unreadableTemplateNamesThePosition_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("error");
        QTest::newRow("document type declaration")
            << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE t><t/>")
            << QByteArray(":2:13: error: Render templates may not contain a document type "
                          "declaration.");
        QTest::newRow("malformed") << QByteArray("<t>\n  <substitution name=\"begin\">\n</t>\n")
                                   << QByteArray(":3:5: error: Opening and ending tag mismatch.");
        // One byte more than the 1048576 allowed. The size is judged for the file as a whole, so
        // the message carries no line or column.
        QTest::newRow("too large, no position")
            << QByteArray(1024 * 1024 + 1, ' ')
            << QByteArray(": error: Render templates may not be larger than 1048576 bytes.");
    }

    void unreadableTemplateNamesThePosition() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, error);
        const QString templ = write("unreadable.rendertemplate", content);
        // The script is broken too. Since standard error must equal the template's message alone,
        // the test fails if the script is parsed and reported as well.
        const Run r = run({"-q", "-t", templ, "-"}, "rule {\n");
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, templ.toUtf8() + error + '\n');
        QCOMPARE(r.out, QByteArray());
    }

    void leftOutMeshesAreReported() {
        const QString templ = write("nomesh.rendertemplate",
                                    "<t><substitution name=\"begin\"/><substitution name=\"end\"/>"
                                    "<substitution name=\"box\">b</substitution></t>");
        // Rule r calls itself and is limited to depth 3, so it places three meshes. The template
        // can write only the one box, which gives "b" on standard output.
        const QByteArray script = "box\n{ x 1 } r\nrule r md 3 { { x 1 } mesh { x 1 } r }\n";
        const QByteArray warning =
            templ.toUtf8() + ": warning: 3 meshes were not exported: the template has no 'mesh' "
                             "entry.\n";
        const Run quiet = run({"-q", "-t", templ, "-"}, script);
        QCOMPARE(quiet.exitCode, 0);
        QCOMPARE(quiet.out, QByteArray("b"));
        QCOMPARE(quiet.err, warning);
        // Without --quiet the log says it, once.
        const Run verbose = run({"-t", templ, "-"}, script);
        // Both the log and the warning printed under --quiet could carry this text, so it is
        // counted rather than merely looked for.
        QCOMPARE(verbose.err.count("meshes were not exported"), 1);
    }

    // Standard output gets the text only after a successful build, as a file does.
    void failedBuildWritesNothingToStdout() {
        // The first box could be written without trouble; the undefined classes come after it.
        // Text sent out while building would therefore show up here.
        const Run r =
            run({"-q", "-t", dataTemplate, "-"}, "box\nbox::shiny\n{ x 1 } sphere::odd\n");
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QByteArray());
    }

    void unreadableAndUnwritableFiles_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("error");
        // The expected texts for missing files stop after the colon because the reason that
        // follows can differ between systems. The test compares only the start of the line for
        // that reason.
        const QString missing = dir.filePath("missing.vn");
        QTest::newRow("missing script")
            << QStringList{missing} << missing.toUtf8() + ": error: cannot read the script: ";
        QTest::newRow("script is a folder")
            << QStringList{dir.path()}
            << dir.path().toUtf8() + ": error: cannot read the script: it is a folder.";
        const QString noTemplate = dir.filePath("missing.rendertemplate");
        QTest::newRow("missing template")
            << QStringList{"-t", noTemplate, "-"}
            << noTemplate.toUtf8() + ": error: cannot read the template: ";
        const QString noFolder = dir.filePath("no/such/folder/out.txt");
        QTest::newRow("output folder missing")
            << QStringList{"-o", noFolder, "-"}
            << noFolder.toUtf8() + ": error: cannot write the output: ";
    }

    void unreadableAndUnwritableFiles() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, error);
        // The script on standard input is valid, so in the rows that read it the failure can come
        // only from the template or the output path.
        const Run r = run(QStringList{"-q"} + arguments, "box\n");
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.startsWith(error), r.err.constData());
        QCOMPARE(r.out, QByteArray());
    }

    void badUsage_data() {
        QTest::addColumn<QStringList>("arguments");
        // These errors start with the program's name instead of a file's, since no file is at
        // fault. The rows with "-" do get a valid script, so it is the options that have to be
        // refused.
        QTest::newRow("no script") << QStringList{};
        QTest::newRow("two scripts") << QStringList{"a.vn", "b.vn"};
        QTest::newRow("unknown option") << QStringList{"--frobnicate", "-"};
        QTest::newRow("seed not a number") << QStringList{"-s", "x", "-"};
        QTest::newRow("template without file") << QStringList{"-t"};
    }

    void badUsage() {
        QFETCH(QStringList, arguments);
        const Run r = run(arguments, "box\n");
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.startsWith("tesserin-cli: error: "), r.err.constData());
        QCOMPARE(r.out, QByteArray());
    }

    // The program starts itself again once, with glibc's large allocations in huge pages: the
    // user's own tunables are kept, a setting of that one is left alone, and the run is the
    // same process, reading its input as before.
    void startsAgainWithHugePageAllocations_data() {
        QTest::addColumn<QString>("userTunables");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("none") << QString() << QByteArray("GLIBC_TUNABLES=glibc.malloc.hugetlb=1");
        QTest::newRow("others kept") << "glibc.malloc.tcache_count=5"
                                     << QByteArray("GLIBC_TUNABLES=glibc.malloc.tcache_count=5:"
                                                   "glibc.malloc.hugetlb=1");
        QTest::newRow("the user's setting")
            << "glibc.malloc.hugetlb=0" << QByteArray("GLIBC_TUNABLES=glibc.malloc.hugetlb=0");
    }

    void startsAgainWithHugePageAllocations() {
        QFETCH(QString, userTunables);
        QFETCH(QByteArray, expected);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Values inherited from whoever runs the tests would change the outcome, so both variables
        // are dropped before the row's own setting, if it has one, is put in.
        environment.remove("GLIBC_TUNABLES");
        environment.remove("TESSERIN_STARTED_WITH_HUGE_PAGES");
        if (!userTunables.isEmpty())
            environment.insert("GLIBC_TUNABLES", userTunables);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TESSERIN_CLI), {"-q", "-"});
        QVERIFY(process.waitForStarted());
        // A program that replaces itself keeps its process number, so this path stays right across
        // the second start.
        const QString proc = QStringLiteral("/proc/%1/").arg(process.processId());
        // Once it waits for its script on standard input (a read of descriptor 0), it has
        // started for good: its environment is the one it runs with.
        QElapsedTimer waited;
        waited.start();
        // Gives an empty array when the file cannot be opened, which the waiting loop below treats
        // as "not there yet".
        auto readProc = [&](const char* name) {
            QFile file(proc + QLatin1String(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // On x86-64, system call 0 is read and the next field is its first argument, here
        // descriptor 0. The loop gives up at the time limit, and the checks below then judge
        // whatever environment was found.
        while (!readProc("syscall").startsWith("0 0x0 ") && waited.elapsed() < runawayMs)
            QThread::msleep(5);
        // glibc cuts the variable at its colons where the system keeps it, so the variables
        // are joined by colons here as well.
        const QByteArray started = readProc("environ").replace('\0', ':');
        QCOMPARE(started.count("GLIBC_TUNABLES="), 1);
        QVERIFY2(started.contains(expected + ':'), started.constData());
        // With the user's own hugetlb=0 this shows that no second setting was added behind it.
        QCOMPARE(started.count("glibc.malloc.hugetlb="), 1);
        // The script is sent only now, because the program had to stay waiting for its input while
        // its environment was read.
        process.write("box\n");
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(runawayMs));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput(), QByteArray("1 objects\n"));
    }

    // Started by the loader by hand, the process's file is the loader: the run goes on as it
    // started instead of handing the loader the program's arguments.
    void runsStartedByTheLoader() {
        const QString loader = QStringLiteral("/lib64/ld-linux-x86-64.so.2");
        if (!QFile::exists(loader))
            QSKIP("no x86-64 loader at its usual place");
        QProcess process;
        // The loader takes the program's path as its first argument and passes the rest on. An
        // empty standard error below shows that neither of the two complained.
        process.start(loader, {QStringLiteral(TESSERIN_CLI), "-q", "-"});
        QVERIFY(process.waitForStarted());
        process.write("box\n");
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(runawayMs));
        QCOMPARE(process.readAllStandardError(), QByteArray());
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput(), QByteArray("1 objects\n"));
    }

    // Valgrind cannot follow a program that starts itself again: under it the run goes on
    // as it started.
    void runsUnderValgrind() {
#ifdef __SANITIZE_ADDRESS__
        QSKIP("Valgrind cannot run a program built with AddressSanitizer");
#endif
        const QString valgrind = QStandardPaths::findExecutable("valgrind");
        if (valgrind.isEmpty())
            QSKIP("no valgrind");
        QProcess process;
        // The first -q silences Valgrind and the second the program, so standard error can be
        // compared with nothing at all. The tool "none" runs the program without analysing it, and
        // the script comes from a file, so standard input is not needed.
        process.start(valgrind, {"-q", "--tool=none", QStringLiteral(TESSERIN_CLI), "-q",
                                 write("valgrind.vn", "box\n")});
        QVERIFY(process.waitForFinished(runawayMs));
        QCOMPARE(process.readAllStandardError(), QByteArray());
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput(), QByteArray("1 objects\n"));
    }

    void helpAndVersion() {
        const Run help = run({"--help"});
        QCOMPARE(help.exitCode, 0);
        // The option is passed as the message too, so a failure tells which one the help text
        // lacks.
        for (const char* option : {"--template", "--seed", "--output", "--check", "--quiet"})
            QVERIFY2(help.out.contains(option), option);
        const Run version = run({"-v"});
        QCOMPARE(version.exitCode, 0);
        QVERIFY(version.out.startsWith("tesserin-cli "));
    }

    void checkOnlyParsesAndResolves() {
        const QString output = path("check.txt");
        // A template and an output are given on purpose: checking must leave both the file and
        // standard output empty-handed, without even the count of objects.
        const Run ok =
            run({"-q", "-c", "-t", dataTemplate, "-o", output, "-"}, "rule r { box }\nr\n");
        QCOMPARE(ok.exitCode, 0);
        QCOMPARE(ok.out, QByteArray());
        QVERIFY(!QFile::exists(output));

        // Column 7 is the closing brace, found where x still needs its number.
        const Run bad = run({"-q", "--check", "-"}, "rule r {\n  { x } box\n}\n");
        QCOMPARE(bad.exitCode, 1);
        QVERIFY(bad.err.startsWith("<stdin>:2:7: error: "));

        // Set commands are checked too, everywhere in the script and in script order,
        // without a build.
        const QByteArray settings = "set maxdepth 10\nset background #fff\nset seed 3\n"
                                    "set translation [0 0 -20]\nset template x\nbox\n";
        QCOMPARE(run({"-q", "--check", "-"}, settings).exitCode, 0);
        const Run badSettings =
            run({"-q", "--check", "-"},
                "rule never { set maxobjects many }\nset scale big\nset foo 1\nbox\n");
        QCOMPARE(badSettings.exitCode, 1);
        QCOMPARE(badSettings.err,
                 QByteArray("<stdin>:1:29: error: Command 'maxobjects' expected integer "
                            "parameter. Found: many\n"));
        QCOMPARE(run({"-q", "--check", "-"}, "box\nset foo 1\n").err,
                 QByteArray("<stdin>:2:5: error: Unknown command: foo\n"));
        // simplified() turns line breaks and runs of spaces into single spaces, so the phrase is
        // found wherever the help text is wrapped.
        QVERIFY(run({"--help"}).out.simplified().contains("names and values of its set commands"));
    }

    void meshOutputChosenByExtension() {
        const QString script = write("ten.vn", "10 * { x 2 } box\n");
        const QString stl = path("ten.STL");
        const Run mesh = run({"-q", "-o", stl, script});
        QCOMPARE(mesh.exitCode, 0);
        QCOMPARE(mesh.out, QByteArray());
        // A binary STL file has a header of 80 bytes, a count of 4 and 50 bytes for each triangle.
        // Ten boxes of 12 triangles make 120, so the file has 6084 bytes. The extension in
        // capitals must work like the small one.
        QCOMPARE(QFileInfo(stl).size(), 84 + 120 * 50);
        // A template decides the output whatever the name.
        const QString obj = path("ten.obj");
        QCOMPARE(run({"-q", "-t", dataTemplate, "-o", obj, script}).exitCode, 0);
        QFile file(obj);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("# Tesserin build data"));
        // No material file may appear beside the output, as the name .obj alone does not make this
        // a mesh export.
        QVERIFY(!QFileInfo::exists(path("ten.mtl")));
        // Checking writes nothing.
        const QString glb = path("checked.glb");
        QCOMPARE(run({"-q", "-c", "-o", glb, script}).exitCode, 0);
        QVERIFY(!QFileInfo::exists(glb));
    }

    void meshExportWarnsAndTakesSphereDetail() {
        // The box is the only object with triangles, hence 12 of them; the line and the dot are
        // the 2 left out. Run without -q, so that the closing log line can be checked too.
        const Run stl = run({"-o", path("kinds.stl"), "-"}, "box\nline\n{ x 2 } dot\n");
        QCOMPARE(stl.exitCode, 0);
        QCOMPARE(stl.err.count("not exported"), 1);
        QVERIFY(stl.err.contains("2 lines, grids and dots were not exported: an STL file holds "
                                 "triangles only."));
        QVERIFY(stl.err.contains("Exported 12 triangles, 0 line segments and 0 points."));
        const QString quietStl = path("quiet.stl");
        // One object left out needs the singular wording. The warning comes even under -q, and it
        // is then all there is on standard error.
        const Run quiet = run({"-q", "-o", quietStl, "-"}, "box\nline\n");
        QCOMPARE(quiet.err, (quietStl + ": warning: 1 line, grid or dot was not exported: an STL "
                                        "file holds triangles only.\n")
                                .toUtf8());
        QCOMPARE(
            run({"-q", "--sphere-detail", "16", "-o", path("fine.stl"), "-"}, "sphere\n").exitCode,
            0);
        // With a detail of 16, the two poles take 16 triangles each and the 14 bands between them
        // 32 each: 32 + 448 = 480 triangles, or 24084 bytes.
        QCOMPARE(QFileInfo(path("fine.stl")).size(), 84 + 50 * (2 * 16 + 2 * 16 * 14));
    }

    void gltfNamesTheProgramVersion() {
        const QByteArray version = run({"--version"}).out.trimmed().split(' ').last();
        QVERIFY(!version.isEmpty());
        const QString glb = path("version.glb");
        QCOMPARE(run({"-q", "-o", glb, "-"}, "box\n").exitCode, 0);
        QFile file(glb);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.size() > 20);
        quint32 length = 0;
        // A GLB file starts with a header of 12 bytes, followed by the length of the JSON chunk,
        // its type and, from byte 20, the JSON itself. Copying the bytes avoids reading a number
        // through a pointer that may not be aligned for it.
        std::memcpy(&length, bytes.constData() + 12, sizeof length);
        const QJsonObject json = QJsonDocument::fromJson(bytes.mid(20, length)).object();
        QCOMPARE(json["asset"].toObject()["generator"].toString(), "Tesserin " + version);
    }

    // --up overrides the format's own axis: z for STL and PLY, y for glTF and OBJ.
    void meshExportTakesUpAxis_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("other");
        QTest::newRow("stl") << "stl"
                             << "z"
                             << "y";
        // The capital Z also shows that the letter may be given in either case.
        QTest::newRow("ply") << "ply"
                             << "Z"
                             << "y";
        QTest::newRow("glb") << "glb"
                             << "y"
                             << "z";
        QTest::newRow("obj") << "obj"
                             << "y"
                             << "z";
    }
    void meshExportTakesUpAxis() {
        QFETCH(QString, extension);
        QFETCH(QString, own);
        QFETCH(QString, other);
        // Exports the same script with the given options and returns the bytes, or nothing if the
        // run failed or the file cannot be opened. The box is moved by 5 along y so that a change
        // of the up axis alters the coordinates.
        auto exported = [&](const QStringList& up) {
            const QString file = path("up." + extension);
            const Run r =
                run(QStringList{"-q"} + up + QStringList{"-o", file, "-"}, "{ y 5 } box\n");
            QFile bytes(file);
            return r.exitCode == 0 && bytes.open(QIODevice::ReadOnly) ? bytes.readAll()
                                                                      : QByteArray();
        };
        const QByteArray byDefault = exported({});
        // Must come first: two failed exports would both be empty and pass as equal in the next
        // comparison.
        QVERIFY(!byDefault.isEmpty());
        QCOMPARE(exported({"--up", own}), byDefault);
        QVERIFY(exported({"--up", other}) != byDefault);
    }

    void meshExportFailures_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("error");
        // Only the broken script ends with 1; the other rows are refused for their options or
        // their output path and end with 2.
        QTest::newRow("script error") << QStringList{"-o", "kept.glb"} << QByteArray("rule {") << 1
                                      << QByteArray("<stdin>:1:");
        QTest::newRow("unwritable")
            << QStringList{"-o", "missing/out.ply"} << QByteArray("box") << 2
            << QByteArray("missing/out.ply: error: cannot write the output: ");
        QTest::newRow("detail too small")
            << QStringList{"--sphere-detail", "2", "-o", "kept.glb"} << QByteArray("box") << 2
            << QByteArray("the sphere detail must be an integer from 3 to 240, not '2'.");
        QTest::newRow("detail not a number")
            << QStringList{"--sphere-detail", "fine", "-o", "kept.glb"} << QByteArray("box") << 2
            << QByteArray("not 'fine'.");
        QTest::newRow("up axis not y or z")
            << QStringList{"--up", "x", "-o", "kept.glb"} << QByteArray("box") << 2
            << QByteArray("tesserin-cli: error: the up axis must be y or z, not 'x'.");
        QTest::newRow("instancing outside glTF")
            << QStringList{"--instancing", "-o", "kept.ply"} << QByteArray("box") << 2
            << QByteArray("tesserin-cli: error: --instancing needs a glTF output (.glb or .gltf).");
        QTest::newRow("instancing a picture")
            << QStringList{"--instancing", "-o", "kept.png"} << QByteArray("box") << 2
            << QByteArray("--instancing needs a glTF output");
    }
    void meshExportFailures() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, script);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, error);
        // Written anew for each row. Several rows name it as their output, and it must still say
        // "old" after the failed run.
        const QString kept = write("kept.glb", "old");
        // Only arguments with a dot are file names here, such as kept.glb; values like "2" or
        // "fine" and the options have none and stay as they are. Without this step the files would
        // be looked for in the current folder.
        for (QString& argument : arguments)
            if (argument.contains('.'))
                argument = path(argument);
        const Run r = run(QStringList{"-q"} + arguments + QStringList{"-"}, script);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(error), r.err.constData());
        QFile file(kept);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old"));
        // The missing folder must not be created in order to write into it.
        QVERIFY(!QFileInfo::exists(path("missing")));
    }

    void seedDecidesAmbiguousChoices() {
        // Two rules share the name r, so each of the 30 calls picks one of them at random, and the
        // sequence of boxes and spheres shows which seed was used.
        const QByteArray script = "30 * { x 1 } r\nrule r { box }\nrule r { sphere }\n";
        auto exportWith = [&](const QString& seed) {
            const Run r = run({"-q", "-t", dataTemplate, "-s", seed, "-"}, script);
            if (r.exitCode != 0)
                qWarning() << r.err;
            return r.out;
        };
        const QByteArray one = exportWith("1");
        // Both kinds must occur, otherwise the choice would not have been shown to vary within one
        // run.
        QVERIFY(one.contains("\nbox ") && one.contains("\nsphere "));
        QCOMPARE(exportWith("1"), one);
        QCOMPARE(exportWith("7"), exportWith("7"));
        QVERIFY(exportWith("7") != one);
        // Without -s the seed is 1.
        QCOMPARE(run({"-q", "-t", dataTemplate, "-"}, script).out, one);
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
