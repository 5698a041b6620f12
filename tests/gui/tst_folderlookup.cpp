// The lookup of the run-time data folders relative to the working directory.

#include "gui/window/FolderLookup.h"

#include "../support/LogRecorder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Tesserin::Gui;

class TestFolderLookup : public QObject {
    Q_OBJECT
private slots:
    // The tests change the process-wide working directory, so the old one is kept here and cleanup
    // goes back to it before the next init replaces and deletes the temporary folder.
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        previous = QDir::currentPath();
    }
    void cleanup() { QDir::setCurrent(previous); }

    void firstExistingCandidateUnchanged() {
        QDir(dir->path()).mkpath("Examples");
        QDir(dir->path()).mkpath("Misc");
        QVERIFY(QDir::setCurrent(dir->path()));
        LogRecorder log;
        // The candidate comes back relative, exactly as it is written in the list, and finding it
        // logs nothing.
        QCOMPARE(examplesFolder(), QString("Examples"));
        QCOMPARE(miscFolder(), QString("Misc"));
        QVERIFY(log.lines.isEmpty());
    }

    void foundTwoLevelsUp() {
        QDir(dir->path()).mkpath("Examples");
        QDir(dir->path()).mkpath("Misc");
        QDir(dir->path()).mkpath("build/bin");
        // From build/bin the plain name does not exist, so the second candidate, two levels up, is
        // taken.
        QVERIFY(QDir::setCurrent(dir->filePath("build/bin")));
        QCOMPARE(examplesFolder(), QString("../../Examples"));
        QCOMPARE(miscFolder(), QString("../../Misc"));
    }

    // Every call looks again and warns again.
    void missingGivesNotFoundAndWarnsEachTime() {
        QVERIFY(QDir::setCurrent(dir->path()));
        LogRecorder log;
        QCOMPARE(miscFolder(), QString("[not found]"));
        QCOMPARE(miscFolder(), QString("[not found]"));
        // Two failed calls give two warnings, each with the candidates tried, joined by commas
        // without spaces.
        QCOMPARE(log.count("Could not locate directory in: Misc,../../Misc."), 2);
        QCOMPARE(locateFolder({"a", "b", "c"}), QString("[not found]"));
        QVERIFY(log.contains("Could not locate directory in: a,b,c."));
    }

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString previous;
};

QTEST_GUILESS_MAIN(TestFolderLookup)
#include "tst_folderlookup.moc"
