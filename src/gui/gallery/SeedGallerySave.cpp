// The seed gallery's two ways of saving a page: one contact sheet, or one picture a seed.

#include "ContactSheet.h"
#include "SeedGallery.h"

#include "base/files/OutputFile.h"
#include "base/logging/Logging.h"
#include "export/picture/NamePattern.h"
#include "export/picture/PictureMetadata.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QSpinBox>

namespace Tesserin::Gui {

using Base::Logging::logInfo;
using Base::Logging::logWarning;

namespace {

// Replaces the file with `bytes` only once all of them are written.
bool writeWhole(const QString& path, const QByteArray& bytes, QString& error) {
    Base::Files::OutputFile file(path);
    // Each step runs only if the one before it worked, and a short write counts as a failure, so
    // commit() is never reached with part of the bytes.
    if (file.open() && file.write(bytes) == bytes.size() && file.commit())
        return true;
    error = file.errorString();
    return false;
}

// A name the user gave, with the PNG extension when it has none.
QString pngName(QString name) {
    // Only a missing suffix is filled in: "sheet" becomes "sheet.png", while "sheet.png" stays as
    // it is.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".png");
    return name;
}

} // namespace

bool SeedGallery::saveContactSheet(const QString& path) {
    const QImage sheet = contactSheet(thumbnails(), columnsBox->value(), cellPicture);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Preset for a null sheet, which reaches the warning below without writeWhole() having given a
    // reason.
    QString error = tr("there is nothing to save");
    // The PNG is encoded in memory first, so the file is not touched until the whole picture is
    // there.
    if (!sheet.isNull() && buffer.open(QIODevice::WriteOnly) &&
        QImageWriter(&buffer, "png").write(sheet) && writeWhole(path, bytes, error)) {
        logInfo(tr("Saved contact sheet as: ") + path);
        showStatus(tr("Saved contact sheet as: ") + path);
        return true;
    }
    logWarning(tr("Save failed! Filename: ") + path + " (" + error + ")");
    showStatus(tr("Save failed! Filename: ") + path);
    return false;
}

bool SeedGallery::savePictures(const QString& pattern) {
    QString name = pngName(pattern);
    // A name without a number field of its own gets the seed before its extension.
    const QFileInfo info(name);
    // Only the file name is searched; a percent sign in the folder is doubled below to stay
    // literal. "out/tile" is "out/tile.png" by now, its stem is "out/tile", and the pattern
    // becomes "out/tile-%d.png".
    if (!info.fileName().contains(QLatin1Char('%'))) {
        QString stem = name.left(name.size() - info.suffix().size() - 1);
        name = stem.replace(QLatin1Char('%'), QStringLiteral("%%")) + "-%d." + info.suffix();
    }
    Export::Picture::NamePattern names;
    QString error;
    if (!names.parse(name, error)) {
        logWarning(tr("Cannot save the pictures as %1: %2").arg(pattern, error));
        showStatus(tr("Cannot save the pictures as %1: %2").arg(pattern, error));
        return false;
    }
    int saved = 0;
    bool allSaved = true;
    for (const Thumbnail& thumbnail : thumbnails()) {
        // Seeds without a picture are passed over, which does not make the result false.
        if (thumbnail.image.isNull())
            continue;
        const QString path = names.name(thumbnail.seed);
        QByteArray bytes;
        if (Export::Picture::encodePicture(thumbnail.image, QStringLiteral("png"), builtScript,
                                           thumbnail.seed, bytes, error) &&
            writeWhole(path, bytes, error)) {
            ++saved;
            continue;
        }
        // One failed file does not end the loop: the later seeds are still tried.
        allSaved = false;
        logWarning(tr("Save failed! Filename: ") + path + " (" + error + ")");
    }
    // The name goes in last, so that a percent sign in it is not taken for a place marker.
    const QString done = tr("Saved %1 pictures as %2").arg(saved).arg(name);
    logInfo(done);
    showStatus(done);
    return allSaved;
}

void SeedGallery::askContactSheet() {
    const QString path = askFileName(tr("Save contact sheet"), tr("PNG pictures (*.png)"));
    // saveContactSheet() writes to the path as given, so the extension is added here;
    // savePictures() adds its own.
    if (!path.isEmpty())
        saveContactSheet(pngName(path));
}

void SeedGallery::askPictures() {
    const QString path = askFileName(tr("Save pictures"), tr("PNG pictures (*.png)"));
    if (!path.isEmpty())
        savePictures(path);
}

} // namespace Tesserin::Gui
