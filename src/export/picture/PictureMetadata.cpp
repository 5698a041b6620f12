/*
 * Turns a picture into the bytes of a file and, for a PNG, stores beside the image what is needed
 * to build it again, then reads that back. Encoding makes the image first and inserts the texts
 * into the finished bytes. Reading collects the texts under the known keys, sorts them into a
 * source, and checks the script against its hash only after the last one. Both directions share
 * the key names and the hash function, so a change to either keeps older pictures readable only if
 * it suits both.
 */
#include "PictureMetadata.h"

#include "PngEncoder.h"
#include "PngText.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QThread>

namespace Tesserin::Export::Picture {

namespace {

// As large as the scripts tesserin-cli reads, with room for the script's hash.
constexpr qsizetype largestTexts = 64 * 1024 * 1024 + 1024;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// The image alone in `format`, in memory; an opaque PNG deflated on `threads` threads.
bool encodeImage(const QImage& image, const QString& format, QByteArray& file, QString& error,
                 int threads) {
    // encodePng applies the same encodesAsPng test, so past this point an empty result can only
    // mean a failure. Zero or fewer `threads` becomes the count Qt reports for the machine.
    if (format == QLatin1String("png") && encodesAsPng(image)) {
        file = encodePng(image, threads > 0 ? threads : QThread::idealThreadCount());
        if (file.isEmpty())
            error = QStringLiteral("out of memory while compressing the picture");
        return !file.isEmpty();
    }
    // Opening a QBuffer for writing does not cut its array, so without this the tail of a longer
    // earlier picture would follow the new one.
    file.clear();
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format.toLatin1());
    if (!writer.write(image)) {
        error = writer.errorString();
        return false;
    }
    return true;
}

} // namespace

QString scriptHash(const QString& script) {
    return QString::fromLatin1(
        QCryptographicHash::hash(script.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool encodePicture(const QImage& image, const QString& format, const QString& script, int seed,
                   QByteArray& file, QString& error, const DrawingNote& drawing, int threads) {
    if (!encodeImage(image, format, file, error, threads))
        return false;
    // Only the exact lower-case "png" gets texts; another format ends here as a success, with the
    // image alone.
    if (format != QLatin1String("png"))
        return true;
    PngText::Entries texts = {
        {key(PictureKeys::software), QCoreApplication::applicationName() + QLatin1Char(' ') +
                                         QCoreApplication::applicationVersion()},
        {key(PictureKeys::seed), QString::number(seed)},
    };
    // Renderer settings count only beside a renderer name: with an empty name both texts are
    // empty, and the loop below stores neither.
    const QPair<const char*, QString> notes[] = {
        {PictureKeys::pictureSettings, drawing.settings},
        {PictureKeys::turntableFrame, drawing.turntableFrame},
        {PictureKeys::renderer, drawing.renderer.name},
        {PictureKeys::rendererSettings,
         drawing.renderer.name.isEmpty() ? QString() : drawing.renderer.settings},
    };
    for (const auto& [name, text] : notes)
        if (!text.isEmpty())
            texts.append({key(name), text});
    texts.append({key(PictureKeys::scriptHash), scriptHash(script)});
    texts.append({key(PictureKeys::script), script});
    // Only the script is compressed. `file` is not emptied on failure, so callers must go by the
    // result and not by whether there are bytes.
    if (!PngText::insert(file, texts, {key(PictureKeys::script)})) {
        error = QStringLiteral("the script could not be stored in the picture");
        return false;
    }
    return true;
}

bool encodeShownPicture(const QImage& image, const QString& format,
                        const std::optional<PictureBuild>& build, const DrawingNote& drawing,
                        QByteArray& file, QString& error) {
    // Without a build `drawing` is dropped too, since its options mean little without the script
    // they apply to.
    if (build)
        return encodePicture(image, format, build->script, build->seed, file, error, drawing);
    return encodeImage(image, format, file, error, 0);
}

bool readSource(QIODevice& picture, PictureSource& source, QString& error) {
    PngText::Entries texts;
    QString reason;
    const QStringList keys = {
        key(PictureKeys::script),          key(PictureKeys::scriptHash),
        key(PictureKeys::software),        key(PictureKeys::seed),
        key(PictureKeys::pictureSettings), key(PictureKeys::turntableFrame),
        key(PictureKeys::renderer),        key(PictureKeys::rendererSettings)};
    if (!PngText::read(picture, keys, largestTexts, texts, reason)) {
        error = QStringLiteral("cannot read the picture: ") + reason;
        return false;
    }
    // Reset only once the chunks have been read, so a broken file leaves the caller's source as it
    // was. The failures further down leave it filled with what was found.
    source = PictureSource();
    QString hash;
    // Told apart from an empty `script`, because a stored script may itself be empty.
    bool found = false;
    for (const auto& [name, text] : texts) {
        if (name == key(PictureKeys::script)) {
            source.script = text;
            found = true;
            continue;
        }
        if (name == key(PictureKeys::scriptHash)) {
            hash = text;
            continue;
        }
        source.texts.append({name, text});
        // A seed that is not an int leaves `source.seed` unset and is no error; its text is still
        // kept in `texts`.
        if (name == key(PictureKeys::seed)) {
            bool ok = false;
            const int seed = text.toInt(&ok);
            if (ok)
                source.seed = seed;
        } else if (name == key(PictureKeys::software)) {
            source.software = text;
        } else if (name == key(PictureKeys::pictureSettings)) {
            source.drawing.settings = text;
        } else if (name == key(PictureKeys::turntableFrame)) {
            source.drawing.turntableFrame = text;
        } else if (name == key(PictureKeys::renderer)) {
            source.drawing.renderer.name = text;
        } else if (name == key(PictureKeys::rendererSettings)) {
            source.drawing.renderer.settings = text;
        }
    }
    if (!found) {
        error = QStringLiteral("the picture carries no Vornic script.");
        return false;
    }
    // Checked after the loop because the hash may stand before or after the script. A picture
    // without a hash is accepted as it is.
    if (!hash.isEmpty() && hash != scriptHash(source.script)) {
        error = QStringLiteral("the picture's script does not match its Script-SHA256: it was "
                               "changed or cut short.");
        return false;
    }
    return true;
}

bool readSource(const QString& pictureFile, PictureSource& source, QString& error) {
    if (QFileInfo(pictureFile).isDir()) {
        error = QStringLiteral("cannot read the picture: it is a folder.");
        return false;
    }
    QFile file(pictureFile);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the picture: ") + file.errorString();
        return false;
    }
    return readSource(file, source, error);
}

// `script` is assigned only on success, so a failed read keeps the caller's text.
bool readSource(const QString& pictureFile, QString& script, QString& error) {
    PictureSource source;
    if (!readSource(pictureFile, source, error))
        return false;
    script = source.script;
    return true;
}

} // namespace Tesserin::Export::Picture
