#pragma once
// ListWidgetLogger: the log pane's sink. Each message becomes a coloured row of a list
// widget; warnings and errors bring the parent (the log dock) into view. Its context menu
// copies the picked rows, picks all of them, or clears the log.

#include "base/logging/Logging.h"

class QListWidget;
class QWidget;

namespace Tesserin::Gui {

class ListWidgetLogger : public Base::Logging::Logger {
public:
    // Creates the list widget as a child of `parent`; the Qt parent owns it.
    explicit ListWidgetLogger(QWidget* parent);
    ~ListWidgetLogger() override;

    void log(QString message, Base::Logging::LogLevel level) override;
    QListWidget* listWidget() const { return list; }

private:
    QListWidget* list;
    QWidget* parent;
};

} // namespace Tesserin::Gui
