#pragma once
// The one way from script text to its rule model: line breaks normalised, the text split
// into symbols and parsed. Every caller (window, command line, tests, benchmarks, fuzzers)
// goes through here, so that they all read a script the same way.

#include <QString>

#include <memory>

namespace Tesserin::Engine {
class RuleCollection;
}

namespace Tesserin::Engine::Language {

// The script's rules, owned by the caller; rule names are not resolved yet (the caller
// runs resolveReferences). Throws ParseError at the first error, and lets an Exception of
// the collection (a rule named like a primitive) pass.
std::unique_ptr<Engine::RuleCollection> parseScript(const QString& text);

} // namespace Tesserin::Engine::Language
