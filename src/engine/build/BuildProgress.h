#pragma once
// BuildProgress: how the builder reports progress and learns of Cancel without knowing any
// widget. The window implements it with a progress dialog; tests with a fake.

#include <QString>

namespace Tesserin::Engine {

class BuildProgress {
public:
    virtual ~BuildProgress() = default;
    virtual void show() = 0;                                    // the build starts
    virtual void update(int percent, const QString& label) = 0; // value, label, one event pass
    virtual bool wasCanceled() const = 0;
    virtual void finish() = 0; // value 100, hidden
};

} // namespace Tesserin::Engine
