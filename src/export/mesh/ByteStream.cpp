#include "ByteStream.h"

#include <QByteArray>

#include <algorithm>

namespace Tesserin::Export::Mesh {

namespace {

// A multiple of three, so that base64 is encoded in whole groups until the last flush.
constexpr std::size_t bufferSize = 3 * 256 * 1024;

} // namespace

ByteStream::ByteStream(QIODevice& device, Encoding encoding)
    : device(device), encoding(encoding), buffer(bufferSize) {}

void ByteStream::flush(bool last) {
    std::size_t ready = used;
    if (encoding == Encoding::Base64 && !last)
        ready -= ready % 3;
    if (ready > 0 && !writeFailed) {
        if (encoding == Encoding::Base64) {
            const QByteArray encoded =
                QByteArray::fromRawData(buffer.data(), qsizetype(ready)).toBase64();
            writeFailed = device.write(encoded) != encoded.size();
        } else {
            writeFailed = device.write(buffer.data(), qint64(ready)) != qint64(ready);
        }
    }
    std::memmove(buffer.data(), buffer.data() + ready, used - ready);
    used -= ready;
}

void ByteStream::writePieces(const char* data, std::size_t size) {
    flush(false);
    while (size > 0) {
        // A full buffer is a multiple of three bytes, so base64 flushes all of it.
        if (used == buffer.size())
            flush(false);
        const std::size_t piece = std::min(size, buffer.size() - used);
        std::memcpy(buffer.data() + used, data, piece);
        used += piece;
        data += piece;
        size -= piece;
    }
}

bool ByteStream::finish() {
    flush(true);
    return !writeFailed;
}

} // namespace Tesserin::Export::Mesh
