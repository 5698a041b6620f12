#include "ParseScript.h"

#include "Preprocessor.h"
#include "ScriptParser.h"
#include "Tokenizer.h"

#include "model/RuleCollection.h"

namespace Tesserin::Parser {

std::unique_ptr<Model::RuleCollection> parseScript(const QString& text) {
    Tokenizer tokenizer(Preprocessor::process(text));
    ScriptParser parser(tokenizer);
    return parser.parse();
}

} // namespace Tesserin::Parser
