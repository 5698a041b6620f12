#pragma once
// ListWidgetLogger: the log pane's sink. Each message becomes a coloured row of a list
// widget; warnings and errors bring the parent (the log dock) into view.

#include "Logging.h"

class QListWidget;
class QWidget;

namespace QuorvaneCore::Logging {

class ListWidgetLogger : public Logger {
public:
    // Creates the list widget as a child of `parent`; the Qt parent owns it.
    explicit ListWidgetLogger(QWidget* parent);
    ~ListWidgetLogger() override;

    void log(QString message, LogLevel level) override;
    QListWidget* listWidget() const { return list; }

private:
    QListWidget* list;
    QWidget* parent;
};

} // namespace QuorvaneCore::Logging
