#pragma once
// Text chunks of PNG files, written and read here rather than through Qt's PNG writer, which
// stores text as Latin-1: scripts are Unicode, so they go into a zlib-compressed iTXt chunk
// (UTF-8), and short ASCII texts into plain tEXt chunks.
// Nor through libpng: it unpacks and keeps every text chunk it meets, whatever its key, and
// reaches the chunks after the image data only by decoding the image. The reader here walks
// the chunks, passing over all but the keys asked for, and checks the CRC of those itself.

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

// The chunk `type` holding `data`, with its length and CRC, as a PNG file stores it.
QByteArray chunk(const char* type, const QByteArray& data);

// The texts under `keys` in the tEXt, zTXt and iTXt chunks of the PNG file `png`, in file
// order. The texts of other keys and the image data are passed over unread and unpacked,
// so a file costs at most `largest` bytes of text whatever it holds. A chunk read whose
// CRC does not match or whose compression is not zlib's, a key met twice, texts that would
// unpack to more than `largest` bytes together, or a broken or cut file end the reading
// with `error` set.
bool read(QIODevice& png, const QStringList& keys, qsizetype largest, Entries& entries,
          QString& error);

} // namespace Tesserin::Export::Picture::PngText
