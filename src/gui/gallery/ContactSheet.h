#pragma once
// The seed gallery as one picture: the thumbnails in their grid, each with its caption
// (seed and object count) printed beneath.

#include "Thumbnail.h"

#include <QImage>
#include <QList>

namespace Tesserin::Gui {

// The sheet of `thumbnails` in rows of `columns`, each picture fitted into `cell`. Null when
// there is nothing to show.
QImage contactSheet(const QList<Thumbnail>& thumbnails, int columns, QSize cell);

} // namespace Tesserin::Gui
