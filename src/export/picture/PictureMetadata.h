#pragma once
// The source a picture carries: PNG texts naming the program and its version, the seed,
// how the picture was drawn (size, samples, camera or view, turntable frame, renderer), the
// script's SHA-256 and the script itself (compressed), so that any picture can be built
// again from itself.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class QIODevice;
class QImage;

namespace Tesserin::Export::Picture {

namespace PictureKeys {
inline constexpr char software[] = "Software";
inline constexpr char seed[] = "Seed";
inline constexpr char scriptHash[] = "Script-SHA256";
inline constexpr char script[] = "Vornic-Script";
inline constexpr char renderer[] = "Renderer";
inline constexpr char rendererSettings[] = "Renderer-Settings";
inline constexpr char pictureSettings[] = "Picture-Settings";
inline constexpr char turntableFrame[] = "Turntable-Frame";
} // namespace PictureKeys

// The renderer that drew a picture and its settings as tesserin-cli options, which make the
// same picture again. Empty for the OpenGL pictures, which carry neither.
struct RendererNote {
    QString name;
    QString settings;
};

// How a picture was drawn. `settings` are the tesserin-cli options of its size, samples and
// camera (a view preset or the camera's numbers); `turntableFrame` is "K/N" for frame K
// (from 0) of an N-frame turntable, empty otherwise. Empty texts are not stored.
struct DrawingNote {
    QString settings;
    QString turntableFrame;
    RendererNote renderer;
};

// What a picture carries beside the script, as read back.
struct PictureSource {
    QString script;
    std::optional<int> seed;
    QString software;
    DrawingNote drawing;
    // Every text but the script and its hash, under its key, in file order.
    QList<QPair<QString, QString>> texts;
};

// The lower-case hex SHA-256 of the script's UTF-8 text.
QString scriptHash(const QString& script);

// The picture file's bytes in `format`; a PNG also carries the script and seed that made it,
// and how it was drawn. False, with `error` set, when the format cannot be written. An opaque
// PNG is deflated on `threads` threads (0: one a core).
bool encodePicture(const QImage& image, const QString& format, const QString& script, int seed,
                   QByteArray& file, QString& error, const DrawingNote& drawing = {},
                   int threads = 0);

// The script and seed of the build a picture shows.
struct PictureBuild {
    QString script;
    int seed = 1;
};

// As encodePicture for a picture whose build may be unknown: without `build` a PNG carries
// no texts.
bool encodeShownPicture(const QImage& image, const QString& format,
                        const std::optional<PictureBuild>& build, const DrawingNote& drawing,
                        QByteArray& file, QString& error);

// What the PNG file `pictureFile` carries. False, with the reason in `error`, when the file
// cannot be read, holds no script, or holds one that does not match its hash.
bool readSource(const QString& pictureFile, PictureSource& source, QString& error);
// The same from an open device, read once from where it stands to its end (a pipe will do).
bool readSource(QIODevice& picture, PictureSource& source, QString& error);
// Only the script.
bool readSource(const QString& pictureFile, QString& script, QString& error);

} // namespace Tesserin::Export::Picture
