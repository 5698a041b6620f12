/*
 * Finds resource folders by trying relative paths in order, and logs a warning when none exists.
 */
#include "FolderLookup.h"

#include "core/logging/Logging.h"

#include <QFile>

namespace Tesserin::GUI {

QString locateFolder(const QStringList& candidates) {
    for (const QString& candidate : candidates) {
        // The first hit wins, so a folder in the working directory goes before one two levels up.
        if (QFile::exists(candidate))
            return candidate;
    }
    QuorvaneCore::Logging::logWarning("Could not locate directory in: " + candidates.join(",") +
                                      ".");
    return FolderNotFound;
}

QString examplesFolder() {
    return locateFolder({"Examples", "../../Examples"});
}

QString miscFolder() {
    return locateFolder({"Misc", "../../Misc"});
}

} // namespace Tesserin::GUI
