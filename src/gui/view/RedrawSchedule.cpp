/*
 * Keeps the count of owed repaints: due() answers without serving a request, and paintStarted()
 * takes one off.
 */
#include "RedrawSchedule.h"

namespace Tesserin::Gui {

bool RedrawSchedule::takeFirstTick() {
    const bool first = firstTick;
    firstTick = false;
    return first;
}

bool RedrawSchedule::due(const Frame& current, bool preview) {
    if (preview != previewShown)
        return true;
    if (pending == 0)
        return false;
    if (!preview && lastFullFrame && *lastFullFrame == current) {
        pending = 0;
        return false;
    }
    return true;
}

void RedrawSchedule::paintStarted() {
    // A paint nobody requested leaves the count at 0.
    if (pending > 0)
        --pending;
}

} // namespace Tesserin::Gui
