#pragma once
// The hints that follow a script error: a second line telling the user how to fix it. The
// parser and the rule collection attach them to their exceptions.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace Tesserin::Engine::Hints {

// For a name the user wrote that is a transformation keyword ("x"), or its short form ("a"
// for "alpha", "md" for "maxdepth").
QString transformationAsName(const QString& keyword, bool shortForm);
// For a token in which "*" or ">" is glued to a neighbour ("3*", "10>leaf"); empty when
// the token holds neither.
QString gluedOperator(QStringView token);
// For a loop that follows a transformation list without a count.
QString loopAfterList();
// For a transformation list without a count that follows another one.
QString listAfterList();
// For a transformation list without a count that follows a loop.
QString listAfterLoop();
// For a rule whose "{" is never closed.
QString unclosedRule(const QString& name);
// For a rule named like a primitive.
QString primitiveRuleName(const QString& name);
// "did you mean 'tree'?" for the candidate at most two edits from `name`; empty when
// there is none.
QString didYouMean(const QString& name, const QStringList& candidates);

// For a set command the builder does not know ("backgroud"): the command it is closest to;
// empty when none is close.
QString unknownSetCommand(const QString& name);
// For a word in a transformation list that is no transformation ("rotate", "colour"): the
// transformations it may stand for; empty when none fits.
QString unknownTransformation(const QString& word);

// The candidate with the fewest edits (insertions, deletions, substitutions) from `name`,
// at most two and fewer than the length of `name`; the first such one on a tie. Empty when
// none is that close.
QString closestName(const QString& name, const QStringList& candidates);

} // namespace Tesserin::Engine::Hints
