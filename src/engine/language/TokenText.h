#pragma once
// TokenText: the characters of tokens that are not a plain run of the script (a lower-cased
// name, a token with a tab dropped, a bracket group with its line breaks rewritten), kept
// where they never move, so that symbols can view them as they view the script itself.

#include <QStringView>

#include <memory>
#include <vector>

namespace Tesserin::Engine::Language {

inline char16_t toLowerAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

class TokenText {
public:
    // A view of a copy of `text` that stays valid as long as this store.
    QStringView keep(QStringView text);
    // The same for a copy of ASCII `text` with its capitals made small.
    QStringView keepLowerAscii(QStringView text);

private:
    // Room for `length` characters that stays valid as long as this store.
    char16_t* allocate(qsizetype length);

    std::vector<std::unique_ptr<char16_t[]>> blocks;
    qsizetype used = 0;
    qsizetype capacity = 0;
};

} // namespace Tesserin::Engine::Language
