#pragma once
// Writing a test's input files: a failed write ends the test run at once, since every
// check after it would only report a missing fixture.

#include <QByteArray>
#include <QFile>
#include <QString>

inline QString writeFixture(const QString& path, const QByteArray& content) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write fixture %s", qPrintable(path));
    return f.fileName();
}
