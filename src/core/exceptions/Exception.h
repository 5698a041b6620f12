#pragma once
// Exception: the error that ends a script run, carrying a message for the log.
// Thrown by value, caught by reference.

#include <QString>

namespace QuorvaneCore::Exceptions {

class Exception {
public:
    explicit Exception(QString message) : text(std::move(message)) {}
    QString message() const { return text; }

private:
    QString text;
};

} // namespace QuorvaneCore::Exceptions
