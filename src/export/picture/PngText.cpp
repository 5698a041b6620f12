/*
 * Splices text chunks into a finished PNG held in memory, and pulls chosen texts back out of a PNG
 * read from a device. Writing packs each entry into a chunk with its length and CRC and inserts
 * them together right behind the header chunk. Reading goes forward through the device once:
 * readAll() takes the chunk headers in turn and skips a chunk or hands it to readText(), which
 * checks a wanted one and passes its bytes to decodeText(). The kept texts share one byte budget,
 * counted in `used` across the whole file.
 */
#include "PngText.h"

#include <zlib.h>

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <utility>

namespace Tesserin::Export::Picture::PngText {

namespace {

constexpr char signature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype signatureSize = 8;

// Does no bounds check: four bytes must lie at `at`. Callers test the size first, as insert() does
// with its 20-byte minimum.
quint32 readBigEndian(const QByteArray& bytes, qsizetype at) {
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

// The CRC of a chunk: over its type and data.
quint32 chunkCrc(const QByteArray& type, const QByteArray& data) {
    // A null buffer gives the starting value; feeding type and data in turn then gives the CRC of
    // the two joined, without joining them.
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(type.constData()), uInt(type.size()));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
    return quint32(crc);
}

bool deflate(const QByteArray& in, QByteArray& out) {
    // `size` goes both ways: it enters compress2() as the worst case the buffer was sized for and
    // leaves as the bytes written, to which the buffer is cut.
    uLongf size = compressBound(uLong(in.size()));
    out.resize(qsizetype(size));
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(in.constData()), uLong(in.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return false;
    out.resize(qsizetype(size));
    return true;
}

// Unpacks a zlib stream, refusing to grow past `largest` bytes.
bool inflate(const QByteArray& in, qsizetype largest, QByteArray& out) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    stream.avail_in = uInt(in.size());
    out.clear();
    char buffer[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        // The leading :: picks zlib's function; the bare name would find this helper.
        status = ::inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        // Tested after each piece, so `out` overshoots by at most one buffer before the stream is
        // refused. Any status but Z_STREAM_END makes the result false.
        if (out.size() > largest) {
            status = Z_MEM_ERROR;
            break;
        }
        // With the output buffer full, zlib may still hold more output, so running out of input
        // means a cut stream only when room was left.
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            status = Z_DATA_ERROR; // the stream ends before its end marker
            break;
        }
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END;
}

// The keyword of a text chunk ends at the first NUL within its first 80 bytes.
constexpr qsizetype longestKeyword = 79;

// Printable ASCII only: a line break or tab fails too, while an empty text passes.
bool isAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

} // namespace

// Takes four characters of `type`. The length field counts the data alone: for "Seed", a NUL and
// "7" it holds 6, and the chunk takes 4 + 4 + 6 + 4 = 18 bytes.
QByteArray chunk(const char* type, const QByteArray& data) {
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    const QByteArray name(type, 4);
    out += name + data;
    QByteArray tail(4, '\0');
    qToBigEndian<quint32>(chunkCrc(name, data), tail.data());
    return out + tail;
}

bool insert(QByteArray& png, const Entries& entries, const QStringList& compressed) {
    // Twenty bytes are the signature and an empty chunk, enough to read the length field at byte
    // 8.
    if (png.size() < signatureSize + 12 || std::memcmp(png.constData(), signature, 8) != 0)
        return false;
    // After the header chunk; texts before the image data are read without decoding it.
    const qsizetype afterHeader = signatureSize + 12 + qsizetype(readBigEndian(png, signatureSize));
    // A header with 13 data bytes ends at 8 + 12 + 13 = 33. The length is the file's own claim, so
    // a position past the end is refused.
    if (afterHeader > png.size())
        return false;
    QByteArray chunks;
    for (const auto& [key, text] : entries) {
        const QByteArray keyword = key.toLatin1().left(79);
        // A key missing from `compressed` still takes the compressed iTXt way below when its text
        // fails isAscii().
        if (!compressed.contains(key) && isAscii(text)) {
            chunks += chunk("tEXt", keyword + '\0' + text.toLatin1());
            continue;
        }
        QByteArray packed;
        if (!deflate(text.toUtf8(), packed))
            return false;
        // Keyword, compression flag 1 and method 0, no language tag, no translated keyword.
        chunks += chunk("iTXt", keyword + QByteArray("\0\1\0\0\0", 5) + packed);
    }
    // `png` changes only here, once all chunks are built, so a failure above leaves it as it was.
    png.insert(afterHeader, chunks);
    return true;
}

namespace {

// Reads one chunk at a time, keeping only the texts asked for.
class TextReader {
public:
    TextReader(QIODevice& png, const QStringList& keys, qsizetype largest, Entries& entries)
        : png(png), keys(keys), largest(largest), entries(entries) {}

    // False, with `error` set, unless the file reads to its end.
    bool readAll(QString& error) {
        if (png.read(signatureSize) != QByteArray(signature, signatureSize)) {
            error = QStringLiteral("it is not a PNG file.");
            return false;
        }
        for (;;) {
            const QByteArray head = png.read(8);
            if (head.size() < 8)
                return fail(cutShort(), error);
            // Held in 64 bits: the field goes up to 4294967295, and adding the 4 CRC bytes must
            // not wrap.
            const qint64 length = readBigEndian(head, 0);
            const QByteArray type = head.mid(4, 4);
            // Reading stops at this header; the CRC of IEND and whatever follows it are not looked
            // at.
            if (type == "IEND")
                return true;
            if (type != "tEXt" && type != "zTXt" && type != "iTXt") {
                // Image data and the rest are skipped, never held.
                if (!skip(length + 4))
                    return fail(cutShort(), error);
                continue;
            }
            if (!readText(type, length, error))
                return false;
        }
    }

private:
    static QString cutShort() { return QStringLiteral("the PNG file is cut short."); }
    static QString broken() { return QStringLiteral("a text chunk of the PNG file is broken."); }
    static bool fail(const QString& reason, QString& error) {
        error = reason;
        return false;
    }
    QString tooLarge() const {
        return QStringLiteral("a text of the PNG file is larger than %1 MiB.")
            .arg(largest / (1024 * 1024));
    }

