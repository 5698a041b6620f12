/*
 * Writes the settings that shape a picture as a list of command-line words, each value following
 * its option. Switches that are off leave no word, except for the choice of even or uneven
 * samples.
 */
#include "TraceSettings.h"

namespace Tesserin::Trace {

namespace {

// Nine significant digits bring any float back exactly: the sun's -0.45f is written as
// -0.449999988. A double is rounded to them, so 0.45 stays 0.45.
QString number(double value) {
    return QString::number(value, 'g', 9);
}

} // namespace

QStringList TraceSettings::optionWords() const {
    QStringList words = {
        QStringLiteral("--sun"),
        QStringLiteral("%1,%2,%3")
            .arg(number(sunDirection.x), number(sunDirection.y), number(sunDirection.z)),
        QStringLiteral("--sun-size"),
        number(sunSize),
        QStringLiteral("--sun-strength"),
        number(sunStrength),
        QStringLiteral("--sky"),
        sky == Sky::Constant ? QStringLiteral("constant") : QStringLiteral("gradient"),
        QStringLiteral("--sky-strength"),
        number(skyStrength),
        QStringLiteral("--bounces"),
        QString::number(bounces),
        QStringLiteral("--exposure"),
        number(exposure),
        QStringLiteral("--trace-seed"),
        QString::number(seed),
    };
    if (showSky)
        words << QStringLiteral("--show-sky");
    if (ground)
        words << QStringLiteral("--ground");
    if (clay)
        words << QStringLiteral("--clay");
    if (denoise)
        words << QStringLiteral("--denoise");
    // Said either way: pictures traced before the samples were shared out carry neither
    // word, and are traced again with even samples.
    words << (adaptive ? QStringLiteral("--uneven-samples") : QStringLiteral("--even-samples"));
    return words;
}

} // namespace Tesserin::Trace
