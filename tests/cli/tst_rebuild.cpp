// Pictures that make themselves again: --rebuild draws the same picture from a picture alone,
// --script-from tells what a picture carries, and pictures that cannot be rebuilt say why.

#include "../support/FixtureFile.h"
#include "PictureRun.h"
#include "export/picture/PngText.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

const QString examples = QStringLiteral(TESSERIN_SOURCE_ROOT "/Examples/");

// A file that cannot be opened reads as empty, just like an empty file, so the tests check the
// program's exit code before they read a picture it wrote.
QByteArray readFile(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The PNG file without its text chunk of `key` (a picture of an older program).
QByteArray withoutText(QByteArray png, const QByteArray& key) {
    // The zero byte that ends a PNG keyword is part of the search, so a longer key that merely
    // begins with `key` does not match. `at` lands on the chunk's type, which the four length
    // bytes precede; a result below 4 covers both a missing chunk (-1) and no room for that
    // length, and the picture comes back unchanged.
    const qsizetype at = png.indexOf("tEXt" + key + '\0');
    if (at < 4)
        return png;
    // A chunk's length is stored big-endian and counts its data alone. The further 12 bytes are
    // the length, type and checksum fields of 4 bytes each: "Seed", a zero byte and "12" make 7
    // bytes of data, so 19 bytes go.
    const qsizetype length = qFromBigEndian<quint32>(png.constData() + at - 4);
    return png.remove(at - 4, length + 12);
}

} // namespace

// All slots share one folder for the whole run, and rows overwrite the pictures of earlier rows.
// The names out.png and elsewhere.png must stay unused by the other slots, because the last test
// checks that neither exists.
class TestRebuild : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    // The first picture is made with `options`; `made` names the one of them that is kept
    // (a turntable writes several); --rebuild of it writes the same bytes.
    void rebuildMakesTheSamePicture_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("settings");

        // The seed is missing from the expected settings because the picture carries it in a text
        // of its own, "Seed".
        QTest::newRow("view preset, size, samples, seed")
            << QStringList{"-s", "5", "--view", "iso", "--size", "320x240", "--samples", "2"}
            << "one.png"
            << "--size 320x240 --samples 2 --view iso";
        // Nothing but the seed is given here, so the expected line spells out the defaults: size,
        // samples and camera are stored even when nobody asked for them.
        QTest::newRow("script camera at the default size")
            << QStringList{"-s", "9"} << "one.png"
            << "--size 800x600 --samples 4 --camera script";
        QTest::newRow("turntable frame")
            << QStringList{"-s", "3", "--turntable", "6", "--camera", "fit", "--size", "200x150"}
            << "turn-4.png"
            << "--size 200x150 --samples 4 --camera fit";
        // The kept picture is neither the first nor the last of the range, so a rebuild that took
        // either end of 7-9 would give other bytes.
        QTest::newRow("one seed of a range")
            << QStringList{"--seeds", "7-9", "--size", "160x120", "--samples", "0"} << "seed-8.png"
            << "--size 160x120 --samples 0 --camera script";
        QTest::newRow("camera numbers")
            << QStringList{"--size", "120x90", "--camera-numbers",
                           "0.5,-1,-22,0.31,0.8,0.36,-0.48,0,0,0.8,0.6,0,0.6,-0.48,0.64,0,0,0,0,1,"
                           "1,2,0,25,4,70"}
            << "one.png"
            << "--size 120x90 --samples 4 --camera-numbers "
               "0.5,-1,-22,0.31,0.8,0.36,-0.48,0,0,0.8,0.6,0,0.6,-0.48,0.64,0,0,0,0,1,1,2,0,25,4,"
               "70";
