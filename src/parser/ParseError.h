#pragma once
// ParseError: a script error with the document position of the offending symbol
// (-1 when it was found at the end of the input).

#include "core/exceptions/Exception.h"

namespace Tesserin::Parser {

class ParseError : public QuorvaneCore::Exceptions::Exception {
public:
    ParseError(QString message, int position, QString hint = QString())
        : Exception(std::move(message), position, std::move(hint)) {}
};

} // namespace Tesserin::Parser
