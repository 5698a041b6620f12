#include "FolderLookup.h"

#include "base/logging/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

// The installed data folder as seen from the installed executable's folder.
#ifndef TESSERIN_DATA_FROM_BINDIR
#define TESSERIN_DATA_FROM_BINDIR "../share/tesserin"
#endif

namespace Tesserin::Gui {

QString locateFolder(const QStringList& candidates) {
    for (const QString& candidate : candidates) {
        if (QFile::exists(candidate))
            return candidate;
    }
    Tesserin::Base::Logging::logWarning("Could not locate directory in: " + candidates.join(",") +
                                        ".");
    return FolderNotFound;
}

// Started from a desktop menu, the working directory is the home folder: after the two given
// candidates, look beside the executable and in the installed data folder. The warning names
// the given candidates only.
static QString locateDataFolder(const QString& name) {
    const QStringList given = {name, "../../" + name};
    if (!QFile::exists(given[0]) && !QFile::exists(given[1]) && QCoreApplication::instance()) {
        const QString programDir = QCoreApplication::applicationDirPath();
        const QStringList installed = {
            programDir + "/" + name,
            QDir::cleanPath(programDir + "/" TESSERIN_DATA_FROM_BINDIR "/" + name)};
        for (const QString& candidate : installed)
            if (QFile::exists(candidate))
                return candidate;
    }
    return locateFolder(given);
}

QString examplesFolder() {
    return locateDataFolder("Examples");
}

QString miscFolder() {
    return locateDataFolder("Misc");
}

} // namespace Tesserin::Gui
