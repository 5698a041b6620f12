#pragma once
// One picture a seed, on all cores: each seed is built and rendered by a tesserin-cli process
// of its own, so the process-wide random generator gives every seed its usual structure.

#include "PictureRender.h"

namespace Tesserin::Cli {

// Runs the seeds of `job` and returns the worst exit status. After a failure no further seed
// is started.
int renderSeedRange(const PictureJob& job);

} // namespace Tesserin::Cli
