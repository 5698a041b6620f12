#include "SeedBatch.h"

#include "CommandLine.h"
#include "ErrorFormat.h"
#include "Progress.h"
#include "SceneBuild.h"

#include "base/exceptions/Exception.h"
#include "base/logging/Logging.h"
#include "engine/build/ScriptBuild.h"
#include "engine/rules/RuleCollection.h"
#include "scene/Scene.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace Tesserin::Cli {

namespace {

// Keeps the log silent while it lives, and restores it after.
class QuietLog {
public:
    QuietLog() : previous(Base::Logging::setDebugChannel([](const QString&) {})) {}
    ~QuietLog() { Base::Logging::setDebugChannel(previous); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

private:
    Base::Logging::DebugChannel previous;
};

// What the building threads and the drawing thread share: the seeds still to start, the
// scenes waiting to be drawn, and the worst status so far.
class SeedRun {
public:
    SeedRun(const PictureJob& job, int workers)
        : job(job), next(job.picture.firstSeed), workers(workers),
          progress(job.picture.lastSeed - job.picture.firstSeed + 1, job.quiet) {}

    // The next seed to build, or none once every seed is started or one has failed.
    std::optional<int> claimSeed() {
        const std::lock_guard lock(mutex);
        if (worst != Success || next > job.picture.lastSeed)
            return std::nullopt;
        return int(next++);
    }

    // Hands `scene` to the drawing thread and waits for its picture.
    QImage draw(const Scene::Scene& scene, const PictureJob& seedJob, QString& error) {
        DrawRequest request;
        request.scene = &scene;
        request.job = &seedJob;
        std::unique_lock lock(mutex);
        requests.push_back(&request);
        changed.notify_all();
        changed.wait(lock, [&] { return request.done; });
        error = request.error;
        return request.image;
    }

    void finishSeed(int status) {
        const std::lock_guard lock(mutex);
        worst = std::max(worst, status);
        progress.advance();
    }

    void finishWorker() {
        const std::lock_guard lock(mutex);
        --workers;
        changed.notify_all();
    }

    // Draws what the building threads hand over, until every one of them has ended.
    void drawUntilDone(Gl::Offscreen::OffscreenView& renderer) {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return !requests.empty() || workers == 0; });
            if (requests.empty())
                return;
            DrawRequest* request = requests.front();
            requests.pop_front();
            lock.unlock();
            QString error;
            QImage image;
            try {
                image = renderStill(*request->job, *request->scene, renderer, error);
            } catch (const std::bad_alloc&) {
                error = QStringLiteral("out of memory");
            }
            lock.lock();
            request->image = std::move(image);
            request->error = error;
            request->done = true;
            changed.notify_all();
        }
    }

    int worstStatus() const { return worst; }

private:
    struct DrawRequest {
        const Scene::Scene* scene = nullptr;
        const PictureJob* job = nullptr;
        QImage image;
        QString error;
        bool done = false;
    };

    const PictureJob& job;
    std::mutex mutex;
    std::condition_variable changed;
    qint64 next;
    int workers;
    int worst = Success;
    std::deque<DrawRequest*> requests;
    Progress progress;
};

// Builds, draws and writes one seed; returns its exit status after telling its error.
int renderSeed(const PictureJob& job, const Engine::RuleCollection& rules, int seed, SeedRun& run) {
    PictureJob seedJob = job;
    seedJob.seed = seed;
    seedJob.output = job.picture.outputNames.name(seed);
    Engine::ScriptBuildRequest request;
    request.script = job.scriptText;
    request.seed = seed;
    request.rules = &rules;
    Scene::Scene scene;
    // Script errors end the run before any seed starts, so what fails here is one seed's
    // build (it ran out of memory): its error names the script, this line the seed.
    if (const int status = buildScene(job.scriptName, request, scene)) {
        printErrorLine(errorLine(seedJob.output, QStringLiteral("seed %1 was not built, so no "
                                                                "picture was written.")
                                                     .arg(seed)));
        return status;
    }
    QString error;
    const QImage image = run.draw(scene, seedJob, error);
    if (image.isNull()) {
        printErrorLine(errorLine(seedJob.output, QStringLiteral("cannot render the picture: ") +
                                                     error + QLatin1Char('.')));
        return UsageError;
    }
    if (!writeStill(image, seedJob, error)) {
        printErrorLine(
            errorLine(seedJob.output, QStringLiteral("cannot write the output: ") + error));
        return UsageError;
    }
    return Success;
}

} // namespace

int renderSeedRange(const PictureJob& job, const Engine::RuleCollection& rules,
                    Gl::Offscreen::OffscreenView& renderer) {
    const PictureOptions& p = job.picture;
    const int total = p.lastSeed - p.firstSeed + 1;
    const int jobs = std::min(total, p.jobs > 0 ? p.jobs : QThread::idealThreadCount());
    const QuietLog quiet;

    SeedRun run(job, jobs);
    std::vector<std::thread> workers;
    workers.reserve(size_t(jobs));
    // Each thread builds, encodes and writes seeds until none is left.
    auto work = [&] {
        while (const std::optional<int> seed = run.claimSeed()) {
            int status = Success;
            try {
                status = renderSeed(job, rules, *seed, run);
            } catch (const std::bad_alloc&) {
                printErrorLine(errorLine(job.picture.outputNames.name(*seed),
                                         QStringLiteral("out of memory.")));
                status = UsageError;
            }
            run.finishSeed(status);
        }
        run.finishWorker();
    };
    for (int i = 0; i < jobs; ++i) {
        // A system out of threads runs the seeds on those it gave.
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            run.finishWorker();
        }
    }
    if (workers.empty()) {
        printErrorLine(errorLine(job.output, QStringLiteral("cannot render pictures: no thread "
                                                            "could be started.")));
        return UsageError;
    }
    run.drawUntilDone(renderer);
    for (std::thread& worker : workers)
        worker.join();
    return run.worstStatus();
}

} // namespace Tesserin::Cli
