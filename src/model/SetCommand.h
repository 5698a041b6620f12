#pragma once
// SetCommand: the two words of a "set" statement, run by the builder when applied.

#include <QString>

namespace Tesserin::Model {

struct SetCommand {
    QString key;
    QString value;
};

} // namespace Tesserin::Model
