#pragma once
// Checks the set commands of a script without building it: every command name and value is
// tried as the builder would run it, so that "tesserin-cli --check" reports what a build
// would fail on.

namespace Tesserin::Engine {

class RuleCollection;

// Throws the Exception of the first bad set command in script order, with its position;
// returns when every set command would run.
void checkSetCommands(const RuleCollection& rules);

} // namespace Tesserin::Engine
