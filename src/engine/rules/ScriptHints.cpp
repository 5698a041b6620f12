#include "ScriptHints.h"

#include <algorithm>
#include <vector>

namespace Tesserin::Engine::Hints {

namespace {

constexpr int closeEnough = 2;

// Edit distance, or closeEnough + 1 once it is certain to be larger than closeEnough.
int editDistance(QStringView a, QStringView b) {
    if (std::abs(int(a.size()) - int(b.size())) > closeEnough)
        return closeEnough + 1;
    std::vector<int> previous(size_t(b.size()) + 1), current(previous.size());
    for (size_t j = 0; j < previous.size(); ++j)
        previous[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = int(i);
        int rowMinimum = current[0];
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
            rowMinimum = std::min(rowMinimum, current[j]);
        }
        if (rowMinimum > closeEnough)
            return closeEnough + 1;
        std::swap(previous, current);
    }
    return previous[size_t(b.size())];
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
