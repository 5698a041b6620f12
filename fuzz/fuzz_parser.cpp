// Tokenizes and parses arbitrary text: every input must end in a rule set or a ParseError
// (or an Exception from merging rules), never a crash or a hang.

#include "FuzzSupport.h"

#include "base/exceptions/Exception.h"

#include "engine/language/ParseScript.h"
#include "engine/rules/RuleCollection.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    silenceLogging();
    try {
        std::unique_ptr<Tesserin::Engine::RuleCollection> rules =
            Tesserin::Engine::Language::parseScript(fuzzText(data, size));
        rules->resolveReferences();
    } catch (const Tesserin::Base::Exceptions::Exception&) {
    }
    return 0;
}
