#pragma once
// SceneBuildThread: builds a script into a scene on a thread of its own while the caller
// readies what will draw it (on a software renderer, making the OpenGL context and having the
// driver compile what a frame needs costs about as much as building a million boxes). The
// build's log lines and errors reach the command line on the caller's thread, in their
// order, when the caller asks for them: exactly as if it had built the scene itself.

#include "scene/Scene.h"

#include "base/logging/Logging.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Tesserin::Cli {

class SceneBuildThread {
public:
    // Starts building `text` with the generator seeded from `seed` into `scene`, which must
    // not be touched until finish() returns.
    SceneBuildThread(const QString& scriptName, const QString& text, int seed, Scene::Scene& scene);
    // Stops a build nobody waits for and drops its lines.
    ~SceneBuildThread();
    SceneBuildThread(const SceneBuildThread&) = delete;
    SceneBuildThread& operator=(const SceneBuildThread&) = delete;

    // Waits for the build, logging its lines on this thread as they come; then tells its
    // error, if any, as buildScene() does. Returns 0 or the exit status.
    int finish();

private:
    void run(int seed, Scene::Scene& scene);
    // Waits for a line or for the end, then logs the lines kept so far. Returns whether the
    // build had ended when the lines were taken.
    bool passLinesOn();

    const QString scriptName;
    const QString text;
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<QString, Base::Logging::LogLevel>> lines; // guarded by mutex
    std::exception_ptr failure;                                     // set before `ended`
    std::thread worker;
};

} // namespace Tesserin::Cli
