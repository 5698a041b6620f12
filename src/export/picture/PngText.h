#pragma once
// Text chunks of PNG files, written and read here rather than through Qt's PNG writer, which
// stores text as Latin-1: scripts are Unicode, so they go into a zlib-compressed iTXt chunk
// (UTF-8), and short ASCII texts into plain tEXt chunks.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QIODevice;

namespace Tesserin::Export::Picture::PngText {

using Entries = QList<QPair<QString, QString>>;

// Inserts the entries into the PNG file `png` (as Qt wrote it) before its image data; false
// when `png` is not a PNG file. `compressed` names the keys whose text is compressed.
bool insert(QByteArray& png, const Entries& entries, const QStringList& compressed);

// The texts of the tEXt, zTXt and iTXt chunks of the PNG file `png`, in file order; the
// image data is skipped. A text that would unpack to more than `largest` bytes, or a broken
// or cut file, ends the reading with `error` set.
bool read(QIODevice& png, Entries& entries, qsizetype largest, QString& error);

} // namespace Tesserin::Export::Picture::PngText
