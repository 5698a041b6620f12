/*
 * Answers each question with a Qt dialog that blocks until the user is done; a subclass can
 * override the methods to answer without one.
 */
#include "WindowDialogs.h"

#include <QFileDialog>
#include <QInputDialog>

namespace Tesserin::Gui {

QString WindowDialogs::openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString WindowDialogs::saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter, QString* selectedFilter) {
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, selectedFilter);
}

QMessageBox::StandardButton WindowDialogs::exec(QMessageBox& box) {
    // The cast fits standard buttons; for a custom button exec() returns an opaque value.
    return QMessageBox::StandardButton(box.exec());
}

QString WindowDialogs::textLine(QWidget* parent, const QString& caption, const QString& label) {
    // Cancelling and accepting an empty line both give an empty string.
    return QInputDialog::getText(parent, caption, label);
}

} // namespace Tesserin::Gui
