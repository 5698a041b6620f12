/*
 * Encodes an image and, for PNG, adds the script, its hash, the seed and the program's name as
 * text entries; readSource gets the script back and checks it against the stored hash. Both sides
 * go through scriptHash, so changing how it hashes would make pictures already written fail that
 * check. Failures return false with the reason in error.
 */
#include "PictureMetadata.h"

#include "PngText.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

namespace Tesserin::Export::Picture {

namespace {

// As large as the scripts tesserin-cli reads, with room for the script's hash.
constexpr qsizetype largestTexts = 64 * 1024 * 1024 + 1024;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

} // namespace

QString scriptHash(const QString& script) {
    // Hashes the UTF-8 bytes and gives 64 lower-case hex digits; readSource compares them
    // case-sensitively.
    return QString::fromLatin1(
        QCryptographicHash::hash(script.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool encodePicture(const QImage& image, const QString& format, const QString& script, int seed,
                   QByteArray& file, QString& error, const RendererNote& renderer) {
    file.clear();
    // The buffer writes straight into file, so after a failed write file may hold part of a
    // picture.
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format.toLatin1());
    if (!writer.write(image)) {
        error = writer.errorString();
        return false;
    }
    // Closed before PngText::insert changes the same byte array.
    buffer.close();
    // Other formats are done here and carry neither script nor seed. The comparison is
    // case-sensitive.
    if (format != QLatin1String("png"))
        return true;
    PngText::Entries texts = {
        {key(PictureKeys::software), QCoreApplication::applicationName() + QLatin1Char(' ') +
                                         QCoreApplication::applicationVersion()},
        {key(PictureKeys::seed), QString::number(seed)},
        {key(PictureKeys::scriptHash), scriptHash(script)},
        {key(PictureKeys::script), script},
    };
    if (!renderer.name.isEmpty()) {
        // Both entries go in just before the last one, so the script stays at the end: the first
        // at index 3 of four, the second at index 4 of five.
        texts.insert(texts.size() - 1, {key(PictureKeys::renderer), renderer.name});
        texts.insert(texts.size() - 1, {key(PictureKeys::rendererSettings), renderer.settings});
    }
    if (!PngText::insert(file, texts, {key(PictureKeys::script)})) {
        error = QStringLiteral("the script could not be stored in the picture");
        return false;
    }
    return true;
}

bool readSource(const QString& pictureFile, QString& script, QString& error) {
    // Checked ahead of opening, so that a folder gets a message of its own.
    if (QFileInfo(pictureFile).isDir()) {
        error = QStringLiteral("cannot read the picture: it is a folder.");
        return false;
    }
    QFile file(pictureFile);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the picture: ") + file.errorString();
        return false;
    }
    PngText::Entries texts;
    QString reason;
    const QStringList keys = {key(PictureKeys::script), key(PictureKeys::scriptHash)};
    if (!PngText::read(file, keys, largestTexts, texts, reason)) {
        error = QStringLiteral("cannot read the picture: ") + reason;
        return false;
    }
    QString hash;
    bool found = false;
    // The entries may come in any order, so the hash is compared only after the loop.
    for (const auto& [name, text] : texts) {
        if (name == key(PictureKeys::script)) {
            script = text;
            found = true;
        } else if (name == key(PictureKeys::scriptHash)) {
            hash = text;
        }
    }
    if (!found) {
        error = QStringLiteral("the picture carries no Vornic script.");
        return false;
    }
    // A picture without a hash entry is accepted with its script unchecked. On a mismatch script
    // has already been filled in, so callers must go by the return value.
    if (!hash.isEmpty() && hash != scriptHash(script)) {
        error = QStringLiteral("the picture's script does not match its Script-SHA256: it was "
                               "changed or cut short.");
        return false;
    }
    return true;
}

} // namespace Tesserin::Export::Picture