    bool skip(qint64 bytes) { return png.skip(bytes) == bytes; }

    // One text chunk of `length` bytes, its header read: only the keyword is read unless
    // the key is one asked for.
    bool readText(const QByteArray& type, qint64 length, QString& error) {
        QByteArray data = png.read(std::min<qint64>(length, longestKeyword + 1));
        if (data.size() != std::min<qint64>(length, longestKeyword + 1))
            return fail(cutShort(), error);
        // A chunk without a keyword of 1 to 79 letters holds none of the keys asked for, and
        // is passed over like the others.
        const qsizetype keyEnd = data.indexOf('\0');
        const QString key = QString::fromLatin1(data.left(keyEnd));
        // What remains is the unread data and the CRC: for a chunk of 200 bytes, 200 - 80 + 4 =
        // 124. A full skip gives true and readAll() goes on; only a short one reaches fail(). A
        // chunk without data has no NUL, so keyEnd is -1 and it is passed over.
        if (keyEnd < 1 || !keys.contains(key))
            return skip(length - data.size() + 4) || fail(cutShort(), error);
        // Checked before the rest is read, so that a declared length beyond the limit is not read
        // into memory.
        if (length > largest)
            return fail(tooLarge(), error);
        data += png.read(length - data.size());
        const QByteArray crc = png.read(4);
        if (data.size() != length || crc.size() != 4)
            return fail(cutShort(), error);
        if (readBigEndian(crc, 0) != chunkCrc(type, data))
            return fail(QStringLiteral("the text '%1' of the PNG file is damaged: its checksum "
                                       "does not match.")
                            .arg(key),
                        error);
        // `entries` starts empty in read(), so a match is a second chunk of this key, whichever of
        // the three types either has.
        for (const auto& entry : std::as_const(entries))
            if (entry.first == key)
                return fail(
                    QStringLiteral("the PNG file carries the text '%1' more than once.").arg(key),
                    error);
        return decodeText(type, key, data, keyEnd, error);
    }

    // `keyEnd` is the place of the NUL after the keyword, and the other fields are found from it.
    // In an iTXt chunk as insert() writes it for "Seed", keyEnd is 4, the flag is at 5, the method
    // at 6, the two empty fields end at 7 and 8, and the stream starts at 9.
    bool decodeText(const QByteArray& type, const QString& key, const QByteArray& data,
                    qsizetype keyEnd, QString& error) {
        const QString unknownMethod =
            QStringLiteral("the text '%1' of the PNG file is compressed in a way this program "
                           "does not know.")
                .arg(key);
        QByteArray text;
        bool utf8 = false;
        bool packed = false;
        if (type == "tEXt") {
            text = data.mid(keyEnd + 1);
        } else if (type == "zTXt") {
            // keyword, NUL, method 0, zlib stream
            if (data.size() < keyEnd + 2)
                return fail(broken(), error);
            if (data[keyEnd + 1] != 0)
                return fail(unknownMethod, error);
            packed = true;
            text = data.mid(keyEnd + 2);
        } else {
            // keyword, NUL, flag, method, language tag, NUL, translated keyword, NUL, text
            utf8 = true;
            if (data.size() < keyEnd + 3)
                return fail(broken(), error);
            const char flag = data[keyEnd + 1];
            if (flag != 0 && flag != 1)
                return fail(broken(), error);
            packed = flag == 1;
            if (packed && data[keyEnd + 2] != 0)
                return fail(unknownMethod, error);
            const qsizetype languageEnd = data.indexOf('\0', keyEnd + 3);
            const qsizetype translatedEnd =
                languageEnd < 0 ? -1 : data.indexOf('\0', languageEnd + 1);
            if (translatedEnd < 0)
                return fail(broken(), error);
            text = data.mid(translatedEnd + 1);
        }
        // What the texts kept so far leave of the limit. The sizes added to `used` are unpacked
        // ones that fitted in this room.
        const qsizetype room = largest - used;
        if (packed) {
            QByteArray unpacked;
            if (!inflate(text, room, unpacked))
                return fail(QStringLiteral("the text '%1' of the PNG file cannot be unpacked, or "
                                           "is larger than %2 MiB.")
                                .arg(key)
                                .arg(largest / (1024 * 1024)),
                            error);
            text = unpacked;
        } else if (text.size() > room) {
            return fail(tooLarge(), error);
        }
        used += text.size();
        entries.append({key, utf8 ? QString::fromUtf8(text) : QString::fromLatin1(text)});
        return true;
    }

    QIODevice& png;
    const QStringList& keys;
    const qsizetype largest;
    Entries& entries;
    qsizetype used = 0; // bytes of the texts kept so far
};

} // namespace

// Expects the device at the file's first byte. After a failure the entries decoded before it stay
// in the list, so only a true result means that the list is complete.
bool read(QIODevice& png, const QStringList& keys, qsizetype largest, Entries& entries,
          QString& error) {
    entries.clear();
    return TextReader(png, keys, largest, entries).readAll(error);
}

} // namespace Tesserin::Export::Picture::PngText
