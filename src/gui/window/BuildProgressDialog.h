#pragma once
// BuildProgressDialog: the builder's progress shown as a progress dialog that is modal over
// the main window, so no window command can run while the builder processes events. A build
// that ends within a moment never shows it; a longer one shows it painted, never as an empty
// rectangle.

#include "engine/build/BuildProgress.h"

#include <QElapsedTimer>
#include <QProgressDialog>

namespace Tesserin::Gui {

class BuildProgressDialog : public Engine::BuildProgress {
public:
    // How long a build runs before the dialog appears.
    static constexpr int showDelayMs = 400;

    // `window` is blocked while the dialog is shown.
    explicit BuildProgressDialog(QWidget* window);

    void show() override;
    void update(int percent, const QString& label) override;
    bool wasCanceled() const override;
    void finish() override;

    // Ends the build after the current generation, as the Cancel button does.
    void cancel();
    QProgressDialog* dialog() { return &progress; }

private:
    void showPainted();

    QProgressDialog progress;
    QElapsedTimer started;
    bool waitingToShow = false;
};

} // namespace Tesserin::Gui
