// Hostile scripts and templates: each must end with a clear message (an error or a log
// line), in bounded time and memory, without a crash. The bounds are generous: they only
// catch a runaway, not a slow build.

#include "base/exceptions/Exception.h"
#include "engine/build/BuildProgress.h"
#include "engine/build/ObjectCounter.h"
#include "export/picture/PictureMetadata.h"
#include "export/picture/PngText.h"
#include "export/template/TemplateExporter.h"

#include "../support/FixtureFile.h"
#include "../support/LogRecorder.h"
#include "../support/Pipeline.h"
#include "MeasuredRun.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <sys/resource.h>

#include <functional>

using namespace Tesserin;
using Tesserin::Base::Exceptions::Exception;

namespace {

constexpr qint64 timeBoundMs = 60'000;
constexpr long memoryBoundKb = 3L * 1024 * 1024; // growth of the resident set, 3 GiB

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif
#else
constexpr bool underAddressSanitizer = false;
#endif

long statusFieldKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLong();
    return -1;
}

// How far the resident set grows while one case runs: the kernel's peak mark is reset when
// the probe starts, so a case is not charged for what earlier cases left behind. Where the
// mark cannot be reset, the growth is measured from the process's lifetime peak, which can
// only overstate it.
class PeakMemoryProbe {
public:
    PeakMemoryProbe() {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        startKb = statusFieldKb("VmRSS:");
    }
    long growthKb() const { return peakKb() - startKb; }

private:
    static long peakKb() {
        const long hwm = statusFieldKb("VmHWM:");
        if (hwm >= 0)
            return hwm;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }
    long startKb = 0;
};

struct Outcome {
    QString error; // empty when the build ran to its end
    long long drawn = 0;
    int objects = 0;
};

// The command-line pipeline, in process: seed, parse, resolve, build.
Outcome run(const QString& script, Engine::BuildSink& renderer,
            Engine::BuildProgress* progress = nullptr) {
    Outcome outcome;
    try {
        outcome.objects = buildScript(renderer, script, [progress](Engine::Builder& builder) {
            builder.setProgress(progress);
        });
    } catch (const Exception& e) {
        outcome.error = e.message();
    }
    return outcome;
}

