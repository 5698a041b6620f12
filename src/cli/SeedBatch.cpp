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

#include <malloc.h>
#include <poll.h>
#include <signal.h>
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
    std::atomic<qint64> estimateKiB; // what the first seed will need, judged from its build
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

// The most memory this process has needed so far, in KiB, or 0 when unknown.
qint64 peakMemoryKiB() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    return usage.ru_maxrss; // KiB on Linux
}

// Tells the run how much memory this process has needed at the most so far.
void notePeakMemory(SharedRun& run) {
    const qint64 kib = peakMemoryKiB();
    if (kib <= 0)
        return;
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

// The driver makes a picture's buffers afresh for every seed (some 20 MB at 800 x 600 with
// four samples) and clears them. Kept by the allocator for the next seed instead of being
// handed back to the system, they are not faulted in and zeroed by the kernel once more each
// time (a fifth of the time of a small seed).
void keepFreedMemoryForTheNextSeed() {
#ifdef M_TRIM_THRESHOLD
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
#endif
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

// A seed's job: the job with its seed and its picture's name.
PictureJob seedJob(const PictureJob& job, int seed) {
    PictureJob one = job;
    one.seed = seed;
    one.output = job.picture.outputNames.name(seed);
    return one;
}

// Builds one seed into `scene`; returns its exit status after telling its error.
int buildSeed(const PictureJob& job, const Engine::RuleCollection& rules, int seed,
              Scene::Scene& scene) {
    Engine::ScriptBuildRequest request;
    request.script = job.scriptText;
    request.seed = seed;
    request.rules = &rules;
    // Script errors end the run before any seed starts, so what fails here is one seed's
    // build (it ran out of memory): its error names the script, this line the seed.
    const int status = buildScene(job.scriptName, request, scene);
    if (status)
        printErrorLine(errorLine(job.picture.outputNames.name(seed),
                                 QStringLiteral("seed %1 was not built, so no picture was "
                                                "written.")
                                     .arg(seed)));
    return status;
}

// Draws and writes one built seed; returns its exit status after telling its error.
int drawSeed(const PictureJob& job, int seed, const Scene::Scene& scene,
             Gl::Offscreen::OffscreenView& renderer) {
    const PictureJob one = seedJob(job, seed);
    QString error;
    const QImage image = renderStill(one, scene, renderer, error);
    if (image.isNull()) {
        printErrorLine(errorLine(one.output, QStringLiteral("cannot render the picture: ") + error +
                                                 QLatin1Char('.')));
        return UsageError;
    }
    if (!writeStill(image, one, error)) {
        printErrorLine(errorLine(one.output, QStringLiteral("cannot write the output: ") + error));
        return UsageError;
    }
    return Success;
}

// Builds, draws and writes one seed, or draws and writes `built`, the seed built already;
// returns its exit status after telling its error.
int renderSeed(const PictureJob& job, const Engine::RuleCollection& rules, int seed,
               Gl::Offscreen::OffscreenView& renderer, Scene::Scene* built = nullptr) {
    Scene::Scene scene;
    if (!built) {
        if (const int status = buildSeed(job, rules, seed, scene))
            return status;
        built = &scene;
    }
    return drawSeed(job, seed, *built, renderer);
}

// What drawing a seed will need at the most, in KiB, judged from its build: from `before`
// to `built` KiB the build grew by what the scene holds. The drawing adds a copy of the
// records in the GL, their chunks and the driver's work on them: Mesa's software renderer
// with a single rasteriser thread holds binned triangles of up to about eleven times the
// build's growth (a million boxes: 849 MB at the peak, against 444 MB with four threads,
// 333 MB with fifteen and 290 MB with none, what workers with a core each or less get), so
// the bound holds for any LP_NUM_THREADS. Then the picture's buffers (a colour and a depth
// value a sample, the resolved, read and packed pictures), and the driver itself.
qint64 drawingEstimateKiB(const PictureOptions& p, qint64 before, qint64 built) {
    constexpr qint64 driverKiB = 128 * 1024;
    const qint64 growth = std::max<qint64>(0, built - before);
    const qint64 pixels = qint64(p.size.width()) * p.size.height();
    const qint64 pictureKiB = pixels * (8 * std::max(1, p.samples) + 24) / 1024;
    return built + 12 * growth + pictureKiB + driverKiB;
}

// What a worker tells the parent through the pipe, a byte each.
constexpr char seedDone = 1;
constexpr char firstSeedBuilt = 2;
constexpr char workerEnded = 0;

void tell(int pipe, char what) {
    if (pipe < 0)
        return;
    while (write(pipe, &what, 1) < 0 && errno == EINTR) {
    }
}

// How a worker starts. Without --jobs the first worker probes: it builds its first seed
// before making its context and tells the parent what drawing it will need, while the
// others wait for a ticket (a byte from the parent's pipe) before they make theirs; a
// worker the parent sends none (the pipe closes) ends without drawing.
struct WorkerStart {
    bool probes = false;
    int tickets = -1; // the pipe to wait on, or -1 to start at once
};

// True once the parent lets this worker draw.
bool waitForTicket(int tickets) {
    char ticket = 0;
    for (;;) {
        const ssize_t got = read(tickets, &ticket, 1);
        if (got < 0 && errno == EINTR)
            continue;
        return got == 1;
    }
}

// One worker: makes its own offscreen view, then builds, draws, encodes and writes seeds until
// none is left, and tells `finished` (a pipe, or -1) a byte for each seed done.
void runWorker(const PictureJob& job, const Engine::RuleCollection& rules, SharedRun& run,
               int worker, int finished, Progress* progress, WorkerStart start = {}) {
    std::optional<int> firstSeed;
    Scene::Scene firstScene;
    int firstStatus = Success;
    if (start.probes) {
        // The parent waits for this worker's word, whatever it has to build.
        firstSeed = claimSeed(run, job.picture);
        if (!firstSeed) {
            tell(finished, firstSeedBuilt);
            return;
        }
        run.drawn[worker] = *firstSeed;
        const qint64 before = peakMemoryKiB();
        try {
            const QuietLog quiet;
            firstStatus = buildSeed(job, rules, *firstSeed, firstScene);
        } catch (const std::bad_alloc&) {
            printErrorLine(errorLine(job.picture.outputNames.name(*firstSeed),
                                     QStringLiteral("out of memory.")));
            firstStatus = UsageError;
        }
        run.estimateKiB = drawingEstimateKiB(job.picture, before, peakMemoryKiB());
        raiseWorst(run, firstStatus); // a seed that failed ends the run for the others too
        tell(finished, firstSeedBuilt);
    } else if (start.tickets >= 0 && !waitForTicket(start.tickets)) {
        return;
    }
    QString error;
    const std::unique_ptr<Gl::Offscreen::OffscreenView> renderer =
        Gl::Offscreen::OffscreenView::create(error);
    if (!renderer) {
        if (!run.hasError.exchange(true))
            qstrncpy(run.error, error.toUtf8().constData(), sizeof run.error);
        if (firstSeed) {
            run.drawn[worker] = noSeed;
            raiseWorst(run, UsageError);
        }
        return;
    }
    ++run.drawing;
    if (!run.noted.exchange(true))
        noteSampleLimit(job, renderer->mostSamples());
    const QuietLog quiet;
    for (std::optional<int> seed = firstSeed ? firstSeed : claimSeed(run, job.picture); seed;
         seed = claimSeed(run, job.picture)) {
        const bool built = seed == firstSeed;
        int status = built ? firstStatus : Success;
        run.drawn[worker] = *seed;
        try {
            if (status == Success)
                status = renderSeed(job, rules, *seed, *renderer, built ? &firstScene : nullptr);
        } catch (const std::bad_alloc&) {
            printErrorLine(
                errorLine(job.picture.outputNames.name(*seed), QStringLiteral("out of memory.")));
            status = UsageError;
        }
        if (built)
            firstScene = Scene::Scene(); // its memory goes back before the next seed
        run.drawn[worker] = noSeed;
        notePeakMemory(run);
        raiseWorst(run, status);
        if (progress)
            progress->advance();
        tell(finished, seedDone);
    }
}

// Starts workers until `workers` holds `jobs` of them; returns false when the system gave no
// more. Worker i is the i-th in `workers`. With `tickets` (a pipe) the first worker probes
// and the others wait for their ticket.
bool startWorkers(const PictureJob& job, const Engine::RuleCollection& rules, SharedRun& run,
                  int jobs, int finished, std::vector<pid_t>& workers,
                  const int* tickets = nullptr) {
    std::fflush(nullptr); // nothing buffered is written twice
    while (int(workers.size()) < jobs) {
        const int worker = int(workers.size());
        const pid_t pid = fork();
        if (pid < 0)
            return false;
        if (pid == 0) {
            WorkerStart start;
            if (tickets) {
                close(tickets[1]); // else the pipe would never close for those left waiting
                start.probes = worker == 0;
                start.tickets = tickets[0];
            }
            try {
                runWorker(job, rules, run, worker, finished, nullptr, start);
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

// Waits until the first worker tells `what` (true), or something else or ends (false); a
// seed it tells of meanwhile advances the progress. The parent still holds the pipe's
// writing end, so a worker killed from outside is seen by looking at it, not by the pipe's end.
bool waitForFirstWorker(int finished, pid_t first, char what, Progress& progress) {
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
            if (got == 1 && byte == seedDone)
                progress.advance();
            return got == 1 && byte == what;
        }
        // Still running? Asked without collecting its status, which the end of the run reads.
        siginfo_t info{};
        if (waitid(P_PID, id_t(first), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
            return false;
    }
}

// How many workers fit in memory beside each other when each needs `needKiB`; at least one,
// at most `jobs`.
int workersThatFit(qint64 needKiB, int jobs) {
    const qint64 available = availableMemoryKiB();
    if (needKiB <= 0 || available <= 0)
        return jobs;
    // The first worker goes on beside the others; a fifth of what is free stays free.
    const qint64 fit = 1 + (available * 4 / 5) / needKiB;
    return int(std::clamp<qint64>(fit, 1, jobs));
}

// Without --jobs: how many of the `jobs` workers may draw. As many as fit in memory beside
// each other, so that a heavy script does not bring out the kernel's out-of-memory killer:
// all at once when the first seed's build shows that all fit with room to spare, else as
// many as the whole first seed's peak allows once it is done.
int admittedWorkers(const SharedRun& run, int jobs, int finished, pid_t first, Progress& progress) {
    if (!waitForFirstWorker(finished, first, firstSeedBuilt, progress) ||
        run.worst.load() != Success)
        return 1; // the first worker ended, or its seed failed and with it the run
    if (workersThatFit(run.estimateKiB.load(), jobs) == jobs)
        return jobs;
    if (!waitForFirstWorker(finished, first, seedDone, progress))
        return 1;
    return workersThatFit(run.peakKiB.load(), jobs);
}

// Lets `count` waiting workers draw and the others end, by closing the pipe after their
// tickets.
void handOutTickets(int tickets, int count) {
    // Workers killed meanwhile leave no reader: the write fails instead of ending the parent.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    for (int i = 0; i < count; ++i)
        tell(tickets, 1);
    sigaction(SIGPIPE, &previous, nullptr);
    close(tickets);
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
    keepFreedMemoryForTheNextSeed();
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
        int tickets[2];
        if (p.jobs > 0) {
            startWorkers(workerJob, rules, run, jobs, pipeEnds[1], workers);
        } else if (pipe(tickets) != 0) {
            startWorkers(workerJob, rules, run, 1, pipeEnds[1], workers);
        } else {
            // All are started at once; the others wait, holding little memory, until the
            // first seed's build shows how many fit, and then make their contexts while the
            // first makes its own.
            startWorkers(workerJob, rules, run, jobs, pipeEnds[1], workers, tickets);
            close(tickets[0]);
            handOutTickets(tickets[1], workers.empty()
                                           ? 0
                                           : admittedWorkers(run, int(workers.size()), pipeEnds[0],
                                                             workers.front(), progress) -
                                                 1);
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
