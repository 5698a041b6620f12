// Pictures from tesserin-cli on a machine without a display: rendering, the options, the
// source the pictures carry, runs of many pictures, and the errors that write nothing.

#include "../support/FixtureFile.h"
#include "PictureRun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Runs the command line tool without a display and checks the pictures it writes, the text chunks
// inside them and its messages. Scripts are written into a scratch folder or taken from the
// examples, the tool is run by runWithoutDisplay() or by a QProcess where a test needs its process
// id or a file size limit, and the result is read back as a QImage or as bytes. The PNG helpers
// build files with chosen chunks to test reading a script back. Exit code 1 stands for an error in
// a script, 2 for refused options, files or rendering. The tests share the scratch folder, which
// is not emptied between them.
const QString examples = QStringLiteral(TESSERIN_SOURCE_ROOT "/Examples/");

// A file that cannot be opened gives an empty array, the same as an empty file, so callers compare
// with known content or search for something in it.
QByteArray readFile(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The CRC-32 of PNG chunks, bit by bit.
quint32 crc32(const QByteArray& bytes) {
    // The register starts with all bits set and is inverted at the end, as PNG's CRC-32 requires.
    quint32 crc = 0xffffffffu;
    for (char byte : bytes) {
        // char may be signed. Without the cast, a byte of 0x80 or above would be sign-extended and
        // disturb the upper 24 bits.
        crc ^= quint8(byte);
        // Bits are taken lowest first, with the polynomial in its reflected form. The term 0u -
        // (crc & 1u) is all ones for a set low bit and zero otherwise, so it selects the XOR
        // without a branch: 2 becomes 1, and 1 becomes 0xedb88320.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG chunk as a file holds it.
QByteArray pngChunk(const char* type, const QByteArray& data) {
    QByteArray out(4, '\0');
    // The length field counts the data alone, in big-endian order. Length, type and CRC take four
    // bytes each, so a whole chunk is 12 bytes longer than its data.
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    QByteArray crc(4, '\0');
    // The CRC covers the type and the data but not the length.
    qToBigEndian<quint32>(crc32(QByteArray(type, 4) + data), crc.data());
    return out + QByteArray(type, 4) + data + crc;
}

// The signature and header chunk of a real PNG file, then `chunks`, then the end.
QByteArray pngWith(const QByteArray& realPng, const QByteArray& chunks) {
    // The signature takes 8 bytes and the header chunk 25: 12 around 13 bytes of data. The pixel
    // data is left out, which does not matter to tests that read text chunks.
    return realPng.left(8 + 25) + chunks + pngChunk("IEND", QByteArray());
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Tests that list the folder rely on name patterns. A new test should pick a prefix that no
    // existing pattern, such as neg*.png or no-egl*, matches.
    QString path(const QString& name) const { return dir.filePath(name); }

    QString write(const QString& name, const QByteArray& content) {
        return writeFixture(path(name), content);
    }

    // Gives a null image when the tool fails, after printing its error to the test log, so a
    // caller need only test isNull() or the size. Since -q is passed, that text is free of
    // progress lines.
    QImage render(const QStringList& arguments, const QString& output) {
        const PictureRun r =
            runWithoutDisplay(QStringList{"-q"} + arguments + QStringList{"-o", output});
        if (r.exitCode != 0)
            qWarning("%s", r.err.constData());
        return r.exitCode == 0 ? QImage(output) : QImage();
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void rendersScriptsHeadless_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QSize>("size");
        // Without --size a picture is 800 by 600.
        QTest::newRow("default script, default size")
            << "Default.vn" << QStringList() << QSize(800, 600);
        QTest::newRow("primitives, small and aliased")
            << "Basics/Primitives.vn" << QStringList{"--size", "320x200", "--samples", "0"}
            << QSize(320, 200);
        QTest::newRow("camera set by the script, tall")
            << "Basics/Camera.vn" << QStringList{"--size", "300x500"} << QSize(300, 500);
        QTest::newRow("tree, framed")
            << "Nature/Tree.vn" << QStringList{"--camera", "fit"} << QSize(800, 600);
    }

    void rendersScriptsHeadless() {
        QFETCH(QString, script);
        QFETCH(QStringList, options);
        QFETCH(QSize, size);
        // Takes the name without its folder, so Basics/Camera.vn gives Camera.png in the scratch
        // folder.
        const QString output = path(QFileInfo(script).baseName() + ".png");
        const QImage image = render(options + QStringList{examples + script}, output);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), size);
        // One percent of the pixels must differ from the background: more than 4800 of the 480000
        // at the default size. This tells a drawn scene from an empty one without fixing how it
        // looks.
        QVERIFY2(pixelsOffBackground(image) > size.width() * size.height() / 100,
                 "the picture is blank");
    }

    void scriptBackgroundIsThePicturesBackground() {
        // The box is scaled to a tenth so that the corner pixel tested below still shows the
        // background.
        const QString script = write("bg.vn", "set background #336699\n{ s 0.1 } box\n");
        const QImage image = render({script}, path("bg.png"));
        QCOMPARE(image.pixelColor(0, 0), QColor(0x33, 0x66, 0x99));
    }

    void fitFramesTheWholeStructure() {
        // Far off the start camera's view, and small: only fit shows it, filling the frame.
        const QString script = write("far.vn", "1 * { x 40 y 30 s 0.2 } 3 * { x 1 } box\n");
        const QImage scripted = render({script}, path("far-script.png"));
        // Confirms the premise: without fit the scene lies entirely out of view, so whatever the
        // next picture shows is due to the option.
        QCOMPARE(pixelsOffBackground(scripted), 0);
        const QImage framed = render({"--camera", "fit", script}, path("far-fit.png"));
        // Grows into the bounding box of the pixels that differ from the top left corner, which is
        // taken as background. At a width of 800 it must be wider than 600.
        QRect covered;
        for (int y = 0; y < framed.height(); ++y)
            for (int x = 0; x < framed.width(); ++x)
                if (framed.pixel(x, y) != framed.pixel(0, 0))
                    covered |= QRect(x, y, 1, 1);
        QVERIFY2(covered.width() > framed.width() * 3 / 4, "fit leaves the structure small");
        QVERIFY(QRect(framed.rect()).contains(covered));
    }

    void viewsLookFromTheirSide() {
        // A blue cube between two red ones on the z axis and two green ones on the y axis:
        // the front sees red in the middle, the top green.
        const QString script = write("sides.vn", "{ x -0.5 y -0.5 z -0.5 color blue } box\n"
                                                 "{ x -0.5 y -0.5 z 1 color red } box\n"
                                                 "{ x -0.5 y -0.5 z -2 color red } box\n"
                                                 "{ x -0.5 y 1 z -0.5 color green } box\n"
                                                 "{ x -0.5 y -2 z -0.5 color green } box\n");
        const QImage front = render({"--view", "front", script}, path("front.png"));
        const QImage top = render({"--view", "top", script}, path("top.png"));
        QVERIFY(!front.isNull() && !top.isNull());
        QVERIFY(front != top);
        // The middle pixel looks along the view axis, where the outer box hides the blue one.
        const QColor frontCentre = front.pixelColor(front.width() / 2, front.height() / 2);
        const QColor topCentre = top.pixelColor(top.width() / 2, top.height() / 2);
        // A ratio between channels is tested instead of an exact colour, which leaves room for
        // shading to change the brightness.
        QVERIFY2(frontCentre.red() > 2 * frontCentre.green(), "front does not show the +z box");
        QVERIFY2(topCentre.green() > 2 * topCentre.red(), "top does not show the +y box");
    }

    void pictureCarriesItsSource() {
        const QString script = examples + "Nature/Tree.vn";
        const QString first = path("tree-7.png");
        QVERIFY(!render({"-s", "7", script}, first).isNull());

        const QByteArray png = readFile(first);
        // A PNG text chunk ends its keyword with a zero byte. Including it in the search avoids a
        // match on the same word elsewhere, such as in the script's text.
        for (const char* key : {"Software", "Seed", "Script-SHA256", "Vornic-Script"})
            QVERIFY2(png.contains(QByteArray(key) + '\0'), key);
        QVERIFY(png.contains("Seed\0"
                             "7"));
        // The stored hash is the lower-case hex SHA-256 of the script file's bytes.
        QVERIFY(png.contains(
            QCryptographicHash::hash(readFile(script), QCryptographicHash::Sha256).toHex()));

        const PictureRun printed = runWithoutDisplay({"--script-from", first});
        QCOMPARE(printed.exitCode, 0);
        // The script must come back byte for byte. The next run feeds it to standard input with
        // the same seed, and the equal picture shows that script and seed are enough to repeat it.
        QCOMPARE(printed.out, readFile(script));
        const QString second = path("tree-7-again.png");
        const PictureRun again =
            runWithoutDisplay({"-q", "-s", "7", "-", "-o", second}, printed.out);
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(QImage(second), QImage(first));
    }

    void unicodeScriptsSurviveThePicture() {
        // The snowman and the clef lie outside Latin-1, the character set of PNG's tEXt chunks,
        // and the clef also takes a surrogate pair in a QString. A conversion that loses either
        // would change the printed text.
        const QByteArray text = "// Grüße, ☃ and 𝄞\n{ s 2 color #abcdef } box\n";
        const QString picture = path("unicode.png");
        QVERIFY(!render({write("unicode.vn", text)}, picture).isNull());
        const PictureRun printed = runWithoutDisplay({"--script-from", picture});
        QCOMPARE(printed.exitCode, 0);
        QCOMPARE(printed.out, text);
    }

    void scriptFromRefusesPicturesWithoutSound_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("error");

        // No test writes this name, so the file does not exist.
        QTest::newRow("missing") << "missing.png" << QByteArray("cannot read the picture");
        QTest::newRow("a script, not a picture") << "script.vn" << QByteArray("not a PNG file");
        QTest::newRow("a PNG of another program")
            << "plain.png" << QByteArray("carries no Vornic script");
        QTest::newRow("script changed after rendering")
            << "tampered.png" << QByteArray("does not match its Script-SHA256");
        QTest::newRow("text that unpacks beyond any script")
            << "bomb.png" << QByteArray("cannot be unpacked, or is larger than 64 MiB");
        QTest::newRow("chunk longer than the file") << "cut.png" << QByteArray("cut short");
    }

    void scriptFromRefusesPicturesWithoutSound() {
        QFETCH(QString, file);
        QFETCH(QByteArray, error);
        // Every row makes all the files and then reads the one it names, so a row also works when
        // run alone.
        write("script.vn", "box\n");
        QImage plain(4, 4, QImage::Format_RGB32);
        plain.fill(Qt::red);
        QVERIFY(plain.save(path("plain.png")));
        const QByteArray real = readFile(path("plain.png"));

        const QString source = path("source.png");
        QVERIFY(!render({write("source.vn", "box\n")}, source).isNull());
        // The hash changed by a tool that writes a sound chunk.
        QByteArray tampered = readFile(source);
        // The search finds the chunk type, and the length field sits four bytes before it.
        const qsizetype hashChunk = tampered.indexOf("tEXtScript-SHA256") - 4;
        const qsizetype hashLength = qFromBigEndian<quint32>(tampered.constData() + hashChunk);
        // The data begins 8 bytes into the chunk, after length and type. It holds the 13-character
        // keyword, a zero byte and 64 hex digits, 78 bytes in all.
        QByteArray hashText = tampered.mid(hashChunk + 8, hashLength);
        // Index 14 is the first hex digit, after the keyword at 0 to 12 and the zero byte at 13.
        // The choice between 0 and 1 guarantees that the digit changes.
        hashText[14] = hashText[14] == '0' ? '1' : '0';
        // Replaces the whole chunk, 78 + 12 = 90 bytes, with one whose CRC is right. With a stale
        // CRC the file could be refused for that reason, and the hash comparison would go
        // untested.
        tampered.replace(hashChunk, hashLength + 12, pngChunk("tEXt", hashText));
        write("tampered.png", tampered);

        // 70 MiB of one letter, packed into a few kilobytes.
        const QByteArray packed = qCompress(QByteArray(70 << 20, 'a'), 9).mid(4);
        // The 18 bytes are the 13-character keyword, its zero byte, a compression flag of 1,
        // method 0, and the zero bytes ending an empty language and an empty translated keyword.
        // The explicit length is needed because the literal contains zeros.
        write("bomb.png",
              pngWith(real, pngChunk("iTXt", QByteArray("Vornic-Script\0\1\0\0\0", 18) + packed)));
        // Here the compression flag is 0 and the text is plain: 18 bytes of fields and the three
        // letters of the script make 21.
        QByteArray cut = pngChunk("iTXt", QByteArray("Vornic-Script\0\0\0\0\0box", 21));
        // Overwrites the length with 1 MiB, while the file ends 33 bytes after the chunk begins. A
        // reader that trusted the field would run past the end.
        qToBigEndian<quint32>(1u << 20, cut.data());
        write("cut.png", real.left(33) + cut);

        const PictureRun r = runWithoutDisplay({"--script-from", path(file)});
        QCOMPARE(r.exitCode, 2);
        // Nothing may reach standard output, where a caller would take it for the script.
        QCOMPARE(r.out, QByteArray());
        QVERIFY2(r.err.contains(error), r.err.constData());
    }

    void seedRangeRendersEverySeedAsAloneWould() {
        const QString script = examples + "Nature/Tree.vn";
        // The field %03d pads with zeros, so seed 3 goes to seed-003.png.
        const PictureRun r = runWithoutDisplay(
            {"-q", "--size", "200x150", "--seeds", "3-6", "-o", path("seed-%03d.png"), script});
        QCOMPARE(r.exitCode, 0);
        // QtTest runs the slots in the order they are declared.
        // aFailingSeedIsNamedAndTheOthersKept also writes seed-*.png names here, so it has to stay
        // after this test.
        QStringList made = QDir(dir.path()).entryList({"seed-*.png"});
        QCOMPARE(made,
                 QStringList({"seed-003.png", "seed-004.png", "seed-005.png", "seed-006.png"}));
        // Seeds must change this scene, or the comparisons below would pass even if the pictures
        // were mixed up.
        QVERIFY(QImage(path("seed-003.png")) != QImage(path("seed-004.png")));
        // Seed 3 is built before its worker has a context, seed 5 after.
        for (const char* seed : {"3", "5"}) {
            const QImage alone = render({"--size", "200x150", "-s", seed, script},
                                        path(QStringLiteral("alone-%1.png").arg(seed)));
            QCOMPARE(QImage(path(QStringLiteral("seed-00%1.png").arg(seed))), alone);
        }
        QVERIFY(readFile(path("seed-005.png"))
                    .contains("Seed\0"
                              "5"));
    }

    void seedRangeFromStandardInputAndNegativeSeeds() {
        // Two rules of the same name and weight leave the choice between box and sphere to the
        // seed.
        const QByteArray script = "rule r w 1 { box } rule r w 1 { sphere }\n5 * { x 1.2 } r\n";
        // The range -2-0 runs from -2 to 0: the first dash is a sign, the second the separator.
        const PictureRun r = runWithoutDisplay(
            {"-q", "--size", "80x60", "--seeds", "-2-0", "-o", path("neg%+02d.png"), "-"}, script);
        QCOMPARE(r.exitCode, 2); // "%+02d" is no number field this accepts
        const PictureRun ok = runWithoutDisplay(
            {"-q", "--size", "80x60", "--seeds", "-2-0", "-o", path("neg%03d.png"), "-"}, script);
        QCOMPARE(ok.exitCode, 0);
        // The sign counts towards the width of three, so -1 becomes -01 and 0 becomes 000. The
        // list is in name order, not seed order. It would also show a file written by the refused
        // run above.
        QCOMPARE(QDir(dir.path()).entryList({"neg*.png"}),
                 QStringList({"neg-01.png", "neg-02.png", "neg000.png"}));
    }

    // More samples than the driver draws: the picture is made with what it offers, and
    // the run says so once, quiet or not; what it offers draws without a word.
    void moreSamplesThanTheDriverDrawsAreTold() {
        const QString script = write("samples.vn", "box\n");
        const QStringList many = {"--size", "80x60", "--samples", "64", script};
        const PictureRun quiet =
            runWithoutDisplay(QStringList{"-q"} + many + QStringList{"-o", path("samples.png")});
        QCOMPARE(quiet.exitCode, 0);
        QVERIFY(!QImage(path("samples.png")).isNull());
        // No warning means that the driver draws all 64 samples, and then there is nothing to
        // test.
        if (quiet.err.isEmpty())
            QSKIP("this OpenGL draws 64 samples");
        QCOMPARE(quiet.err.count("warning: this OpenGL draws at most "), 1);
        QVERIFY2(quiet.err.contains("not the 64 asked for."), quiet.err.constData());
        // The same request for three seeds, without -q. The notice must still come once and not
        // once per seed.
        const PictureRun told =
            runWithoutDisplay(many + QStringList{"--seeds", "1-3", "-o", path("s-%d.png")});
        QCOMPARE(told.exitCode, 0);
        // Without -q the notice is a log line that begins with a capital, unlike the quiet run's
        // text after "warning: ".
        QCOMPARE(told.err.count("This OpenGL draws at most "), 1);
        QVERIFY2(!told.err.contains("Starting builder"), told.err.constData()); // seeds log nothing
        // Counts on a driver that draws at least 4 samples, so the request is met and nothing is
        // said.
        const PictureRun fitting = runWithoutDisplay(
            {"-q", "--size", "80x60", "--samples", "4", script, "-o", path("four.png")});
        QCOMPARE(fitting.err, QByteArray());
    }

    void seedRangeStopsAtAScriptError() {
        // The transformation v does not exist, so the script fails alike for every one of the 50
        // seeds, yet the error may be told once only.
        const PictureRun r =
            runWithoutDisplay({"-q", "--seeds", "1-50", "-o", path("broken-%d.png"),
                               write("broken.vn", "{ v 1 } box\n")});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err.count(": error: "), 1);
        QVERIFY(QDir(dir.path()).entryList({"broken-*"}).isEmpty());
    }

    // A seed whose picture cannot be written is named with the reason; the pictures written
    // before it are kept, and the exit status says that the run failed.
    void aFailingSeedIsNamedAndTheOthersKept() {
        // A folder in the place of the second picture makes that one write fail while its
        // neighbours can succeed.
        QVERIFY(QDir(dir.path()).mkdir("seed-2.png"));
        // A single job takes the seeds in order, so seed 1 is certain to be written before seed 2
        // fails.
        const PictureRun r =
            runWithoutDisplay({"-q", "--size", "80x60", "--jobs", "1", "--seeds", "1-3", "-o",
                               path("seed-%d.png"), write("seeds.vn", "{ x 1 } box\n")});
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err.count(": error: "), 1);
        QVERIFY2(
            r.err.contains(path("seed-2.png").toLocal8Bit() + ": error: cannot write the output: "),
            r.err.constData());
        QVERIFY(!QImage(path("seed-1.png")).isNull());
    }

    // A worker killed from outside (the kernel's out-of-memory killer, say) is named by the
    // seed it was drawing and the signal, and the run fails. Without --jobs the first worker
    // builds its first seed while the other waits to be let draw: killed, it is named all the
    // same, and the run ends instead of waiting for it.
    void aKilledWorkerIsNamedByItsSeed_data() {
        QTest::addColumn<QStringList>("jobs");
        QTest::addColumn<int>("named");
        // With two jobs both workers have claimed a seed when they are killed, so both are named.
        // In the default row one of them has no seed yet.
        QTest::newRow("two jobs") << QStringList{"--jobs", "2"} << 2;
        QTest::newRow("default jobs") << QStringList() << 1;
    }
    void aKilledWorkerIsNamedByItsSeed() {
        QFETCH(QStringList, jobs);
        QFETCH(int, named);
        // Each seed recurses for a long while without drawing anything.
        const QString script =
            write("spin.vn", "set maxdepth 1000000000\nrule r md 100000000 { r }\nr\n");
        // A plain QProcess, because the test needs the process id while the tool is still running.
        QProcess cli;
        cli.setProcessEnvironment(environmentWithoutDisplay());
        cli.start(QStringLiteral(TESSERIN_CLI),
                  QStringList{"-q", "--size", "32x24", "--seeds", "1-2", "-o", path("spin-%d.png"),
                              script} +
                      jobs);
        QVERIFY(cli.waitForStarted());
        // Linux lists the child processes of a thread in this file, separated by spaces. The
        // process id doubles as the id of the main thread.
        const QString children = QStringLiteral("/proc/%1/task/%1/children").arg(cli.processId());
        auto childrenOfCli = [&children] {
            QFile list(children);
            return list.open(QIODevice::ReadOnly)
                       ? QString::fromLatin1(list.readAll()).split(' ', Qt::SkipEmptyParts)
                       : QStringList();
        };
        QStringList workers;
        // Polls for up to 20 seconds until both workers exist. The assignment inside the condition
        // keeps the ids from the poll that succeeded.
        QTRY_VERIFY_WITH_TIMEOUT((workers = childrenOfCli()).size() == 2, 20000);
        QTest::qWait(300); // past claiming their seeds
        for (const QString& worker : workers)
            QCOMPARE(::kill(worker.toInt(), SIGKILL), 0);
        QVERIFY(cli.waitForFinished(20000));
        QCOMPARE(cli.exitCode(), 2);
        const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
        // The back reference \1 requires the seed in the message to be the one in the file name.
        // Signal 9 is SIGKILL.
        static const QRegularExpression line(
            "spin-([12])\\.png: error: the worker drawing seed \\1 ended on signal 9 \\(");
        QCOMPARE(err.count(line), named);
        // A worker without a seed gets the general message, so the two kinds add up to 2: none of
        // this kind with two jobs, one with the default.
        QCOMPARE(err.count("error: a seed worker ended on signal 9 ("), 2 - named);
    }

    void turntableTurnsOnceAboutTheVerticalAxis() {
        // The red box stands away from the axis and the white one on it, so the red one's place
        // shows the angle.
        const QString script = write("turn.vn", "{ x 2 color red } box\n{ color white } box\n");
        // Four frames make one turn, a step of 360 / 4 = 90 degrees, numbered 0 to 3.
        const PictureRun r = runWithoutDisplay(
            {"-q", "--size", "200x150", "--turntable", "4", "-o", path("turn-%d.png"), script});
        QCOMPARE(r.exitCode, 0);
        QImage frames[4];
        for (int i = 0; i < 4; ++i) {
            frames[i] = QImage(path(QStringLiteral("turn-%1.png").arg(i)));
            QVERIFY(!frames[i].isNull());
        }
        // Frame 0 is the still picture; a quarter turn moves the red box off to the side of
        // the screen's centre line, half a turn to the other side.
        QCOMPARE(frames[0], render({"--size", "200x150", script}, path("still.png")));
        QVERIFY(frames[1] != frames[0] && frames[2] != frames[0] && frames[3] != frames[1]);
        // Averages the columns of the red pixels, so columns 120, 121 and 122 give 121. The limit
        // on green keeps out the white box, which is bright in red as well.
        auto redCentreX = [](const QImage& image) {
            double sum = 0.0;
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.red() > 80 && c.green() < 40) {
                        sum += x;
                        ++n;
                    }
                }
            return n ? sum / n : -1.0;
        };
        // The picture is 200 wide, so column 100 is its middle. The red box starts right of it and
        // after half a turn lies left of it.
        QVERIFY(redCentreX(frames[0]) > 100);
        QVERIFY(redCentreX(frames[2]) < 100);

        // One frame alone, as a job of a batch, is the same file and the only one written.
        QTemporaryDir alone;
        // The single frame goes into a folder of its own so that the listing can prove that
        // nothing else was written. It keeps its number 2 in the name.
        QCOMPARE(runWithoutDisplay({"-q", "--size", "200x150", "--turntable", "4", "--frame", "2",
                                    "-o", alone.filePath("turn-%d.png"), script})
                     .exitCode,
                 0);
        QCOMPARE(QDir(alone.path()).entryList(QDir::Files), QStringList{"turn-2.png"});
        // Compares the bytes of the files and not just the pixels, so the text chunks have to
        // agree too.
        QCOMPARE(readFile(alone.filePath("turn-2.png")), readFile(path("turn-2.png")));
    }

    void otherFormatsByExtensionOrOption() {
        const QString script = write("formats.vn", "{ s 3 } box\n");
        for (const char* name : {"pic.jpg", "pic.jpeg", "pic.bmp", "pic.ppm"}) {
            const QImage image = render({"--size", "64x48", script}, path(name));
            QVERIFY2(!image.isNull(), name);
            QCOMPARE(image.size(), QSize(64, 48));
        }
        const QString forced = path("no-extension");
        QVERIFY(!render({"--format", "png", "--size", "64x48", script}, forced).isNull());
        // The name has no extension to go by, so the PNG signature at the start of the file shows
        // which format was written.
        QVERIFY(readFile(forced).startsWith("\x89PNG"));
    }

    void usageErrorsWriteNothing_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QByteArray>("error");
        // The template exists, so the first row fails for the mismatch with a picture and not for
        // a missing file.
        const QString templ = TESSERIN_SOURCE_ROOT "/Misc/povray.rendertemplate";

        QTest::newRow("template into a picture")
            << QStringList{"-t", templ} << "x.png" << QByteArray("a template writes text");
        QTest::newRow("format without a writer")
            << QStringList() << "x.webp" << QByteArray("no writer");
        QTest::newRow("forced unknown format")
            << QStringList{"--format", "nope"} << "x" << QByteArray("no writer");
        QTest::newRow("zero height")
            << QStringList{"--size", "10x0"} << "x.png" << QByteArray("WIDTHxHEIGHT");
        QTest::newRow("too wide") << QStringList{"--size", "20000x10"} << "x.png"
                                  << QByteArray("WIDTHxHEIGHT");
        // 8192 * 8192 * 4 is 268,435,456 samples. The expected text speaks of memory, which tells
        // this refusal from the one for a bad WIDTHxHEIGHT.
        QTest::newRow("too many samples for the size")
            << QStringList{"--size", "8192x8192", "--samples", "4"} << "x.png"
            << QByteArray("needs more memory");
        QTest::newRow("negative samples")
            << QStringList{"--samples", "-1"} << "x.png" << QByteArray("samples");
        QTest::newRow("camera mode")
            << QStringList{"--camera", "orbit"} << "x.png" << QByteArray("script or fit");
        QTest::newRow("view name")
            << QStringList{"--view", "under"} << "x.png" << QByteArray("front, back, left");
        QTest::newRow("view with the script's camera")
            << QStringList{"--view", "top", "--camera", "script"} << "x.png"
            << QByteArray("cannot be combined");
        // The size is valid in itself. It is refused because .txt asks for text, where it has no
        // meaning.
        QTest::newRow("picture option, text output")
            << QStringList{"--size", "10x10"} << "x.txt" << QByteArray("pictures only");
        QTest::newRow("seeds without a number field")
            << QStringList{"--seeds", "1-3"} << "x.png" << QByteArray("needs a number field");
        QTest::newRow("two number fields")
            << QStringList{"--seeds", "1-3"} << "x%d-%d.png" << QByteArray("more than one");
        // A valid %d follows the stray %s, so finding one good field must not end the check of the
        // name.
        QTest::newRow("a stray percent sign")
            << QStringList{"--seeds", "1-3"} << "x%s%d.png" << QByteArray("not a number field");
        QTest::newRow("seeds backwards")
            << QStringList{"--seeds", "5-1"} << "x%d.png" << QByteArray("FIRST-LAST");
        // The name has its number field, so the conflict of the two options is the one thing
        // wrong.
        QTest::newRow("seed and seeds") << QStringList{"-s", "2", "--seeds", "1-2"} << "x%d.png"
                                        << QByteArray("cannot be combined");
        QTest::newRow("no frames")
            << QStringList{"--turntable", "0"} << "x%d.png" << QByteArray("turntable");
    }

    void usageErrorsWriteNothing() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, output);
        QFETCH(QByteArray, error);
        // A fresh folder for each row, because the shared one holds files from other tests and
        // could not show that nothing was written.
        QTemporaryDir empty;
        const QString script = write("usage.vn", "box\n");
        const PictureRun r = runWithoutDisplay(QStringList{"-q"} + arguments +
                                               QStringList{"-o", empty.filePath(output), script});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(error), r.err.constData());
        QCOMPARE(r.out, QByteArray());
        QVERIFY(QDir(empty.path()).isEmpty());
    }

    void withoutEglTheErrorNamesIt_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("output");
        QTest::newRow("one picture") << QStringList() << "no-egl.png";
        // Every worker process fails alike; the run tells it once.
        QTest::newRow("seeds on three workers")
            << QStringList{"--seeds", "1-4", "--jobs", "3"} << "no-egl-%d.png";
        QTest::newRow("seeds on one worker")
            << QStringList{"--seeds", "1-2", "--jobs", "1"} << "no-egl-%d.png";
        // The first worker builds its first seed before it finds no EGL.
        QTest::newRow("seeds on the default workers")
            << QStringList{"--seeds", "1-4"} << "no-egl-%d.png";
    }

    void withoutEglTheErrorNamesIt() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, output);
        // No EGL vendor library: what a machine without Mesa's EGL driver looks like.
        QProcessEnvironment environment = environmentWithoutDisplay();
        // These two variables tell the EGL loader where to look for vendor libraries. Pointing
        // them at names that do not exist leaves it with none, whatever the machine has installed.
        environment.insert("__EGL_VENDOR_LIBRARY_FILENAMES", path("no-such-vendor.json"));
        environment.insert("__EGL_VENDOR_LIBRARY_DIRS", path("no-such-dir"));
        const PictureRun r = runWithoutDisplay(
            QStringList{"-q", write("egl.vn", "box\n"), "-o", path(output)} + arguments, {},
            environment);
        QCOMPARE(r.exitCode, 2);
        // Exactly one message, however many seeds and workers the row has.
        QCOMPARE(r.err.count("cannot render pictures: EGL"), 1);
        QVERIFY(QDir(dir.path()).entryList({"no-egl*"}).isEmpty());
    }

    // A build that would take minutes is stopped once no picture can be drawn, and none of
    // its lines are told.
    void withoutEglALongBuildIsNotAwaited() {
        QProcessEnvironment environment = environmentWithoutDisplay();
        environment.insert("__EGL_VENDOR_LIBRARY_FILENAMES", path("no-such-vendor.json"));
        environment.insert("__EGL_VENDOR_LIBRARY_DIRS", path("no-such-dir"));
        // The rule calls itself without a limit of its own, so the build would go on until the
        // very large maxdepth.
        const QString script =
            write("endless.vn", "set maxdepth 1000000000\nrule r { { x 1 } r }\nr\n");
        // Runs without -q, since the check that no build line is told would mean nothing if they
        // were switched off.
        const PictureRun r =
            runWithoutDisplay({script, "-o", path("no-egl-endless.png")}, {}, environment);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains("cannot render pictures: EGL"), r.err.constData());
        QVERIFY2(!r.err.contains("Random seed") && !r.err.contains("Building"), r.err.constData());
        QVERIFY(QDir(dir.path()).entryList({"no-egl*"}).isEmpty());
    }

    // The scene is built while the picture's context is made; the lines of both still come
    // in the order of doing one after the other, and so do the script's errors.
    void buildLinesFollowTheRenderersInOrder_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArrayList>("inOrder");
        // The run starts with the default seed 1 and the script then sets 7, so both lines are
        // expected, in that order.
        QTest::newRow("built") << QByteArray("set seed 7\n3 * { x 1 } box\n") << 0
                               << QByteArrayList{"Rendering with ",
                                                 "Random seed: 1",
                                                 "Parsing...",
                                                 "Building....",
                                                 "Done building...",
                                                 "Builder changed seed to: 7",
                                                 "Rendering done. Wrote 3 objects.",
                                                 "Writing to file: ",
                                                 "File saved.",
                                                 "Done..."};
        // The list ends at the error, and the exit code is 1. The valid box before it does not
        // save the run.
        QTest::newRow("script error")
            << QByteArray("box\n{ v 1 } box\n") << 1
            << QByteArrayList{"Rendering with ", "Random seed: 1", "Parsing...",
                              ": error: Unknown transformation type: v"};
    }

    void buildLinesFollowTheRenderersInOrder() {
        QFETCH(QByteArray, script);
        QFETCH(int, exitCode);
        QFETCH(QByteArrayList, inOrder);
        const QString output = path("ordered.png");
        // Both rows use this name. The picture of the first would otherwise still be there when
        // the second checks that none exists.
        QFile::remove(output);
        const PictureRun r = runWithoutDisplay({write("ordered.vn", script), "-o", output});
        QCOMPARE(r.exitCode, exitCode);
        // Each search starts where the last match ended, so a line that appears too early is not
        // found and the row fails. Other lines may stand in between.
        qsizetype at = 0;
        for (const QByteArray& line : inOrder) {
            const qsizetype found = r.err.indexOf(line, at);
            QVERIFY2(found >= 0, (line + " missing or out of order in:\n" + r.err).constData());
            at = found + line.size();
        }
        // Guards against the build's lines being told twice, which the search in order would not
        // notice.
        QCOMPARE(r.err.count("Random seed: "), 1);
        QCOMPARE(QFile::exists(output), exitCode == 0);
    }

    void unwritableDestinationLeavesNoFile() {
        // The scratch folder exists but the one inside it does not, and the tool must report that
        // instead of creating it.
        const PictureRun r = runWithoutDisplay(
            {"-q", write("dest.vn", "box\n"), "-o", path("no-such-folder/x.png")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains("cannot write the output"));
    }

    // Refused as a full disk would refuse it: the old picture stays and the error says why.
    void refusedWriteKeepsTheOldPicture() {
        // The old content is no picture, which is enough: the test compares bytes and does not
        // decode them.
        const QString output = write("kept.png", "old");
        QProcess process;
        process.setProcessEnvironment(environmentWithoutDisplay());
        process.setChildProcessModifier([] {
            // With both limits at 0 the child cannot write a single byte to a regular file. Its
            // error text still arrives, because standard error is a pipe and the limit does not
            // apply to pipes.
            const rlimit limit{0, 0};
            std::signal(SIGXFSZ, SIG_IGN);
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        process.start(QStringLiteral(TESSERIN_CLI),
                      {"-q", write("kept.vn", "box\n"), "-o", output});
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitCode(), 2);
        QCOMPARE(process.readAllStandardError(),
                 output.toUtf8() + ": error: cannot write the output: " +
                     QString::fromLocal8Bit(strerror(EFBIG)).toUtf8() + "\n");
        QCOMPARE(readFile(output), "old");
        // The pattern ends in a star and includes hidden files, so a temporary file named after
        // the picture would show up beside it.
        QCOMPARE(QDir(dir.path()).entryList({"kept.png*"}, QDir::Files | QDir::Hidden),
                 QStringList{"kept.png"});
    }

    void pictureToStandardOutput() {
        // The name "-" has no extension, so the format has to be given.
        const PictureRun r =
            runWithoutDisplay({"-q", write("out.vn", "box\n"), "--format", "png", "-o", "-"});
        QCOMPARE(r.exitCode, 0);
        QImage image;
        // Decoding starts at the first byte, so a message printed to the same stream ahead of the
        // picture would make this fail.
        QVERIFY(image.loadFromData(r.out, "png"));
        QCOMPARE(image.size(), QSize(800, 600));
        QVERIFY(!QFile::exists("-"));
    }

    void scriptErrorWritesNoPicture() {
        const QString output = path("error.png");
        const PictureRun r =
            runWithoutDisplay({"-q", write("error.vn", "{ v 1 } box\n"), "-o", output});
        // An error in the script gives 1, which sets it apart from the 2 of a bad option or
        // destination.
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains(": error: Unknown transformation type: v"));
        QVERIFY(!QFile::exists(output));
    }
};

// QImage needs no GUI application, so the test program itself also runs on a machine without a
// display.
QTEST_GUILESS_MAIN(TestPictures)
#include "tst_pictures.moc"
