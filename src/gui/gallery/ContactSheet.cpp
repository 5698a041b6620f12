/*
 * Paints a list of thumbnails into one image, row by row. All sizes follow from the cell and the
 * caption font, so they are worked out before the sheet is allocated. Each entry becomes a dark
 * box holding its picture, or its message when the image is null, with the caption beneath.
 */
#include "ContactSheet.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace Tesserin::Gui {

QImage contactSheet(const QList<Thumbnail>& thumbnails, int columns, QSize cell) {
    if (thumbnails.isEmpty() || columns < 1 || cell.isEmpty())
        return QImage();
    constexpr int gap = 8;
    QFont font;
    font.setPixelSize(std::max(10, cell.height() / 14));
    const int captionHeight = QFontMetrics(font).height() + gap / 2;
    // Rounded up so that a partly filled last row keeps its space: 5 thumbnails in 4 columns give
    // (5 + 4 - 1) / 4 = 2 rows.
    const int rows = int((thumbnails.size() + columns - 1) / columns);
    const int cellWidth = cell.width() + gap;
    const int cellHeight = cell.height() + captionHeight + gap;
    // Each cell brings the gap to its right and below it; the one added here is the margin at the
    // left and top.
    QImage sheet(columns * cellWidth + gap, rows * cellHeight + gap, QImage::Format_RGB32);
    sheet.fill(QColor(40, 40, 40));

    QPainter painter(&sheet);
    painter.setFont(font);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (qsizetype i = 0; i < thumbnails.size(); ++i) {
        const Thumbnail& thumbnail = thumbnails[i];
        const QPoint corner(gap + int(i % columns) * cellWidth,
                            gap + int(i / columns) * cellHeight);
        const QRect pictureArea(corner, cell);
        painter.fillRect(pictureArea, QColor(20, 20, 20));
        if (!thumbnail.image.isNull()) {
            QRect target(QPoint(), thumbnail.image.size().scaled(cell, Qt::KeepAspectRatio));
            target.moveCenter(pictureArea.center());
            painter.drawImage(target, thumbnail.image);
        } else {
            painter.setPen(QColor(220, 90, 90));
            painter.drawText(pictureArea.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
                             thumbnail.message);
        }
        painter.setPen(QColor(230, 230, 230));
        painter.drawText(QRect(corner.x(), corner.y() + cell.height(), cell.width(), captionHeight),
                         Qt::AlignCenter, thumbnailCaption(thumbnail));
    }
    return sheet;
}

} // namespace Tesserin::Gui
