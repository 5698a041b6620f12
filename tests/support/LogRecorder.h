#pragma once
// LogRecorder: for the lifetime of the object, every log message is recorded (without its
// "\r\n") instead of being written to standard error.

#include "base/logging/Logging.h"

#include <QStringList>

class LogRecorder {
public:
    LogRecorder() {
        previous = Tesserin::Base::Logging::setDebugChannel([this](const QString& text) {
            QString line = text;
            if (line.endsWith(QLatin1String("\r\n")))
                line.chop(2);
            lines.append(line);
        });
    }
    ~LogRecorder() { Tesserin::Base::Logging::setDebugChannel(previous); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    int count(const QString& line) const { return int(lines.count(line)); }
    bool contains(const QString& line) const { return lines.contains(line); }
    void clear() { lines.clear(); }

    QStringList lines;

private:
    Tesserin::Base::Logging::DebugChannel previous;
};
