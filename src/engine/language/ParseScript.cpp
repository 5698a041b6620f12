#include "ParseScript.h"

#include "ScriptParser.h"
#include "Tokenizer.h"

#include "engine/rules/RuleCollection.h"

namespace Tesserin::Engine::Language {

std::unique_ptr<Engine::RuleCollection> parseScript(const QString& text) {
    // The tokenizer reads every form of line break itself: no normalised copy is made.
    Tokenizer tokenizer(text);
    ScriptParser parser(tokenizer);
    return parser.parse();
}

} // namespace Tesserin::Engine::Language
