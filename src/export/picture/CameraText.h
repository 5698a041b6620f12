#pragma once
// A camera as a line of numbers, which a picture carries so that the same view can be drawn
// again: translation (3), scale, rotation (16, column-major), pivot (3), field of view,
// near and far clipping, 26 numbers separated by commas. Every number reads back exactly.

#include "scene/Camera.h"

#include <QString>

namespace Tesserin::Export::Picture {

QString cameraText(const Scene::Camera& camera);

// Sets the camera's numbers from `text`, keeping its viewport. False, leaving the camera as
// it was, unless `text` holds 26 finite numbers with a positive field of view and clipping
// planes in front of the eye.
bool readCameraText(const QString& text, Scene::Camera& camera);

} // namespace Tesserin::Export::Picture
