#include "TokenText.h"

#include <algorithm>

namespace Tesserin::Parser {

QStringView TokenText::keep(QStringView text) {
    constexpr qsizetype blockSize = 16 * 1024;
    if (text.isEmpty())
        return u"";
    if (capacity - used < text.size()) {
        // A token longer than a block gets a block of its own size.
        capacity = std::max(blockSize, text.size());
        blocks.push_back(std::make_unique<char16_t[]>(size_t(capacity)));
        used = 0;
    }
    char16_t* at = blocks.back().get() + used;
    std::copy(text.utf16(), text.utf16() + text.size(), at);
    used += text.size();
    return QStringView(at, text.size());
}

} // namespace Tesserin::Parser
