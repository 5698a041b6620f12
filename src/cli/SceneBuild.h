#pragma once
// The script built into a retained scene through the one build entry, with its errors
// reported on the command line. Pictures and mesh files both start here.

#include "scene/Scene.h"

#include <QString>

namespace Tesserin::Cli {

// Builds with the generator seeded from `seed`: parses, resolves and (unless `checkOnly`, which
// checks the set commands instead) builds `text` into `scene`. Returns 0, or the exit status
// after printing the error.
int buildScene(const QString& scriptName, const QString& text, int seed, bool checkOnly,
               Scene::Scene& scene);

} // namespace Tesserin::Cli
