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

// While one lives, messages logged on its thread go nowhere, neither to the debugger channel
// nor to the sinks: background builds log as every build does, but the sinks (the window's
// log pane) serve one thread, and lines of builds nobody asked to watch would only clutter it.
class ThreadSilence {
public:
    ThreadSilence();
    ~ThreadSilence();
    ThreadSilence(const ThreadSilence&) = delete;
    ThreadSilence& operator=(const ThreadSilence&) = delete;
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
