#pragma once
// The program's one logging path: every message goes to the debugger channel and then to
// each registered Logger sink, in registration order.

#include <QList>
#include <QString>

#include <functional>

namespace Tesserin::Base::Logging {

// A small integer; sinks show any value other than Info, Warning and Error like Debug.
enum LogLevel : int { Debug = 1, Info = 3, Warning = 4, Error = 5 };

// Base of all log sinks. Constructing one registers it; destroying it deregisters it.
// The registry does not own its loggers.
class Logger {
public:
    Logger();
    virtual ~Logger();
    virtual void log(QString message, LogLevel level) = 0;

    // The process-wide list of live loggers, in construction order.
    static QList<Logger*> registry;

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;
};

// While one lives, the messages logged on the thread that made it go to `sink` alone, neither
// to the debugger channel nor to the registered loggers (which belong to the main thread):
// a build in a background thread keeps its log lines to itself. Nested ones restore the
// outer one.
class ThreadLogRedirect {
public:
    using Sink = std::function<void(const QString& message, LogLevel level)>;
    explicit ThreadLogRedirect(Sink sink);
    ~ThreadLogRedirect();

    ThreadLogRedirect(const ThreadLogRedirect&) = delete;
    ThreadLogRedirect& operator=(const ThreadLogRedirect&) = delete;

private:
    Sink sink;
    ThreadLogRedirect* outer;
    friend void logMessage(QString message, LogLevel level);
};

void logMessage(QString message, LogLevel level);
void logDebug(QString message);
void logInfo(QString message);
void logWarning(QString message);

// The debugger channel receives every message followed by "\r\n". The default writes UTF-8
// to standard error. Passing an empty function restores the default; returns the channel
// that was installed before.
using DebugChannel = std::function<void(const QString& text)>;
DebugChannel setDebugChannel(DebugChannel channel);

} // namespace Tesserin::Base::Logging
