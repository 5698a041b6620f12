#pragma once
// Thumbnail: one cell of the seed gallery, the picture of one seed's build and what the build
// came to.

#include <QImage>
#include <QMetaType>
#include <QString>

namespace Tesserin::Gui {

struct Thumbnail {
    enum class State {
        Waiting, // not built yet
        Built,   // built within the limits
        AtLimit, // built, but stopped at a generation, object or pending-rule limit
        Failed,  // the script erred for this seed; `message` says how
    };
    int seed = 0;
    State state = State::Waiting;
    qint64 objectCount = 0;
    // Null when there is no picture: the build failed, or it could not be drawn (`message`).
    QImage image;
    QString message;
};

// The cell's caption: the seed and its object count, or what went wrong.
QString thumbnailCaption(const Thumbnail& thumbnail);

} // namespace Tesserin::Gui

Q_DECLARE_METATYPE(Tesserin::Gui::Thumbnail)
