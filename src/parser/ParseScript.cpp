#include "ParseScript.h"

#include "ScriptParser.h"
#include "Tokenizer.h"

#include "model/RuleCollection.h"

namespace Tesserin::Parser {

std::unique_ptr<Model::RuleCollection> parseScript(const QString& text) {
    // The tokenizer reads every form of line break itself: no normalised copy is made.
    Tokenizer tokenizer(text);
    ScriptParser parser(tokenizer);
    return parser.parse();
}

} // namespace Tesserin::Parser
