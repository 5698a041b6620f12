/*
 * Joins the version's parts into one string; zero still prints, so 2.1 with revision 0 and build
 * -1 gives "2.1.0".
 */
#include "ProgramVersion.h"

namespace Tesserin::Gui {

QString ProgramVersion::longText() const {
    QString text = QString("%1.%2").arg(major).arg(minor);
    if (revision >= 0)
        text += QString(".%3").arg(revision);
    if (build >= 0)
        text += QString(".%4").arg(build);
    if (!codeName.isEmpty())
        text += " " + codeName;
    return text;
}

} // namespace Tesserin::Gui
