#pragma once
// ParseError: a script error with the document position of the offending symbol
// (-1 when it was found at the end of the input).

#include "base/exceptions/Exception.h"

namespace Tesserin::Engine::Language {

class ParseError : public Tesserin::Base::Exceptions::Exception {
public:
    ParseError(QString message, int position, QString hint = QString())
        : Exception(std::move(message), position, std::move(hint)) {}
};

} // namespace Tesserin::Engine::Language
