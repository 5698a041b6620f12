#include "ThumbnailJob.h"

#include "ThumbnailDrawer.h"

#include "base/exceptions/Exception.h"
#include "base/logging/Logging.h"
#include "engine/build/BuildProgress.h"
#include "engine/build/Builder.h"
#include "engine/build/SceneRecorder.h"
#include "engine/build/ScriptBuild.h"
#include "engine/rules/RuleCollection.h"
#include "scene/Scene.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace Tesserin::Gui {

using Base::Logging::ThreadSilence;

struct ThumbnailJob::Run {
    explicit Run(Request request) : request(std::move(request)) {}
    const Request request;
    std::atomic<bool> stopped{false};
    // Set by the parsing task before any seed starts; only read after.
    std::shared_ptr<const Engine::RuleCollection> rules;
    int remaining = 0; // on the job's thread only
};

namespace {

// Tells a thumbnail's build to give up once its run is stopped; shows nothing.
class StopWatch : public Engine::BuildProgress {
public:
    explicit StopWatch(const std::atomic<bool>& stopped) : stopped(stopped) {}
    void show() override {}
    void update(int, const QString&) override {}
    bool wasCanceled() const override { return stopped.load(std::memory_order_relaxed); }
    void finish() override {}

private:
    const std::atomic<bool>& stopped;
};

// Runs `work`; an error of the script, or running out of memory, fails the thumbnail.
template <typename Work> void failingThumbnail(Thumbnail& thumbnail, Work&& work) {
    try {
        work();
    } catch (const Base::Exceptions::Exception& error) {
        thumbnail.state = Thumbnail::State::Failed;
        thumbnail.message = error.message();
    } catch (const std::bad_alloc&) {
        thumbnail.state = Thumbnail::State::Failed;
        thumbnail.message = QStringLiteral("out of memory");
    }
}

} // namespace

ThumbnailJob::ThumbnailJob(QObject* parent) : QObject(parent), drawer(new ThumbnailDrawer) {
    qRegisterMetaType<Thumbnail>();
    // One core is left to the window and one to the drawing.
    builders.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 2));
    drawer->moveToThread(&drawing);
    drawing.start();
}

ThumbnailJob::~ThumbnailJob() {
    stop();
    builders.waitForDone();
    // The context goes on the thread it is current on.
    QMetaObject::invokeMethod(
        drawer, [d = drawer] { d->release(); }, Qt::BlockingQueuedConnection);
    drawing.quit();
    drawing.wait();
    delete drawer;
}

void ThumbnailJob::start(const Request& request) {
    stop();
    run = std::make_shared<Run>(request);
    run->remaining = int(request.seeds.size());
    if (request.seeds.isEmpty()) {
        run.reset();
        emit finished();
        return;
    }
    builders.start([this, run = run] {
        const ThreadSilence silence;
        Thumbnail failure;
        failingThumbnail(failure,
                         [&] { run->rules = Engine::parseAndResolve(run->request.script); });
        if (failure.state != Thumbnail::State::Failed) {
            startSeeds(run);
            return;
        }
        // The script itself is wrong: every seed shows why.
        for (const int seed : run->request.seeds) {
            failure.seed = seed;
            deliver(run, failure);
        }
    });
}

void ThumbnailJob::startSeeds(const std::shared_ptr<Run>& from) {
    for (const int seed : from->request.seeds) {
        if (from->stopped)
            return;
        builders.start([this, from, seed] { buildSeed(from, seed); });
    }
}

void ThumbnailJob::buildSeed(const std::shared_ptr<Run>& from, int seed) {
    if (from->stopped)
        return;
    const ThreadSilence silence;
    Thumbnail thumbnail;
    thumbnail.seed = seed;
    auto scene = std::make_shared<Scene::Scene>();
    failingThumbnail(thumbnail, [&] {
        Engine::SceneRecorder recorder(scene.get());
        StopWatch stopWatch(from->stopped);
        Engine::ScriptBuildRequest build;
        build.script = from->request.script;
        build.seed = seed;
        build.rules = from->rules.get();
        build.prepare = [&](Engine::Builder& builder) { builder.setProgress(&stopWatch); };
        const Engine::ScriptBuildResult result = Engine::buildScript(build, recorder);
        thumbnail.objectCount = result.objectCount;
        thumbnail.state =
            result.stoppedAtLimit ? Thumbnail::State::AtLimit : Thumbnail::State::Built;
    });
    if (from->stopped)
        return;
    if (thumbnail.state == Thumbnail::State::Failed) {
        deliver(from, thumbnail);
        return;
    }
    // Drawn on the drawing thread, which owns the context; the scene goes with the task.
    QMetaObject::invokeMethod(
        drawer,
        [this, from, scene, thumbnail]() mutable {
            if (from->stopped)
                return;
            drawer->draw(*scene, from->request.camera, from->request.fitView, thumbnail);
            scene.reset();
            deliver(from, thumbnail);
        },
        Qt::QueuedConnection);
}

void ThumbnailJob::deliver(const std::shared_ptr<Run>& from, const Thumbnail& thumbnail) {
    // From any thread to the job's; a stopped or replaced run's thumbnails are dropped there.
    QMetaObject::invokeMethod(
        this,
        [this, from, thumbnail] {
            if (from != run || from->stopped)
                return;
            emit thumbnailReady(thumbnail);
            if (--run->remaining == 0) {
                run.reset();
                emit finished();
            }
        },
        Qt::QueuedConnection);
}

void ThumbnailJob::stop() {
    if (!run)
        return;
    run->stopped = true;
    builders.clear();
    run.reset();
}

} // namespace Tesserin::Gui
