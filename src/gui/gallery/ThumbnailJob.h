#pragma once
// ThumbnailJob: builds and draws the thumbnails of a run of seeds in the background. The
// script is parsed once, on a worker thread; each seed is built on a thread of the pool with
// its own random generator from the shared rules; the scenes are drawn one after the other on
// a drawing thread that owns an offscreen OpenGL context, with the same drawing code as the
// view. Thumbnails arrive on the owner's thread as they finish. Nothing here waits for a
// build, except the destructor: stopping a run only tells its builds to give up.

#include "Thumbnail.h"

#include "scene/Camera.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace Tesserin::Gui {

class ThumbnailDrawer;

class ThumbnailJob : public QObject {
    Q_OBJECT

public:
    struct Request {
        QString script;
        QList<int> seeds;
        // The camera of every thumbnail, its viewport the thumbnail's size; a script's own
        // camera settings apply on top, as in the view.
        Scene::Camera camera;
        // Frame each structure whole instead (keeping the camera's turn).
        bool fitView = false;
        // The most primitives the scenes of the run may hold together (some 64 bytes each):
        // the builds run side by side, so large scripts would otherwise take memory many
        // times over. A build that would pass it fails its cell.
        qint64 primitiveBudget = 4'000'000;
    };

    explicit ThumbnailJob(QObject* parent = nullptr);
    // Stops the run and waits for its threads.
    ~ThumbnailJob() override;

    // Starts building `request`'s seeds, stopping any earlier run first.
    void start(const Request& request);
    // Lets the running builds give up; no thumbnail of this run arrives after it.
    void stop();
    bool isRunning() const { return run != nullptr; }

signals:
    void thumbnailReady(const Tesserin::Gui::Thumbnail& thumbnail);
    // Every seed of the run has arrived.
    void finished();

private:
    struct Run;
    void startSeeds(const std::shared_ptr<Run>& run);
    void buildSeed(const std::shared_ptr<Run>& run, int seed);
    void deliver(const std::shared_ptr<Run>& from, const Thumbnail& thumbnail);

    std::shared_ptr<Run> run;
    // The primitives held by every scene still alive, of this run or of stopped ones.
    std::shared_ptr<std::atomic<qint64>> heldPrimitives = std::make_shared<std::atomic<qint64>>(0);
    QThreadPool builders;
    QThread drawing;
    ThumbnailDrawer* drawer = nullptr;
};

} // namespace Tesserin::Gui
