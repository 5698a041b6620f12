// Final pictures from tesserin-cli: the options, their errors, and a picture that carries
// what makes it again.

#include "export/picture/PictureMetadata.h"
#include "export/picture/PngText.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Outcome of one program run. exitCode stays -1 unless the process ended normally, so a crash
// cannot be mistaken for an exit code that a test expects.
struct Run {
    int exitCode = -1;
    QByteArray err;
};

// Only catches a hang.
constexpr int runawayMs = 120000;

// Starts the built program, blocks until it ends and collects its error output. Standard output is
// not kept, so tests judge a run by its exit code, its error text and the files it wrote.
Run run(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(TESSERIN_CLI), arguments);
    if (!process.waitForFinished(runawayMs))
        process.kill();
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is turned into -1
    // here.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardError()};
}

// Looks up one text entry stored in a PNG. A file that does not open, a failed read and a missing
// key all give an empty string, so a test that needs the entry must check for its content.
QString textOf(const QString& png, const char* key) {
    QFile file(png);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    Tesserin::Export::Picture::PngText::Entries texts;
    QString error;
    if (!Tesserin::Export::Picture::PngText::read(file, {QString::fromLatin1(key)}, 1 << 24, texts,
                                                  error))
        return QString();
    for (const auto& [name, text] : texts)
        if (name == QLatin1String(key))
            return text;
    return QString();
}

} // namespace

// The test slots share one temporary directory, which is deleted with this object. Each slot makes
// the pictures it compares, so none depends on another having run first. File names must stay
// distinct within a slot; the rows of a data-driven slot simply overwrite each other's files.
class TestTraceCli : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // The macro must expand to a string literal, because it is joined to the rest of the path at
    // compile time.
    const QString script = QStringLiteral(TESSERIN_SOURCE_ROOT "/Examples/Default.vn");

    QString path(const QString& name) const { return dir.filePath(name); }

