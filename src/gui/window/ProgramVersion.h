#pragma once
// ProgramVersion: the version of this build and its text for the about box.

#include <QString>

namespace Tesserin::Gui {

struct ProgramVersion {
    ProgramVersion() = default;
    ProgramVersion(int major, int minor, int revision, int build, const QString& codeName)
        : major(major), minor(minor), revision(revision), build(build), codeName(codeName) {}

    // "major.minor[.revision][.build][ codeName]"; a negative revision or build is left out.
    QString longText() const;

    int major = 0;
    int minor = 0;
    int revision = 0;
    int build = 0;
    QString codeName;
};

} // namespace Tesserin::Gui
