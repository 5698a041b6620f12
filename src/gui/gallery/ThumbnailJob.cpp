#include "ThumbnailJob.h"

#include "ThumbnailDrawer.h"

#include "base/exceptions/Exception.h"
#include "base/logging/Logging.h"
#include "engine/build/BuildProgress.h"
#include "engine/build/SceneRecorder.h"
#include "engine/build/ScriptBuild.h"
#include "engine/rules/RuleCollection.h"
#include "scene/Scene.h"

#include <algorithm>
#include <atomic>
#include <new>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

namespace Tesserin::Gui {

using Base::Logging::ThreadLogRedirect;

struct ThumbnailJob::Run {
    explicit Run(Request request) : request(std::move(request)) {}
    const Request request;
    std::atomic<bool> stopped{false};
    // Set by the parsing task before any seed starts; only read after.
    std::shared_ptr<const Engine::RuleCollection> rules;
    int remaining = 0; // on the job's thread only
};

namespace {

// A scene with the primitives it holds charged to the budget of the job, which gets them back
// when the scene is let go.
struct ChargedScene {
    explicit ChargedScene(std::shared_ptr<std::atomic<qint64>> held) : held(std::move(held)) {}
    ~ChargedScene() { held->fetch_sub(charged); }
    ChargedScene(const ChargedScene&) = delete;
    ChargedScene& operator=(const ChargedScene&) = delete;

    Scene::Scene scene;
    std::shared_ptr<std::atomic<qint64>> held;
    qint64 charged = 0;
};

// Records into a charged scene, taking its primitives from the budget in slices, so that the
// threads seldom meet on the shared count; throws once the budget is spent.
class BudgetedRecorder : public Engine::SceneRecorder {
public:
    BudgetedRecorder(ChargedScene& target, qint64 budget)
        : SceneRecorder(&target.scene), target(target), budget(budget) {}

    void drawBox(const Float3& base, const Float3& dir1, const Float3& dir2, const Float3& dir3,
                 const QString& primitiveClass) override {
        charge();
        SceneRecorder::drawBox(base, dir1, dir2, dir3, primitiveClass);
    }
    void drawMesh(const Float3& startBase, const Float3& startDir1, const Float3& startDir2,
                  const Float3& endBase, const Float3& endDir1, const Float3& endDir2,
                  const QString& primitiveClass) override {
        charge();
        SceneRecorder::drawMesh(startBase, startDir1, startDir2, endBase, endDir1, endDir2,
                                primitiveClass);
    }
    void drawGrid(const Float3& base, const Float3& dir1, const Float3& dir2, const Float3& dir3,
                  const QString& primitiveClass) override {
        charge();
        SceneRecorder::drawGrid(base, dir1, dir2, dir3, primitiveClass);
    }
    void drawLine(const Float3& from, const Float3& to, const QString& primitiveClass) override {
        charge();
        SceneRecorder::drawLine(from, to, primitiveClass);
    }
    void drawDot(const Float3& position, const QString& primitiveClass) override {
        charge();
        SceneRecorder::drawDot(position, primitiveClass);
    }
    void drawSphere(const Float3& center, float radius, const QString& primitiveClass) override {
        charge();
        SceneRecorder::drawSphere(center, radius, primitiveClass);
    }

private:
    static constexpr qint64 slice = 1024;

    void charge() {
        if (++used <= target.charged)
            return;
        const qint64 take = std::min(slice, budget);
        if (target.held->fetch_add(take) + take > budget) {
            target.held->fetch_sub(take);
            throw Base::Exceptions::Exception(
                QStringLiteral("more than %1 objects in the builds at once; fewer seeds a "
                               "page or 'set maxobjects' build it")
                    .arg(budget));
        }
        target.charged += take;
    }

    ChargedScene& target;
    const qint64 budget;
    qint64 used = 0;
};

// Builds give way to the window's thread when the cores are busy, so that typing never waits
// for them; on an idle machine they still take every core they are given.
void yieldToTheWindow() {
#ifdef Q_OS_LINUX
    thread_local bool lowered = false;
    if (!lowered) {
        // On Linux the nice value is the calling thread's own.
        setpriority(PRIO_PROCESS, 0, std::min(19, getpriority(PRIO_PROCESS, 0) + 5));
        lowered = true;
    }
#endif
}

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
    } catch (const std::exception& error) {
        // Anything else thrown on a pool thread would end the program.
        thumbnail.state = Thumbnail::State::Failed;
        thumbnail.message = QString::fromLocal8Bit(error.what());
    } catch (...) {
        thumbnail.state = Thumbnail::State::Failed;
        thumbnail.message = QStringLiteral("unexpected error");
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
        yieldToTheWindow();
        const ThreadLogRedirect quiet(nullptr);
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
    yieldToTheWindow();
    const ThreadLogRedirect quiet(nullptr);
    Thumbnail thumbnail;
    thumbnail.seed = seed;
    auto scene = std::make_shared<ChargedScene>(heldPrimitives);
    failingThumbnail(thumbnail, [&] {
        BudgetedRecorder recorder(*scene, from->request.primitiveBudget);
        Engine::StopFlagProgress progress(from->stopped);
        Engine::ScriptBuildRequest build;
        build.script = from->request.script;
        build.seed = seed;
        build.rules = from->rules.get();
        build.progress = &progress;
        const Engine::ScriptBuildResult result = Engine::buildScript(build, recorder);
        thumbnail.objectCount = result.objectCount;
        thumbnail.state =
            result.stoppedAtLimit ? Thumbnail::State::AtLimit : Thumbnail::State::Built;
    });
    if (from->stopped)
        return;
    if (thumbnail.state == Thumbnail::State::Failed) {
        scene.reset();
        deliver(from, thumbnail);
        return;
    }
    // Drawn on the drawing thread, which owns the context; the scene goes with the task.
    QMetaObject::invokeMethod(
        drawer,
        [this, from, scene, thumbnail]() mutable {
            if (from->stopped)
                return;
            drawer->draw(scene->scene, from->request.camera, from->request.fitView, thumbnail);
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
