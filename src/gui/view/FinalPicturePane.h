#pragma once
// FinalPicturePane: the path tracer's picture of a scene in a window of its own, pass after
// pass. A worker thread traces a copy of the scene (the window may build another meanwhile)
// and hands each pass's picture to the pane; the pane shows it with the samples so far.
// Starting again or closing stops the worker after its current pass, which is kept short.
// Following a view, the pane traces what the view shows and starts again whenever its camera,
// background or scene changes; while the mouse drags in the view the trace rests and the
// pane shows the view's own OpenGL picture, and the release traces the new camera.

#include "RedrawSchedule.h"

#include "base/math/Float3.h"
#include "export/picture/PictureMetadata.h"
#include "scene/Camera.h"
#include "scene/Scene.h"
#include "trace/TraceSettings.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

class QLabel;
class QPushButton;

namespace Tesserin::Trace {
class FinalPicture;
}

namespace Tesserin::Gui {

class EngineWidget;
class FinalPictureSettingsPanel;

class FinalPicturePane : public QWidget {
    Q_OBJECT

public:
    // The most samples a pixel the pane traces before it stops by itself.
    static constexpr int mostSamples = 4096;

    explicit FinalPicturePane(QWidget* parent = nullptr);
    ~FinalPicturePane() override;

    // Traces a copy of `scene` through `camera` (whose viewport gives the size) on the
    // `background`, from the first sample.
    void start(const Scene::Scene& scene, const Scene::Camera& camera,
               const Base::Math::Float3& background,
               const Trace::TraceSettings& settings = Trace::TraceSettings());
    // Traces what `view` shows from now on with the settings panel's settings, starting now,
    // and again after every change of the view or the settings.
    void follow(EngineWidget* view);
    // Stops tracing; what was shown stays.
    void stop();
    // The build of the scene traced, which saved pictures carry; none for a scene of no
    // known script.
    void setBuild(const std::optional<Export::Picture::PictureBuild>& build) { traced = build; }
    // Writes the picture shown, with its build and how it was traced, as `fileName` (a PNG
    // or any picture format by its extension). False with `error`; an old file then stays.
    bool saveTo(const QString& fileName, QString& error) const;

    // The pane's size that shows a picture of `picture` pixels whole beside the settings.
    QSize sizeFor(const QSize& picture) const;

    int samples() const { return shownSamples; }
    const QImage& picture() const { return shown; }
    QString status() const;
    // Whether the pane shows the followed view's OpenGL picture during a drag.
    bool showsView() const { return viewDragged; }
    // The camera of the picture traced last.
    const Scene::Camera& tracedCamera() const { return lastCamera; }

protected:
    void closeEvent(QCloseEvent* e) override;

signals:
    // A pass has been shown.
    void passShown(int samples);

private:
    void showPass(int run, const QImage& image, int samples, double seconds);
    void showError(int run, const QString& error);
    void save();
    void followView();
    void startFromView();
    // Traces the prepared scene (building it first if need be) through `camera`.
    void begin(const Scene::Camera& camera, const Base::Math::Float3& background,
               const Trace::TraceSettings& settings);

    void applySettings();

    QLabel* pictureLabel;
    FinalPictureSettingsPanel* settingsPanel;
    // The samples a pixel after which the worker stops.
    int samplesLimit = mostSamples;
    QLabel* statusLabel;
    QPushButton* saveButton;
    QImage shown;
    int shownSamples = 0;
    std::optional<Export::Picture::PictureBuild> traced;
    Trace::TraceSettings tracedSettings;
    Scene::Camera lastCamera;
    QPointer<EngineWidget> followed;
    // What the followed view showed when its picture was last started.
    std::optional<RedrawSchedule::Frame> tracedFrame;
    bool viewDragged = false;
    // The view's frame last grabbed during a drag, and the time since.
    std::optional<RedrawSchedule::Frame> grabbedFrame;
    QElapsedTimer sinceGrab;
    QTimer followTimer;
    // Counts the starts and stops: passes still on their way from before are dropped.
    int runs = 0;
    // The copy of the scene traced, and its picture once the worker has built it; the worker
    // alone uses them while it runs.
    std::shared_ptr<const Scene::Scene> preparedScene;
    std::shared_ptr<Trace::FinalPicture> prepared;
    std::thread worker;
    std::atomic<bool> stopping{false};
};

} // namespace Tesserin::Gui
