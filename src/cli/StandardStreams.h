#pragma once
// The standard descriptors as the program found them. A closed one is taken by the next
// file opened (Qt's own event descriptor, a temporary file, an output file), so reading or
// writing it would reach that file instead: they are looked at once at start-up, before Qt
// opens anything, and a closed one is held by /dev/null from then on.

namespace Tesserin::Cli::StandardStreams {

// Records which of standard input, output and error are closed and fills their numbers:
// input with /dev/null, so that it reads nothing, output with /dev/null opened for reading,
// so that every write to it fails, and error with /dev/null, which takes the messages.
// Call first thing in main.
void holdClosedDescriptors();

bool inputClosed();

} // namespace Tesserin::Cli::StandardStreams
