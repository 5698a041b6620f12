// The outside input of pictures: the text chunks of a PNG file handed to --script-from, and
// the output names of runs of many pictures. The first byte chooses what the rest is:
//   0: a PNG file, whose texts are read under the program's keys;
//   1: an output name, parsed and, when taken, used for a few numbers;
//   2: a script, stored in a small PNG and read back, which must give it unchanged;
//   3: a PNG file as in 0, with the checksum of every chunk made right first, so that
//      mutations reach the texts' decoding rather than stopping at the checksum.

#include "FuzzSupport.h"

#include "export/picture/NamePattern.h"
#include "export/picture/PngText.h"

#include <QBuffer>
#include <QByteArray>
#include <QtEndian>

#include <climits>
#include <cstdlib>

namespace PngText = Tesserin::Export::Picture::PngText;

namespace {

const QStringList keys = {QStringLiteral("Vornic-Script"), QStringLiteral("Script-SHA256")};
// Room for the longest input stored as a script, each byte a replacement character.
constexpr qsizetype largest = 4 << 20;

bool readTexts(QByteArray file, PngText::Entries& entries) {
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QString error;
    const bool read = PngText::read(buffer, keys, largest, entries, error);
    if (read == error.isEmpty()) {
        qsizetype total = 0;
        for (const auto& entry : entries)
            total += entry.second.size(); // no more characters than bytes unpacked
        if (!read || total <= largest)
            return read;
    }
    std::abort(); // an error without its reason, a reason without an error, or too much text
}

void readPng(const char* data, size_t size) {
    PngText::Entries entries;
    (void)readTexts(QByteArray(data, qsizetype(size)), entries);
}

// Rewrites the CRC of every whole chunk after the signature.
QByteArray withSoundChecksums(QByteArray file) {
    qsizetype at = 8;
    while (at + 12 <= file.size()) {
        const qint64 length = qFromBigEndian<quint32>(file.constData() + at);
        if (length > file.size() - at - 12)
            break;
        const QByteArray type = file.mid(at + 4, 4);
        const QByteArray sound = PngText::chunk(type.constData(), file.mid(at + 8, length));
        file.replace(at, sound.size(), sound);
        at += sound.size();
    }
    return file;
}

void nameNumbers(const char* data, size_t size) {
    Tesserin::Export::Picture::NamePattern names;
    QString error;
    if (!names.parse(fuzzText(reinterpret_cast<const uint8_t*>(data), size), error)) {
        if (error.isEmpty())
            std::abort();
        return;
    }
    // Every number gets its own name.
    const int numbers[] = {0, 1, -1, 42, INT_MAX, INT_MIN};
    QStringList seen;
    for (int n : numbers) {
        const QString name = names.name(n);
        if (seen.contains(name) || !name.contains(QString::number(n).remove(QLatin1Char('-'))))
            std::abort();
        seen.append(name);
    }
}

// A 1x1 PNG: signature, header, image data and end.
QByteArray smallPng() {
    return QByteArray("\x89PNG\r\n\x1a\n", 8) +
           PngText::chunk("IHDR", QByteArray("\0\0\0\1\0\0\0\1\x08\x02\0\0\0", 13)) +
           PngText::chunk("IDAT", QByteArray::fromHex("789c63606060000000040001")) +
           PngText::chunk("IEND", QByteArray());
}

void storeAndReadBack(const char* data, size_t size) {
    const QString script = fuzzText(reinterpret_cast<const uint8_t*>(data), size);
    QByteArray png = smallPng();
    const PngText::Entries stored = {{QStringLiteral("Software"), QStringLiteral("fuzz")},
                                     {QStringLiteral("Vornic-Script"), script}};
    if (!PngText::insert(png, stored, {QStringLiteral("Vornic-Script")}))
        std::abort();
    PngText::Entries entries;
    if (!readTexts(png, entries) || entries.size() != 1 || entries[0].second != script)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    silenceLogging();
    if (size == 0)
        return 0;
    const char* rest = reinterpret_cast<const char*>(data) + 1;
    switch (data[0] % 4) {
    case 0:
        readPng(rest, size - 1);
        break;
    case 1:
        nameNumbers(rest, size - 1);
        break;
    case 2:
        storeAndReadBack(rest, size - 1);
        break;
    default: {
        PngText::Entries entries;
        (void)readTexts(withSoundChecksums(QByteArray(rest, qsizetype(size - 1))), entries);
        break;
    }
    }
    return 0;
}
