#pragma once
// BuildProgress: how the builder reports progress and learns of Cancel without knowing any
// widget. The window implements it with a progress dialog; tests with a fake.

#include <QString>

#include <atomic>

namespace Tesserin::Engine {

class BuildProgress {
public:
    virtual ~BuildProgress() = default;
    virtual void show() = 0;                                    // the build starts
    virtual void update(int percent, const QString& label) = 0; // value, label, one event pass
    virtual bool wasCanceled() const = 0;
    virtual void finish() = 0; // value 100, hidden
};

// Shows nothing; cancels the build once `stop` is set (from any thread): for builds that run
// in the background and are given up when nobody waits for them any more.
class StopFlagProgress : public BuildProgress {
public:
    explicit StopFlagProgress(const std::atomic<bool>& stop) : stop(stop) {}
    void show() override {}
    void update(int, const QString&) override {}
    bool wasCanceled() const override { return stop.load(std::memory_order_relaxed); }
    void finish() override {}

private:
    const std::atomic<bool>& stop;
};

} // namespace Tesserin::Engine
