// Tokenizes and parses arbitrary text: every input must end in a rule set or a ParseError
// (or an Exception from merging rules), never a crash or a hang.

#include "FuzzSupport.h"

#include "core/exceptions/Exception.h"

#include "model/RuleCollection.h"
#include "parser/Preprocessor.h"
#include "parser/ScriptParser.h"
#include "parser/Tokenizer.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    silenceLogging();
    try {
        Tesserin::Parser::Tokenizer tokenizer(
            Tesserin::Parser::Preprocessor::process(fuzzText(data, size)));
        Tesserin::Parser::ScriptParser parser(tokenizer);
        std::unique_ptr<Tesserin::Model::RuleCollection> rules(parser.parse());
        rules->resolveReferences();
    } catch (const QuorvaneCore::Exceptions::Exception&) {
    }
    return 0;
}
