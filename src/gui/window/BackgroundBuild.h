#pragma once
// BackgroundBuild: builds a script into a fresh scene on a thread of its own, so that typing
// in the window stays responsive while it runs, and hands the outcome back on the window's
// thread. The build keeps its log lines to itself and gives up once it has run for longer
// than its time limit. One build runs at a time: a build asked for while one runs replaces
// any other that waits, and the running one is stopped and its outcome dropped.

#include "scene/Scene.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace Tesserin::Gui {

class BackgroundBuild : public QObject {
public:
    struct Request {
        QString script;
        int seed = 1;
        std::chrono::milliseconds timeLimit{200};
    };
    struct Outcome {
        // The built scene; null when the build failed or ran out of time.
        std::shared_ptr<Scene::Scene> scene;
        std::optional<int> scriptSeed; // the seed a 'set seed' command chose
        bool stoppedAtLimit = false;   // generations, objects or pending rules ran out
        bool outOfTime = false;
        std::chrono::milliseconds took{0};
        // What the build threw (a script error), or null.
        std::exception_ptr error;
    };
    // Runs on the window's thread once the build has ended.
    using Done = std::function<void(const Outcome&)>;

    explicit BackgroundBuild(QObject* parent = nullptr);
    // Stops a running build and waits for its thread; no outcome is delivered after this.
    ~BackgroundBuild() override;

    void start(const Request& request, Done done);
    // Stops the running build and forgets a waiting one; neither delivers an outcome.
    void stop();
    bool running() const { return worker.joinable(); }

    BackgroundBuild(const BackgroundBuild&) = delete;
    BackgroundBuild& operator=(const BackgroundBuild&) = delete;

private:
    struct Pending {
        Request request;
        Done done;
    };
    void launch(const Pending& next);
    void ended(const Outcome& outcome, const Done& done);

    std::thread worker;
    // Set to stop the running build; each build has its own, so a late one stops nothing else.
    std::shared_ptr<std::atomic<bool>> stopRequested;
    std::optional<Pending> waiting;
};

} // namespace Tesserin::Gui
