#include "PngText.h"

#include <zlib.h>

#include <QIODevice>
#include <QtEndian>

#include <cstring>

namespace Tesserin::Export::Picture::PngText {

namespace {

constexpr char signature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype signatureSize = 8;

quint32 readBigEndian(const QByteArray& bytes, qsizetype at) {
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

QByteArray chunk(const char* type, const QByteArray& data) {
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    out.append(type, 4);
    out.append(data);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(out.constData() + 4), uInt(4 + data.size()));
    QByteArray tail(4, '\0');
    qToBigEndian<quint32>(quint32(crc), tail.data());
    return out + tail;
}

bool deflate(const QByteArray& in, QByteArray& out) {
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
        status = ::inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        if (out.size() > largest) {
            status = Z_MEM_ERROR;
            break;
        }
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            status = Z_DATA_ERROR; // the stream ends before its end marker
            break;
        }
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END;
}

bool isAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

} // namespace

bool insert(QByteArray& png, const Entries& entries, const QStringList& compressed) {
    if (png.size() < signatureSize + 12 || std::memcmp(png.constData(), signature, 8) != 0)
        return false;
    // After the header chunk; texts before the image data are read without decoding it.
    const qsizetype afterHeader = signatureSize + 12 + qsizetype(readBigEndian(png, signatureSize));
    if (afterHeader > png.size())
        return false;
    QByteArray chunks;
    for (const auto& [key, text] : entries) {
        const QByteArray keyword = key.toLatin1().left(79);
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
    png.insert(afterHeader, chunks);
    return true;
}

bool read(QIODevice& png, Entries& entries, qsizetype largest, QString& error) {
    entries.clear();
    if (png.read(signatureSize) != QByteArray(signature, signatureSize)) {
        error = QStringLiteral("it is not a PNG file.");
        return false;
    }
    const QString broken = QStringLiteral("a text chunk of the PNG file is broken.");
    for (;;) {
        const QByteArray head = png.read(8);
        if (head.size() < 8) {
            error = QStringLiteral("the PNG file is cut short.");
            return false;
        }
        const qint64 length = readBigEndian(head, 0);
        const QByteArray type = head.mid(4, 4);
        if (type == "IEND")
            return true;
        if (type != "tEXt" && type != "zTXt" && type != "iTXt") {
            // Image data and the rest are skipped, never held.
            if (png.skip(length + 4) != length + 4) {
                error = QStringLiteral("the PNG file is cut short.");
                return false;
            }
            continue;
        }
        if (length > largest) {
            error = QStringLiteral("a text of the PNG file is larger than %1 MiB.")
                        .arg(largest / (1024 * 1024));
            return false;
        }
        const QByteArray data = png.read(length);
        if (data.size() != length || png.skip(4) != 4) {
            error = QStringLiteral("the PNG file is cut short.");
            return false;
        }
        const qsizetype keyEnd = data.indexOf('\0');
        if (keyEnd < 1) {
            error = broken;
            return false;
        }
        const QString key = QString::fromLatin1(data.left(keyEnd));
        QByteArray text;
        bool utf8 = false;
        bool packed = false;
        if (type == "tEXt") {
            text = data.mid(keyEnd + 1);
        } else if (type == "zTXt") {
            packed = true;
            text = data.mid(keyEnd + 2);
        } else {
            // flag, method, language tag, NUL, translated keyword, NUL, text
            utf8 = true;
            packed = data.size() > keyEnd + 1 && data[keyEnd + 1] == 1;
            const qsizetype languageEnd = data.indexOf('\0', keyEnd + 3);
            const qsizetype translatedEnd =
                languageEnd < 0 ? -1 : data.indexOf('\0', languageEnd + 1);
            if (translatedEnd < 0) {
                error = broken;
                return false;
            }
            text = data.mid(translatedEnd + 1);
        }
        if (packed) {
            QByteArray unpacked;
            if (!inflate(text, largest, unpacked)) {
                error = QStringLiteral("the text '%1' of the PNG file cannot be unpacked, or is "
                                       "larger than %2 MiB.")
                            .arg(key)
                            .arg(largest / (1024 * 1024));
                return false;
            }
            text = unpacked;
        }
        entries.append({key, utf8 ? QString::fromUtf8(text) : QString::fromLatin1(text)});
    }
}

} // namespace Tesserin::Export::Picture::PngText
