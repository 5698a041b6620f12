// A build without Embree: the path tracer is refused with the reason.

#include "FinalPicture.h"

namespace Tesserin::Trace {

bool available() {
    return false;
}

QString unavailableReason() {
    return QStringLiteral("this build has no path tracer: it was built without Embree 3 and "
                          "TBB (TESSERIN_TRACE; Debian: libembree-dev libtbb-dev)");
}

std::unique_ptr<FinalPicture> FinalPicture::create(const Scene::Scene&, const TraceSettings&,
                                                   QString& error) {
    error = unavailableReason();
    return nullptr;
}

} // namespace Tesserin::Trace
