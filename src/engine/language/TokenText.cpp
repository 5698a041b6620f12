/*
 * Copies characters into blocks that are filled front to back and never resized, so earlier views
 * stay valid when a later copy opens another block.
 */
#include "TokenText.h"

#include <algorithm>

namespace Tesserin::Engine::Language {

char16_t* TokenText::allocate(qsizetype length) {
    constexpr qsizetype blockSize = 16 * 1024;
    // Only the last block is filled: with 10 characters left, a token of 12 opens a new one and
    // the 10 stay unused. Both counts start at 0, so the first call opens a block.
    if (capacity - used < length) {
        // A token longer than a block gets a block of its own size.
        capacity = std::max(blockSize, length);
        blocks.push_back(std::make_unique<char16_t[]>(size_t(capacity)));
        used = 0;
    }
    char16_t* at = blocks.back().get() + used;
    used += length;
    return at;
}

QStringView TokenText::keep(QStringView text) {
    if (text.isEmpty())
        return u"";
    char16_t* at = allocate(text.size());
    std::copy(text.utf16(), text.utf16() + text.size(), at);
    return QStringView(at, text.size());
}

QStringView TokenText::keepLowerAscii(QStringView text) {
    if (text.isEmpty())
        return u"";
    char16_t* at = allocate(text.size());
    std::transform(text.utf16(), text.utf16() + text.size(), at, toLowerAscii);
    return QStringView(at, text.size());
}

} // namespace Tesserin::Engine::Language
