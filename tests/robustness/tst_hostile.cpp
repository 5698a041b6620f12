// Hostile scripts and templates: each must end with a clear message (an error or a log
// line), in bounded time and memory, without a crash. The bounds are generous: they only
// catch a runaway, not a slow build.

#include "base/exceptions/Exception.h"
#include "engine/build/ObjectCounter.h"
#include "export/template/TemplateExporter.h"

#include "../support/LogRecorder.h"
#include "../support/Pipeline.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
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
Outcome run(const QString& script, Engine::BuildSink& renderer) {
    Outcome outcome;
    try {
        outcome.objects = buildScript(renderer, script);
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

using ScriptMaker = std::function<QString()>;

} // namespace

Q_DECLARE_METATYPE(ScriptMaker)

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
        QVERIFY2(timer.elapsed() < timeBoundMs, qPrintable(QString::number(timer.elapsed())));
        QVERIFY2(memory.growthKb() < memoryBoundKb, qPrintable(QString::number(memory.growthKb())));
        if (message.isEmpty()) // any clear ending will do
            QVERIFY(!outcome.error.isEmpty() || log.contains("Done building..."));
        else
            QVERIFY2(outcome.error == message || log.contains(message),
                     qPrintable(outcome.error + " | " + log.lines.join(" | ").right(600)));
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
