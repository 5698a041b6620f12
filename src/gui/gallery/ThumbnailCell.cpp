/*
 * Paints one seed's thumbnail with a caption and reports clicks on it. setThumbnail() keeps a copy
 * and asks for a repaint, and painting and clicks then work from that copy alone. A seed of 0 or
 * less marks an empty cell, which is disabled, paints only its background and chooses nothing.
 */
#include "ThumbnailCell.h"

#include <QMouseEvent>
#include <QPainter>

namespace Tesserin::Gui {

namespace {

QString objectsText(qint64 count) {
    return count == 1 ? ThumbnailCell::tr("1 object") : ThumbnailCell::tr("%1 objects").arg(count);
}

} // namespace

QString thumbnailCaption(const Thumbnail& thumbnail) {
    const QString seed = ThumbnailCell::tr("Seed %1").arg(thumbnail.seed);
    switch (thumbnail.state) {
    case Thumbnail::State::Waiting:
        return seed + ThumbnailCell::tr(": building...");
    case Thumbnail::State::Built:
        return seed + ": " + objectsText(thumbnail.objectCount);
    case Thumbnail::State::AtLimit:
        return seed + ": " + objectsText(thumbnail.objectCount) +
               ThumbnailCell::tr(", limit reached");
    case Thumbnail::State::Failed:
        return seed + ThumbnailCell::tr(": error");
    }
    return seed;
}

ThumbnailCell::ThumbnailCell(QWidget* parent) : QWidget(parent) {
    setObjectName("thumbnailCell");
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ThumbnailCell::setThumbnail(const Thumbnail& thumbnail) {
    shown = thumbnail;
    // The caption of a failed seed says only "error", so the reason follows on a second line.
    setToolTip(shown.message.isEmpty() ? thumbnailCaption(shown)
                                       : thumbnailCaption(shown) + "\n" + shown.message);
    setEnabled(shown.seed > 0);
    update();
}

void ThumbnailCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (shown.seed <= 0)
        return;
    // A cell of 160 by 140 with a font 14 high gives a caption of 20 and a picture area of 152 by
    // 116.
    const int captionHeight = fontMetrics().height() + 6;
    const QRect pictureArea = rect().adjusted(4, 4, -4, -captionHeight);
    if (!shown.image.isNull()) {
        // Scales up as well as down: a 320 by 240 picture becomes 152 by 114 in an area of 152 by
        // 116, then is centred.
        const QSize fitted = shown.image.size().scaled(pictureArea.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(), fitted);
        target.moveCenter(pictureArea.center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, shown.image);
    } else {
        painter.fillRect(pictureArea, palette().base());
        painter.setPen(shown.state == Thumbnail::State::Failed ? QColor(200, 40, 40)
                                                               : palette().text().color());
        painter.drawText(pictureArea.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
                         shown.message);
    }
    // The pen is set either way, since one left from the message above would draw a frame without
    // hovering.
    if (hovered)
        painter.setPen(QPen(palette().highlight(), 2));
    else
        painter.setPen(Qt::NoPen);
    painter.drawRect(pictureArea.adjusted(-1, -1, 1, 1));

    QColor captionColour = palette().text().color();
    if (shown.state == Thumbnail::State::AtLimit)
        captionColour = QColor(200, 120, 0);
    else if (shown.state == Thumbnail::State::Failed)
        captionColour = QColor(200, 40, 40);
    painter.setPen(captionColour);
    painter.drawText(QRect(0, height() - captionHeight, width(), captionHeight), Qt::AlignCenter,
                     thumbnailCaption(shown));
}

void ThumbnailCell::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the cell that was pressed even when the pointer has left it, so
    // dragging off before letting go cancels the choice.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        shown.seed > 0)
        emit chosen(shown.seed);
}

void ThumbnailCell::enterEvent(QEnterEvent*) {
    hovered = true;
    // Only paintEvent() reads the flag, so the frame would not appear without a repaint.
    update();
}

void ThumbnailCell::leaveEvent(QEvent*) {
    hovered = false;
    update();
}

} // namespace Tesserin::Gui
