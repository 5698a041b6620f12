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
#include <QFile>
#include <QThread>

#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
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

// The most workers a run has (the largest --jobs).
constexpr int mostWorkers = 1024;
constexpr int noSeed = -1;

// What the seed workers share, in memory that stays shared across fork(): the next seed to
// start, the worst status so far, the seed each worker draws (so that a worker killed from
// outside can be named by its seed), the largest resident set a worker reached, and the first
// reason a worker could not draw. Lock-free atomics work between processes in shared memory.
struct SharedRun {
    std::atomic<qint64> next;
    std::atomic<int> worst;
    std::atomic<int> drawing;   // workers whose context was made
    std::atomic<bool> noted;    // the sample limit has been told
    std::atomic<bool> hasError; // `error` is taken
    std::atomic<qint64> peakKiB;
    std::atomic<int> drawn[mostWorkers];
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
        for (std::atomic<int>& seed : run->drawn)
            seed = noSeed;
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

// Tells the run how much memory this process has needed at the most so far.
void notePeakMemory(SharedRun& run) {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return;
    const qint64 kib = usage.ru_maxrss; // KiB on Linux
    qint64 seen = run.peakKiB.load();
    while (kib > seen && !run.peakKiB.compare_exchange_weak(seen, kib)) {
    }
}

// The memory the system can still give without swapping, in KiB, or 0 when it does not say.
qint64 availableMemoryKiB() {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : meminfo.readAll().split('\n'))
        if (line.startsWith("MemAvailable:"))
            return line.mid(13).trimmed().split(' ').value(0).toLongLong();
    return 0;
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

// What a worker tells the parent through the pipe, a byte each.
constexpr char seedDone = 1;
constexpr char workerEnded = 0;

void tell(int pipe, char what) {
    if (pipe < 0)
        return;
    while (write(pipe, &what, 1) < 0 && errno == EINTR) {
    }
}

// One worker: makes its own offscreen view, then builds, draws, encodes and writes seeds until
// none is left, and tells `finished` (a pipe, or -1) a byte for each seed done.
void runWorker(const PictureJob& job, const Engine::RuleCollection& rules, SharedRun& run,
               int worker, int finished, Progress* progress) {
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
        run.drawn[worker] = *seed;
        try {
            status = renderSeed(job, rules, *seed, *renderer);
        } catch (const std::bad_alloc&) {
            printErrorLine(
                errorLine(job.picture.outputNames.name(*seed), QStringLiteral("out of memory.")));
            status = UsageError;
        }
        run.drawn[worker] = noSeed;
        notePeakMemory(run);
        raiseWorst(run, status);
        if (progress)
            progress->advance();
        tell(finished, seedDone);
    }
}

// Starts workers until `workers` holds `jobs` of them; returns false when the system gave no
// more. Worker i is the i-th in `workers`.
bool startWorkers(const PictureJob& job, const Engine::RuleCollection& rules, SharedRun& run,
                  int jobs, int finished, std::vector<pid_t>& workers) {
    std::fflush(nullptr); // nothing buffered is written twice
    while (int(workers.size()) < jobs) {
        const int worker = int(workers.size());
        const pid_t pid = fork();
        if (pid < 0)
            return false;
        if (pid == 0) {
            try {
                runWorker(job, rules, run, worker, finished, nullptr);
            } catch (...) {
                raiseWorst(run, UsageError);
            }
            std::fflush(nullptr);
            tell(finished, workerEnded);
            _exit(0); // the parent's exit handlers and Qt's are not the worker's
        }
        workers.push_back(pid);
    }
    return true;
}

// Advances the progress line a step for each seed the workers tell of, until every worker
// ended and the pipe closed.
void followWorkers(int finished, Progress& progress) {
    char bytes[64];
    for (;;) {
        const ssize_t got = read(finished, bytes, sizeof bytes);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        for (ssize_t i = 0; i < got; ++i)
            if (bytes[i] == seedDone)
                progress.advance();
    }
}

