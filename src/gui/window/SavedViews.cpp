/*
 * Keeps the named cameras of a file as one map in the settings, from view name to a line of
 * numbers. store() and remove() read the whole map, change one entry and write it back, so the
 * other views survive. load() turns the lines back into cameras. cameraText() and readCamera()
 * must agree on the order and count of the numbers.
 */
#include "SavedViews.h"
#include "gui/settings/ProgramSettings.h"

#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <cmath>

namespace Tesserin::Gui::SavedViews {

namespace {

// Translation, scale, the rotation's sixteen entries and the pivot.
constexpr int numberCount = 3 + 1 + 16 + 3;

// One key per file; the path is encoded so that its slashes make no settings groups.
QString fileKey(const QString& file) {
    const QFileInfo info(file);
    // The canonical path gives a link and its target the same key. It is empty for a file that
    // does not exist, hence the absolute path.
    const QString path =
        info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    return QStringLiteral("savedViews/") + QString::fromLatin1(QUrl::toPercentEncoding(path));
}

QString cameraText(const Scene::Camera& camera) {
    QStringList numbers;
    // Seventeen significant digits bring a double back exactly.
    const auto add = [&](double value) { numbers << QString::number(value, 'g', 17); };
    add(camera.translation.x);
    add(camera.translation.y);
    add(camera.translation.z);
    add(camera.scale);
    for (int i = 0; i < 16; ++i)
        add(camera.rotation[i]);
    add(camera.pivot.x);
    add(camera.pivot.y);
    add(camera.pivot.z);
    return numbers.join(QLatin1Char(' '));
}

// Writes to `camera` only after all the numbers have passed, so a failed read leaves it as it was.
bool readCamera(const QString& text, Scene::Camera& camera) {
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != numberCount)
        return false;
    double numbers[numberCount];
    for (int i = 0; i < numberCount; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toDouble(&ok);
        if (!ok || !std::isfinite(numbers[i]))
            return false;
    }
    // The vectors and the rotation are single precision, the scale is not.
    const auto vector = [&](int first) {
        return Base::Math::Float3(float(numbers[first]), float(numbers[first + 1]),
                                  float(numbers[first + 2]));
    };
    // Places in the list: translation 0 to 2, scale 3, rotation 4 to 19, pivot 20 to 22, which
    // makes 23.
    camera.translation = vector(0);
    camera.scale = numbers[3];
    for (int i = 0; i < 16; ++i)
        camera.rotation[i] = float(numbers[4 + i]);
    camera.pivot = vector(20);
    return true;
}

} // namespace

QList<View> load(const QString& file) {
    const QVariantMap stored = programSettings().value(fileKey(file)).toMap();
    QList<View> views;
    // The map iterates in key order, which sorts the views by name.
    for (auto entry = stored.cbegin(); entry != stored.cend(); ++entry) {
        View view{entry.key(), {}};
        if (readCamera(entry.value().toString(), view.camera))
            views.append(view);
    }
    return views;
}

void store(const QString& file, const QString& name, const Scene::Camera& camera) {
    QSettings store = programSettings();
    QVariantMap stored = store.value(fileKey(file)).toMap();
    stored.insert(name, cameraText(camera));
    store.setValue(fileKey(file), stored);
}

void remove(const QString& file, const QString& name) {
    QSettings store = programSettings();
    QVariantMap stored = store.value(fileKey(file)).toMap();
    stored.remove(name);
    // Once the last view is gone the key goes too, so no empty map stays behind.
    if (stored.isEmpty())
        store.remove(fileKey(file));
    else
        store.setValue(fileKey(file), stored);
}

} // namespace Tesserin::Gui::SavedViews
