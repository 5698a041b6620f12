/*
 * Declares, reads and checks the two options that cut a run into parts, and turns a chosen band
 * into pixel rows. The options go to the parser before it parses; they are read back only after
 * the turntable, tracer and size settings are in PictureOptions, because their limits come from
 * those. A usage error travels back as text, and empty text means success.
 */
#include "BatchParts.h"

#include "PictureOptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QRegularExpression>

namespace Tesserin::Cli {

QRect PictureTile::rect(const QSize& size) const {
    if (!chosen())
        return QRect(QPoint(0, 0), size);
    // Both edges of a band come from the same rounded-down product, so neighbouring bands meet
    // without gap or overlap even when the height does not divide evenly: 100 rows in 3 bands
    // start at 0, 33 and 66 and hold 33, 33 and 34 rows. The product is taken in 64 bits because
    // band times height can exceed an int.
    const auto row = [&](int band) { return int(qint64(band) * size.height() / count); };
    return QRect(0, row(index), size.width(), row(index + 1) - row(index));
}

QString PictureTile::text() const {
    return QStringLiteral("%1/%2").arg(index).arg(count);
}

void addBatchOptions(QCommandLineParser& parser) {
    parser.addOptions({
        {QStringLiteral("frame"),
         QStringLiteral("With --turntable N: write only frame K (0 to N-1), as the whole "
                        "turntable would, for one job of a batch."),
         QStringLiteral("K")},
        {QStringLiteral("tile"),
         QStringLiteral("Path tracer: trace only band I (0 to N-1) of N equal bands of rows, "
                        "for one job of a batch; the bands put together top to bottom are the "
                        "whole picture."),
         QStringLiteral("I/N")},
    });
}

bool readIndexOfCount(const QString& text, int& index, int& count) {
    // Six digits at most always fit an int, so the conversions below need no check of their own.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,6})/(\\d{1,6})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    index = match.captured(1).toInt();
    count = match.captured(2).toInt();
    return true;
}

QString readBatchOptions(const QCommandLineParser& parser, PictureOptions& options) {
    const QString frame = parser.value(QStringLiteral("frame"));
    if (parser.isSet(QStringLiteral("frame"))) {
        if (options.turntableFrames <= 0)
            return QStringLiteral("--frame applies to --turntable only.");
        bool ok = false;
        options.frame = frame.toInt(&ok);
        if (!ok || options.frame < 0 || options.frame >= options.turntableFrames)
            return QStringLiteral("the frame must be 0 to %1, not '%2'.")
                .arg(options.turntableFrames - 1)
                .arg(frame);
    }
    if (!parser.isSet(QStringLiteral("tile")))
        return QString();
    const QString tile = parser.value(QStringLiteral("tile"));
    if (!options.trace.enabled)
        return QStringLiteral("--tile applies to the path tracer only (--renderer trace).");
    if (options.trace.seconds > 0.0)
        return QStringLiteral("--tile needs a fixed number of samples (--spp), not --time: "
                              "every band must take the same samples to match the others.");
    // The values are read straight into the options, so a refused tile is reset to leave chosen()
    // false. A count above the height would give some bands no rows.
    PictureTile& chosen = options.tile;
    const bool read = readIndexOfCount(tile, chosen.index, chosen.count);
    const int height = options.size.height();
    if (!read || chosen.count < 1 || chosen.count > height || chosen.index >= chosen.count) {
        chosen = PictureTile();
        return QStringLiteral("the tile must be I/N with N from 1 to the picture's height (%1) "
                              "and I from 0 to N-1, not '%2'.")
            .arg(height)
            .arg(tile);
    }
    return QString();
}

} // namespace Tesserin::Cli
