#pragma once
// The run-time data folders "Examples" and "Misc", found relative to the working directory.

#include <QString>
#include <QStringList>

namespace Tesserin::Gui {

// The result when no candidate exists; later code treats it as a folder that is not there.
inline const char* const FolderNotFound = "[not found]";

// The first candidate that exists, unchanged (a relative one stays relative). When none
// does, logs a warning naming them all and returns FolderNotFound. Nothing is cached.
QString locateFolder(const QStringList& candidates);
QString examplesFolder();
QString miscFolder();

} // namespace Tesserin::Gui
