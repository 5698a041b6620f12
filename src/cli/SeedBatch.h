#pragma once
// One picture a seed, on all cores: the script is parsed once, then worker processes (forked
// from the parsed rules) each make their own offscreen OpenGL context and build, draw and
// write seeds until none is left, each seed with its own random generator. The calling
// process makes no context when there are several workers. Unless --jobs says how many,
// the first worker's first build tells how many may draw beside each other in memory.

#include "PictureRender.h"

namespace Tesserin::Engine {
class RuleCollection;
}
namespace Tesserin::Cli {

// Runs the seeds of `job`, each built from the parsed and resolved `rules` (read only, shared by
// the threads), and returns the worst exit status.
// After a failure no further seed is started. The log stays silent meanwhile, as for one
// quiet run a seed; errors are told as they happen.
int renderSeedRange(const PictureJob& job, const Engine::RuleCollection& rules);

} // namespace Tesserin::Cli
