#pragma once
// OutputFile: the one way the program writes a file. A regular file is written beside its
// place and put there only once it is complete, so that a failed write keeps the old file;
// anything else (a FIFO, a device, standard output given as "-") is written straight into,
// never replaced. Every write is checked and a short write is retried, so that a full disk
// or a file size limit fails with the system's reason instead of passing for success.

#include <QIODevice>
#include <QString>

#include <memory>

class QFileDevice;
class QSaveFile;

namespace Tesserin::Base::Files {

class OutputFile : public QIODevice {
public:
    // `name` is a path, or "-" for standard output.
    explicit OutputFile(const QString& name);
    // Without a successful commit() a regular file is left as it was.
    ~OutputFile() override;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The name for standard output.
    static bool isStandardOutput(const QString& name) { return name == QLatin1String("-"); }
    // Whether `name` is written into directly rather than replaced: standard output, an
    // existing file that is not a regular file or a folder, or one of this process's own
    // descriptors reached through /dev/stdout, /dev/fd or /proc.
    static bool writesInPlace(const QString& name);

    // For a file the user may write to in a folder they may not: write a regular file in place
    // (not atomically) when no temporary file can be made beside it. Call before open().
    void setDirectWriteFallback(bool enabled) { directWriteFallback = enabled; }

    // Opens for writing (`mode` may add Text); an existing regular file is not touched yet.
    // False with errorString().
    bool open(OpenMode mode = WriteOnly) override;
    // Writes what is still held, checks that all of it arrived and puts a regular file in
    // place. False with errorString(); the old file is then kept.
    bool commit();
    // Drops what was written to a regular file; the old one stays.
    void cancelWriting();

    const QString& fileName() const { return name; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool writeOut(const char* data, qint64 size);
    bool writePending();
    bool fail(const QString& reason);

    QString name;
    std::unique_ptr<QFileDevice> target;
    QSaveFile* replacement = nullptr; // `target` when a regular file is replaced
    QByteArray pending;
    bool failed = false;
    bool directWriteFallback = false;
};

} // namespace Tesserin::Base::Files