#ifdef TESSERIN_TRACE_AVAILABLE
        // The settings line ends after the view, without the renderer's own options. That the
        // rebuild still finds them in the picture shows in the comparison of bytes, as --rebuild
        // is given none of them.
        QTest::newRow("path tracer")
            << QStringList{"-s",     "4",     "--renderer", "trace", "--spp",   "3",
                           "--size", "64x48", "--view",     "front", "--ground"}
            << "one.png"
            << "--size 64x48 --view front";
        QTest::newRow("path tracer, noisy pixels taking more samples")
            << QStringList{"-s",     "4",     "--renderer", "trace", "--spp",   "9",
                           "--size", "64x48", "--view",     "front", "--ground"}
            << "one.png"
            << "--size 64x48 --view front";
        QTest::newRow("path tracer, even samples")
            << QStringList{"-s",     "4",     "--renderer", "trace", "--spp",         "9",
                           "--size", "64x48", "--view",     "front", "--even-samples"}
            << "one.png"
            << "--size 64x48 --view front";
        QTest::newRow("one band of a traced picture")
            << QStringList{"-s",     "4",     "--renderer", "trace", "--spp",  "2",
                           "--size", "64x48", "--view",     "front", "--tile", "1/4"}
            << "one.png"
            << "--size 64x48 --view front";
