/*
 * Turns a transformation loop into an eight-byte header followed directly by the floats its
 * transformation needs, and rebuilds the transformation from them. pack classifies the matrix and
 * the colour change, asks the arena for exactly the bytes that pair takes and has packInto write
 * them; transformation reads them back in the same order. Writing, reading and sizing take their
 * matrix entries from entriesOf, so the two header tags alone fix the layout.
 */
#include "PackedLoop.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace Tesserin::Engine {

namespace {

constexpr size_t floatSize = sizeof(float);

bool sameBits(float a, float b) {
    return TransformationLoop::bits(a) == TransformationLoop::bits(b);
}

// The entries of the matrix each frame keeps: none, the move column, all but the bottom row
// of an affine matrix, all.
constexpr int moveEntries[] = {12, 13, 14};
constexpr int affineEntries[] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
constexpr int allEntries[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

} // namespace

const int* PackedLoop::entriesOf(Frame frame, int& count) {
    switch (frame) {
    case Frame::Move:
        count = 3;
        return moveEntries;
    case Frame::Affine:
        count = 12;
        return affineEntries;
    case Frame::Full:
        count = 16;
        return allEntries;
    case Frame::Unchanged:
        break;
    }
    // With a count of 0 the callers' loops never read the table, so it does not matter which one
    // is returned.
    count = 0;
    return allEntries;
}

// Affine with a colour change takes 8 + (12 + 4) * 4 = 72 bytes; with both tags Unchanged only the
// 8 of the header remain.
size_t PackedLoop::sizeOf(Frame frame, Colour colour) {
    int entries = 0;
    entriesOf(frame, entries);
    const size_t numbers = size_t(entries) + (colour != Colour::Unchanged ? 4 : 0);
    return sizeof(PackedLoop) + numbers * floatSize;
}

size_t PackedLoop::size() const {
    return sizeOf(frame, colour);
}

// The floats lie behind the object in the same allocation. A PackedLoop must therefore be used
// where packInto made it: a copy by value would have the header without them.
const float* PackedLoop::numbers() const {
    return reinterpret_cast<const float*>(reinterpret_cast<const std::byte*>(this) +
                                          sizeof(PackedLoop));
}

PackedLoop::Frame PackedLoop::frameOf(const Tesserin::Base::Math::Float4x4& m) {
    // Compared as bits, so that -0 is not taken for the identity's 0.
    std::uint32_t entries[16];
    std::uint32_t identity[16];
    static const Tesserin::Base::Math::Float4x4 unit;
    std::memcpy(entries, m.data(), sizeof entries);
    std::memcpy(identity, unit.data(), sizeof identity);
    std::uint32_t differing = 0; // bit i: entry i is not the identity's
    for (int i = 0; i < 16; ++i)
        differing |= std::uint32_t(entries[i] != identity[i]) << i;
    constexpr std::uint32_t moveColumn = 0x7000; // entries 12 to 14
    constexpr std::uint32_t bottomRow = 0x8888;  // entries 3, 7, 11 and 15
    if (differing == 0)
        return Frame::Unchanged;
    // A move along x sets only bit 12, so `differing` is 0x1000 and Move fits. A turn about z
    // changes entries 0, 1, 4 and 5, which gives 0x33: outside the move column but clear of the
    // bottom row, so Affine. Move is tested first because a move would pass the affine test too.
    if ((differing & ~moveColumn) == 0)
        return Frame::Move;
    return (differing & bottomRow) == 0 ? Frame::Affine : Frame::Full;
}

PackedLoop::Colour PackedLoop::colourOf(const Transformation& t) {
    // An absolute colour keeps its four numbers even when they equal the defaults, as no tag
    // stands for an absolute colour without numbers.
    if (t.absoluteColor)
        return Colour::Absolute;
    const Transformation unchanged;
    const bool same = sameBits(t.deltaHue, unchanged.deltaHue) &&
                      sameBits(t.scaleSaturation, unchanged.scaleSaturation) &&
                      sameBits(t.scaleBrightness, unchanged.scaleBrightness) &&
                      sameBits(t.scaleAlpha, unchanged.scaleAlpha);
    return same ? Colour::Unchanged : Colour::Relative;
}

// `at` must have room for sizeOf(frame, colour) bytes and be aligned for a PackedLoop.
PackedLoop* PackedLoop::packInto(std::byte* at, const TransformationLoop& loop, Frame frame,
                                 Colour colour) {
    const Transformation& t = loop.transformation;
    const Tesserin::Base::Math::Float4x4& m = t.matrix;

    auto* packed = new (at) PackedLoop;
    packed->loopCount = loop.count;
    packed->frame = frame;
    packed->colour = colour;
    std::byte* out = at + sizeof(PackedLoop);
    auto put = [&](float value) {
        std::memcpy(out, &value, floatSize);
        out += floatSize;
    };
    int count = 0;
    const int* entries = entriesOf(frame, count);
    for (int k = 0; k < count; ++k)
        put(m[entries[k]]);
    if (colour != Colour::Unchanged) {
        put(t.deltaHue);
        put(t.scaleSaturation);
        put(t.scaleBrightness);
        put(t.scaleAlpha);
    }
    return packed;
}

Transformation PackedLoop::transformation() const {
    // The defaults fill in whatever was not packed, so a default Transformation must hold the same
    // matrix that frameOf compares with.
    Transformation t;
    const std::byte* in = reinterpret_cast<const std::byte*>(numbers());
    auto take = [&](float& value) {
        std::memcpy(&value, in, floatSize);
        in += floatSize;
    };
    Tesserin::Base::Math::Float4x4& m = t.matrix;
    int count = 0;
    const int* entries = entriesOf(frame, count);
    for (int k = 0; k < count; ++k)
        take(m[entries[k]]);
    if (colour != Colour::Unchanged) {
        take(t.deltaHue);
        take(t.scaleSaturation);
        take(t.scaleBrightness);
        take(t.scaleAlpha);
        t.absoluteColor = colour == Colour::Absolute;
    }
    return t;
}

const PackedLoop* PackedLoop::pack(ModelArena& arena, const TransformationLoop& loop) {
    const Frame frame = frameOf(loop.transformation.matrix);
    const Colour colour = colourOf(loop.transformation);
    void* at = arena.allocate(sizeOf(frame, colour), alignof(PackedLoop));
    return packInto(static_cast<std::byte*>(at), loop, frame, colour);
}

} // namespace Tesserin::Engine
