// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/completion/FuzzyMatch.h"

#include "domain/completion/Graphemes.h"

#include <algorithm>

namespace wexly::FuzzyMatch {

namespace {

bool sameLowered(QStringView a, QStringView b)
{
    if (a.size() == 1 && b.size() == 1)
        return a.front().toLower() == b.front().toLower();
    return a.toString().toLower() == b.toString().toLower();
}

bool isBoundaryAfter(QStringView before, QStringView at)
{
    if (before.size() == 1) {
        switch (before.front().unicode()) {
        case '-':
        case '_':
        case '.':
        case '/':
        case ':':
        case ' ':
            return true;
        default:
            break;
        }
    }
    return CompletionText::isLower(before) && CompletionText::isUpper(at);
}

} // namespace

std::optional<Match> score(QStringView query, QStringView candidate)
{
    if (query.isEmpty())
        return Match{};
    const QList<qsizetype> q = CompletionText::characterStarts(query);
    const QList<qsizetype> c = CompletionText::characterStarts(candidate);
    const qsizetype queryLength = q.size() - 1;
    const qsizetype candidateLength = c.size() - 1;
    if (candidateLength < queryLength)
        return std::nullopt;
    const auto queryAt = [&](qsizetype i) { return query.mid(q[i], q[i + 1] - q[i]); };
    const auto candidateAt = [&](qsizetype i) { return candidate.mid(c[i], c[i + 1] - c[i]); };

    Match result;
    result.matched.reserve(queryLength);
    qsizetype qi = 0;
    qsizetype previous = -2;
    for (qsizetype p = 0; p < candidateLength && qi < queryLength; ++p) {
        const QStringView ch = candidateAt(p);
        const QStringView wanted = queryAt(qi);
        const bool equal = ch == wanted;
        if (!equal && !sameLowered(ch, wanted))
            continue;
        int points = equal ? 10 : 9;
        if (p != 0) {
            points -= 8;
            if (isBoundaryAfter(candidateAt(p - 1), ch))
                points += 5;
        }
        if (p == previous + 1)
            points += 4;
        result.score += points;
        result.matched.append(int(p));
        ++qi;
        previous = p;
    }
    if (qi < queryLength)
        return std::nullopt;
    result.score -= int(std::min<qsizetype>(candidateLength - queryLength, 20) / 4);
    return result;
}

} // namespace wexly::FuzzyMatch
