/*
 * A recursive-descent parser: parse runs parseRuleSet, which loops over the statements and calls
 * one method for each construct, and every method looks at `current` and moves on with advance. A
 * method starts with `current` on the first symbol of its construct and returns with it on the
 * first symbol after, so text or position must be taken from `current` before advancing. Plain
 * rule calls take a detour through gatherCall and reach a body only when addGatheredCalls runs,
 * which has to happen before anything else is added to that body. Finished actions, loops and
 * names are handed to `collection`, while the scratch lists are reused.
 */
#include "ScriptParser.h"

#include "ParseError.h"
#include "Tokenizer.h"

#include "engine/rules/Action.h"
#include "engine/rules/ColorNames.h"
#include "engine/rules/CustomRule.h"
#include "engine/rules/RuleCollection.h"
#include "engine/rules/ScriptHints.h"
#include "engine/rules/Transformation.h"

#include <algorithm>
#include <memory>

namespace Tesserin::Engine::Language {

using Engine::Action;
using Engine::CustomRule;
using Engine::GrowingArray;
using Engine::RuleCollection;
using Engine::Transformation;
using Engine::TransformationLoop;

ScriptParser::ScriptParser(Tokenizer& tokenizer) : tokenizer(tokenizer) {}

namespace {

// Compares the pointers, not the loops they point to. That is enough because addSharedLoop gives
// an identical recent loop the same pointer; a loop that was kept twice only costs some sharing.
// The counts are compared first so that std::equal cannot run past the end of `kept`.
bool sameLoops(Engine::LoopList kept, const Engine::PackedLoop* const* loops, qsizetype count) {
    return kept.size() == count && std::equal(loops, loops + count, kept.data());
}

// Up to this many plain calls are kept as actions of their own, each with its position;
// a longer run of them is kept as one run, unless a few names repeated make up most of it.
constexpr qsizetype shortestRun = 64;
// This many calls of one name in a row are held as one action that counts them.
constexpr qsizetype repeatsHeld = 4;

} // namespace

// Pushes the kept form of `loop` onto loopScratch, looking first among the last eight kept. The
// null test skips slots not filled yet, whose default value could otherwise match. The slots are a
// ring: a hit does not refresh its slot, and the ninth loop that misses overwrites slot 0.
void ScriptParser::addSharedLoop(const TransformationLoop& loop) {
    for (int i = 0; i < recentCount; ++i) {
        if (recentLoops[i] && recentValues[i].identicalTo(loop)) {
            loopScratch.push_back(recentLoops[i]);
            return;
        }
    }
    const Engine::PackedLoop* kept = collection->keepLoop(loop);
    recentLoops[nextRecentLoop] = kept;
    recentValues[nextRecentLoop] = loop;
    nextRecentLoop = (nextRecentLoop + 1) % recentCount;
    loopScratch.push_back(kept);
}

// Expects at least one loop in loopScratch, which parseAction ensures. A single loop comes back as
// a view of the scratch itself, so the scratch must not be cleared or refilled until the action
// has been built from it. Two or more are looked up in the ring of recent lists before a new list
// is kept.
Engine::LoopList ScriptParser::keepSharedLoops() {
    const qsizetype count = loopScratch.size();
    const Engine::PackedLoop* const* loops = loopScratch.data();
    // An action keeps a single loop itself: no list is kept for it.
    if (count == 1)
        return {loops, 1};
    for (const Engine::LoopList& kept : recentLists) {
        if (sameLoops(kept, loops, count)) {
            loopScratch.clear();
            return kept;
        }
    }
    Engine::LoopList& slot = recentLists[nextRecentList];
    nextRecentList = (nextRecentList + 1) % recentCount;
    slot = collection->keepLoops(loopScratch);
    return slot;
}

// Takes one plain call at `current` and either counts it, gathers it or turns the last gathered
// calls into a held one. For "a b q q q q q", the fourth q finds four equal pointers at the end: a
// and b go to the body, q is held with a count of 4, and the fifth q only raises it to 5.
// Comparing pointers relies on sharedCall returning the same object for the same name.
void ScriptParser::gatherCall(GrowingArray<Action>& body) {
    Engine::RuleReference& call = collection->sharedCall(current.text);
    const int position = current.position;
    // The shared reference keeps the position of the first call of its name; later calls leave it
    // alone.
    if (call.position < 0)
        call.position = position;
    advance();
    if (heldCalls > 0 && heldCall == &call) {
        ++heldCalls;
        return;
    }
    // A different name ends the held repeat, which must enter the body before the new call is
    // gathered, or the order of the calls would change. It also means that calls are never held
    // and gathered at the same time.
    addHeldCall(body);
    // Tested before the call itself is pushed, so positions exist for indices 0 to 63, just those
    // addGatheredCalls reads for a list of at most 64 calls.
    if (gatheredCalls.size() < shortestRun)
        gatheredPositions.push_back(position);
    gatheredCalls.push_back(&call);
    // A name called over and over is held as one action rather than gathered, so that
    // "q q q ..." costs nothing per call.
    const qsizetype count = gatheredCalls.size();
    Engine::RuleReference* const* calls = gatheredCalls.data();
    if (count < repeatsHeld)
        return;
    for (qsizetype i = count - repeatsHeld; i < count; ++i) {
        if (calls[i] != &call)
            return;
    }
    const qsizetype first = count - repeatsHeld;
    // The position of the first of the four repeats. When that one lies past the 64 recorded
    // positions, the position of the name's first call stands in for it.
    heldPosition = first < shortestRun ? gatheredPositions.data()[first] : call.position;
    gatheredCalls.shrink(first);
    gatheredPositions.shrink(std::min(first, shortestRun));
    addGatheredCalls(body);
    // Set only after addGatheredCalls, which begins by adding a held call: set earlier, the
    // repeats would land in the body ahead of the calls written before them.
    heldCall = &call;
    heldCalls = repeatsHeld;
}

// Turns the counted repeats into one action, placed at the first of them. Zeroing heldCalls is
// what marks nothing as held; the old heldCall pointer may stay, as it is read only while the
// count is above zero.
void ScriptParser::addHeldCall(GrowingArray<Action>& body) {
    if (heldCalls == 0)
        return;
    Action action = Action::repeatedCall(heldCall->referenceName(), heldCalls);
    action.ruleReference()->position = heldPosition;
    append(body, action);
    heldCalls = 0;
}

// Empties the pending calls into `body`, and does nothing if there are none. Up to 64 calls are
// appended one by one with their own positions; from 65 on they become a single run of shared
// references, and the separate positions are dropped.
void ScriptParser::addGatheredCalls(GrowingArray<Action>& body) {
    addHeldCall(body);
    const qsizetype count = gatheredCalls.size();
    if (count == 0)
        return;
    // A run takes a pointer a call, an action four times as much: a short list of calls
    // keeps each call's own position.
    if (count <= shortestRun) {
        Engine::RuleReference* const* calls = gatheredCalls.data();
        for (qsizetype i = 0; i < count; ++i) {
            Action action(calls[i]->referenceName());
            action.ruleReference()->position = gatheredPositions.data()[i];
            append(body, action);
        }
        gatheredCalls.clear();
    } else {
        body.push_back(Action(collection->keepCallRun(gatheredCalls)));
    }
    gatheredPositions.clear();
}

// The emptiness test has to come first, since back() needs an element. When the last action
// absorbs the new one, the body does not grow.
void ScriptParser::append(GrowingArray<Action>& body, const Action& action) {
    if (body.empty() || !body.back().absorb(action))
        body.push_back(action);
}

std::unique_ptr<RuleCollection> ScriptParser::parse() {
    try {
        // On failure the half-built collection is destroyed while the exception unwinds out of
        // parseRuleSet. If checkRest then throws, its error replaces the caught one; if it
        // returns, `throw;` passes on the original with its type intact.
        return parseRuleSet();
    } catch (const Tesserin::Base::Exceptions::Exception&) {
        // A bad token later in the text is the error to report, as it always has been.
        tokenizer.checkRest();
        throw;
    }
}

void ScriptParser::advance() {
    tokenizer.readNext(current);
}

bool ScriptParser::accept(SymbolKind kind) {
    if (current.kind != kind)
        return false;
    advance();
    return true;
}

// An integer token has its value in intValue alone, so reading doubleValue for "12" would give 0.
double ScriptParser::numberValue() const {
    return current.isInteger ? double(current.intValue) : current.doubleValue;
}

// Every error names what was found, and where: at the end of the input, the end of the text.
void ScriptParser::fail(const QString& message, const QString& hint) const {
    // The end symbol has no place of its own in the text (endSymbol gives it -1), so the tokenizer
    // supplies one.
    const int position =
        current.kind == SymbolKind::End ? tokenizer.endPosition() : current.position;
    throw ParseError(message + current.text.toString(), position, hint);
}

// Chooses the hint by what was found: an operator keyword gets its own hint even if the caller
// passed one, then an empty hint is replaced by the one for a glued operator, and otherwise the
// caller's is used. Since fail never returns, the branches need no else.
void ScriptParser::failAtName(const QString& message, const QString& hint) const {
    if (current.kind == SymbolKind::Operator)
        fail(message,
             Engine::Hints::transformationAsName(current.text.toString(), current.shortForm));
    if (hint.isEmpty())
        fail(message, Engine::Hints::gluedOperator(current.text));
    fail(message, hint);
}

double ScriptParser::readNumber(const char* error) {
    // Read before accept, which overwrites `current` when it succeeds. On any other symbol the
    // value is dropped, and as accept has not advanced, fail still reports the offending symbol.
    const double value = numberValue();
    if (!accept(SymbolKind::Number))
        fail(QLatin1String(error));
    return value;
}

std::unique_ptr<RuleCollection> ScriptParser::parseRuleSet() {
    auto made = std::make_unique<RuleCollection>();
    // A plain pointer for the other methods; `made` remains the owner and frees the collection if
    // an error is thrown.
    collection = made.get();
    GrowingArray<Action>& topLevel = topLevelScratch;
    topLevel.clear();
    advance();
    for (;;) {
        if (current.kind == SymbolKind::Word) {
            gatherCall(topLevel);
            continue;
        }
        // Besides keeping the order of statements, this must precede parseRule: the rule body uses
        // the same gathering state, and calls still pending here would end up inside the rule.
        addGatheredCalls(topLevel);
        switch (current.kind) {
        case SymbolKind::RuleKeyword:
            addRule(parseRule());
            break;
        case SymbolKind::SetKeyword:
            topLevel.push_back(parseSetAction());
            break;
        case SymbolKind::LeftBracket:
        case SymbolKind::Number:
            append(topLevel, parseAction());
            break;
        case SymbolKind::End: {
            advance();
            // Counted in a statement of its own, because C++ does not fix the order in which
            // arguments are evaluated and keepActions is handed the same list.
            const int count = int(topLevel.size());
            collection->topLevelRule()->setActions(collection->keepActions(topLevel), count);
            return made;
        }
        default:
            failAtName(QStringLiteral("Unexpected symbol found. At this scope only RULE and SET "
                                      "statements are allowed. Found: "));
        }
    }
}

// The name is copied first because `rule` is moved away before the handler needs it. A position or
// hint already in the error is kept; only missing ones are filled in. ruleNamePosition still
// belongs to this rule, as parseRule has just set it and rules do not nest.
void ScriptParser::addRule(Engine::RulePtr<Engine::Rule> rule) {
    const QString name = rule->name();
    try {
        // The collection owns the rule from here on, also when it refuses it.
        collection->addRule(std::move(rule));
    } catch (const Tesserin::Base::Exceptions::Exception& error) {
        // The collection knows no positions: its refusal points at the rule's name.
        throw Tesserin::Base::Exceptions::Exception(
            error.message(), error.position() >= 0 ? error.position() : ruleNamePosition,
            error.hint().isEmpty() ? Engine::Hints::primitiveRuleName(name) : error.hint());
    }
}

// Reads from the rule keyword through the closing bracket. A rule keyword inside the body falls to
// the default case and is an error, which is why one bodyScratch is enough.
Engine::RulePtr<Engine::Rule> ScriptParser::parseRule() {
    advance();
    if (current.kind != SymbolKind::Word)
        failAtName(QStringLiteral("After rule identifier a rule name is expected. Found: "));
    // This reference is used again for the unclosed-rule hint after the body has interned more
    // names, so it depends on intern keeping its strings in place.
    const QString& name = collection->intern(current.text);
    ruleNamePosition = current.position;
    advance();
    Engine::RulePtr<CustomRule> rule = collection->makeRule(name);
    if (current.kind != SymbolKind::LeftBracket)
        parseRuleModifiers(*rule);
    // Here `current` is surely the left bracket: either it was seen above or parseRuleModifiers
    // has insisted on it.
    const int openBrace = current.position;
    advance();
    bodyScratch.clear();
    for (;;) {
        if (current.kind == SymbolKind::Word) {
            gatherCall(bodyScratch);
            continue;
        }
        addGatheredCalls(bodyScratch);
        switch (current.kind) {
        case SymbolKind::LeftBracket:
        case SymbolKind::Number:
            append(bodyScratch, parseAction());
            break;
        case SymbolKind::SetKeyword:
            bodyScratch.push_back(parseSetAction());
            break;
        case SymbolKind::RightBracket: {
            advance();
            const int count = int(bodyScratch.size());
            rule->setActions(collection->keepActions(bodyScratch), count);
            return rule;
        }
        default:
            // Found at the end of the input: the brace that was never closed is the place.
            if (current.kind == SymbolKind::End)
                throw ParseError(QStringLiteral("A rule definition must end with a right "
                                                "bracket. Found: ") +
                                     current.text.toString(),
                                 openBrace, Engine::Hints::unclosedRule(name));
            failAtName(QStringLiteral("A rule definition must end with a right bracket. Found: "));
        }
    }
}

// Accepts weight and maxdepth in any order, as in "weight 2 maxdepth 10 > other {". A ">" is taken
// only directly after a maxdepth count; elsewhere it ends the loop and fails the bracket check. A
// modifier given twice is simply set again.
void ScriptParser::parseRuleModifiers(CustomRule& rule) {
    while (current.kind == SymbolKind::Operator) {
        if (current.op == Operator::Weight) {
            advance();
            rule.setWeight(readNumber("Rule modifier 'weight' expected numerical argument. "
                                      "Found: "));
        } else if (current.op == Operator::MaxDepth) {
            advance();
            // Saved before the check but used only if it passes. The check comes before advance so
            // that the error for "maxdepth 2.5" names the 2.5.
            const int depth = current.intValue;
            if (current.kind != SymbolKind::Number || !current.isInteger)
                fail(QStringLiteral("Rule modifier 'maxdepth' expected integer argument. Found: "));
            advance();
            rule.setMaxDepth(depth);
            if (accept(SymbolKind::GreaterThan)) {
                const int position = current.position;
                if (current.kind != SymbolKind::Word)
                    failAtName(QStringLiteral(
                        "After maxdepth retirement operator a rule name is expected. Found: "));
                const QString& retirement = collection->intern(current.text);
                advance();
                rule.setRetirementRule(retirement);
                rule.retirementRule()->position = position;
            }
        } else {
            fail(QStringLiteral("In rule modifier list: expected maxdepth or weight. Found: "));
        }
    }
    if (current.kind != SymbolKind::LeftBracket)
        failAtName(QStringLiteral("After rule modifier list: expected a left bracket. Found: "));
}

// Reads "{ x 1 } box" or "2 * { x 1 } 3 * { y 1 } box". The first form is stored as a loop with a
// count of 1, so both produce the same kind of action; the second collects one loop for each
// count, in written order.
Action ScriptParser::parseAction() {
    switch (current.kind) {
    case SymbolKind::LeftBracket: {
        const Transformation t = parseTransformationList();
        const int position = current.position;
        if (current.kind != SymbolKind::Word) {
            QString hint;
            if (current.kind == SymbolKind::Number)
                hint = Engine::Hints::loopAfterList();
            else if (current.kind == SymbolKind::LeftBracket)
                hint = Engine::Hints::listAfterList();
            failAtName(
                QStringLiteral("Expected a rule name after the transformation list. Found: "),
                hint);
        }
        const QString& name = collection->intern(current.text);
        advance();
        // The scratch may still hold the single loop of the previous action, since keepSharedLoops
        // leaves it there.
        loopScratch.clear();
        addSharedLoop(TransformationLoop(1, t));
        Action action(name, keepSharedLoops());
        action.ruleReference()->position = position;
        return action;
    }
    case SymbolKind::Number: {
        loopScratch.clear();
        while (current.kind == SymbolKind::Number) {
            if (!current.isInteger)
                fail(QStringLiteral(
                    "Expected an integer count in the transformation loop. Found: "));
            const int count = current.intValue;
            advance();
            if (!accept(SymbolKind::Asterisk))
                fail(QStringLiteral("Expected a '*' after the transformation count. Found: "));
            addSharedLoop(TransformationLoop(count, parseTransformationList()));
        }
        const int position = current.position;
        if (current.kind != SymbolKind::Word)
            failAtName(
                QStringLiteral(
                    "Expected a rule name or a new loop after the transformation list. Found: "),
                current.kind == SymbolKind::LeftBracket ? Engine::Hints::listAfterLoop()
                                                        : QString());
        const QString& name = collection->intern(current.text);
        advance();
        Action action(name, keepSharedLoops());
        action.ruleReference()->position = position;
        return action;
    }
    // Not reached from parseRuleSet or parseRule, which call this only at a left bracket or a
    // number.
    default:
        fail(QStringLiteral("A rule action must start with either a number, a rule name or a "
                            "left bracket. Found: "));
    }
}

Action ScriptParser::parseSetAction() {
    advance();
    const int position = current.position;
    // maxdepth is also a rule modifier, so the tokenizer delivers it as an operator; without this
    // exception "set maxdepth 100" would be refused. Other operator keywords are not accepted as
    // setting names.
    const bool validName =
        current.kind == SymbolKind::Word ||
        (current.kind == SymbolKind::Operator && current.op == Operator::MaxDepth);
    if (!validName)
        fail(QStringLiteral("Expected a valid setting name. Found: "));
    const QString& name = collection->intern(current.text);
    advance();
    // The value is whatever comes next; the builder checks it when the command runs.
    const QString& value = collection->intern(current.text);
    const int valuePosition = current.position;
    advance();
    return Action(
        collection->keepSetCommand(Engine::SetCommand{name, value, position, valuePosition}));
}

// Combines the transformations in the order written, starting from a default Transformation, which
// is also the result for "{ }". The loop stops at the first symbol that is not an operator: in "{
// x 1 2 }" the x takes the 1, and the 2 then fails the check for the right bracket.
Transformation ScriptParser::parseTransformationList() {
    Transformation list;
    if (!accept(SymbolKind::LeftBracket))
        fail(QStringLiteral("Transformation List: Expected a left bracket. Found: "));
    while (current.kind == SymbolKind::Operator)
        list.combine(parseTransformation());
    if (!accept(SymbolKind::RightBracket))
        fail(QStringLiteral("Transformation List: Expected a right bracket or an operator. "
                            "Found: "),
             current.kind == SymbolKind::Word
                 ? Engine::Hints::unknownTransformation(current.text.toString())
                 : QString());
    return list;
}

// Reads one operator and just the parameters it takes. The operator and its text are saved first,
// since advance replaces `current` with the first parameter.
Transformation ScriptParser::parseTransformation() {
    const Operator type = current.op;
    const QStringView typeText = current.text;
    advance();
    // Degrees as written, to radians with the constant scripts have always been built with.
    const auto radians = [](double degrees) { return degrees * 3.14159265 / 180.0; };

    switch (type) {
    case Operator::X:
        return Transformation::translateX(
            readNumber("Transformation 'X' (X-axis translation): Expected numerical parameter. "
                       "Found: "));
    case Operator::Y:
        return Transformation::translateY(
            readNumber("Transformation 'Y' (Y-axis translation): Expected numerical parameter. "
                       "Found: "));
    case Operator::Z:
        return Transformation::translateZ(
            readNumber("Transformation 'Z' (Z-axis translation): Expected numerical parameter. "
                       "Found: "));
    // With the conversion above, 90 degrees become 90 * 3.14159265 / 180 = 1.570796325.
    case Operator::RotateX:
        return Transformation::rotateX(radians(readNumber(
            "Transformation 'RX' (X-axis rotation): Expected numerical parameter. Found: ")));
    case Operator::RotateY:
        return Transformation::rotateY(radians(readNumber(
            "Transformation 'RY' (Y-axis rotation): Expected numerical parameter. Found: ")));
    case Operator::RotateZ:
        return Transformation::rotateZ(radians(readNumber(
            "Transformation 'RZ' (Z-axis rotation): Expected numerical parameter. Found: ")));
    // The four arguments are hue, saturation, brightness and alpha. This case and the next three
    // each set one and pass the neutral value for the others: 0 for hue, 1 for the rest.
    case Operator::Hue:
        return Transformation::hsvChange(
            float(readNumber("Transformation 'hue': Expected numerical parameter. Found: ")), 1, 1,
            1);
    case Operator::Saturation:
        return Transformation::hsvChange(
            0, float(readNumber("Transformation 'sat': Expected numerical parameter. Found: ")), 1,
            1);
    case Operator::Brightness:
        return Transformation::hsvChange(
            0, 1,
            float(readNumber("Transformation 'brightness': Expected numerical parameter. "
                             "Found: ")),
            1);
    case Operator::Alpha:
        return Transformation::hsvChange(
            0, 1, 1,
            float(readNumber("Transformation 'alpha': Expected numerical parameter. Found: ")));
    case Operator::Color: {
        // Copied because the name is needed after advance; the check runs before it so that an
        // error points at the colour and not at the symbol behind it.
        const QString name = current.text.toString();
        if (!Engine::colorFromName(name).isValid())
            fail(QStringLiteral("Transformation 'color': Expected a valid color. Found: "));
        advance();
        return Transformation::fromColor(name);
    }
    case Operator::Matrix: {
        // Filled in written order. With fewer than nine numbers, readNumber fails at the first
        // symbol that is not one.
        double values[9];
        for (double& value : values)
            value = readNumber("Transformation 'matrix': Expected nine (9) parameters. Found: ");
        return Transformation::fromMatrix(values);
    }
    case Operator::Scale: {
        const double x =
            readNumber("Transformation 'S' (size): Expected numerical parameter. Found: ");
        // One number scales all three axes alike, so "s 2" means 2, 2, 2. A second number commits
        // to three: "s 1 2" followed by the closing bracket is an error, not a scale with a
        // default z.
        if (current.kind != SymbolKind::Number)
            return Transformation::scale(x, x, x);
        const double y =
            readNumber("Transformation 'S' (size): Expected numerical parameter. Found: ");
        const double z =
            readNumber("Transformation 'S' (size): Expected third numerical parameter. Found: ");
        return Transformation::scale(x, y, z);
    }
    // The flips are scales by -1 along one axis and read no parameter.
    case Operator::FlipX:
        return Transformation::scale(-1, 1, 1);
    case Operator::FlipY:
        return Transformation::scale(1, -1, 1);
    case Operator::FlipZ:
        return Transformation::scale(1, 1, -1);
    // Reached by operators that have no case above, namely V, MaxDepth and Weight, so "{ weight 2
    // }" ends here. The message uses typeText because `current` has already moved on.
    default:
        // Raised past the operator: the position is that of the symbol after it.
        throw ParseError(QStringLiteral("Unknown transformation type: ") + typeText.toString(),
                         current.kind == SymbolKind::End ? tokenizer.endPosition()
                                                         : current.position);
    }
}

} // namespace Tesserin::Engine::Language
