#pragma once
// One part of a larger run, so that a batch scheduler (Slurm job arrays, GNU Parallel) can
// spread a turntable or a large final picture over many processes and machines: one frame of
// a turntable (--frame K), or one band of rows of a traced picture (--tile I/N). Each job
// names its part by one index, as schedulers number their tasks; the parts put together are
// the whole run, pixel for pixel.

#include <QRect>
#include <QSize>
#include <QString>

class QCommandLineParser;

namespace Tesserin::Cli {

struct PictureOptions;

// Band `index` of `count` equal bands of rows, top to bottom.
struct PictureTile {
    int index = 0;
    int count = 0; // 0 for the whole picture

    bool chosen() const { return count > 0; }
    // The band's rows of a picture of `size`; the whole picture when none is chosen.
    QRect rect(const QSize& size) const;
    // As the option reads, "I/N".
    QString text() const;
};

// Reads "I/N", both whole numbers of up to six digits, into `index` and `count`; the caller
// checks their range. False when the text has another form.
bool readIndexOfCount(const QString& text, int& index, int& count);

// Adds --frame and --tile to `parser`, before it parses.
void addBatchOptions(QCommandLineParser& parser);

// Reads them once the other picture options are read into `options`. Returns the usage
// error, or an empty text when they are sound.
QString readBatchOptions(const QCommandLineParser& parser, PictureOptions& options);

} // namespace Tesserin::Cli
