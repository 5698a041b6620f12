#include "ScriptHints.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace Tesserin::Engine::Hints {

namespace {

constexpr int closeEnough = 2;

// Edit distance, or closeEnough + 1 once it is certain to be larger than closeEnough. The
// letters both names share at their start and at their end change no distance and are set
// aside; of the table of the rest only the cells within closeEnough of the diagonal are
// kept, since a path through any other cell costs more than closeEnough. So the work grows
// with the names' length, not with its square.
int editDistance(QStringView a, QStringView b) {
    constexpr int tooFar = closeEnough + 1;
    if (std::abs(a.size() - b.size()) > closeEnough)
        return tooFar;
    if (a.size() > b.size())
        std::swap(a, b);
    const qsizetype prefix = std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin();
    a = a.sliced(prefix);
    b = b.sliced(prefix);
    const qsizetype suffix = std::mismatch(a.rbegin(), a.rend(), b.rbegin()).first - a.rbegin();
    a.chop(suffix);
    b.chop(suffix);

    constexpr int band = 2 * closeEnough + 1;
    const QChar* const left = a.data();
    const QChar* const right = b.data();
    const qsizetype rightSize = b.size();
    // Cell (i, j) of the full table is at k = j - i + closeEnough of row i.
    std::array<int, band> previous{}, current{};
    for (int k = 0; k < band; ++k) {
        const int j = k - closeEnough;
        previous[size_t(k)] = j >= 0 && j <= rightSize ? j : tooFar;
    }
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int rowMinimum = tooFar;
        for (int k = 0; k < band; ++k) {
            const qsizetype j = i + k - closeEnough;
            int cell = tooFar;
            if (j == 0) {
                cell = int(std::min<qsizetype>(i, tooFar));
            } else if (j > 0 && j <= rightSize) {
                cell = previous[size_t(k)] + (left[i - 1] == right[j - 1] ? 0 : 1);
                if (k + 1 < band)
                    cell = std::min(cell, previous[size_t(k) + 1] + 1);
                if (k > 0)
                    cell = std::min(cell, current[size_t(k) - 1] + 1);
                cell = std::min(cell, tooFar);
            }
            current[size_t(k)] = cell;
            rowMinimum = std::min(rowMinimum, cell);
        }
        if (rowMinimum > closeEnough)
            return tooFar;
        std::swap(previous, current);
    }
    return previous[size_t(rightSize - a.size() + closeEnough)];
}

} // namespace

QString transformationAsName(const QString& keyword, bool shortForm) {
    if (!shortForm)
        return QStringLiteral("'%1' is a transformation; rule names cannot be transformation "
                              "names")
            .arg(keyword);
    // Every keyword that has a short form has this one.
    const QString written =
        keyword == QLatin1String("maxdepth") ? QStringLiteral("md") : keyword.left(1);
    return QStringLiteral("'%1' is short for the transformation '%2'; rule names cannot be "
                          "transformation names")
        .arg(written, keyword);
}

QString gluedOperator(QStringView token) {
    if (token.size() < 2)
        return {};
    if (token.contains(u'*'))
        return QStringLiteral("write '*' apart from its neighbours, as in '3 * { x 1 } box'");
    if (token.contains(u'>'))
        return QStringLiteral("write '>' apart from its neighbours, as in 'md 10 > leaf'");
    return {};
}

QString loopAfterList() {
    return QStringLiteral("write '1 * { … }' before a loop that follows a transformation list");
}

QString listAfterList() {
    return QStringLiteral("write '1 *' before each transformation list of a chain, as in "
                          "'1 * { x 1 } 1 * { y 1 } box'");
}

QString listAfterLoop() {
    return QStringLiteral("write '1 *' before a transformation list that follows a loop, as in "
                          "'3 * { x 1 } 1 * { y 1 } box'");
}

QString unclosedRule(const QString& name) {
    return QStringLiteral("the '{' of rule '%1' is never closed: end the rule with '}'").arg(name);
}

QString primitiveRuleName(const QString& name) {
    return QStringLiteral("'%1' is a built-in primitive; give the rule another name").arg(name);
}

QString unknownSetCommand(const QString& name) {
    // The commands the builder runs.
    static const QStringList commands = {"maxdepth", "maxobjects",  "seed",  "background",
                                         "scale",    "translation", "pivot", "rotation",
                                         "opengl",   "template"};
    return didYouMean(name.toLower(), commands);
}

QString unknownTransformation(const QString& word) {
    // Words of other languages for the transformations, with the names that do the same.
    struct Synonym {
        const char* word;
        const char* names;
    };
    static const Synonym synonyms[] = {
        {"rotate", "'rx', 'ry' or 'rz'"},
        {"rotation", "'rx', 'ry' or 'rz'"},
        {"rot", "'rx', 'ry' or 'rz'"},
        {"translate", "'x', 'y' or 'z'"},
        {"move", "'x', 'y' or 'z'"},
        {"scale", "'s'"},
        {"size", "'s'"},
        {"flip", "'fx', 'fy' or 'fz'"},
        {"mirror", "'fx', 'fy' or 'fz'"},
        {"saturation", "'sat'"},
        {"opacity", "'alpha'"},
        {"transparency", "'alpha'"},
    };
    const QString lower = word.toLower();
    for (const Synonym& synonym : synonyms)
        if (lower == QLatin1String(synonym.word))
            return QStringLiteral("did you mean %1?").arg(QLatin1String(synonym.names));
    // Long names only: a one-letter short form is closer to any short word than it is meant.
    static const QStringList transformations = {
        "rx", "ry", "rz", "fx", "fy", "fz", "hue", "sat", "alpha", "color", "matrix", "brightness"};
    return didYouMean(lower, transformations);
}

QString closestName(const QString& name, const QStringList& candidates) {
    QString best;
    int bestDistance = closeEnough + 1;
    for (const QString& candidate : candidates) {
        if (candidate == name)
            continue;
        const int distance = editDistance(name, candidate);
        if (distance < bestDistance && distance < name.size()) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

QString didYouMean(const QString& name, const QStringList& candidates) {
    const QString closest = closestName(name, candidates);
    return closest.isEmpty() ? QString() : QStringLiteral("did you mean '%1'?").arg(closest);
}

} // namespace Tesserin::Engine::Hints
