#include "OutputFile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Tesserin::Base::Files {

namespace {

// Small writes (a line of text, one number) are gathered up to this size before they reach
// the system; larger ones go straight through.
constexpr qsizetype gatherSize = 64 * 1024;

bool inProcFileSystem(const QString& path) {
    const QString folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    return folder == QLatin1String("/proc") || folder.startsWith(QLatin1String("/proc/"));
}

} // namespace

OutputFile::OutputFile(const QString& name) : name(name) {}

OutputFile::~OutputFile() {
    cancelWriting();
}

bool OutputFile::writesInPlace(const QString& name) {
    if (isStandardOutput(name))
        return true;
    const QFileInfo info(name);
    if (info.exists() && !info.isFile() && !info.isDir())
        return true;
    // A descriptor's link names the file it has open; replacing that file would cut it off
    // from the descriptor (and from a shell's `>>`).
    return inProcFileSystem(name) || (info.isSymLink() && inProcFileSystem(info.symLinkTarget()));
}

bool OutputFile::open(OpenMode mode) {
    cancelWriting();
    failed = false;
    pending.clear();
    // The system sees every write at once, so that its refusal is seen at once too.
    const OpenMode direct = WriteOnly | Unbuffered;
    if (isStandardOutput(name)) {
        std::fflush(stdout);
        auto file = std::make_unique<QFile>();
        const bool opened = file->open(fileno(stdout), direct, QFileDevice::DontCloseHandle);
        target = std::move(file);
        if (!opened)
            return fail(target->errorString());
    } else if (writesInPlace(name)) {
        // A regular file reached through a descriptor keeps what it holds (as a shell's `>>`
        // wants); a FIFO or a device has no end to append to.
        target = std::make_unique<QFile>(name);
        if (!target->open(QFileInfo(name).isFile() ? direct | Append : direct))
            return fail(target->errorString());
    } else {
        auto file = std::make_unique<QSaveFile>(name);
        file->setDirectWriteFallback(directWriteFallback);
        const bool opened = file->open(direct);
        replacement = file.get();
        target = std::move(file);
        if (!opened) {
            const QString reason = target->errorString();
            cancelWriting();
            return fail(reason);
        }
    }
    return QIODevice::open(WriteOnly | (mode & Text));
}

qint64 OutputFile::writeData(const char* data, qint64 size) {
    if (failed || !target)
        return -1;
    if (pending.size() + size > gatherSize && !writePending())
        return -1;
    if (size >= gatherSize)
        return writeOut(data, size) ? size : -1;
    pending.append(data, qsizetype(size));
    return size;
}

bool OutputFile::writePending() {
    const bool written = writeOut(pending.constData(), pending.size());
    pending.resize(0);
    return written;
}

bool OutputFile::writeOut(const char* data, qint64 size) {
    // A write that stops short (the disk filled, a size limit was reached) is retried for
    // the rest, which then fails with the system's reason.
    while (size > 0) {
        errno = 0;
        const qint64 written = target->write(data, size);
        if (written <= 0) {
            const int code = errno;
            if (target->error() != QFileDevice::NoError)
                return fail(target->errorString());
            return fail(code != 0 ? QString::fromLocal8Bit(std::strerror(code))
                                  : QStringLiteral("the data could not be written"));
        }
        data += written;
        size -= written;
    }
    return true;
}

bool OutputFile::commit() {
    if (!target) {
        if (!failed)
            fail(QStringLiteral("the file is not open"));
        return false;
    }
    if (failed || !writePending()) {
        const QString reason = errorString();
        cancelWriting();
        return fail(reason);
    }
    bool done = false;
    if (replacement) {
        done = replacement->commit();
    } else {
        target->close();
        done = target->error() == QFileDevice::NoError;
    }
    const QString reason = target->errorString();
    replacement = nullptr;
    target.reset();
    QIODevice::close();
    return done || fail(reason);
}

void OutputFile::cancelWriting() {
    if (replacement)
        replacement->cancelWriting();
    replacement = nullptr;
    target.reset();
    pending.clear();
    if (isOpen())
        QIODevice::close();
}

bool OutputFile::fail(const QString& reason) {
    failed = true;
    setErrorString(reason);
    return false;
}

} // namespace Tesserin::Base::Files
