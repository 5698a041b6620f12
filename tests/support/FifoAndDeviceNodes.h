#pragma once
// FIFOs and device nodes for output tests, always made in a scratch folder: never the
// machine's own /dev entries, which a writer that replaces its target would destroy.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

inline bool makeFifo(const QString& path) {
    return mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A character device such as null (1, 3) or full (1, 7). False where this process may not
// make device nodes (not root, or a container without the right).
inline bool makeCharDevice(const QString& path, unsigned major, unsigned minor) {
    return mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(major, minor)) == 0;
}

// The file type bits of `path` itself (S_IFIFO, S_IFCHR, S_IFREG...), 0 when it is missing.
inline mode_t fileType(const QString& path) {
    struct stat info {};
    if (lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & S_IFMT;
}

// Everything written into the FIFO at `path` until `writerDone()` says its writer has
// finished. The FIFO is opened without waiting for a writer, so a writer that never opens it
// yields nothing rather than a hang.
template <typename Done> QByteArray drainFifo(const QString& path, Done writerDone) {
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return QByteArray();
    QByteArray bytes;
    char piece[65536];
    QElapsedTimer clock;
    clock.start();
    bool last = false;
    while (clock.elapsed() < 60000) {
        const ssize_t got = read(fd, piece, sizeof piece);
        if (got > 0) {
            bytes.append(piece, qsizetype(got));
            continue;
        }
        if (last)
            break;
        last = writerDone();
        if (!last)
            QThread::msleep(5);
    }
    close(fd);
    return bytes;
}
