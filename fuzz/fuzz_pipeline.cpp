// Runs arbitrary scripts through the whole export pipeline (parse, resolve, build with small
// limits, fill a template) and checks that whatever the build emits is finite text.

#include "FuzzSupport.h"

#include "core/exceptions/Exception.h"

#include "model/Builder.h"
#include "model/Random.h"
#include "model/RuleCollection.h"
#include "model/rendering/TemplateRenderer.h"
#include "parser/ParseScript.h"

#include <QTemporaryFile>

#include <cstdlib>
#include <memory>

namespace {

// Every primitive kind, plain and with the class "a", writing all of its numbers.
const char* const templateXml = R"(<template>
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
</template>
)";

QString templatePath() {
    static QTemporaryFile* file = [] {
        auto* f = new QTemporaryFile;
        f->open();
        f->write(templateXml);
        f->flush();
        return f;
    }();
    return file->fileName();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    silenceLogging();
    using namespace Tesserin;
    Model::Random::seed(1);
    Model::Rendering::TemplateRenderer renderer(templatePath());
    try {
        renderer.begin();
        std::unique_ptr<Model::RuleCollection> rules = Parser::parseScript(fuzzText(data, size));
        rules->resolveReferences();
        Model::Builder builder(&renderer, rules.get());
        builder.setMaxGenerations(60);
        builder.setMaxObjects(3000);
        builder.setMaxPendingRules(20000);
        builder.build();
        renderer.end();
    } catch (const QuorvaneCore::Exceptions::Exception&) {
        return 0;
    }
    const QString output = renderer.getOutput();
    // Non-finite geometry is never written: outside renderers reject it.
    if (output.contains(QLatin1String("nan")) || output.contains(QLatin1String("inf")))
        std::abort();
    return 0;
}
