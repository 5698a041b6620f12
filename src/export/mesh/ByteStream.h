#pragma once
// ByteStream: buffered writing of binary or text output to a device, optionally as base64,
// so that the writers can emit small values one at a time without a copy of the whole file.

#include "base/math/Float3.h"

#include <QIODevice>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Tesserin::Export::Mesh {

using Tesserin::Base::Math::Float3;

// The binary formats are little-endian; values are copied as the machine holds them.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the binary writers assume a little-endian host");

class ByteStream {
public:
    enum class Encoding { Raw, Base64 };

    explicit ByteStream(QIODevice& device, Encoding encoding = Encoding::Raw);
    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;

    void write(const void* data, std::size_t size) {
        if (used + size > buffer.size()) {
            writePieces(static_cast<const char*>(data), size);
            return;
        }
        std::memcpy(buffer.data() + used, data, size);
        used += size;
    }
    template <typename T> void put(const T& value) { write(&value, sizeof value); }
    void putFloat3(const Float3& v) {
        const float xyz[3] = {v.x, v.y, v.z};
        write(xyz, sizeof xyz);
    }
    void text(const char* s) { write(s, std::strlen(s)); }
    void text(const QByteArray& s) { write(s.constData(), std::size_t(s.size())); }
    // The shortest decimal text that reads back as the same float.
    void number(float v) {
        char digits[32];
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, v);
        write(digits, std::size_t(r.ptr - digits));
    }
    void number(std::uint64_t v) {
        char digits[24];
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, v);
        write(digits, std::size_t(r.ptr - digits));
    }

    // Writes what is buffered (and the base64 padding); false if any write failed.
    bool finish();
    bool failed() const { return writeFailed; }

private:
    void flush(bool last);
    // A write that does not fit what is left of the buffer, however large.
    void writePieces(const char* data, std::size_t size);

    QIODevice& device;
    Encoding encoding;
    std::vector<char> buffer;
    std::size_t used = 0;
    bool writeFailed = false;
};

} // namespace Tesserin::Export::Mesh
