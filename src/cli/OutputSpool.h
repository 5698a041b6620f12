#pragma once
// A template export to standard output waits in a temporary file, in the folder TMPDIR
// names, until the build has succeeded.

#include <QString>

namespace Tesserin::Cli {

// The error line for a spool file that cannot be made, written or read back: the folder it
// is in and why it failed, so that the user can point TMPDIR elsewhere.
QString spoolErrorLine(const QString& reason);

} // namespace Tesserin::Cli
