#pragma once
// The command-line builder: the window's template export pipeline (seed, renderer, parse,
// resolve, build) without a window, for batch work and tests. Reads one script file or
// standard input and writes the filled template, or the object count, to a file or to
// standard output.

#include <QStringList>

namespace Tesserin::Cli {

enum ExitStatus : int {
    Success = 0,
    BuildFailed = 1, // the script or the template failed
    UsageError = 2,  // bad options, or a file that cannot be read or written
};

// Runs the whole command for `arguments` (program name first) and returns the exit status.
// Never leaves a partial or empty output file behind: output is committed only after a
// successful build.
int runCommandLine(const QStringList& arguments);

} // namespace Tesserin::Cli
