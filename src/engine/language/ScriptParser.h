#pragma once
// ScriptParser: reads the symbols of one script and builds its rule model, a rule
// collection whose top-level rule holds the statements outside any rule. One symbol of
// lookahead, no backtracking; the first error ends the parse.

#include "Symbol.h"
#include "engine/rules/Action.h"
#include "engine/rules/Rule.h"

#include <memory>
#include <vector>

namespace Tesserin::Engine {
class CustomRule;
class RuleCollection;
class Transformation;
} // namespace Tesserin::Engine

namespace Tesserin::Engine::Language {

class Tokenizer;

class ScriptParser {
public:
    // The tokenizer must outlive the parser.
    explicit ScriptParser(Tokenizer& tokenizer);

    // The whole script as a new collection that the caller owns; rule names are not resolved
    // yet. Throws ParseError at the first error, and lets an Exception of the collection pass;
    // nothing is kept or leaked then. Call it once.
    std::unique_ptr<Engine::RuleCollection> parse();

private:
    void advance();
    bool accept(SymbolKind kind);
    double numberValue() const;
    [[noreturn]] void fail(const QString& message, const QString& hint = QString()) const;
    // For an error where a rule name was expected: hints at a keyword or a glued operator.
    [[noreturn]] void failAtName(const QString& message, const QString& hint = QString()) const;
    double readNumber(const char* error);

    std::unique_ptr<Engine::RuleCollection> parseRuleSet();
    // Hands the rule to the collection; its refusal becomes an error at the rule's name.
    void addRule(Engine::RulePtr<Engine::Rule> rule);
    Engine::RulePtr<Engine::Rule> parseRule();
    void parseRuleModifiers(Engine::CustomRule& rule);
    Engine::Action parseAction();
    Engine::Action parseSetAction();
    Engine::Transformation parseTransformationList();
    Engine::Transformation parseTransformation();

    Symbol current;
    Tokenizer& tokenizer;
    // Where the name of the rule being read stands.
    int ruleNamePosition = -1;
    Engine::RuleCollection* collection =
        nullptr; // the one being read, which keeps the rules' parts
    // Reused for every rule body and loop list, which then move into the collection's arena:
    // a script has many small bodies, and growing a list for each costs more than the rest.
    std::vector<Engine::Action> bodyScratch;
    std::vector<Engine::TransformationLoop> loopScratch;
};

} // namespace Tesserin::Engine::Language