private slots:
    // Traces a small picture, reads back the settings stored in it and runs the program again with
    // those words as its options. The pixels must match exactly, first for the whole picture and
    // then for one band of it.
    void pictureCarriesTheSettingsThatMakeItAgain() {
        const QString first = path("first.png");
        Run r = run({QStringLiteral("--renderer"), QStringLiteral("trace"), QStringLiteral("-q"),
                     QStringLiteral("--size"), QStringLiteral("40x30"), QStringLiteral("--spp"),
                     QStringLiteral("2"), QStringLiteral("--ground"), QStringLiteral("--view"),
                     QStringLiteral("iso"), QStringLiteral("--sun-size"), QStringLiteral("5"),
                     QStringLiteral("--threads"), QStringLiteral("3"), QStringLiteral("-o"), first,
                     script});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(textOf(first, Tesserin::Export::Picture::PictureKeys::renderer),
                 QStringLiteral("trace"));
        const QString settings =
            textOf(first, Tesserin::Export::Picture::PictureKeys::rendererSettings);
        QVERIFY(settings.contains(QLatin1String("--spp 2")));
        QVERIFY(settings.contains(QLatin1String("--sun-size 5")));
        QVERIFY(settings.contains(QLatin1String("--view iso")));
        // The thread count must not be stored: it is no property of the picture. The run below
        // leaves it out and still has to give the same pixels as the run with three threads.
        QVERIFY(!settings.contains(QLatin1String("--threads")));
        QVERIFY(!textOf(first, Tesserin::Export::Picture::PictureKeys::script).isEmpty());

        const QString again = path("again.png");
        // The stored settings are themselves command-line words separated by single spaces, so
        // splitting restores the argument list. Size, renderer and ground are not repeated here,
        // so they have to come from the settings; only quietness, output and script are given
        // anew.
        r = run(settings.split(QLatin1Char(' ')) +
                QStringList{QStringLiteral("-q"), QStringLiteral("-o"), again, script});
        QCOMPARE(r.exitCode, 0);
        // QImage compares size and pixels and ignores the text entries, so differing metadata
        // would not fail this.
        QCOMPARE(QImage(again), QImage(first));
        // Two images that failed to load would also compare equal. Requiring the corner to differ
        // from the centre of the 40x30 picture rules that out, along with a picture of one flat
        // colour.
        QVERIFY(QImage(first).pixel(0, 0) != QImage(first).pixel(20, 15));

        // A band says which it is, so that it too can be made again.
        const QString band = path("band.png");
        r = run(settings.split(QLatin1Char(' ')) +
                QStringList{QStringLiteral("--tile"), QStringLiteral("1/3"), QStringLiteral("-q"),
                            QStringLiteral("-o"), band, script});
        QCOMPARE(r.exitCode, 0);
        // Tiles count from 0 and split the height: 30 rows in 3 tiles is 10 rows each, so tile 1
        // covers rows 10 to 19. The band's file holds just those rows, and they must equal the
        // same rows of the full picture.
        QCOMPARE(QImage(band), QImage(first).copy(0, 10, 40, 10));
        QVERIFY(textOf(band, Tesserin::Export::Picture::PictureKeys::rendererSettings)
                    .contains(QLatin1String("--tile 1/3")));
    }

    // The denoiser and even samples are settings of the picture: each travels with it and
    // makes it again, and each changes the picture (at more samples than every pixel takes
    // before the noisy ones take more).
    void settingIsMadeAgainFromThePicture_data() {
        QTest::addColumn<QString>("option");
        QTest::newRow("denoised") << QStringLiteral("--denoise");
        QTest::newRow("even samples") << QStringLiteral("--even-samples");
    }
    // Runs once per option: one picture without it, one with it, then one made from the second
    // picture's stored settings alone.
    void settingIsMadeAgainFromThePicture() {
        QFETCH(QString, option);
        const QStringList common = {QStringLiteral("--renderer"), QStringLiteral("trace"),
                                    QStringLiteral("-q"),         QStringLiteral("--size"),
                                    QStringLiteral("40x30"),      QStringLiteral("--spp"),
                                    QStringLiteral("8"),          QStringLiteral("--ground")};
        const QString plain = path("plain.png"), changed = path("changed.png");
        QCOMPARE(run(common + QStringList{QStringLiteral("-o"), plain, script}).exitCode, 0);
        QCOMPARE(run(common + QStringList{option, QStringLiteral("-o"), changed, script}).exitCode,
                 0);
        // Without this check, an option that the program accepted but ignored would still pass the
        // comparison at the end.
        QVERIFY(QImage(plain) != QImage(changed));
        const QString settings =
            textOf(changed, Tesserin::Export::Picture::PictureKeys::rendererSettings);
        QVERIFY(settings.contains(option));
        QVERIFY(!textOf(plain, Tesserin::Export::Picture::PictureKeys::rendererSettings)
                     .contains(option));
        const QString again = path("changed-again.png");
        // The option is not passed by hand here; it reaches the program only through the stored
        // settings.
        QCOMPARE(run(settings.split(QLatin1Char(' ')) +
                     QStringList{QStringLiteral("-q"), QStringLiteral("-o"), again, script})
                     .exitCode,
                 0);
        QCOMPARE(QImage(again), QImage(changed));
    }

    // A picture traced before the samples were shared out by noise says neither word: it is
    // made again with even samples, as it was traced.
    void pictureWithoutSamplesWordIsMadeAgainWithEvenSamples() {
        const QString even = path("even.png");
        QCOMPARE(run({QStringLiteral("--renderer"), QStringLiteral("trace"), QStringLiteral("-q"),
                      QStringLiteral("--size"), QStringLiteral("40x30"), QStringLiteral("--spp"),
                      QStringLiteral("8"), QStringLiteral("--ground"),
                      QStringLiteral("--even-samples"), QStringLiteral("-o"), even, script})
                     .exitCode,
                 0);
        // Loading a PNG into a QImage brings its text entries along, so they can be edited and
        // saved again with the pixels untouched.
        QImage older(even);
        const QString key =
            QString::fromLatin1(Tesserin::Export::Picture::PictureKeys::rendererSettings);
        // The leading space goes too, so that no double space is left between the remaining words.
        older.setText(key, older.text(key).remove(QStringLiteral(" --even-samples")));
        // Searching for the bare word covers both --even-samples and --uneven-samples.
        QVERIFY(!older.text(key).contains(QLatin1String("samples")));
        const QString stored = path("older.png");
        QVERIFY(older.save(stored, "png"));
        const QString again = path("older-again.png");
        // Neither script nor renderer options are given: --rebuild has to take them from the
        // picture itself.
        const Run r = run({QStringLiteral("--rebuild"), stored, QStringLiteral("-q"),
                           QStringLiteral("-o"), again});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(QImage(again), QImage(even));
    }

    // Covers the two ways one command writes several pictures, a range of seeds and a turntable.
    // In both, %d in the output name becomes the number of the picture.
    void runsOfPicturesTrace() {
        Run r = run({QStringLiteral("--renderer"), QStringLiteral("trace"), QStringLiteral("-q"),
                     QStringLiteral("--size"), QStringLiteral("8x6"), QStringLiteral("--time"),
                     QStringLiteral("0.2"), QStringLiteral("--seeds"), QStringLiteral("3-4"),
                     QStringLiteral("-o"), path("seed-%d.png"), script});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(QFile::exists(path("seed-3.png")) && QFile::exists(path("seed-4.png")));
        // A time alone is not held to the default samples.
        const QString settings =
            textOf(path("seed-3.png"), Tesserin::Export::Picture::PictureKeys::rendererSettings);
        // Takes the word after "--spp ": from "--size 8x6 --spp 900 --ground" the first section
        // gives "900 --ground" and the second "900". If the word is missing the result is 0, which
        // fails the check and prints the settings.
        QVERIFY2(
            settings.section(QStringLiteral("--spp "), 1).section(QLatin1Char(' '), 0, 0).toInt() >
                64,
            qPrintable(settings));
        r = run({QStringLiteral("--renderer"), QStringLiteral("trace"), QStringLiteral("-q"),
                 QStringLiteral("--size"), QStringLiteral("16x12"), QStringLiteral("--spp"),
                 QStringLiteral("1"), QStringLiteral("--turntable"), QStringLiteral("2"),
                 QStringLiteral("--camera"), QStringLiteral("fit"), QStringLiteral("-o"),
                 path("turn-%d.png"), script});
        QCOMPARE(r.exitCode, 0);
        // Frames count from 0, so two frames are turn-0 and turn-1. They must differ, which shows
        // that the view really turned between them.
        QVERIFY(QImage(path("turn-0.png")) != QImage(path("turn-1.png")));
    }

    // Each row pairs arguments with text that the error output must contain. Some rows give only a
    // fragment of the message. The script is left out, because the test adds it to every row.
    void refusesBadOptions_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString png = QStringLiteral("x.png");
        // Puts the words that select the path tracer and an output picture in front, so that a row
        // fails on its own option and not for lack of these.
        auto traced = [&](QStringList more) {
            return QStringList{QStringLiteral("--renderer"), QStringLiteral("trace"),
                               QStringLiteral("-o"), png} +
                   more;
        };
        // Qt Test stores a plain string literal as a QString, which is why the messages fit the
        // QString column without a conversion.
        QTest::newRow("unknown renderer")
            << QStringList{QStringLiteral("--renderer"), QStringLiteral("vulkan"),
                           QStringLiteral("-o"), png}
            << "the renderer must be gl or trace, not 'vulkan'.";
        QTest::newRow("tracer option for gl")
            << QStringList{QStringLiteral("--ground"), QStringLiteral("-o"), png}
            << "--ground applies to the path tracer only (--renderer trace).";
        QTest::newRow("renderer for text")
            << QStringList{QStringLiteral("--renderer"), QStringLiteral("trace")}
            << "--renderer applies to pictures only (-o FILE.png).";
        QTest::newRow("gl samples") << traced({QStringLiteral("--samples"), QStringLiteral("8")})
                                    << "the path tracer takes --spp.";
        QTest::newRow("no samples") << traced({QStringLiteral("--spp"), QStringLiteral("0")})
                                    << "the spp must be 1 to 1048576, not '0'.";
        QTest::newRow("time") << traced({QStringLiteral("--time"), QStringLiteral("-1")})
                              << "the time must be 0.001 to 604800 seconds, not '-1'.";
        QTest::newRow("threads") << traced({QStringLiteral("--threads"), QStringLiteral("0")})
                                 << "the threads must be 1 to 1024, not '0'.";
        QTest::newRow("even and uneven samples")
            << traced({QStringLiteral("--even-samples"), QStringLiteral("--uneven-samples")})
            << "--even-samples and --uneven-samples cannot be given together.";
        QTest::newRow("zero sun") << traced({QStringLiteral("--sun"), QStringLiteral("0,0,0")})
                                  << "the sun must be a direction X,Y,Z, not zero, not '0,0,0'.";
        QTest::newRow("sky") << traced({QStringLiteral("--sky"), QStringLiteral("blue")})
                             << "the sky must be constant or gradient, not 'blue'.";
        // NaN compares false with both bounds, so a simple test for too small or too large would
        // let it through.
        QTest::newRow("exposure") << traced({QStringLiteral("--exposure"), QStringLiteral("nan")})
                                  << "the exposure must be -20 to 20 stops, not 'nan'.";
        // With 4 tiles the last index is 3. No size is given, so the 600 in the message is the
        // default height.
        QTest::newRow("tile past the last")
            << traced({QStringLiteral("--tile"), QStringLiteral("4/4")})
            << "the tile must be I/N with N from 1 to the picture's height (600) and I from 0 "
               "to N-1, not '4/4'.";
        QTest::newRow("more tiles than rows")
            << traced({QStringLiteral("--size"), QStringLiteral("8x6"), QStringLiteral("--tile"),
                       QStringLiteral("0/7")})
            << "height (6)";
        QTest::newRow("tile not I/N")
            << traced({QStringLiteral("--tile"), QStringLiteral("1")}) << "the tile must be I/N";
        QTest::newRow("tile with a time")
            << traced({QStringLiteral("--tile"), QStringLiteral("0/2"), QStringLiteral("--time"),
                       QStringLiteral("1")})
            << "--tile needs a fixed number of samples (--spp), not --time";
        QTest::newRow("denoised tile")
            << traced(
                   {QStringLiteral("--tile"), QStringLiteral("0/2"), QStringLiteral("--denoise")})
            << "--denoise filters the whole picture and cannot be used with --tile.";
        // 4000 x 3000 is 12 million pixels: over the denoiser's 8 million but under the tracer's
        // own limit of 33 million, so only the denoiser's limit can be the cause.
        QTest::newRow("too large to denoise")
            << traced({QStringLiteral("--size"), QStringLiteral("4000x3000"),
                       QStringLiteral("--denoise")})
            << "larger than the denoiser takes (8 million pixels)";
        QTest::newRow("tile for gl")
            << QStringList{QStringLiteral("--tile"), QStringLiteral("0/2"), QStringLiteral("-o"),
                           png}
            << "--tile applies to the path tracer only (--renderer trace).";
        QTest::newRow("frame without a turntable")
            << traced({QStringLiteral("--frame"), QStringLiteral("0")})
            << "--frame applies to --turntable only.";
        // Three frames are numbered 0 to 2, so 3 is the first one past the end. The second -o,
        // with %d in its name, follows the one that traced() already added.
        QTest::newRow("frame past the last")
            << traced({QStringLiteral("--turntable"), QStringLiteral("3"),
                       QStringLiteral("--frame"), QStringLiteral("3"), QStringLiteral("-o"),
                       QStringLiteral("x%d.png")})
            << "the frame must be 0 to 2, not '3'.";
        QTest::newRow("too large")
            << traced({QStringLiteral("--size"), QStringLiteral("16384x16384")})
            << "larger than the path tracer takes (33 million pixels)";
    }
    // Bad options must end with exit code 2, name the problem in the error output and leave no
    // picture behind. The name x.png is relative, so the program and the last check both look in
    // the test's working directory, not in the temporary one.
    void refusesBadOptions() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run r = run(arguments + QStringList{script});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
        QVERIFY(!QFile::exists(QStringLiteral("x.png")));
    }
};

// The guiless main creates no GUI application. That is enough here, since QImage loads, compares
// and saves pictures without one.
QTEST_GUILESS_MAIN(TestTraceCli)
#include "tst_tracecli.moc"
