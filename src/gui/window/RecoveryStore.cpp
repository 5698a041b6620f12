#include "RecoveryStore.h"

#include "base/files/OutputFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

namespace Tesserin::Gui {

namespace {

const char* const recoverySuffix = ".recovery";
// A recovery file larger than this is not a script session: it is not read into memory.
constexpr qint64 largestRecovery = qint64(1) << 30;

QString lockNameOf(const QString& recoveryPath) {
    return recoveryPath + ".lock";
}

// A lock held for as long as its owner runs, however long that is: only a dead owner's
// lock is stale.
std::unique_ptr<QLockFile> makeLock(const QString& recoveryPath) {
    auto lock = std::make_unique<QLockFile>(lockNameOf(recoveryPath));
    lock->setStaleLockTime(0);
    return lock;
}

std::optional<Session> readSession(const QString& path) {
    QFile file(path);
    if (!file.open(QFile::ReadOnly) || file.size() > largestRecovery)
        return std::nullopt;
    return Session::fromJson(file.readAll());
}

// A window killed while nothing was unsaved leaves its lock and no recovery file; without
// this, such locks would gather in the data folder for ever. A lock that is still held
// belongs to a running window, which may write its recovery file at any moment: it stays.
void removeLocksLeftAlone(const QDir& recovery) {
    const QStringList locks = recovery.entryList({QStringLiteral("*") + lockNameOf(recoverySuffix)},
                                                 QDir::Files | QDir::Hidden);
    for (const QString& name : locks) {
        const QString lockPath = recovery.filePath(name);
        const QString recoveryPath = lockPath.chopped(lockNameOf(QString()).size());
        if (QFileInfo::exists(recoveryPath))
            continue;
        // Taken, it is unlocked (and so removed) when the lock goes out of scope.
        makeLock(recoveryPath)->tryLock(0);
    }
}

} // namespace

QString RecoveryStore::folder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath("recovery");
}

RecoveryStore::RecoveryStore()
    : path(QDir(folder()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                   recoverySuffix)),
      lock(lockNameOf(path)) {
    QDir().mkpath(folder());
    lock.setStaleLockTime(0);
    // A fresh name: no one else holds it. Without the lock (a read-only data folder) the
    // file is still written; another start could then offer it while this window runs.
    lock.tryLock(0);
}

RecoveryStore::~RecoveryStore() {
    remove();
}

bool RecoveryStore::keep(const Session& session, QString& error) {
    if (!session.holdsUnsavedWork()) {
        remove();
        return true;
    }
    const QByteArray json = session.toJson();
    const QByteArray digest = QCryptographicHash::hash(json, QCryptographicHash::Sha1);
    if (digest == written)
        return true;
    QDir().mkpath(folder());
    Base::Files::OutputFile file(path);
    if (!file.open() || file.write(json) != json.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    written = digest;
    return true;
}

void RecoveryStore::remove() {
    if (!written.isEmpty() || QFileInfo::exists(path))
        QFile::remove(path);
    written.clear();
}

std::vector<LeftRecovery> RecoveryStore::claimLeftFiles(QStringList& unreadable) {
    std::vector<LeftRecovery> left;
    const QDir recovery(folder());
    removeLocksLeftAlone(recovery);
    const QStringList names =
        recovery.entryList({QStringLiteral("*") + recoverySuffix}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString path = recovery.filePath(name);
        std::unique_ptr<QLockFile> lock = makeLock(path);
        // Held: its window still runs, here or in another program.
        if (!lock->tryLock(0))
            continue;
        std::optional<Session> session = readSession(path);
        if (!session) {
            QFile::remove(path + ".unreadable");
            QFile::rename(path, path + ".unreadable");
            unreadable << path + ".unreadable";
            continue;
        }
        left.push_back(LeftRecovery{path, std::move(lock), std::move(*session)});
    }
    return left;
}

void RecoveryStore::release(LeftRecovery& left) {
    QFile::remove(left.path);
    left.lock.reset();
}

} // namespace Tesserin::Gui
