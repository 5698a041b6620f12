#pragma once
// Pictures as the source of a command: --script-from prints what a picture carries, and
// --rebuild draws a picture again from the script, seed and options it carries, with the
// options given beside it in place of the stored ones.

#include "PictureOptions.h"

#include "export/picture/PictureMetadata.h"

#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

namespace Tesserin::Cli {

// Adds --script-from and --rebuild to `parser`, before it parses.
void addPictureSourceOptions(QCommandLineParser& parser);

// The picture as error lines name it: "<stdin>" for standard input.
QString pictureLabel(const QString& picture);

// What the picture file `picture` (or standard input for "-") carries. False, with the
// reason in `error`, as Export::Picture::readSource.
bool readPictureSource(const QString& picture, Export::Picture::PictureSource& source,
                       QString& error);

// For --rebuild on the parsed `parser`: fills `source` from the picture and `rebuilt` with
// the command line that draws it again (the stored options, the seed, then the options given
// beside --rebuild, and "-" for the script, which the caller takes from `source`), checked
// with a parser that `addOptions` fills. Returns the exit status the command ends with at
// once when the picture or the options cannot be used.
std::optional<int> rebuildArguments(const QStringList& arguments, const QCommandLineParser& parser,
                                    void (*addOptions)(QCommandLineParser&), QStringList& rebuilt,
                                    Export::Picture::PictureSource& source);

// Sets the one turntable frame that `text` ("K/N") names; empty names none. False when the
// text is not such a frame.
bool readTurntableFrame(const QString& text, PictureOptions& options);

} // namespace Tesserin::Cli
