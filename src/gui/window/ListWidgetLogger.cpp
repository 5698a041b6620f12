/*
 * Appends a row for each message, picks its background from the level and scrolls to it, so the
 * newest line stays in view.
 */
#include "ListWidgetLogger.h"

#include <QColor>
#include <QListWidget>
#include <QListWidgetItem>

namespace Tesserin::Gui {

using namespace Base::Logging;

ListWidgetLogger::ListWidgetLogger(QWidget* parentWidget)
    : list(new QListWidget(parentWidget)), parent(parentWidget) {}

ListWidgetLogger::~ListWidgetLogger() = default;

void ListWidgetLogger::log(QString message, LogLevel level) {
    // Naming the list as parent appends the row at once and makes the list its owner.
    auto* item = new QListWidgetItem(message, list, 0);
    QColor colour;
    switch (level) {
    case Info:
        colour = QColor(255, 255, 255, 255);
        break;
    case Warning:
        if (parent)
            parent->show();
        colour = QColor(255, 243, 73, 255);
        break;
    case Error:
        if (parent)
            parent->show();
        colour = QColor(255, 2, 0, 255);
        break;
    // A level outside the three above gets light grey and leaves the parent as it is.
    default:
        colour = QColor(220, 220, 220, 255);
        break;
    }
    item->setBackground(colour);
    list->scrollToItem(item);
}

} // namespace Tesserin::Gui
