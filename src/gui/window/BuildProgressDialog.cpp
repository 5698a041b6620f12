#include "BuildProgressDialog.h"

#include <QCoreApplication>

#include <limits>

namespace Tesserin::Gui {

BuildProgressDialog::BuildProgressDialog(QWidget* window)
    : progress(QStringLiteral("Building objects..."), QStringLiteral("Cancel"), 0, 100, window) {
    progress.setWindowModality(Qt::WindowModal);
    // Without a title of its own the dialog would carry the program's file name.
    progress.setWindowTitle(QCoreApplication::translate("MainWindow", "Building - Tesserin"));
    // The builder decides when the dialog appears and when events run: the dialog must
    // neither show itself after a while nor process events inside setValue, which it does
    // once it has shown itself.
    progress.setMinimumDuration(std::numeric_limits<int>::max());
    progress.reset();
}

void BuildProgressDialog::show() {
    progress.show();
}

void BuildProgressDialog::update(int percent, const QString& label) {
    progress.setLabelText(label);
    progress.setValue(percent);
    QCoreApplication::processEvents();
}

bool BuildProgressDialog::wasCanceled() const {
    return progress.wasCanceled();
}

void BuildProgressDialog::finish() {
    progress.setValue(100);
    progress.hide();
}

void BuildProgressDialog::cancel() {
    progress.cancel();
}

} // namespace Tesserin::Gui
