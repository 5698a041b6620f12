/*
 * Appends each log message as a row to a list widget, coloured by its level, and scrolls to it.
 * The constructor also gives the list its context menu, whose actions work on the list alone and
 * not on the logger. As log() touches widgets directly, it must run on the GUI thread.
 */
#include "ListWidgetLogger.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QListWidget>
#include <QListWidgetItem>

namespace Tesserin::Gui {

using namespace Base::Logging;

// The parent is kept apart from the list's Qt parent: MainWindow later moves the list into a
// layout of another widget, and log() still shows the dock.
ListWidgetLogger::ListWidgetLogger(QWidget* parentWidget)
    : list(new QListWidget(parentWidget)), parent(parentWidget) {
    // Rows are picked for copying as in any list: with Shift, Ctrl, or all at once.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With this policy Qt makes the menu from the list's own actions, in the order addActions()
    // gets them below.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    QListWidget* rows = list;
    auto* copy = new QAction(QApplication::translate("MainWindow", "&Copy"), list);
    copy->setObjectName("actionCopyLog");
    QObject::connect(copy, &QAction::triggered, list, [rows] {
        QStringList lines;
        // In the order of the log, not of the picking.
        for (int row = 0; row < rows->count(); ++row)
            if (rows->item(row)->isSelected())
                lines << rows->item(row)->text();
        // With no row picked the clipboard keeps what it had.
        if (!lines.isEmpty())
            QApplication::clipboard()->setText(lines.join(u'\n'));
    });
    auto* selectAll = new QAction(QApplication::translate("MainWindow", "Select &All"), list);
    selectAll->setObjectName("actionSelectAllLog");
    QObject::connect(selectAll, &QAction::triggered, list, &QListWidget::selectAll);
    auto* clear = new QAction(QApplication::translate("MainWindow", "C&lear"), list);
    clear->setObjectName("actionClearLog");
    QObject::connect(clear, &QAction::triggered, list, &QListWidget::clear);
    list->addActions({copy, selectAll, clear});
}

// Does not delete the list, which belongs to its Qt parent.
ListWidgetLogger::~ListWidgetLogger() = default;

void ListWidgetLogger::log(QString message, LogLevel level) {
    // Passing the list to the constructor appends the row and gives the list ownership of it.
    auto* item = new QListWidgetItem(message, list, 0);
    QColor colour;
    switch (level) {
    case Info:
        colour = QColor(255, 255, 255, 255);
        break;
    case Warning:
        // Shows the dock even where it was hidden, as in full screen; an Info message leaves it as
        // it is.
        if (parent)
            parent->show();
        colour = QColor(255, 243, 73, 255);
        break;
    case Error:
        if (parent)
            parent->show();
        colour = QColor(255, 2, 0, 255);
        break;
    default:
        colour = QColor(220, 220, 220, 255);
        break;
    }
    item->setBackground(colour);
    list->scrollToItem(item);
}

} // namespace Tesserin::Gui
