#pragma once
// One picture a seed, on all cores: the script is parsed once, each seed is built on a
// thread of its own with its own random generator, and the pictures are drawn one after the
// other through the caller's offscreen view, on the calling thread, which owns its context.

#include "PictureRender.h"

namespace Tesserin::Engine {
class RuleCollection;
}
namespace Tesserin::Gl::Offscreen {
class OffscreenView;
}

namespace Tesserin::Cli {

// Runs the seeds of `job`, each built from the parsed and resolved `rules` (read only, shared by
// the threads), drawing through `renderer`, and returns the worst exit status.
// After a failure no further seed is started. The log stays silent meanwhile, as for one
// quiet run a seed; errors are told as they happen.
int renderSeedRange(const PictureJob& job, const Engine::RuleCollection& rules,
                    Gl::Offscreen::OffscreenView& renderer);

} // namespace Tesserin::Cli
