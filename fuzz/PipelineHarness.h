#pragma once
// The export pipeline as the script fuzz targets run it: parse, resolve, build within small
// limits, fill a template that writes every number of every primitive kind. A script cannot
// lift the limits with its set commands: the build is cancelled once it outgrows them.

#include "FuzzSupport.h"

#include "base/exceptions/Exception.h"

#include "engine/build/BuildProgress.h"
#include "engine/build/Builder.h"
#include "engine/build/ScriptBuild.h"
#include "export/template/TemplateExporter.h"

#include <QElapsedTimer>
#include <QTemporaryFile>

#include <cstdlib>
#include <memory>

namespace FuzzPipeline {

constexpr int maxGenerations = 60;
constexpr int maxObjects = 3000;
constexpr int maxPendingRules = 20000;

// Every primitive kind, plain and with the class "a", writing all of its numbers.
inline const char* const templateXml = R"(<template>
<substitution name="begin">B</substitution>
<substitution name="end">E</substitution>
<substitution name="box">box {matrix} {r} {g} {b} {alpha} {oneminusalpha} {uid}
</substitution>
<substitution name="box" type="a">boxa {matrix} {uid}
</substitution>
<substitution name="grid">grid {matrix} {r} {g} {b} {alpha}
</substitution>
<substitution name="line">line {x1} {y1} {z1} {x2} {y2} {z2} {alpha}
</substitution>
<substitution name="dot">dot {x} {y} {z} {r} {g} {b}
</substitution>
<substitution name="sphere">sphere {cx} {cy} {cz} {rad} {r} {g} {b} {uid}
</substitution>
<substitution name="mesh">mesh {x0} {y0} {z0} {x3} {y3} {z3} {x4} {y4} {z4} {x7} {y7} {z7} {uid}
</substitution>
</template>
)";

inline QString templatePath() {
    static QTemporaryFile* file = [] {
        auto* f = new QTemporaryFile;
        f->open();
        f->write(templateXml);
        f->flush();
        return f;
    }();
    return file->fileName();
}

// Cancels the build once it passes the harness's generation, object or time limit, whatever
// 'set maxdepth' and 'set maxobjects' made of the builder's own. The time limit keeps a
// correct but slow build (one action walking thousands of loops per state) from counting
// as a hang.
class BuildBudget : public Tesserin::Engine::BuildProgress {
public:
    explicit BuildBudget(const Tesserin::Engine::Builder& builder) : builder(builder) {
        clock.start();
    }
    void show() override {}
    void update(int, const QString&) override {}
    bool wasCanceled() const override {
        return ++generations > maxGenerations || builder.objectCount() >= maxObjects ||
               clock.elapsed() > maxMilliseconds;
    }
    static constexpr qint64 maxMilliseconds = 1000;
    void finish() override {}

private:
    const Tesserin::Engine::Builder& builder;
    mutable int generations = 0;
    QElapsedTimer clock;
};

// Runs `script` through the pipeline; aborts when the export holds non-finite numbers,
// which outside renderers reject.
inline void exportScript(const QString& script) {
    using namespace Tesserin;
    Export::Template::TemplateExporter renderer(templatePath());
    std::unique_ptr<BuildBudget> budget;
    Engine::ScriptBuildRequest request;
    request.script = script;
    request.prepare = [&](Engine::Builder& builder) {
        budget = std::make_unique<BuildBudget>(builder);
        builder.setProgress(budget.get());
        builder.setMaxGenerations(maxGenerations);
        builder.setMaxObjects(maxObjects);
        builder.setMaxPendingRules(maxPendingRules);
    };
    try {
        Engine::buildScript(request, renderer);
    } catch (const Tesserin::Base::Exceptions::Exception&) {
        return;
    }
    const QString output = renderer.output();
    if (output.contains(QLatin1String("nan")) || output.contains(QLatin1String("inf")))
        std::abort();
}

} // namespace FuzzPipeline
