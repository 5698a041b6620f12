#include "PackedLoop.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace Tesserin::Engine {

namespace {

constexpr size_t floatSize = sizeof(float);

bool sameBits(float a, float b) {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::memcpy(&x, &a, floatSize);
    std::memcpy(&y, &b, floatSize);
    return x == y;
}

// Whether matrix entry `index` holds the identity's number, bit for bit.
bool identityAt(const Tesserin::Base::Math::Float4x4& m, int index) {
    static const Tesserin::Base::Math::Float4x4 identity;
    return sameBits(m[index], identity[index]);
}

// The entries of an affine matrix that are kept: all but the bottom row.
constexpr int affineEntries[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
constexpr int moveEntries[3] = {12, 13, 14};

} // namespace

size_t PackedLoop::sizeOf(Frame frame, Colour colour) {
    size_t numbers = 0;
    switch (frame) {
    case Frame::Unchanged:
        break;
    case Frame::Move:
        numbers = 3;
        break;
    case Frame::Affine:
        numbers = 12;
        break;
    case Frame::Full:
        numbers = 16;
        break;
    }
    if (colour != Colour::Unchanged)
        numbers += 4;
    return sizeof(PackedLoop) + numbers * floatSize;
}

size_t PackedLoop::size() const {
    return sizeOf(frame, colour);
}

const float* PackedLoop::numbers() const {
    return reinterpret_cast<const float*>(reinterpret_cast<const std::byte*>(this) +
                                          sizeof(PackedLoop));
}

PackedLoop::Frame PackedLoop::frameOf(const Tesserin::Base::Math::Float4x4& m) {
    bool unchanged = true;
    bool move = true;
    bool affine = true;
    for (int i = 0; i < 16; ++i) {
        if (identityAt(m, i))
            continue;
        unchanged = false;
        move = move && i >= 12 && i <= 14; // the translation column
        affine = affine && i % 4 != 3;     // not the bottom row
    }
    if (unchanged)
        return Frame::Unchanged;
    if (move)
        return Frame::Move;
    return affine ? Frame::Affine : Frame::Full;
}

PackedLoop::Colour PackedLoop::colourOf(const Transformation& t) {
    if (t.absoluteColor)
        return Colour::Absolute;
    const Transformation unchanged;
    const bool same = sameBits(t.deltaHue, unchanged.deltaHue) &&
                      sameBits(t.scaleSaturation, unchanged.scaleSaturation) &&
                      sameBits(t.scaleBrightness, unchanged.scaleBrightness) &&
                      sameBits(t.scaleAlpha, unchanged.scaleAlpha);
    return same ? Colour::Unchanged : Colour::Relative;
}

PackedLoop* PackedLoop::packInto(std::byte* at, const TransformationLoop& loop) {
    const Transformation& t = loop.transformation;
    const Tesserin::Base::Math::Float4x4& m = t.matrix;
    const Frame frame = frameOf(m);
    const Colour colour = colourOf(t);

    auto* packed = new (at) PackedLoop;
    packed->loopCount = loop.count;
    packed->frame = frame;
    packed->colour = colour;
    std::byte* out = at + sizeof(PackedLoop);
    auto put = [&](float value) {
        std::memcpy(out, &value, floatSize);
        out += floatSize;
    };
    switch (frame) {
    case Frame::Unchanged:
        break;
    case Frame::Move:
        for (int i : moveEntries)
            put(m[i]);
        break;
    case Frame::Affine:
        for (int i : affineEntries)
            put(m[i]);
        break;
    case Frame::Full:
        for (int i = 0; i < 16; ++i)
            put(m[i]);
        break;
    }
    if (colour != Colour::Unchanged) {
        put(t.deltaHue);
        put(t.scaleSaturation);
        put(t.scaleBrightness);
        put(t.scaleAlpha);
    }
    return packed;
}

Transformation PackedLoop::transformation() const {
    Transformation t;
    const std::byte* in = reinterpret_cast<const std::byte*>(numbers());
    auto take = [&](float& value) {
        std::memcpy(&value, in, floatSize);
        in += floatSize;
    };
    Tesserin::Base::Math::Float4x4& m = t.matrix;
    switch (frame) {
    case Frame::Unchanged:
        break;
    case Frame::Move:
        for (int i : moveEntries)
            take(m[i]);
        break;
    case Frame::Affine:
        for (int i : affineEntries)
            take(m[i]);
        break;
    case Frame::Full:
        for (int i = 0; i < 16; ++i)
            take(m[i]);
        break;
    }
    if (colour != Colour::Unchanged) {
        take(t.deltaHue);
        take(t.scaleSaturation);
        take(t.scaleBrightness);
        take(t.scaleAlpha);
        t.absoluteColor = colour == Colour::Absolute;
    }
    return t;
}

bool PackedLoop::identicalTo(const PackedLoop& other) const {
    const size_t bytes = size();
    return bytes == other.size() && std::memcmp(this, &other, bytes) == 0;
}

const PackedLoop* PackedLoop::keep(ModelArena& arena) const {
    const size_t bytes = size();
    void* at = arena.allocate(bytes, alignof(PackedLoop));
    std::memcpy(at, this, bytes);
    return static_cast<const PackedLoop*>(at);
}

const PackedLoop* PackedLoop::pack(ModelArena& arena, const TransformationLoop& loop) {
    return Buffer(loop).loop().keep(arena);
}

PackedLoop::Buffer::Buffer(const TransformationLoop& loop) {
    packInto(bytes, loop);
}

const PackedLoop& PackedLoop::Buffer::loop() const {
    return *std::launder(reinterpret_cast<const PackedLoop*>(bytes));
}

} // namespace Tesserin::Engine
