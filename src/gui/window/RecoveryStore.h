#pragma once
// RecoveryStore: a window's recovery file. Every few seconds the window hands it its tabs;
// while one of them holds unsaved work they are written, atomically, to a file of this window
// alone in the user's data folder, and the file is removed once nothing is unsaved and when
// the window closes. A lock beside the file, held while the window lives, tells other windows
// and programs that the file is not left over: only the files of windows that ended without
// closing (a crash, a kill, a power loss) are offered back at the next start.

#include "SessionStore.h"

#include <QByteArray>
#include <QLockFile>
#include <QString>

#include <memory>
#include <vector>

namespace Tesserin::Gui {

// A recovery file left by a window that did not close, claimed by this process until it is
// let go: its lock is held, so that no other start offers it too.
struct LeftRecovery {
    QString path;
    std::unique_ptr<QLockFile> lock;
    Session session;
};

class RecoveryStore {
public:
    // Claims this window's file name and lock in the recovery folder.
    RecoveryStore();
    // Removes the file: the window closed.
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    // The folder of the recovery files, in the user's data location.
    static QString folder();
    const QString& fileName() const { return path; }

    // Writes the tabs when they hold unsaved work and differ from the last write, removes the
    // file when they hold none. False with `error` when the file could not be written.
    bool keep(const Session& session, QString& error);
    void remove();

    // The files of windows that ended without closing. A file that cannot be read is renamed
    // with ".unreadable" added, kept for the user, and named in `unreadable`.
    static std::vector<LeftRecovery> claimLeftFiles(QStringList& unreadable);
    // Deletes a claimed file and its lock: its tabs were restored or discarded.
    static void release(LeftRecovery& left);

private:
    QString path;
    QLockFile lock;
    // A digest of the last text written; empty while there is no file.
    QByteArray written;
};

} // namespace Tesserin::Gui
