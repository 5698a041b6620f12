#include "SeedBatch.h"

#include "CommandLine.h"
#include "ErrorFormat.h"
#include "OutputChoice.h"
#include "Progress.h"
#include "SceneBuild.h"

#include "base/exceptions/Exception.h"
#include "base/logging/Logging.h"
#include "engine/build/ScriptBuild.h"
#include "engine/rules/RuleCollection.h"
#include "gl/offscreen/OffscreenView.h"
#include "scene/Scene.h"

#include <QByteArray>
#include <QThread>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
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

// What the seed workers share, in memory that stays shared across fork(): the next seed to
// start, the worst status so far, and the first reason a worker could not draw. Lock-free
// atomics work between processes in shared memory.
struct SharedRun {
    std::atomic<qint64> next;
    std::atomic<int> worst;
    std::atomic<int> drawing;   // workers whose context was made
    std::atomic<bool> noted;    // the sample limit has been told
    std::atomic<bool> hasError; // `error` is taken
    char error[512];
};
static_assert(std::atomic<qint64>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "seed workers share their state through lock-free atomics");

// Shared anonymous memory holding one SharedRun, unmapped when it goes.
class SharedRunMemory {
public:
    explicit SharedRunMemory(qint64 firstSeed) {
        void* memory = mmap(nullptr, sizeof(SharedRun), PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return;
        run = new (memory) SharedRun{};
        run->next = firstSeed;
        run->worst = Success;
    }
    ~SharedRunMemory() {
        if (run)
            munmap(run, sizeof(SharedRun));
    }
    SharedRunMemory(const SharedRunMemory&) = delete;
    SharedRunMemory& operator=(const SharedRunMemory&) = delete;

    SharedRun* run = nullptr;
};

void raiseWorst(SharedRun& run, int status) {
    int seen = run.worst.load();
    while (status > seen && !run.worst.compare_exchange_weak(seen, status)) {
    }
}

// The next seed to build, or none once every seed is started or one has failed.
std::optional<int> claimSeed(SharedRun& run, const PictureOptions& p) {
    if (run.worst.load() != Success)
        return std::nullopt;
    const qint64 seed = run.next.fetch_add(1);
    if (seed > p.lastSeed)
        return std::nullopt;
    return int(seed);
}

// Builds, draws and writes one seed; returns its exit status after telling its error.
int renderSeed(const PictureJob& job, const Engine::RuleCollection& rules, int seed,
               Gl::Offscreen::OffscreenView& renderer) {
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
    const QImage image = renderStill(seedJob, scene, renderer, error);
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

// One worker: makes its own offscreen view, then builds, draws, encodes and writes seeds until
// none is left, and tells `finished` (a pipe, or -1) a byte for each seed done.
void runWorker(const PictureJob& job, const Engine::RuleCollection& rules, SharedRun& run,
               int finished, Progress* progress) {
    QString error;
    const std::unique_ptr<Gl::Offscreen::OffscreenView> renderer =
        Gl::Offscreen::OffscreenView::create(error);
    if (!renderer) {
        if (!run.hasError.exchange(true))
            qstrncpy(run.error, error.toUtf8().constData(), sizeof run.error);
        return;
    }
    ++run.drawing;
    if (!run.noted.exchange(true))
        noteSampleLimit(job, renderer->mostSamples());
    const QuietLog quiet;
    while (const std::optional<int> seed = claimSeed(run, job.picture)) {
        int status = Success;
        try {
            status = renderSeed(job, rules, *seed, *renderer);
        } catch (const std::bad_alloc&) {
            printErrorLine(
                errorLine(job.picture.outputNames.name(*seed), QStringLiteral("out of memory.")));
            status = UsageError;
        }
        raiseWorst(run, status);
        if (progress)
            progress->advance();
        if (finished >= 0) {
            const char done = 1;
            while (write(finished, &done, 1) < 0 && errno == EINTR) {
            }
        }
    }
}

// Starts `jobs` worker processes; returns their ids (fewer when the system gave fewer).
std::vector<pid_t> startWorkers(const PictureJob& job, const Engine::RuleCollection& rules,
                                SharedRun& run, int jobs, int finished) {
    std::fflush(nullptr); // nothing buffered is written twice
    std::vector<pid_t> started;
    for (int i = 0; i < jobs; ++i) {
        const pid_t pid = fork();
        if (pid < 0)
            break;
        if (pid == 0) {
            try {
                runWorker(job, rules, run, finished, nullptr);
            } catch (...) {
                raiseWorst(run, UsageError);
            }
            std::fflush(nullptr);
            _exit(0); // the parent's exit handlers and Qt's are not the worker's
        }
        started.push_back(pid);
    }
    return started;
}

// Advances the progress line a step for each byte from the workers, until every worker ended.
void followWorkers(int finished, Progress& progress) {
    char bytes[64];
    for (;;) {
        const ssize_t got = read(finished, bytes, sizeof bytes);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        for (ssize_t i = 0; i < got; ++i)
            progress.advance();
    }
}

// Waits for the workers; one that died on a signal leaves the run failed.
void reapWorkers(const std::vector<pid_t>& workers, SharedRun& run) {
    for (const pid_t pid : workers) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status)) {
            printErrorLine(errorLine(QStringLiteral("tesserin-cli"),
                                     QStringLiteral("a seed worker ended on signal %1; its "
                                                    "picture was not written.")
                                         .arg(WTERMSIG(status))));
            raiseWorst(run, UsageError);
        }
    }
}

} // namespace

int renderSeedRange(const PictureJob& job, const Engine::RuleCollection& rules) {
    const PictureOptions& p = job.picture;
    const int total = p.lastSeed - p.firstSeed + 1;
    const int jobs = std::min(total, p.jobs > 0 ? p.jobs : QThread::idealThreadCount());
    SharedRunMemory memory(p.firstSeed);
    if (!memory.run) {
        printErrorLine(errorLine(job.output, QStringLiteral("cannot render pictures: out of "
                                                            "memory.")));
        return UsageError;
    }
    SharedRun& run = *memory.run;
    Progress progress(total, job.quiet);
    if (jobs <= 1) {
        runWorker(job, rules, run, -1, &progress);
    } else {
        // Each worker is a process with its own OpenGL context: the software renderer draws
        // the contexts of one process one after the other, whatever the threads. Its threads
        // are shared out among the workers.
        Gl::Offscreen::EglContext::shareSoftwareThreads(jobs);
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            printErrorLine(errorLine(job.output, QStringLiteral("cannot render pictures: no "
                                                                "pipe could be made.")));
            return UsageError;
        }
        const std::vector<pid_t> workers = startWorkers(job, rules, run, jobs, pipeEnds[1]);
        close(pipeEnds[1]);
        followWorkers(pipeEnds[0], progress);
        close(pipeEnds[0]);
        reapWorkers(workers, run);
        if (workers.empty()) {
            printErrorLine(errorLine(job.output, QStringLiteral("cannot render pictures: no "
                                                                "process could be started.")));
            return UsageError;
        }
    }
    if (run.drawing.load() == 0 && run.hasError.load()) {
        printErrorLine(errorLine(outputLabel(job.output),
                                 QStringLiteral("cannot render pictures: ") +
                                     QString::fromUtf8(run.error) + QLatin1Char('.')));
        return UsageError;
    }
    return run.worst.load();
}

} // namespace Tesserin::Cli
