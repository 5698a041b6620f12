/*
 * Hands each message to one debugger channel and then to the registered loggers, unless the
 * calling thread has a redirect, which takes the message alone. The channel and the registry are
 * process-wide and unlocked, while the redirect pointer is per thread, so a background thread logs
 * through a redirect of its own.
 */
#include "Logging.h"

#include <cstdio>

namespace Tesserin::Base::Logging {

QList<Logger*> Logger::registry;

namespace {

void writeToStandardError(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stderr);
    std::fflush(stderr);
}

DebugChannel& channel() {
    // Built on first use, so a message logged during static initialisation still finds a channel.
    static DebugChannel current = writeToStandardError;
    return current;
}

thread_local ThreadLogRedirect* threadRedirect = nullptr;

} // namespace

// The previous redirect is saved before this one takes its place, so nested redirects must end in
// reverse order, on the thread that made them.
ThreadLogRedirect::ThreadLogRedirect(Sink sink) : sink(std::move(sink)), outer(threadRedirect) {
    threadRedirect = this;
}

ThreadLogRedirect::~ThreadLogRedirect() {
    threadRedirect = outer;
}

Logger::Logger() {
    registry.append(this);
}

Logger::~Logger() {
    for (qsizetype i = registry.size() - 1; i >= 0; --i) {
        if (registry.at(i) == this)
            registry.removeAt(i);
    }
}

DebugChannel setDebugChannel(DebugChannel replacement) {
    DebugChannel previous = channel();
    channel() = replacement ? std::move(replacement) : DebugChannel(writeToStandardError);
    return previous;
}

void logMessage(QString message, LogLevel level) {
    if (threadRedirect) {
        // A redirect with an empty sink swallows the message.
        if (threadRedirect->sink)
            threadRedirect->sink(message, level);
        return;
    }
    channel()(message + QStringLiteral("\r\n"));
    // A sink may register or deregister loggers while it logs: re-read the length each step.
    for (qsizetype i = 0; i < Logger::registry.size(); ++i)
        Logger::registry.at(i)->log(message, level);
}

void logDebug(QString message) {
    logMessage(std::move(message), Debug);
}
void logInfo(QString message) {
    logMessage(std::move(message), Info);
}
void logWarning(QString message) {
    logMessage(std::move(message), Warning);
}

} // namespace Tesserin::Base::Logging
