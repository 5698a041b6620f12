#include "BackgroundBuild.h"

#include "base/logging/Logging.h"
#include "engine/build/BuildProgress.h"
#include "engine/build/SceneRecorder.h"
#include "engine/build/ScriptBuild.h"

#include <QMetaObject>

namespace Tesserin::Gui {

namespace {

using Clock = std::chrono::steady_clock;

// The builder's progress of a background build: nothing is shown, and the build is cancelled
// when it is asked to stop or its time is up.
class DeadlineProgress : public Engine::StopFlagProgress {
public:
    DeadlineProgress(const std::atomic<bool>& stop, Clock::time_point deadline)
        : StopFlagProgress(stop), deadline(deadline) {}

    bool wasCanceled() const override {
        if (Clock::now() >= deadline)
            outOfTime = true;
        return outOfTime || StopFlagProgress::wasCanceled();
    }

    mutable bool outOfTime = false;

private:
    Clock::time_point deadline;
};

BackgroundBuild::Outcome buildInThisThread(const BackgroundBuild::Request& request,
                                           const std::atomic<bool>& stop) {
    // The window's log belongs to its own thread.
    const Base::Logging::ThreadLogRedirect quiet(nullptr);
    BackgroundBuild::Outcome outcome;
    const Clock::time_point started = Clock::now();
    DeadlineProgress progress(stop, started + request.timeLimit);
    auto scene = std::make_shared<Scene::Scene>();
    Engine::SceneRecorder recorder(scene.get());
    Engine::ScriptBuildRequest build;
    build.script = request.script;
    build.seed = request.seed;
    build.progress = &progress;
    try {
        const Engine::ScriptBuildResult result = Engine::buildScript(build, recorder);
        outcome.scriptSeed = result.scriptSeed;
        outcome.stoppedAtLimit = result.stoppedAtLimit;
        // A build cut short shows only part of the structure.
        if (!progress.outOfTime)
            outcome.scene = std::move(scene);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    outcome.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    outcome.outOfTime = progress.outOfTime || outcome.took >= request.timeLimit;
    return outcome;
}

} // namespace

BackgroundBuild::BackgroundBuild(QObject* parent) : QObject(parent) {}

BackgroundBuild::~BackgroundBuild() {
    stop();
    if (worker.joinable())
        worker.join();
}

void BackgroundBuild::start(const Request& request, Done done) {
    Pending next{request, std::move(done)};
    if (!running()) {
        launch(next);
        return;
    }
    // The running build is of an older text: it ends soon, and this one starts then.
    stopRequested->store(true);
    waiting = std::move(next);
}

void BackgroundBuild::stop() {
    waiting.reset();
    if (stopRequested)
        stopRequested->store(true);
}

void BackgroundBuild::launch(const Pending& next) {
    stopRequested = std::make_shared<std::atomic<bool>>(false);
    worker = std::thread([this, request = next.request, done = next.done, stop = stopRequested] {
        const Outcome outcome = buildInThisThread(request, *stop);
        // Queued to this object: dropped if it is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, outcome, done] { ended(outcome, done); }, Qt::QueuedConnection);
    });
}

void BackgroundBuild::ended(const Outcome& outcome, const Done& done) {
    const bool stopped = stopRequested->load();
    if (worker.joinable())
        worker.join();
    if (waiting) {
        const Pending next = std::move(*waiting);
        waiting.reset();
        launch(next);
    }
    if (!stopped && done)
        done(outcome);
}

} // namespace Tesserin::Gui