#endif
    }

    void rebuildMakesTheSamePicture() {
        QFETCH(QStringList, options);
        QFETCH(QString, made);
        QFETCH(QString, settings);
        // Rows that write several pictures name the kept one with a hyphen: "turn-4.png" gives the
        // pattern "turn-%d.png", while "one.png" has no hyphen and is used as it stands.
        const QString pattern = made.contains('-') ? made.section('-', 0, 0) + "-%d.png" : made;
        const PictureRun first = runWithoutDisplay(
            QStringList{"-q", examples + "Nature/Tree.vn", "-o", path(pattern)} + options);
        QVERIFY2(first.exitCode == 0, first.err.constData());

        const PictureRun printed = runWithoutDisplay({"--script-from", path(made)});
        QCOMPARE(printed.exitCode, 0);
        // The line breaks on both sides make this match the whole line, so an extra option at the
        // end of the stored settings fails the row.
        QVERIFY2(printed.err.contains("\nPicture-Settings: " + settings.toUtf8() + "\n"),
                 printed.err.constData());

        const PictureRun again =
            runWithoutDisplay({"-q", "--rebuild", path(made), "-o", path("again.png")});
        QVERIFY2(again.exitCode == 0, again.err.constData());
        // Comparing files rather than pixels covers the text chunks too: the rebuilt picture must
        // carry the same script and settings as the first.
        QCOMPARE(readFile(path("again.png")), readFile(path(made)));
    }

    void scriptFromTellsWhatThePictureCarries() {
        const QString picture = path("told.png");
        const PictureRun made =
            runWithoutDisplay({"-q", "-s", "12", "--turntable", "4", "--size", "64x48",
                               examples + "Default.vn", "-o", path("told-%d.png")});
        QVERIFY2(made.exitCode == 0, made.err.constData());
        const QByteArray png = readFile(path("told-2.png"));

        // From the file and from standard input alike.
        for (const QStringList& arguments : {QStringList{"--script-from", path("told-2.png")},
                                             QStringList{"--script-from", "-"}}) {
            const PictureRun r = runWithoutDisplay(arguments, png);
            QCOMPARE(r.exitCode, 0);
            // The script alone goes to standard output, byte for byte, and the facts about the
            // picture go to standard error, so the output can be saved as a script.
            QCOMPARE(r.out, readFile(examples + "Default.vn"));
            // Without the trim, the final line break would add an empty item and the exact list
            // below would not match.
            const QList<QByteArray> lines = r.err.trimmed().split('\n');
            QVERIFY2(lines.value(0).startsWith("Software: tesserin-cli "), r.err.constData());
            QCOMPARE(lines.mid(1),
                     (QList<QByteArray>{
                         "Seed: 12", "Picture-Settings: --size 64x48 --samples 4 --camera script",
                         "Turntable-Frame: 2/4"}));
        }
    }

    void optionsBesideRebuildTakeThePlaceOfTheStoredOnes() {
        const QString picture = path("stored.png");
        QVERIFY(runWithoutDisplay(
                    {"-q", "--size", "200x100", "-s", "2", examples + "Default.vn", "-o", picture})
                    .exitCode == 0);
        const PictureRun r = runWithoutDisplay(
            {"-q", "--rebuild", picture, "--size", "50x40", "-s", "6", "-o", path("other.png")});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(QImage(path("other.png")).size(), QSize(50, 40));
        const PictureRun printed = runWithoutDisplay({"--script-from", path("other.png")});
        // The new seed and size must also be stored in the new picture, not just used to draw it,
        // so that a rebuild of other.png follows them.
        QVERIFY2(printed.err.contains("\nSeed: 6\n"), printed.err.constData());
        QVERIFY2(printed.err.contains("--size 50x40"), printed.err.constData());
    }

    void picturesThatCannotBeRebuiltSayWhy_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("error");

        // old.png still has its script and lacks only the settings, whereas plain.png has neither;
        // the two rows tell the two errors apart.
        QTest::newRow("no settings stored")
            << QStringList{"--rebuild", "old.png", "-o", "out.png"}
            << QByteArray("old.png: error: the picture carries no settings to draw it again from");
        QTest::newRow("no script")
            << QStringList{"--rebuild", "plain.png", "-o", "out.png"}
            << QByteArray("plain.png: error: the picture carries no Vornic script.");
        QTest::newRow("settings that name a file")
            << QStringList{"--rebuild", "hostile.png", "-o", "out.png"}
            << QByteArray("are not options that draw a picture");
        QTest::newRow("no output") << QStringList{"--rebuild", "good.png"}
                                   << QByteArray("--rebuild needs an output picture (-o FILE).");
        QTest::newRow("another camera")
            << QStringList{"--rebuild", "good.png", "--view", "top", "-o", "out.png"}
            << QByteArray("--view cannot be given with --rebuild");
        QTest::newRow("a script as well")
            << QStringList{"--rebuild", "good.png", "box.vn", "-o", "out.png"}
            << QByteArray("--rebuild takes the script from the picture; give no script.");
    }

    void picturesThatCannotBeRebuiltSayWhy() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, error);
        QVERIFY(runWithoutDisplay(
                    {"-q", "--size", "40x30", examples + "Default.vn", "-o", path("good.png")})
                    .exitCode == 0);
        const QByteArray good = readFile(path("good.png"));
        writeFixture(path("old.png"), withoutText(good, "Picture-Settings"));
        // A settings text that would write the picture elsewhere, with a sound checksum.
        QByteArray hostile = withoutText(good, "Picture-Settings");
        const QByteArray data = QByteArray("Picture-Settings") + '\0' + "--size 40x30 -o " +
                                path("elsewhere.png").toUtf8();
        // Offset 33 is the end of the header chunk, which PNG requires to come first: 8 bytes of
        // signature, then 12 + 13 bytes for IHDR. Inserting any earlier would break the file
        // before its settings are read.
        hostile.insert(33, Tesserin::Export::Picture::PngText::chunk("tEXt", data));
        writeFixture(path("hostile.png"), hostile);
        QImage plain(4, 4, QImage::Format_RGB32);
        plain.fill(Qt::red);
        QVERIFY(plain.save(path("plain.png")));
        writeFixture(path("box.vn"), "box\n");

        QStringList inDir;
        // Rows are built without the folder's path, so arguments that end like a file name get it
        // here: "good.png" becomes a path in the folder, while "-o" and "top" pass through.
        for (const QString& argument : arguments)
            inDir << (argument.endsWith(".png") || argument.endsWith(".vn") ? path(argument)
                                                                            : argument);
        const PictureRun r = runWithoutDisplay(inDir);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(error), r.err.constData());
        // A refusal must leave no picture behind, neither at the output the row asks for nor at
        // the one named inside the stored settings.
        QVERIFY(!QFile::exists(path("out.png")));
        QVERIFY(!QFile::exists(path("elsewhere.png")));
    }
};

// QImage works without a GUI application, so this test needs no display of its own.
QTEST_GUILESS_MAIN(TestRebuild)
#include "tst_rebuild.moc"
