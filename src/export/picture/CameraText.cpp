/*
 * Converts a camera to a line of comma-separated numbers and back, and builds and reads the option
 * string that carries it. cameraText and readCameraText agree on position alone, so a change to
 * the order in one must be made in the other. drawingSettings puts the numbers behind an option,
 * and pictureCamera finds them there again; this works because the numbers contain no spaces,
 * which separate the options.
 */
#include "CameraText.h"

#include "scene/ViewPresets.h"

#include <QLocale>
#include <QStringList>

#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace Tesserin::Export::Picture {

namespace {

// 3 translation + 1 scale + 16 rotation + 3 pivot + 3 for field of view and clipping.
constexpr int numberCount = 26;

QString shortest(double v) {
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// The shortest text that reads back as the same float: 0.8, not the double 0.800000011920929.
QString shortest(float v) {
    std::array<char, 32> text{};
    const std::to_chars_result end = std::to_chars(text.data(), text.data() + text.size(), v);
    // to_chars writes no terminating zero, so the length comes from the end pointer.
    return QString::fromLatin1(text.data(), end.ptr - text.data());
}

} // namespace

// Both shortest overloads write a decimal point whatever the locale, so a comma can only be a
// separator.
QString cameraText(const Scene::Camera& camera) {
    QStringList numbers;
    for (const float v : {camera.translation.x, camera.translation.y, camera.translation.z})
        numbers << shortest(v);
    numbers << shortest(camera.scale);
    for (int i = 0; i < 16; ++i)
        numbers << shortest(camera.rotation[i]);
    for (const float v : {camera.pivot.x, camera.pivot.y, camera.pivot.z})
        numbers << shortest(v);
    numbers << shortest(camera.fieldOfView) << shortest(camera.nearClipping)
            << shortest(camera.farClipping);
    return numbers.join(QLatin1Char(','));
}

// Changes the camera only on success; pictureCamera goes on using it after a failed read.
bool readCameraText(const QString& text, Scene::Camera& camera) {
    const QStringList words = text.split(QLatin1Char(','));
    if (words.size() != numberCount)
        return false;
    std::vector<double> v;
    for (const QString& word : words) {
        bool ok = false;
        const double number = word.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(number))
            return false;
        v.push_back(number);
    }
    const double fieldOfView = v[23], nearClipping = v[24], farClipping = v[25];
    if (fieldOfView <= 0.0 || fieldOfView >= 180.0 || nearClipping <= 0.0 ||
        farClipping <= nearClipping)
        return false;
    // Starts as a copy, so anything the text does not cover keeps the caller's value.
    Scene::Camera read = camera;
    read.translation = {float(v[0]), float(v[1]), float(v[2])};
    read.scale = v[3];
    for (int i = 0; i < 16; ++i)
        read.rotation[i] = float(v[4 + i]);
    read.pivot = {float(v[20]), float(v[21]), float(v[22])};
    read.fieldOfView = fieldOfView;
    read.nearClipping = nearClipping;
    read.farClipping = farClipping;
    camera = read;
    return true;
}

// The words are joined by single spaces, so a camera word must not contain one. Without samples
// the option is left out: 800 by 600 gives "--size 800x600" and then the camera words.
QString drawingSettings(const QSize& size, std::optional<int> samples,
                        const QStringList& cameraWords) {
    QStringList words = {
        QStringLiteral("--size"),
        QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
    };
    if (samples)
        words << QStringLiteral("--samples") << QString::number(*samples);
    return (words + cameraWords).join(QLatin1Char(' '));
}

QString drawingSettings(const QSize& size, std::optional<int> samples,
                        const Scene::Camera& camera) {
    return drawingSettings(size, samples, {QStringLiteral("--camera-numbers"), cameraText(camera)});
}

// Exact numbers win over a named view, a view over a plain fit, and with none of them the shown
// camera is returned as it is.
Scene::Camera pictureCamera(const QString& settings, const Scene::Camera& shown,
                            const Scene::Scene& scene) {
    const QStringList words = settings.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    auto valueOf = [&](const char* option) {
        // The last use of a repeated option counts; an option at the very end yields an empty
        // value.
        const qsizetype at = words.lastIndexOf(QLatin1String(option));
        return at >= 0 ? words.value(at + 1) : QString();
    };
    Scene::Camera camera = shown;
    if (readCameraText(valueOf("--camera-numbers"), camera))
        return camera;
    const std::optional<Base::Math::Float4x4> view = Scene::viewRotation(valueOf("--view"));
    if (view)
        camera.rotation = *view;
    // Runs after the rotation is replaced, so that the fit is made for the new view.
    if (view || valueOf("--camera") == QLatin1String("fit"))
        camera.fitToBounds(scene.bounds());
    return camera;
}

} // namespace Tesserin::Export::Picture
