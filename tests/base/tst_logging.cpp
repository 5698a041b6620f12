/*
 * Checks the logging functions from the receiving end: a test puts a sink, a recorder or a debug
 * channel in place, logs through the free functions and compares what arrived with exact text. The
 * sinks live inside one test, since a logger stays reachable through the shared registry until it
 * is destroyed. The last test is about exceptions instead: a ParseError must be caught as the base
 * Exception with its message intact.
 */
#include "base/exceptions/Exception.h"
#include "base/logging/Logging.h"
#include "engine/language/ParseError.h"

#include "../support/LogRecorder.h"

#include <QTest>

#include <thread>

using namespace Tesserin::Base::Logging;

namespace {

// A sink that appends "<name>:<message>:<level>" to a shared list.
class NamedSink : public Logger {
public:
    // Keeps only the pointer, so the list must be declared before the sink and outlive it.
    NamedSink(QString n, QStringList* out) : name(std::move(n)), received(out) {}
    void log(QString message, LogLevel level) override {
        received->append(QString("%1:%2:%3").arg(name, message).arg(int(level)));
    }
    QString name;
    QStringList* received;
};

} // namespace

class TestLogging : public QObject {
    Q_OBJECT
private slots:
    void debuggerChannelGetsMessageWithCrLf() {
        QString written;
        DebugChannel previous = setDebugChannel([&](const QString& t) { written += t; });
        logInfo("abc");
        // The channel captures a local by reference, so it must be replaced before this test
        // returns.
        setDebugChannel(previous);
        QCOMPARE(written, QString("abc\r\n"));
    }

    void sinksReceiveInRegistrationOrder() {
        LogRecorder recorder;
        QStringList received;
        auto* a = new NamedSink("A", &received);
        NamedSink b("B", &received);
        logWarning("one");
        // Deleted between two messages: "two" may reach only B, and the order "A, B" is seen on
        // "one".
        delete a;
        logDebug("two");
        QCOMPARE(received, QStringList({"A:one:4", "B:one:4", "B:two:1"}));
        QCOMPARE(recorder.lines, QStringList({"one", "two"}));
        QVERIFY(!Logger::registry.contains(a));
    }

    // A redirected thread's lines reach its own sink only, while the main thread's still
    // reach the loggers; a nested redirect gives the outer one back when it ends.
    void redirectKeepsAThreadsLinesToItself() {
        LogRecorder recorder;
        QStringList received;
        NamedSink sink("S", &received);
        QStringList inThread;
        std::thread worker([&] {
            const ThreadLogRedirect outer(
                [&](const QString& message, LogLevel) { inThread << "outer:" + message; });
            {
                // A null target drops this thread's lines until the inner scope closes.
                const ThreadLogRedirect quiet(nullptr);
                logWarning("dropped");
            }
            logInfo("kept");
        });
        // The worker appends to the list without a lock, so it is read only after the join.
        worker.join();
        logInfo("main");
        QCOMPARE(inThread, QStringList{"outer:kept"});
        QCOMPARE(received, QStringList{"S:main:3"});
        QCOMPARE(recorder.lines, QStringList{"main"});
    }

    void levelsHaveTheirValues() {
        QCOMPARE(int(Debug), 1);
        QCOMPARE(int(Info), 3);
        QCOMPARE(int(Warning), 4);
        QCOMPARE(int(Error), 5);
    }

    void parseErrorCaughtAsException() {
        try {
            throw Tesserin::Engine::Language::ParseError("bad symbol", 12);
        } catch (const Tesserin::Base::Exceptions::Exception& e) {
            QCOMPARE(e.message(), QString("bad symbol"));
            return;
        }
        QFAIL("not caught");
    }
};

QTEST_APPLESS_MAIN(TestLogging)
#include "tst_logging.moc"
