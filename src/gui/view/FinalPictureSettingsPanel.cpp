/*
 * Fills a column of form controls from a default TraceSettings and reads them back into a new one
 * each time settings() is called. The controls themselves hold the state; beside them the panel
 * keeps just the sun's starting angles, which settings() compares against. The controls' change
 * signals all lead to changed(), which carries no value, so a listener calls settings() and
 * samples() to learn what is wanted now.
 */
#include "FinalPictureSettingsPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSpinBox>

#include <cmath>

namespace Tesserin::Gui {

namespace {

// Radians in one degree: multiplying by it turns degrees into radians, dividing turns radians into
// degrees.
constexpr double degree = 3.14159265358979323846 / 180.0;

// The box has no parent here; adding it to the form layout hands it to the panel.
QDoubleSpinBox* number(const QString& name, double low, double high, double value,
                       const QString& suffix = QString()) {
    auto* box = new QDoubleSpinBox;
    box->setObjectName(name);
    // The range has to be set before the value: a new box spans 0 to 99.99, so a side of -120
    // would be clamped to 0.
    box->setRange(low, high);
    box->setDecimals(2);
    // A wide range gets coarse steps: the sun's height spans 90 and moves by 5 a click, while a
    // range of 20 or less would move by 0.1.
    box->setSingleStep(high - low > 20.0 ? 5.0 : 0.1);
    box->setValue(value);
    box->setSuffix(suffix);
    box->setKeyboardTracking(false);
    return box;
}

QCheckBox* toggle(const QString& name, const QString& text, bool on) {
    auto* box = new QCheckBox(text);
    box->setObjectName(name);
    box->setChecked(on);
    return box;
}

} // namespace

FinalPictureSettingsPanel::FinalPictureSettingsPanel(int mostSamples, QWidget* parent)
    : QWidget(parent) {
    const Trace::TraceSettings defaults;
    // The sun's direction as a height above the horizon and a side, seen from the camera:
    // negative sides are to its left.
    const Base::Math::Float3& sun = defaults.sunDirection;
    // The length of the direction's horizontal part. Since atan2 needs just the ratio, the default
    // direction need not have unit length; a sun straight overhead has level 0 and gives a height
    // of 90.
    const double level = std::hypot(double(sun.x), double(sun.z));
    sunHeight = number(QStringLiteral("sunHeight"), 0.0, 90.0,
                       std::atan2(double(sun.y), level) / degree, tr("°"));
    // Side 0 lies along +z and positive sides turn towards +x: x = 1, z = 1 gives 45 degrees.
    sunSide = number(QStringLiteral("sunSide"), -180.0, 180.0,
                     std::atan2(double(sun.x), double(sun.z)) / degree, tr("°"));
    sunSize = number(QStringLiteral("sunSize"), 0.0, 90.0, defaults.sunSize, tr("°"));
    sunStrength = number(QStringLiteral("sunStrength"), 0.0, 100.0, defaults.sunStrength);
    sky = new QComboBox;
    sky->setObjectName(QStringLiteral("sky"));
    // Each entry carries its enum value as data, which settings() reads back, so neither the
    // translated text nor the position matters there.
    sky->addItem(tr("Gradient"), int(Trace::Sky::Gradient));
    sky->addItem(tr("Constant"), int(Trace::Sky::Constant));
    // These indexes follow the order of the two addItem calls above and must change with it.
    sky->setCurrentIndex(defaults.sky == Trace::Sky::Gradient ? 0 : 1);
    skyStrength = number(QStringLiteral("skyStrength"), 0.0, 100.0, defaults.skyStrength);
    showSky = toggle(QStringLiteral("showSky"), tr("Sky behind"), defaults.showSky);
    ground = toggle(QStringLiteral("ground"), tr("Ground"), defaults.ground);
    clay = toggle(QStringLiteral("clay"), tr("Clay"), defaults.clay);
    denoise = toggle(QStringLiteral("denoise"), tr("Denoise"), defaults.denoise);
    bounces = new QSpinBox;
    bounces->setObjectName(QStringLiteral("bounces"));
    bounces->setRange(0, Trace::mostBounces);
    bounces->setValue(defaults.bounces);
    bounces->setKeyboardTracking(false);
    exposure = number(QStringLiteral("exposure"), -20.0, 20.0, defaults.exposure);
    samplesWanted = new QSpinBox;
    samplesWanted->setObjectName(QStringLiteral("samples"));
    // Starts at the upper limit, so the user can only lower the count, down to 1.
    samplesWanted->setRange(1, mostSamples);
    samplesWanted->setValue(mostSamples);
    samplesWanted->setKeyboardTracking(false);

    // Read back from the boxes, not from the computed angles, because a box rounds to two
    // decimals: 35.264 becomes 35.26, and comparing with 35.264 would make the sun look moved from
    // the start.
    startHeight = sunHeight->value();
    startSide = sunSide->value();

    auto* form = new QFormLayout(this);
    form->addRow(tr("Sun height"), sunHeight);
    form->addRow(tr("Sun side"), sunSide);
    form->addRow(tr("Sun size"), sunSize);
    form->addRow(tr("Sun strength"), sunStrength);
    form->addRow(tr("Sky"), sky);
    form->addRow(tr("Sky strength"), skyStrength);
    form->addRow(showSky);
    form->addRow(ground);
    form->addRow(clay);
    form->addRow(denoise);
    form->addRow(tr("Bounces"), bounces);
    form->addRow(tr("Exposure"), exposure);
    form->addRow(tr("Samples"), samplesWanted);

    // Connected after the starting values are set, so building the panel emits no changed().
    for (QDoubleSpinBox* box : {sunHeight, sunSide, sunSize, sunStrength, skyStrength, exposure})
        connect(box, &QDoubleSpinBox::valueChanged, this, &FinalPictureSettingsPanel::changed);
    for (QSpinBox* box : {bounces, samplesWanted})
        connect(box, &QSpinBox::valueChanged, this, &FinalPictureSettingsPanel::changed);
    for (QCheckBox* box : {showSky, ground, clay, denoise})
        connect(box, &QCheckBox::toggled, this, &FinalPictureSettingsPanel::changed);
    connect(sky, &QComboBox::currentIndexChanged, this, &FinalPictureSettingsPanel::changed);
}

// Starts from the defaults, so a setting without a control here keeps its default value.
Trace::TraceSettings FinalPictureSettingsPanel::settings() const {
    Trace::TraceSettings s;
    // The sun where it starts keeps the default direction exactly, so that the picture is
    // the command line's at its defaults, to the bit.
    if (sunHeight->value() != startHeight || sunSide->value() != startSide) {
        const double height = sunHeight->value() * degree, side = sunSide->value() * degree;
        // The inverse of the constructor's angles, of unit length: height 30 and side 90 give
        // about (0.87, 0.5, 0).
        s.sunDirection = {float(std::cos(height) * std::sin(side)), float(std::sin(height)),
                          float(std::cos(height) * std::cos(side))};
    }
    s.sunSize = sunSize->value();
    s.sunStrength = sunStrength->value();
    s.sky = Trace::Sky(sky->currentData().toInt());
    s.skyStrength = skyStrength->value();
    s.showSky = showSky->isChecked();
    s.ground = ground->isChecked();
    s.clay = clay->isChecked();
    s.denoise = denoise->isChecked();
    s.bounces = bounces->value();
    s.exposure = exposure->value();
    return s;
}

int FinalPictureSettingsPanel::samples() const {
    return samplesWanted->value();
}

} // namespace Tesserin::Gui