// Waits until the first worker has done a seed (true) or ended (false). The parent still
// holds the pipe's writing end for the workers to come, so a worker killed from outside is
// seen by looking at it, not by the pipe's end.
bool waitForFirstSeed(int finished, pid_t first, Progress& progress) {
    for (;;) {
        pollfd readable{finished, POLLIN, 0};
        const int ready = poll(&readable, 1, 200);
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready > 0) {
            char byte = workerEnded;
            const ssize_t got = read(finished, &byte, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0 || byte != seedDone)
                return false;
            progress.advance();
            return true;
        }
        // Still running? Asked without collecting its status, which the end of the run reads.
        siginfo_t info{};
        if (waitid(P_PID, id_t(first), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
            return false;
    }
}

// How many workers fit in memory beside each other, judged by what the first one needed for
// its first seed; at least one, at most `jobs`.
int workersThatFit(const SharedRun& run, int jobs) {
    const qint64 peak = run.peakKiB.load();
    const qint64 available = availableMemoryKiB();
    if (peak <= 0 || available <= 0)
        return jobs;
    // The first worker goes on beside the others; a fifth of what is free stays free.
    const qint64 fit = 1 + (available * 4 / 5) / peak;
    return int(std::clamp<qint64>(fit, 1, jobs));
}

// Waits for the workers; one that died on a signal leaves the run failed, its seed named.
void reapWorkers(const PictureJob& job, const std::vector<pid_t>& workers, SharedRun& run) {
    for (std::size_t worker = 0; worker < workers.size(); ++worker) {
        int status = 0;
        while (waitpid(workers[worker], &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status))
            continue;
        const int signal = WTERMSIG(status);
        const QString how = QStringLiteral("signal %1 (%2)")
                                .arg(signal)
                                .arg(QString::fromLocal8Bit(strsignal(signal)));
        const int seed = run.drawn[worker].load();
        if (seed == noSeed)
            printErrorLine(errorLine(QStringLiteral("tesserin-cli"),
                                     QStringLiteral("a seed worker ended on %1.").arg(how)));
        else
            printErrorLine(errorLine(job.picture.outputNames.name(seed),
                                     QStringLiteral("the worker drawing seed %1 ended on %2, so "
                                                    "no picture was written.")
                                         .arg(seed)
                                         .arg(how)));
        raiseWorst(run, UsageError);
    }
}

} // namespace

int renderSeedRange(const PictureJob& job, const Engine::RuleCollection& rules) {
    const PictureOptions& p = job.picture;
    const int total = p.lastSeed - p.firstSeed + 1;
    const int jobs =
        std::min({total, p.jobs > 0 ? p.jobs : QThread::idealThreadCount(), mostWorkers});
    SharedRunMemory memory(p.firstSeed);
    if (!memory.run) {
        printErrorLine(errorLine(job.output, QStringLiteral("cannot render pictures: out of "
                                                            "memory.")));
        return UsageError;
    }
    SharedRun& run = *memory.run;
    Progress progress(total, job.quiet);
    if (jobs <= 1) {
        runWorker(job, rules, run, 0, -1, &progress);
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
        // The workers fill the cores already: each compresses its pictures on one thread.
        PictureJob workerJob = job;
        workerJob.encodingThreads = 1;
        std::vector<pid_t> workers;
        if (p.jobs > 0) {
            startWorkers(workerJob, rules, run, jobs, pipeEnds[1], workers);
        } else if (startWorkers(workerJob, rules, run, 1, pipeEnds[1], workers) &&
                   waitForFirstSeed(pipeEnds[0], workers.front(), progress)) {
            // Without --jobs, as many workers as fit in memory beside each other, so that a
            // heavy script does not bring out the kernel's out-of-memory killer.
            startWorkers(workerJob, rules, run, workersThatFit(run, jobs), pipeEnds[1], workers);
        }
        close(pipeEnds[1]);
        followWorkers(pipeEnds[0], progress);
        close(pipeEnds[0]);
        reapWorkers(job, workers, run);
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
