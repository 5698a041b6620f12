#pragma once
// The resident memory of this process as Linux reports it, for benchmarks that give the
// peak growth of one run: reset the peak, run, and read the peak against the start.

#include <QFile>
#include <QString>

#include <malloc.h>

namespace PeakMemory {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"), or -1.
inline long long statusKiB(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Resets the peak resident set to the current one (Linux: clear_refs 5).
inline bool resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// Hands freed memory back and resets the peak to the current resident set; returns the
// resident set in KiB, or -1 when the peak cannot be reset.
inline long long startMeasure() {
    malloc_trim(0);
    if (!resetPeak())
        return -1;
    return statusKiB("VmRSS");
}

// The peak growth in bytes since `startMeasure` returned `base`.
inline double peakGrowth(long long base) {
    return double(statusKiB("VmHWM") - base) * 1024.0;
}

} // namespace PeakMemory
