#pragma once
// SetCommand: the two words of a "set" statement, run by the builder when applied.

#include "base/exceptions/Exception.h"

#include <QString>

#include <type_traits>

#include <typeinfo>

namespace Tesserin::Engine {

// The words are not copied: like a rule reference's name, they must outlive the command (the
// parser's live in the rule collection's name table), so that a script of a million set
// statements keeps each word once.
struct SetCommand {
    SetCommand(const QString& key, const QString& value, int position = -1, int valuePosition = -1)
        : keyText(&key), valueText(&value), position(position), valuePosition(valuePosition) {}
    SetCommand(QString&&, const QString&, int = -1, int = -1) = delete;
    SetCommand(const QString&, QString&&, int = -1, int = -1) = delete;

    const QString& key() const { return *keyText; }
    const QString& value() const { return *valueText; }

    const QString* keyText;
    const QString* valueText;
    int position;      // of the setting name in the script, for errors; -1 when unknown
    int valuePosition; // of the value, for errors in it; -1 when unknown
};

// Set commands are kept in the rule collection's arena, which never destroys what it holds.
static_assert(std::is_trivially_destructible_v<SetCommand>);

// An error in a set command's value rather than in its name: reported where the value is.
class SetValueError : public Tesserin::Base::Exceptions::Exception {
public:
    using Exception::Exception;
};

// Runs `run` (which executes or checks `command`); an error it throws without a position
// is given the command's (its value's, for an error in the value), so that the editor and
// the command line can point at the place.
template <typename F> void atSetCommand(const SetCommand& command, F&& run) {
    using Tesserin::Base::Exceptions::Exception;
    try {
        run();
    } catch (const SetValueError& e) {
        const int at = command.valuePosition >= 0 ? command.valuePosition : command.position;
        throw Exception(e.message(), e.position() >= 0 ? e.position() : at, e.hint());
    } catch (const Exception& e) {
        if (e.position() >= 0 || command.position < 0 || typeid(e) != typeid(Exception))
            throw;
        throw Exception(e.message(), command.position, e.hint());
    }
}

} // namespace Tesserin::Engine
