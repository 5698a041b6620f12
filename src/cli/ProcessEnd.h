#pragma once
// The end of a run that has written everything it was asked to.

namespace Tesserin::Cli {

// Ends the process with `status` at once: standard output and error are flushed, and what
// the run loaded is left for the system to take back whole. The OpenGL driver frees a
// context that drew a large scene piece by piece (its buffers, compiled shaders and
// threads: some 40 ms after a million boxes on a software renderer, more than encoding the
// picture), which nobody waits for once the pictures are written. Only for runs whose
// outputs are all written and closed.
[[noreturn]] void endProcess(int status);

} // namespace Tesserin::Cli
