#pragma once
// NamePattern: an output name with one printf-style number field ("%d", "%4d", "%04d"), as
// the names of a run that writes many pictures take it. "%%" stands for a plain "%". Parsed
// here, never handed to printf, so a name cannot make the formatting read what is not there.

#include <QString>

namespace Tesserin::Export::Picture {

class NamePattern {
public:
    // False, with the reason in `error`, unless `pattern` holds exactly one number field and
    // no other "%" but "%%".
    bool parse(const QString& pattern, QString& error);

    QString name(int number) const;

private:
    QString before;
    QString after;
    int width = 0;
    bool zeroPadded = false;
};

} // namespace Tesserin::Export::Picture
