/*
 * Runs a build on a worker thread that queues its log lines and keeps its exception, while
 * finish() replays both on the caller's thread. The mutex guards the queue, and the condition
 * variable wakes the caller for a new line or the end.
 */
#include "SceneBuildThread.h"

#include "SceneBuild.h"

#include "engine/build/BuildProgress.h"
#include "engine/build/SceneRecorder.h"
#include "engine/build/ScriptBuild.h"

namespace Tesserin::Cli {

SceneBuildThread::SceneBuildThread(const QString& scriptName, const QString& text, int seed,
                                   Scene::Scene& scene)
    : scriptName(scriptName), text(text) {
    // Started in the body, once the members that run() uses are initialised.
    worker = std::thread([this, seed, &scene] { run(seed, scene); });
}

SceneBuildThread::~SceneBuildThread() {
    stop.store(true);
    // After finish() the thread is already joined, and joining again would throw.
    if (worker.joinable())
        worker.join();
}

void SceneBuildThread::run(int seed, Scene::Scene& scene) {
    const Base::Logging::ThreadLogRedirect keep(
        [this](const QString& message, Base::Logging::LogLevel level) {
            const std::lock_guard lock(mutex);
            lines.emplace_back(message, level);
            changed.notify_one();
        });
    Engine::StopFlagProgress progress(stop);
    Engine::ScriptBuildRequest request = scriptBuildRequest(text, seed, false);
    request.progress = &progress;
    try {
        Engine::SceneRecorder recorder(&scene);
        Engine::buildScript(request, recorder);
    } catch (...) {
        // An exception leaving the thread function would terminate the process, so it is kept for
        // finish() to rethrow.
        failure = std::current_exception();
    }
    // Setting `ended` under the lock keeps the waiter from missing the notification between its
    // check and its sleep.
    const std::lock_guard lock(mutex);
    ended.store(true);
    changed.notify_one();
}

bool SceneBuildThread::passLinesOn() {
    std::vector<std::pair<QString, Base::Logging::LogLevel>> taken;
    bool endedThen = false;
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !lines.empty() || ended.load(); });
        taken.swap(lines);
        // Read under the lock that took the lines, so true means none are left to come.
        endedThen = ended.load();
    }
    for (auto& [message, level] : taken)
        Base::Logging::logMessage(std::move(message), level);
    return endedThen;
}

int SceneBuildThread::finish() {
    while (!passLinesOn()) {
    }
    worker.join();
    return reportBuildErrors(scriptName, text, [this] {
        if (failure)
            std::rethrow_exception(failure);
    });
}

} // namespace Tesserin::Cli
