#pragma once
// ScriptParser: reads the symbols of one script and builds its rule model, a rule
// collection whose top-level rule holds the statements outside any rule. One symbol of
// lookahead, no backtracking; the first error ends the parse.

#include "Symbol.h"
#include "engine/rules/Action.h"
#include "engine/rules/GrowingArray.h"
#include "engine/rules/Rule.h"

#include <memory>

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

    // Adds a parsed action to a body; a repeated plain call joins the one before it.
    static void append(Engine::GrowingArray<Engine::Action>& body, const Engine::Action& action);
    // Plain calls are gathered until something else comes, then added to the body as
    // actions of their own or, when there are many of several names, as one run.
    void gatherCall(Engine::GrowingArray<Engine::Action>& body);
    void addGatheredCalls(Engine::GrowingArray<Engine::Action>& body);
    void addHeldCall(Engine::GrowingArray<Engine::Action>& body);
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
    // The statements outside any rule, the rule body and the loop list being read, each
    // handed to the collection's arena when complete; their buffers serve the next ones: a
    // script has many small bodies, and growing a list for each costs more than the rest.
    Engine::GrowingArray<Engine::Action> topLevelScratch;
    Engine::GrowingArray<Engine::Action> bodyScratch;
    Engine::GrowingArray<const Engine::PackedLoop*> loopScratch;
    // The plain calls being gathered, and the positions of the first few of them.
    Engine::GrowingArray<Engine::RuleReference*> gatheredCalls;
    Engine::GrowingArray<int> gatheredPositions;
    // The call repeated last, not gathered but counted: held while 0 < heldCalls.
    Engine::RuleReference* heldCall = nullptr;
    qsizetype heldCalls = 0;
    int heldPosition = -1;
    // The loops and loop lists kept last: the same loop or list again shares them, so that a
    // script of a million "{ x 1 } box" or "1 * { x 1 } a 2 * { y 1 } b" keeps each once.
    static constexpr int recentCount = 8;
    const Engine::PackedLoop* recentLoops[recentCount] = {};
    Engine::TransformationLoop recentValues[recentCount]; // the same loops, unpacked
    int nextRecentLoop = 0;
    Engine::LoopList recentLists[recentCount];
    int nextRecentList = 0;
    void addSharedLoop(const Engine::TransformationLoop& loop);
    // The loops read, kept as a list unless they are one loop, which the action keeps itself:
    // then the list is the scratch, valid until the next loop is read.
    Engine::LoopList keepSharedLoops();
};

} // namespace Tesserin::Engine::Language
