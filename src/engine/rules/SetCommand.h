#pragma once
// SetCommand: the two words of a "set" statement, run by the builder when applied.

#include "base/exceptions/Exception.h"

#include <QString>

#include <typeinfo>

namespace Tesserin::Engine {

struct SetCommand {
    QString key;
    QString value;
    int position = -1; // of the setting name in the script, for errors; -1 when unknown
};

// Runs `run` (which executes or checks `command`); an error it throws without a position
// is given the command's, so that the editor and the command line can point at the line.
template <typename F> void atSetCommand(const SetCommand& command, F&& run) {
    using Tesserin::Base::Exceptions::Exception;
    try {
        run();
    } catch (const Exception& e) {
        if (e.position() >= 0 || command.position < 0 || typeid(e) != typeid(Exception))
            throw;
        throw Exception(e.message(), command.position, e.hint());
    }
}

} // namespace Tesserin::Engine
