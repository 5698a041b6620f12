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
        setDebugChannel(previous);
        QCOMPARE(written, QString("abc\r\n"));
    }

    void sinksReceiveInRegistrationOrder() {
        LogRecorder recorder;
        QStringList received;
        auto* a = new NamedSink("A", &received);
        NamedSink b("B", &received);
        logWarning("one");
        delete a;
        logDebug("two");
        QCOMPARE(received, QStringList({"A:one:4", "B:one:4", "B:two:1"}));
        QCOMPARE(recorder.lines, QStringList({"one", "two"}));
        QVERIFY(!Logger::registry.contains(a));
    }

    // A silenced thread's lines reach neither the channel nor a sink; other threads, and the
    // same thread once the silence ends, log as before.
    void silenceHoldsForItsThreadOnly() {
        LogRecorder recorder;
        QStringList received;
        NamedSink sink("S", &received);
        std::thread([] {
            const ThreadSilence silence;
            logInfo("hidden");
        }).join();
        {
            const ThreadSilence silence;
            std::thread([] { logInfo("shown"); }).join();
            logInfo("hidden too");
        }
        logInfo("after");
        QCOMPARE(received, QStringList({"S:shown:3", "S:after:3"}));
        QCOMPARE(recorder.lines, QStringList({"shown", "after"}));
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
