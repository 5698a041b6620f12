#pragma once
// Exception: the error that ends a script run, carrying a message for the log, and where
// known the document position of its cause and a hint on how to fix it.
// Thrown by value, caught by reference.

#include <QString>

namespace Tesserin::Base::Exceptions {

class Exception {
public:
    explicit Exception(QString message, int position = -1, QString hint = QString())
        : text(std::move(message)), pos(position), hintText(std::move(hint)) {}
    QString message() const { return text; }
    // Character offset in the script of the symbol at fault; -1 when there is none (or the
    // error was found at the end of the input).
    int position() const { return pos; }
    // A second line for the user saying how to fix the error; empty when there is none.
    QString hint() const { return hintText; }
    void setHint(const QString& hint) { hintText = hint; }

private:
    QString text;
    int pos;
    QString hintText;
};

} // namespace Tesserin::Base::Exceptions
