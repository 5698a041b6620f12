#pragma once
// FinalPictureSettingsPanel: the few settings of the final picture a user changes while
// looking at it: the sun (its height and side, size and strength), the sky, the ground,
// clay, the denoiser, bounces, exposure, and the samples a pixel after which tracing stops.
// Changes are told once a value is complete (not at every key typed).

#include "trace/TraceSettings.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace Tesserin::Gui {

class FinalPictureSettingsPanel : public QWidget {
    Q_OBJECT

public:
    explicit FinalPictureSettingsPanel(int mostSamples, QWidget* parent = nullptr);

    Trace::TraceSettings settings() const;
    // The samples a pixel to trace before stopping.
    int samples() const;

signals:
    void changed();

private:
    QDoubleSpinBox* sunHeight;
    QDoubleSpinBox* sunSide;
    QDoubleSpinBox* sunSize;
    QDoubleSpinBox* sunStrength;
    QComboBox* sky;
    QDoubleSpinBox* skyStrength;
    QCheckBox* showSky;
    QCheckBox* ground;
    QCheckBox* clay;
    QCheckBox* denoise;
    QSpinBox* bounces;
    QDoubleSpinBox* exposure;
    QSpinBox* samplesWanted;
    // The sun's height and side as first shown, rounded as the boxes show them.
    double startHeight = 0.0;
    double startSide = 0.0;
};

} // namespace Tesserin::Gui
