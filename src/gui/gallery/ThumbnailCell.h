#pragma once
// ThumbnailCell: one cell of the seed gallery: its picture scaled into the cell, and beneath it
// the seed with its object count, or what went wrong. A click chooses the seed.

#include "Thumbnail.h"

#include <QWidget>

namespace Tesserin::Gui {

class ThumbnailCell : public QWidget {
    Q_OBJECT

public:
    explicit ThumbnailCell(QWidget* parent = nullptr);

    void setThumbnail(const Thumbnail& thumbnail);
    const Thumbnail& thumbnail() const { return shown; }
    int seed() const { return shown.seed; }

    QSize sizeHint() const override { return {160, 140}; }
    QSize minimumSizeHint() const override { return {64, 56}; }

signals:
    void chosen(int seed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Thumbnail shown;
    bool hovered = false;
};

} // namespace Tesserin::Gui
