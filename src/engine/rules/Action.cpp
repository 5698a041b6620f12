/*
 * Gives actions that call nothing one shared static name to refer to.
 */
#include "Action.h"

namespace Tesserin::Engine {

const QString& Action::noName() {
    static const QString none;
    return none;
}

} // namespace Tesserin::Engine
