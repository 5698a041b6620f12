#pragma once
// The source a picture carries: PNG texts naming the program, the seed, the script's
// SHA-256 and the script itself (compressed), so that any picture can be built again.

#include <QByteArray>
#include <QString>

class QImage;

namespace Tesserin::Export::Picture {

namespace PictureKeys {
inline constexpr char software[] = "Software";
inline constexpr char seed[] = "Seed";
inline constexpr char scriptHash[] = "Script-SHA256";
inline constexpr char script[] = "Vornic-Script";
inline constexpr char renderer[] = "Renderer";
inline constexpr char rendererSettings[] = "Renderer-Settings";
} // namespace PictureKeys

// The renderer that drew a picture and its settings as tesserin-cli options, which make the
// same picture again. Empty for the OpenGL pictures, which carry neither.
struct RendererNote {
    QString name;
    QString settings;
};

// The lower-case hex SHA-256 of the script's UTF-8 text.
QString scriptHash(const QString& script);

// The picture file's bytes in `format`; a PNG also carries the script and seed that made it,
// and the renderer's note when it has one. False, with `error` set, when the format cannot be
// written.
bool encodePicture(const QImage& image, const QString& format, const QString& script, int seed,
                   QByteArray& file, QString& error, const RendererNote& renderer = {});

// The script a PNG file carries. False, with the reason in `error`, when the file cannot be
// read, holds no script, or holds one that does not match its hash.
bool readSource(const QString& pictureFile, QString& script, QString& error);

} // namespace Tesserin::Export::Picture
