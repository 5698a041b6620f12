// Tokenizes and parses arbitrary text: every input must end in a rule set or a ParseError
// (or an Exception from merging rules), never a crash or a hang.

#include "FuzzSupport.h"

#include "core/exceptions/Exception.h"

#include "model/RuleCollection.h"
#include "parser/ParseScript.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    silenceLogging();
    try {
        std::unique_ptr<Tesserin::Model::RuleCollection> rules =
            Tesserin::Parser::parseScript(fuzzText(data, size));
        rules->resolveReferences();
    } catch (const QuorvaneCore::Exceptions::Exception&) {
    }
    return 0;
}
