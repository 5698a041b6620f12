#pragma once
// FinalPicturePane: the path tracer's picture of a scene in a window of its own, pass after
// pass. A worker thread traces a copy of the scene (the window may build another meanwhile)
// and hands each pass's picture to the pane; the pane shows it with the samples so far.
// Starting again or closing stops the worker after its current pass, which is kept short.

#include "base/math/Float3.h"
#include "export/picture/PictureMetadata.h"
#include "scene/Camera.h"
#include "scene/Scene.h"
#include "trace/TraceSettings.h"

#include <QImage>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

class QLabel;
class QPushButton;

namespace Tesserin::Gui {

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
    // Stops tracing; what was shown stays.
    void stop();
    // The build of the scene traced, which saved pictures carry; none for a scene of no
    // known script.
    void setBuild(const std::optional<Export::Picture::PictureBuild>& build) { traced = build; }
    // Writes the picture shown, with its build and how it was traced, as `fileName` (a PNG
    // or any picture format by its extension). False with `error`; an old file then stays.
    bool saveTo(const QString& fileName, QString& error) const;

    int samples() const { return shownSamples; }
    const QImage& picture() const { return shown; }
    QString status() const;

signals:
    // A pass has been shown.
    void passShown(int samples);

private:
    void showPass(int run, const QImage& image, int samples, double seconds);
    void showError(int run, const QString& error);
    void save();

    QLabel* pictureLabel;
    QLabel* statusLabel;
    QPushButton* saveButton;
    QImage shown;
    int shownSamples = 0;
    std::optional<Export::Picture::PictureBuild> traced;
    Scene::Camera tracedCamera;
    Trace::TraceSettings tracedSettings;
    // Counts the starts and stops: passes still on their way from before are dropped.
    int runs = 0;
    std::thread worker;
    std::atomic<bool> stopping{false};
};

} // namespace Tesserin::Gui
