#include "BuildProgressDialog.h"

#include <QCoreApplication>

namespace Tesserin::GUI {

BuildProgressDialog::BuildProgressDialog(QWidget* window)
    : progress(QStringLiteral("Building objects..."), QStringLiteral("Cancel"), 0, 100, window) {
    progress.setWindowModality(Qt::WindowModal);
    // The builder decides when the dialog appears: stop the dialog's own show timer.
    progress.reset();
}

void BuildProgressDialog::show() {
    progress.show();
}

void BuildProgressDialog::update(int percent, const QString& label) {
    progress.setLabelText(label);
    // A shown modal progress dialog lets events run in setValue; make sure exactly one
    // event pass happens also when it did not.
    const bool processedBySetValue = progress.isVisible();
    progress.setValue(percent);
    if (!processedBySetValue)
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

} // namespace Tesserin::GUI
