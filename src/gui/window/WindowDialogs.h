#pragma once
// WindowDialogs: every modal question the main window asks (file names, message boxes) goes
// through here. The default shows the ordinary Qt dialogs; tests install their own answers.

#include <QMessageBox>
#include <QString>

class QWidget;

namespace Tesserin::Gui {

class WindowDialogs {
public:
    virtual ~WindowDialogs() = default;

    // An empty result means the user cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter);
    // `selectedFilter`, if given, receives the filter entry the user left chosen.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter, QString* selectedFilter = nullptr);
    // Runs a message box the window has set up; returns the standard button chosen.
    virtual QMessageBox::StandardButton exec(QMessageBox& box);
    // A line of text; an empty result means the user cancelled.
    virtual QString textLine(QWidget* parent, const QString& caption, const QString& label);
};

} // namespace Tesserin::Gui
