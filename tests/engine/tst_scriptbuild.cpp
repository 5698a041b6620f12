// The one build entry: the generator each build owns, builds on several threads sharing one
// parsed script, and the steps, log lines and sink calls of a build and of a check.

#include "base/logging/Logging.h"
#include "engine/build/Random.h"
#include "engine/build/ScriptBuild.h"
#include "engine/rules/RuleCollection.h"

#include "../support/LogRecorder.h"
#include "../support/RecordingSink.h"

#include <QTest>

#include <thread>

using namespace Tesserin::Engine;

namespace {

// Random choices all the way down, so that every seed grows another structure.
const QString branching = QStringLiteral("set maxobjects 3000 set maxdepth 60\n"
                                         "rule r w 2 { box { x 1 rz 10 } r }\n"
                                         "rule r w 1 { sphere { y 1 hue 20 } r }\n"
                                         "rule r w 0.6 { { s 0.9 } r { x -1 ry 30 } r }\n"
                                         "r\n");

// Every call of a build with its numbers, as one text to compare.
QString callText(const RecordingSink& sink) {
    QString text;
    for (const RecordedCall& call : sink.calls) {
        text += call.name;
        for (const auto& v : call.vectors)
            text += QStringLiteral(" %1 %2 %3").arg(v.x).arg(v.y).arg(v.z);
        text += QStringLiteral(" %1\n").arg(call.number);
    }
    return text;
}

ScriptBuildRequest requestFor(const QString& script, int seed = 1) {
    ScriptBuildRequest request;
    request.script = script;
    request.seed = seed;
    return request;
}

QString builtWith(const RuleCollection* rules, int seed) {
    RecordingSink sink;
    ScriptBuildRequest request = requestFor(branching, seed);
    request.rules = rules;
    buildScript(request, sink);
    return callText(sink);
}

} // namespace

class TestScriptBuild : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        Tesserin::Base::Logging::setDebugChannel([](const QString&) {});
    }

    // The sequence a seed gives is part of every saved structure: it may never change.
    void seedSequenceIsPinned_data() {
        QTest::addColumn<int>("seed");
        QTest::addColumn<QList<int>>("values");
        QTest::newRow("1") << 1 << QList<int>{41, 18467, 6334, 26500, 19169};
        QTest::newRow("0") << 0 << QList<int>{38, 7719, 21238, 2437, 8855};
        QTest::newRow("-1 wraps like 2^32 - 1") << -1 << QList<int>{35, 29739, 3374, 11141, 31308};
    }
    void seedSequenceIsPinned() {
        QFETCH(int, seed);
        QFETCH(QList<int>, values);
        Random generator(seed);
        QList<int> drawn;
        for (qsizetype i = 0; i < values.size(); ++i)
            drawn << generator.next();
        QCOMPARE(drawn, values);
    }

    // Builds on several threads, sharing one parsed script, give what they give one after
    // the other: neither the generator nor the rules carry anything from one build to another.
    void buildsOnThreadsMatchBuildsInTurn() {
        const std::unique_ptr<RuleCollection> rules = parseAndResolve(branching);
        const QList<int> seeds{1, 2, 3, 4, 77, 32767};
        QStringList inTurn;
        for (int seed : seeds)
            inTurn << builtWith(rules.get(), seed);
        QVERIFY(inTurn[0] != inTurn[1]);

        QStringList onThreads(seeds.size());
        std::vector<std::thread> threads;
        for (qsizetype i = 0; i < seeds.size(); ++i)
            threads.emplace_back([&, i] { onThreads[i] = builtWith(rules.get(), seeds[i]); });
        for (std::thread& thread : threads)
            thread.join();
        QCOMPARE(onThreads, inTurn);
        // Parsing afresh gives the same again.
        QCOMPARE(builtWith(nullptr, 77), inTurn[4]);
    }

    // 'set seed' reseeds the build it runs in, and no other: the next build with its own
    // seed grows what it grows alone.
    void setSeedStaysInItsBuild() {
        const QString alone = builtWith(nullptr, 5);
        RecordingSink reseeded;
        ScriptBuildRequest request;
        request.script = QStringLiteral("set seed 9\n") + branching;
        request.seed = 5;
        const ScriptBuildResult result = buildScript(request, reseeded);
        QCOMPARE(result.scriptSeed, std::optional<int>(9));
        QCOMPARE(callText(reseeded).section('\n', 1), builtWith(nullptr, 9).section('\n', 1));
        QCOMPARE(builtWith(nullptr, 5), alone);
        QCOMPARE(buildScript(requestFor(branching, 5), reseeded).scriptSeed, std::nullopt);
    }

    void resultTellsObjectsAndLimits_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<qint64>("objects");
        QTest::addColumn<bool>("limit");
        QTest::newRow("ends by itself") << "3 * { x 1 } box" << qint64(3) << false;
        QTest::newRow("object limit")
            << "set maxobjects 5 rule r { box { x 1 } r } r" << qint64(5) << true;
        QTest::newRow("generation limit")
            << "set maxdepth 4 rule r { box { x 1 } r } r" << qint64(2) << true;
    }
    void resultTellsObjectsAndLimits() {
        QFETCH(QString, script);
        QFETCH(qint64, objects);
        QFETCH(bool, limit);
        RecordingSink sink;
        const ScriptBuildResult result = buildScript(requestFor(script), sink);
        QCOMPARE(result.objectCount, objects);
        QCOMPARE(result.stoppedAtLimit, limit);
    }

    // The log lines of a build, in order, and the sink begun before parsing and ended after
    // the build; a check neither begins nor builds, but fails on a bad set command.
    void stepsAndLogLines() {
        LogRecorder log;
        RecordingSink sink;
        ScriptBuildRequest request;
        request.script = QStringLiteral("set seed 4 box");
        request.seed = 6;
        request.logsSeed = true;
        request.logsScriptSeed = true;
        buildScript(request, sink);
        QCOMPARE(sink.names().first(), QString("begin"));
        QCOMPARE(sink.names().last(), QString("end"));
        QCOMPARE(log.lines,
                 (QStringList{"Random seed: 6", "Parsing...", "Resolving named references...",
                              "Loaded 1 user rules: 1 Custom Rules, 0 Ambiguous Rules",
                              "Loaded 7 built-in rules.", "Building....", "Starting builder...",
                              "Done building...", "Builder changed seed to: 4"}));

        log.clear();
        RecordingSink checked;
        request.checkOnly = true;
        request.logsSeed = false;
        buildScript(request, checked);
        QVERIFY(checked.calls.isEmpty());
        QCOMPARE(log.lines.last(), QString("Loaded 7 built-in rules."));
        request.script = QStringLiteral("set maxdepth many box");
        QVERIFY_THROWS_EXCEPTION(Tesserin::Base::Exceptions::Exception,
                                 buildScript(request, checked));
        QVERIFY(checked.calls.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestScriptBuild)
#include "tst_scriptbuild.moc"
