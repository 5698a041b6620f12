// The output file every writer uses: a regular file replaced only by a complete, checked
// write; a refused write (a full disk, a size limit) reported with the system's reason and the
// old file kept; FIFOs, devices and descriptors written into, never replaced.

#include "base/files/OutputFile.h"

#include "../support/FifoAndDeviceNodes.h"
#include "../support/FileSizeLimit.h"
#include "../support/FixtureFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

using Tesserin::Base::Files::OutputFile;

namespace {

// A file that cannot be opened gives a marker, not an empty array, so that it cannot pass for an
// empty file.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The text is built from the error number, so the comparison holds in whatever language the system
// reports its errors.
QString systemReason(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

class TestOutputFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    // QDir::System adds FIFOs and device nodes, which QDir::Files alone leaves out; init() needs
    // them to clear the folder completely.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::System); }

private slots:
    // Qt Test calls this before each case and each data row, so the file lists compared below hold
    // nothing from an earlier one.
    void init() {
        QVERIFY(dir.isValid());
        for (const QString& name : files())
            QVERIFY(QFile::remove(path(name)));
    }

    void replacesTheFileOnlyOnCommit() {
        const QString target = writeFixture(path("out.txt"), "old");
        {
            OutputFile file(target);
            QVERIFY(file.open());
            QCOMPARE(file.write("new text"), 8);
            // The target still has its old content after the write; the new text takes its name
            // only with commit().
            QCOMPARE(readBytes(target), "old");
            QVERIFY(file.commit());
        }
        QCOMPARE(readBytes(target), "new text");
        {
            // This one is destroyed without commit(), so its text must vanish and the target stay
            // as the first block left it.
            OutputFile dropped(target);
            QVERIFY(dropped.open());
            QCOMPARE(dropped.write("never"), 5);
        }
        QCOMPARE(readBytes(target), "new text");
        QCOMPARE(files(), QStringList{"out.txt"});
    }

    void refusedWriteKeepsTheOldFile_data() {
        QTest::addColumn<int>("pieces");
        QTest::addColumn<int>("pieceSize");
        QTest::addColumn<int>("limit");
        // Every row writes more than its limit allows: 10 bytes against 4, 200000 against 4096,
        // and 4 MiB against 64 KiB. The sizes differ so that the refusal can show in a write or
        // only at the commit.
        QTest::newRow("one small write") << 1 << 10 << 4;
        QTest::newRow("many small writes") << 2000 << 100 << 4096;
        QTest::newRow("one large write") << 1 << 4 * 1024 * 1024 << 65536;
    }
    void refusedWriteKeepsTheOldFile() {
        QFETCH(int, pieces);
        QFETCH(int, pieceSize);
        QFETCH(int, limit);
        const QString target = writeFixture(path("kept.bin"), "old");
        const QByteArray piece(pieceSize, 'x');
        bool written = true;
        bool committed = true;
        QString reason;
        {
            // Confined to this block, so that the limit covers the writing and not the checks
            // after it.
            const FileSizeLimit sizeLimit{rlim_t(limit)};
            OutputFile file(target);
            QVERIFY(file.open());
            // Stops at the first short write. commit() is called even then and must fail, whether
            // the refusal came earlier or only now.
            for (int i = 0; i < pieces && written; ++i)
                written = file.write(piece) == piece.size();
            committed = file.commit();
            reason = file.errorString();
        }
        QVERIFY(!committed);
        QCOMPARE(reason, systemReason(EFBIG));
        QCOMPARE(readBytes(target), "old");
        QCOMPARE(files(), QStringList{"kept.bin"});
    }

    void writesIntoFifosAndDevices() {
        const QString fifo = path("out.fifo");
        QVERIFY(makeFifo(fifo));
        QVERIFY(OutputFile::writesInPlace(fifo));
        bool committed = false;
        {
            OutputFile file(fifo);
            // The reader is there first, so that opening for writing does not wait.
            const QByteArray got = drainFifo(fifo, [&] {
                // The callback can be called repeatedly, so the two flags keep a finished transfer
                // from starting again. A failed open leaves both unset and is tried anew at the
                // next call. The text is 16 bytes long.
                if (!file.isOpen() && !committed)
                    committed =
                        file.open() && file.write("through the pipe") == 16 && file.commit();
                return true;
            });
            QCOMPARE(got, "through the pipe");
        }
        QVERIFY(committed);
        // Renaming a finished file over the FIFO would have left a regular file here.
        QCOMPARE(fileType(fifo), mode_t(S_IFIFO));

        // On Linux, character device 1, 3 is the null device and 1, 7 the full one, which refuses
        // every write for lack of space. Creating nodes usually needs privileges, hence the skip.
        if (!makeCharDevice(path("null"), 1, 3) || !makeCharDevice(path("full"), 1, 7))
            QSKIP("this process may not make device nodes; the FIFO was checked");
        OutputFile null(path("null"));
        QVERIFY(null.open() && null.write("gone") == 4 && null.commit());
        QCOMPARE(fileType(path("null")), mode_t(S_IFCHR));
        OutputFile full(path("full"));
        QVERIFY(full.open());
        // The result is not checked because a buffered write may be accepted; the refusal must
        // have surfaced by the time commit() returns.
        full.write("no room");
        QVERIFY(!full.commit());
        QCOMPARE(full.errorString(), systemReason(ENOSPC));
        QCOMPARE(fileType(path("full")), mode_t(S_IFCHR));
    }

    void whatIsWrittenInPlace_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("standard output") << "-" << true;
        QTest::newRow("/dev/stdout") << "/dev/stdout" << true;
        QTest::newRow("a descriptor in /proc") << "/proc/self/fd/2" << true;
        QTest::newRow("a descriptor in /dev/fd") << "/dev/fd/1" << true;
        QTest::newRow("a regular file") << "regular" << false;
        QTest::newRow("a new file") << "new" << false;
        QTest::newRow("a file named like an option") << "./-" << false;
    }
    void whatIsWrittenInPlace() {
        QFETCH(QString, name);
        QFETCH(bool, inPlace);
        writeFixture(path("regular"), "x");
        // Absolute names and the bare "-" go in unchanged, and the rest are placed in the test
        // folder. So "./-" becomes a path to a file and no longer means standard output.
        QCOMPARE(OutputFile::writesInPlace(name.startsWith('/') || name == "-" ? name : path(name)),
                 inPlace);
    }

    // A file reached through a descriptor is added to, as a shell's `>>` asks, not replaced.
    void descriptorsFileIsAddedTo() {
        const QString target = writeFixture(path("log.txt"), "first\n");
        QFile log(target);
        QVERIFY(log.open(QIODevice::Append));
        // The log stays open throughout, because the path under /proc leads to the file only while
        // that descriptor exists.
        OutputFile file(QStringLiteral("/proc/self/fd/%1").arg(log.handle()));
        QVERIFY(file.open());
        QCOMPARE(file.write("second\n"), 7);
        QVERIFY(file.commit());
        QCOMPARE(readBytes(target), "first\nsecond\n");
        QCOMPARE(files(), QStringList{"log.txt"});
    }
};

QTEST_APPLESS_MAIN(TestOutputFile)
#include "tst_outputfile.moc"
