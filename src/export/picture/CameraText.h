#pragma once
// How a picture was drawn as tesserin-cli options, which it carries so that the same picture
// can be drawn again: its size, samples and camera. A camera of its own is a line of numbers:
// translation (3), scale, rotation (16, column-major), pivot (3), field of view, near and far
// clipping, 26 numbers separated by commas. Every number reads back exactly.

#include "scene/Camera.h"
#include "scene/Scene.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace Tesserin::Export::Picture {

QString cameraText(const Scene::Camera& camera);

// Sets the camera's numbers from `text`, keeping its viewport. False, leaving the camera as
// it was, unless `text` holds 26 finite numbers with a positive field of view and clipping
// planes in front of the eye.
bool readCameraText(const QString& text, Scene::Camera& camera);

// The options of a picture of `size` with `samples` of OpenGL antialiasing (none for the path
// tracer, which takes its own) through the camera that `cameraWords` choose.
QString drawingSettings(const QSize& size, std::optional<int> samples,
                        const QStringList& cameraWords);
// The same through the numbers of `camera`.
QString drawingSettings(const QSize& size, std::optional<int> samples, const Scene::Camera& camera);

// The camera a picture whose options are `settings` was drawn through, for a view that shows
// `scene` through `shown` (the script's camera, as a build sets it): its numbers, its view
// preset or fit framing the scene, or `shown` itself. The viewport stays `shown`'s.
Scene::Camera pictureCamera(const QString& settings, const Scene::Camera& shown,
                            const Scene::Scene& scene);

} // namespace Tesserin::Export::Picture
