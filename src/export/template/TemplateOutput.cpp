#include "TemplateOutput.h"

#include <QFileDevice>

#include <algorithm>
#include <cstring>

namespace Tesserin::Export::Template {

void TemplateOutput::flush() {
    if (!target || used == 0)
        return;
    // A short write (a full disk, a file size limit) is retried, so that the device's own
    // error text says why it refused the rest.
    const char* at = buffer.get();
    qsizetype left = used;
    used = 0;
    while (left > 0) {
        const qint64 written = target->write(at, left);
        if (written <= 0)
            throw OutputError(target->errorString());
        at += written;
        left -= written;
    }
    // A file device keeps small writes in a buffer of its own whose failure nothing else
    // reports (closing or committing the file does not), so it is emptied here.
    if (auto* file = qobject_cast<QFileDevice*>(target); file && !file->flush())
        throw OutputError(file->errorString());
}

void TemplateOutput::makeRoom(qsizetype bytes) {
    if (target) {
        flush();
        if (bytes <= capacity)
            return;
    }
    const qsizetype wanted = std::max({used + bytes, 2 * capacity, target ? sliceSize : 4096});
    std::unique_ptr<char[]> larger(new char[size_t(wanted)]);
    if (used > 0)
        std::memcpy(larger.get(), buffer.get(), size_t(used));
    buffer = std::move(larger);
    capacity = wanted;
}

} // namespace Tesserin::Export::Template
