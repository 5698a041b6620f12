#pragma once
// Shared helpers of the rule model tests: a script parsed and resolved (Pipeline.h), a build
// of it with a recording renderer and the log captured, and a logger that keeps message
// levels.

#include "base/logging/Logging.h"
#include "engine/build/Builder.h"
#include "engine/rules/RuleCollection.h"

#include "../support/LogRecorder.h"
#include "../support/Pipeline.h"
#include "../support/RecordingSink.h"

#include <QList>
#include <QPair>

#include <functional>
#include <memory>

// A script built once; `setup` runs on the builder before the build.
struct ScriptBuild {
    explicit ScriptBuild(const QString& script,
                         const std::function<void(Tesserin::Engine::Builder&)>& setup = {})
        : rules(parseScript(script)), builder(&renderer, rules.get()) {
        if (setup)
            setup(builder);
        log.clear();
        builder.build();
    }

    LogRecorder log;
    RecordingSink renderer;
    std::unique_ptr<Tesserin::Engine::RuleCollection> rules;
    Tesserin::Engine::Builder builder;
};

// Keeps each message with its level, for checks that a message is Info or Warning.
class LevelRecorder : public Tesserin::Base::Logging::Logger {
public:
    void log(QString message, Tesserin::Base::Logging::LogLevel level) override {
        entries.append({message, level});
    }
    int levelOf(const QString& message) const {
        for (const auto& e : entries) {
            if (e.first == message)
                return e.second;
        }
        return -1;
    }
    QList<QPair<QString, Tesserin::Base::Logging::LogLevel>> entries;
};

// Coordinates of points as one flat list, for table columns.
inline QList<float> flatten(const QList<Tesserin::Base::Math::Float3>& points) {
    QList<float> list;
    for (const auto& p : points)
        list << p.x << p.y << p.z;
    return list;
}

inline bool fuzzyEqual(const QList<float>& a, const QList<float>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (std::abs(a[i] - b[i]) > 1e-4f * std::max(1.0f, std::abs(b[i])))
            return false;
    }
    return true;
}
