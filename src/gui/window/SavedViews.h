#pragma once
// The named cameras of a script file, kept in the settings store under the file's path, so
// that they are there again when the file is opened later or in another window.

#include "scene/Camera.h"

#include <QList>
#include <QString>

namespace Tesserin::Gui::SavedViews {

struct View {
    QString name;
    Scene::Camera camera;
};

// The views saved for the file, ordered by name; entries that cannot be read are left out.
QList<View> load(const QString& file);
// Saves the camera's translation, scale, rotation and pivot under `name`, replacing a view
// of that name.
void store(const QString& file, const QString& name, const Scene::Camera& camera);
void remove(const QString& file, const QString& name);

} // namespace Tesserin::Gui::SavedViews