QString repeated(const QString& piece, int times) {
    QString s;
    s.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

// A ring of rules, each calling the next once and retiring to it: after one lap every rule
// is used up in the same state, so the first retirement walks the whole ring at once.
QString retirementRing(int rules) {
    QString s = QStringLiteral("set maxdepth %1\nr0\n").arg(rules + 10);
    for (int i = 0; i < rules; ++i)
        s += QStringLiteral("rule r%1 md 1 > r%2 { r%2 }\n").arg(i).arg((i + 1) % rules);
    return s;
}

QString binaryGarbage() {
    QRandomGenerator random(12345);
    QByteArray bytes(200'000, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return QString::fromLatin1(bytes);
}

// About 10 MB of rules that use every kind of statement, each calling the next.
QString typicalScript() {
    constexpr int rules = 64'000;
    QString s = QStringLiteral("set maxdepth 20\nset background #fff\nr0\n");
    for (int i = 0; i < rules; ++i)
        s += QStringLiteral("rule r%1 md 10 > r%2 w 1/2 {\n"
                            "  { x 1 ry 30 s 0.95 hue 10 sat 0.9 } r%2\n"
                            "  3 * { z 1.5 rx -45 } 2 * { s 1 2 3 color #f80 } box::shiny // note\n"
                            "  set seed %1\n}\n")
                 .arg(i)
                 .arg((i + 1) % rules);
    return s;
}

// Cancel pressed `pressAfterMs` after the progress was shown; like a dialog's, the press is
// seen only while an update lets events run.
class CancelAfter : public Engine::BuildProgress {
public:
    explicit CancelAfter(qint64 ms) : pressAfterMs(ms) {}
    void show() override { clock.start(); }
    void update(int, const QString&) override {
        pressed = pressed || clock.elapsed() >= pressAfterMs;
    }
    bool wasCanceled() const override { return pressed; }
    void finish() override { finishedAt = clock.elapsed(); }

    qint64 pressAfterMs;
    QElapsedTimer clock;
    bool pressed = false;
    qint64 finishedAt = -1;
};

using ScriptMaker = std::function<QString()>;
using FileMaker = std::function<QByteArray()>;

// A 1x1 PNG file with `texts` (whole chunks) before its image data.
QByteArray pngWithTexts(const QByteArray& texts) {
    using Export::Picture::PngText::chunk;
    return QByteArray("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR", QByteArray("\0\0\0\1\0\0\0\1\x08\x02\0\0\0", 13)) + texts +
           chunk("IDAT", QByteArray::fromHex("789c63606060000000040001")) +
           chunk("IEND", QByteArray());
}

// `count` compressed texts under `key`, each unpacking to `bytes` letters.
QByteArray packedTexts(const char* key, int count, qsizetype bytes) {
    const QByteArray text =
        QByteArray(key) + QByteArray("\0\0", 2) + qCompress(QByteArray(bytes, 'a'), 9).mid(4);
    QByteArray texts;
    for (int i = 0; i < count; ++i)
        texts += Export::Picture::PngText::chunk("zTXt", text);
    return texts;
}

} // namespace

Q_DECLARE_METATYPE(ScriptMaker)
Q_DECLARE_METATYPE(FileMaker)

class TestHostile : public QObject {
    Q_OBJECT
private slots:
    void scriptEndsWithAClearMessage_data() {
        QTest::addColumn<ScriptMaker>("script");
        QTest::addColumn<QString>("message"); // in the error, or among the log lines
        auto text = [](const char* s) { return ScriptMaker([s] { return QString(s); }); };

        QTest::newRow("two rules retiring into each other")
            << text("ra\nrule ra md 1 > rb { box { x 1 } ra }\nrule rb md 1 > ra { sphere { y 1 } "
                    "rb }")
            << "The retirement rules of 'rb' lead back to it: nothing is drawn where that chain "
               "would repeat.";
        QTest::newRow("a rule retiring to itself")
            << text("r\nrule r md 2 > r { box { x 1 } r }")
            << "The retirement rules of 'r' lead back to it: nothing is drawn where that chain "
               "would repeat.";
        QTest::newRow("a ring of 2200 retiring rules")
            << ScriptMaker([] { return retirementRing(2200); })
            << "The retirement rules after 'r2000' form a chain of more than 2000 rules: "
               "nothing is drawn beyond it.";
        QTest::newRow("exponential recursion")
            << text("r\nrule r { 2 * { x 1 } r }")
            << "Terminated because maximum number of pending rules reached (2000000).";
        QTest::newRow("a loop of a billion iterations")
            << text("1000000000 * { x 1 } box")
            << "Terminated because maximum number of pending rules reached (2000000).";
        QTest::newRow("nested loops of 10^15 combinations")
            << text("100000 * { x 1 } 100000 * { y 1 } 100000 * { z 1 } box")
            << "Terminated because maximum number of pending rules reached (2000000).";
        QTest::newRow("20000 loops in one action")
            << ScriptMaker([] { return repeated("1 * { x 0 } ", 20'000) + "box"; })
            << "Done building...";
        QTest::newRow("20000 loops in a rule body") << ScriptMaker([] {
            return "rule r { " + repeated("1 * { x 0 } ", 20'000) + "box } r";
        }) << "Done building...";
        QTest::newRow("loop products past 2^63")
            << text("2000000000 * { x 1 } 2000000000 * { y 1 } 2000000000 * { z 1 } "
                    "2 * { x 1 } box")
            << "Terminated because maximum number of pending rules reached (2000000).";
        QTest::newRow("six loops of 10000, then 2")
            << ScriptMaker([] { return repeated("10000 * { x 1 } ", 6) + "2 * { y 1 } box"; })
            << "Terminated because maximum number of pending rules reached (2000000).";
        QTest::newRow("endless recursion stops at the generation limit")
            << text("r\nrule r { { x 1 } r }")
            << "Terminated because maximum number of generations reached (1000).";
        QTest::newRow("hue near the float limit")
            << text("1 * { hue 3e38 } 10 * { hue 3e38 sat 3e38 b 3e38 a 3e38 } box")
            << "Done building...";
        QTest::newRow("scale near the float limit")
            << text("{ s 3e38 s 3e38 } box 2 * { s 1e20 } sphere")
            << "Some primitives were not drawn: their position or size is too large for the "
               "numbers used (for example after 's 1e39').";
        QTest::newRow("scale 0") << text("{ s 0 } box { s 0 } sphere") << "Done building...";
        QTest::newRow("a zero matrix")
            << text("1 * { matrix 0 0 0 0 0 0 0 0 0 } 3 * { x 1 } mesh") << "Done building...";
        QTest::newRow("a 10 MB script")
            << ScriptMaker([] { return repeated("rule abcdefgh { box { x 1 } dot }\n", 300'000); })
            << "Done building...";
        QTest::newRow("a line of a million characters")
            << ScriptMaker([] { return repeated("box ", 250'000); })
            << "Terminated because maximum number of objects reached (100000).";
        QTest::newRow("an unterminated block comment")
            << text("box /* never closed\nsphere") << "Done building...";
        QTest::newRow("an unterminated bracket")
            << text("set translation [0 0 -20\nbox") << "No matching ']' found for '['";
        QTest::newRow("an unterminated rule")
            << text("rule r { box")
            << "A rule definition must end with a right bracket. Found: #END#";
        QTest::newRow("binary garbage") << ScriptMaker(binaryGarbage) << QString();
        // "did you mean" compares the call with every rule name: a table of every pair of
        // letters takes minutes for these.
        QTest::newRow("a call of a 300000-letter name next to its near twin") << ScriptMaker([] {
            const QString stem(299'999, QLatin1Char('a'));
            return "rule " + stem + "b { box }\n" + stem + "c\n";
        }) << "Unable to resolve rule: " + QString(299'999, QLatin1Char('a')) + "c";
    }
    void scriptEndsWithAClearMessage() {
        QFETCH(ScriptMaker, script);
        QFETCH(QString, message);
        const QString text = script();
        LogRecorder log;
        Engine::ObjectCounter renderer;
        QElapsedTimer timer;
        const PeakMemoryProbe memory;
        timer.start();
        const Outcome outcome = run(text, renderer);
        qInfo("%lld ms, growth %ld KiB", timer.elapsed(), memory.growthKb());
        QVERIFY2(timer.elapsed() < timeBoundMs, qPrintable(QString::number(timer.elapsed())));
        QVERIFY2(memory.growthKb() < memoryBoundKb, qPrintable(QString::number(memory.growthKb())));
        if (message.isEmpty()) // any clear ending will do
            QVERIFY(!outcome.error.isEmpty() || log.contains("Done building..."));
        else
            QVERIFY2(outcome.error == message || log.contains(message),
                     qPrintable(outcome.error + " | " + log.lines.join(" | ").right(600)));
    }

    // Cancel ends every build soon, whatever its shape: each of these runs for minutes.
    void cancelEndsTheBuildSoon_data() {
        QTest::addColumn<ScriptMaker>("script");
        auto text = [](const char* s) { return ScriptMaker([s] { return QString(s); }); };
        QTest::newRow("one loop of 10^9 boxes")
            << text("set maxobjects 1000000000 100000 * { x 1 } 10000 * { y 1 } box");
        QTest::newRow("20000 loops in one action, 10^6 times") << ScriptMaker([] {
            return "set maxobjects 1000000000 1000000 * { x 1 } " +
                   repeated("1 * { y 0 } ", 20'000) + "box";
        });
        QTest::newRow("a billion generations")
            << text("set maxdepth 1000000000 set maxobjects 1000000000 r rule r { { x 1 } r }");
        QTest::newRow("a body of a million boxes, called 10000 times") << ScriptMaker([] {
            return "set maxobjects 1000000000 10000 * { x 1 } r rule r { " +
                   repeated("box ", 1'000'000) + "}";
        });
    }
    void cancelEndsTheBuildSoon() {
        QFETCH(ScriptMaker, script);
        const QString text = script();
        LogRecorder log;
        Engine::ObjectCounter renderer;
        CancelAfter progress(100);
        const PeakMemoryProbe memory;
        const Outcome outcome = run(text, renderer, &progress);
        qInfo("ended %lld ms after Cancel, growth %ld KiB", progress.finishedAt - 100,
              memory.growthKb());
        QVERIFY(outcome.error.isEmpty());
        QVERIFY(log.contains("User terminated."));
        QVERIFY2(progress.finishedAt - progress.pressAfterMs < 3000,
                 qPrintable(QString::number(progress.finishedAt)));
        QVERIFY2(memory.growthKb() < memoryBoundKb, qPrintable(QString::number(memory.growthKb())));
    }

    // Reading a script (preprocessing, tokens, rules) needs memory in proportion to its size;
    // `factor` bounds the growth per byte of script, on top of a small fixed allowance.
    void readingAScriptNeedsMemoryInProportion_data() {
        QTest::addColumn<ScriptMaker>("script");
        QTest::addColumn<int>("factor");
        QTest::newRow("10 MB of one comment")
            << ScriptMaker([] { return "/*" + repeated("comment ", 1'300'000) + "*/ box"; }) << 8;
        QTest::newRow("10 MB of '{}'")
            << ScriptMaker([] { return repeated("{}", 5'000'000); }) << 8;
        QTest::newRow("a typical 10 MB script") << ScriptMaker(typicalScript) << 8;
        // One body of millions of actions, collected where it stays, not in a list that is
        // copied; repeated calls and loops kept once.
        QTest::newRow("10 MB of 'box '")
            << ScriptMaker([] { return repeated("box ", 2'621'440); }) << 8;
        QTest::newRow("10 MB of calls of one rule")
            << ScriptMaker([] { return "rule q { box } " + repeated("q ", 5'242'872); }) << 8;
        QTest::newRow("10 MB of '{} box '")
            << ScriptMaker([] { return repeated("{} box ", 1'497'965); }) << 8;
        // Calls of rules that change every time, loops under one call, and loop lists that
        // change every time: each kept as a pointer, not a copy.
        QTest::newRow("10 MB of calls of two rules in turn") << ScriptMaker([] {
            return "rule q { box } rule r { box } " + repeated("q r ", 2'621'430);
        }) << 8;
        QTest::newRow("10 MB of '1 * {} ' under one call")
            << ScriptMaker([] { return repeated("1 * {} ", 1'497'965) + "box"; }) << 8;
        QTest::newRow("10 MB of set statements")
            << ScriptMaker([] { return repeated("set seed 1 ", 953'250); }) << 8;
        QTest::newRow("10 MB of two loop lists in turn")
            << ScriptMaker([] { return repeated("2 * { x 1 } box 3 * { y 1 } box ", 327'680); })
            << 8;
        // A loop keeps only the numbers it sets: a move three, a turn with a colour change
        // the affine matrix and the colour.
        QTest::newRow("10 MB of loop lists that all differ") << ScriptMaker([] {
            QString s = "rule q { box } ";
            for (int i = 0; s.size() < 10'485'760; ++i)
                s += QStringLiteral("{x %1}q").arg(i);
            return s;
        }) << 8;
        QTest::newRow("10 MB of long loop lists that all differ") << ScriptMaker([] {
            QString s = "rule q { box } ";
            for (int i = 0; s.size() < 10'485'760; ++i)
                s += QStringLiteral("{x %1 ry 30 s 0.9 hue 10}q").arg(i);
            return s;
        }) << 8;
        // Merging each second definition must not scan the rules: a quadratic merge takes
        // minutes here. Three rules, three actions and a loop per 64 bytes of script are the
        // most memory a script needs per byte.
        QTest::newRow("every name of 20 MB defined twice") << ScriptMaker([] {
            QString s;
            for (int i = 0; s.size() < 20'000'000; ++i)
                s += QStringLiteral("rule name%1 { box { x 1 } dot }\n"
                                    "rule name%1 { sphere }\n")
                         .arg(i);
            return s;
        }) << 8;
    }
    void readingAScriptNeedsMemoryInProportion() {
        QFETCH(ScriptMaker, script);
        QFETCH(int, factor);
        const QString text = script();
        const long scriptKb = long(text.toUtf8().size() / 1024);
        constexpr long allowanceKb = 16 * 1024;
        LogRecorder log;
        QElapsedTimer timer;
        const PeakMemoryProbe memory;
        timer.start();
        try {
            (void)parseScript(text);
        } catch (const Exception&) {
        }
        QVERIFY2(timer.elapsed() < timeBoundMs, qPrintable(QString::number(timer.elapsed())));
        const long growthKb = memory.growthKb();
        qInfo("script %ld KiB, growth %ld KiB", scriptKb, growthKb);
        // The sanitizer's shadow memory and quarantine of freed blocks are no part of it.
        if (!underAddressSanitizer)
            QVERIFY2(growthKb <= factor * scriptKb + allowanceKb,
                     qPrintable(
                         QStringLiteral("%1 KiB for a %2 KiB script").arg(growthKb).arg(scriptKb)));
    }

    // Pictures handed to --script-from: only the texts the program uses are unpacked, and
    // those only up to the largest script. `memoryKb` bounds the growth of the resident set.
    void pictureSourceIsReadInBoundedMemory_data() {
        QTest::addColumn<FileMaker>("picture");
        QTest::addColumn<QString>("message");
        QTest::addColumn<long>("memoryKb");
        constexpr qsizetype mib = 1024 * 1024;
        QTest::newRow("20 texts of another key, each unpacking to 64 MiB")
            << FileMaker([] { return pngWithTexts(packedTexts("Comment", 20, 64 * mib)); })
            << "the picture carries no Vornic script." << 64L * 1024;
        QTest::newRow("20 scripts, each unpacking to 60 MiB")
            << FileMaker([] { return pngWithTexts(packedTexts("Vornic-Script", 20, 60 * mib)); })
            << "cannot read the picture: the PNG file carries the text 'Vornic-Script' more "
               "than once."
            << 512L * 1024;
        QTest::newRow("a script unpacking to 256 MiB")
            << FileMaker([] { return pngWithTexts(packedTexts("Vornic-Script", 1, 256 * mib)); })
            << "cannot read the picture: the text 'Vornic-Script' of the PNG file cannot be "
               "unpacked, or is larger than 64 MiB."
            << 512L * 1024;
        QTest::newRow("200000 small texts of other keys") << FileMaker([] {
            QByteArray texts;
            for (int i = 0; i < 200'000; ++i)
                texts +=
                    Export::Picture::PngText::chunk("tEXt", QByteArray("Comment\0a few words", 19));
            return pngWithTexts(texts);
        }) << "the picture carries no Vornic script." << 64L * 1024;
    }
    void pictureSourceIsReadInBoundedMemory() {
        QFETCH(FileMaker, picture);
        QFETCH(QString, message);
        QFETCH(long, memoryKb);
        QTemporaryDir dir;
        const QString file = writeFixture(dir.filePath("picture.png"), picture());
        QString script;
        QString error;
        QElapsedTimer timer;
        const PeakMemoryProbe memory;
        timer.start();
        const bool read = Export::Picture::readSource(file, script, error);
        const long growthKb = memory.growthKb();
        qInfo("%lld ms, growth %ld KiB", timer.elapsed(), growthKb);
        QVERIFY2(timer.elapsed() < timeBoundMs, qPrintable(QString::number(timer.elapsed())));
        QVERIFY2(growthKb < memoryKb, qPrintable(QString::number(growthKb)));
        QVERIFY(!read);
        QCOMPARE(error, message);
    }

#ifdef TESSERIN_CLI
    // Picture options given to tesserin-cli: each ends with a clear message or the picture,
    // within `memoryKb` of peak resident set for the whole program.
    void pictureOptionsEndClearly_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message"); // in standard error
        QTest::addColumn<long>("memoryKb");
        constexpr long small = 256L * 1024;
        const QString notAField = "has a '%' that is not a number field like %d or %04d";
        QTest::newRow("the largest picture taken")
            << QStringList{"--size", "16384x8192", "--samples", "0", "-o", "big.png"} << 0
            << QString() << 2560L * 1024;
        QTest::newRow("the largest side with the most samples")
            << QStringList{"--size", "16384x16384", "--samples", "64", "-o", "big.png"} << 2
            << "needs more memory than a picture may take" << small;
        QTest::newRow("a side past any int")
            << QStringList{"--size", "99999999999x1", "-o", "big.png"} << 2
            << "the size must be WIDTHxHEIGHT, each 1 to 16384" << small;
        QTest::newRow("samples past any int")
            << QStringList{"--samples", "4294967297", "-o", "a.png"} << 2
            << "the samples must be 0 to 64" << small;
        QTest::newRow("every int as a seed")
            << QStringList{"--seeds", "-2147483648-2147483647", "-o", "s%d.png"} << 2
            << "a run renders at most 100000 seeds." << small;
        QTest::newRow("seeds past any int")
            << QStringList{"--seeds", "1-9999999999", "-o", "s%d.png"} << 2
            << "the seeds must be a range FIRST-LAST" << small;
        QTest::newRow("turntable frames past any int")
            << QStringList{"--turntable", "2147483648", "-o", "t%d.png"} << 2
            << "the turntable frames must be 1 to 100000" << small;
        QTest::newRow("a number field as wide as an int")
            << QStringList{"--turntable", "2", "-o", "t%2147483647d.png"} << 2 << notAField
            << small;
        QTest::newRow("a width in Arabic-Indic digits")
            << QStringList{"--turntable", "2", "-o", QString::fromUtf8("t%\u0663d.png")} << 2
            << notAField << small;
        QTest::newRow("jobs past the most")
            << QStringList{"--seeds", "1-2", "--jobs", "100000", "-o", "j%d.png"} << 2
            << "the jobs must be 1 to 1024" << small;
        QTest::newRow("a view name of 100000 letters")
            << QStringList{"--view", QString(100'000, 'x'), "-o", "v.png"} << 2
            << "the view must be one of" << small;
        QTest::newRow("a format of 100000 letters")
            << QStringList{"--format", QString(100'000, 'x'), "-o", "f"} << 2 << "cannot write"
            << small;
    }
    void pictureOptionsEndClearly() {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(long, memoryKb);
        QTemporaryDir dir;
        const QString script = writeFixture(dir.filePath("boxes.vn"), "3 * { x 1 } box\n");
        // Output names are made in the scratch folder.
        const qsizetype output = options.indexOf("-o") + 1;
        options[output] = dir.filePath(options[output]);
        // The kernel counts the resident set of this process as it starts the child in the
        // child's peak, so the peak can only be overstated; the probe makes that this
        // process's present resident set rather than its lifetime peak.
        const PeakMemoryProbe resetPeak;
        // The GL driver leaks a little at exit, in code that is not ours.
        const QStringList sanitizerSettings =
            underAddressSanitizer ? QStringList{"ASAN_OPTIONS=detect_leaks=0"} : QStringList();
        const MeasuredRun run = runMeasured(
            QStringLiteral(TESSERIN_CLI), QStringList{"-q"} + options + QStringList{script},
            {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, sanitizerSettings, timeBoundMs);
        qInfo("%lld ms, peak %ld KiB", run.elapsedMs, run.peakKb);
        QVERIFY2(run.elapsedMs < timeBoundMs, qPrintable(QString::number(run.elapsedMs)));
        // The sanitizer's shadow memory is no part of the program's own.
        if (!underAddressSanitizer)
            QVERIFY2(run.peakKb < memoryKb, qPrintable(QString::number(run.peakKb)));
        QVERIFY2(run.exitCode == exitCode, run.err.right(600).constData());
        QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.right(600).constData());
    }

#endif

    void templateWithAnEntityBombIsRefused() {
        QTemporaryFile file;
        QVERIFY(file.open());
        QByteArray bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE t [\n<!ENTITY a \"" +
                          QByteArray(60'000, 'a') + "\">\n]>\n<t><substitution name=\"begin\">";
        for (int i = 0; i < 2000; ++i)
            bomb += "&a;";
        bomb += "</substitution></t>\n";
        file.write(bomb);
        file.close();

        LogRecorder log;
        QElapsedTimer timer;
        timer.start();
        Export::Template::TemplateExporter renderer(file.fileName());
        const Outcome outcome = run("box", renderer);
        QVERIFY(timer.elapsed() < timeBoundMs);
        QVERIFY(log.contains("Unable to parsefile: " + file.fileName()));
        QCOMPARE(outcome.error, QString("Template error: the primitive 'begin' is not defined."));
        QVERIFY(renderer.output().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHostile)
#include "tst_hostile.moc"
