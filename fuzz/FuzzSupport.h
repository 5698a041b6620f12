#pragma once
// Shared set-up of the fuzz targets: log messages are dropped, and inputs arrive as text.

#include "base/logging/Logging.h"

#include <QString>

#include <cstddef>
#include <cstdint>

inline void silenceLogging() {
    static const bool done = [] {
        Tesserin::Base::Logging::setDebugChannel([](const QString&) {});
        return true;
    }();
    (void)done;
}

inline QString fuzzText(const uint8_t* data, size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}
