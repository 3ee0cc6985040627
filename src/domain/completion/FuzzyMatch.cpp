// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/completion/FuzzyMatch.h"

#include "domain/completion/Graphemes.h"

#include <algorithm>

namespace wexly::FuzzyMatch {

namespace {

// Walks the query along the candidate, takes the first character that fits each time, adds up
// points and finally subtracts a little for unmatched length. Two printable ASCII texts go through
// walkASCII; score handles others with a slower walk over the offsets from
// CompletionText::characterStarts. Both walks use the same points, so a change to one has to be
// made in the other, or candidates scored on different paths can no longer be ranked against each
// other.
bool sameLowered(QStringView a, QStringView b)
{
    // Single units are compared without building strings; longer characters, such as surrogate
    // pairs or letters with combining marks, need the lowering of a whole string.
    if (a.size() == 1 && b.size() == 1)
        return a.front().toLower() == b.front().toLower();
    return a.toString().toLower() == b.toString().toLower();
}

// A word starts after one of the listed separators or where lower case turns to upper case, as at
// the "B" of "fooBar".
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

char16_t lowerASCII(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

bool isBoundaryAfterASCII(char16_t before, char16_t at)
{
    switch (before) {
    case u'-':
    case u'_':
    case u'.':
    case u'/':
    case u':':
    case u' ':
        return true;
    default:
        return before >= u'a' && before <= u'z' && at >= u'A' && at <= u'Z';
    }
}

// The same walk as the general one, one unit per character and nothing allocated.
std::optional<int> walkASCII(QStringView query, QStringView candidate, QList<int>* matched)
{
    const qsizetype queryLength = query.size();
    const qsizetype candidateLength = candidate.size();
    if (candidateLength < queryLength)
        return std::nullopt;
    const char16_t* q = query.utf16();
    const char16_t* c = candidate.utf16();
    int score = 0;
    qsizetype qi = 0;
    // Starts at -2 so that position 0 does not count as the continuation of a run, which -1 would
    // make it.
    qsizetype previous = -2;
    // The length test keeps an empty query from being read at index 0.
    char16_t wanted = queryLength > 0 ? q[0] : 0;
    char16_t wantedLower = lowerASCII(wanted);
    for (qsizetype p = 0; p < candidateLength && qi < queryLength; ++p) {
        const char16_t ch = c[p];
        const bool equal = ch == wanted;
        if (!equal && lowerASCII(ch) != wantedLower)
            continue;
        // Past the first position 8 points come off, 5 return at a word start and 4 are added
        // right after the previous match. For "fb" in "fooBar", "f" gives 10 and "b" gives 9 - 8 +
        // 5 = 6; the four unmatched characters cost 1, so the score is 15.
        int points = equal ? 10 : 9;
        if (p != 0) {
            points -= 8;
            if (isBoundaryAfterASCII(c[p - 1], ch))
                points += 5;
        }
        if (p == previous + 1)
            points += 4;
        score += points;
        if (matched)
            matched->append(int(p));
        previous = p;
        if (++qi < queryLength) {
            wanted = q[qi];
            wantedLower = lowerASCII(wanted);
        }
    }
    // The list may already hold some positions here; score discards it when the walk answers none.
    if (qi < queryLength)
        return std::nullopt;
    // One point for every four unmatched characters, at most 5, so that long candidates are not
    // pushed down without limit.
    return score - int(std::min<qsizetype>(candidateLength - queryLength, 20) / 4);
}

} // namespace

bool isPrintableASCII(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// Passes no list, so nothing is collected. Both texts must have passed isPrintableASCII before,
// since this does not check them. An empty query scores 0 with no cost for length, as in score.
std::optional<int> scoreOfPrintableASCII(QStringView query, QStringView candidate)
{
    if (query.isEmpty())
        return 0;
    return walkASCII(query, candidate, nullptr);
}

std::optional<Match> score(QStringView query, QStringView candidate)
{
    if (query.isEmpty())
        return Match{};
    if (isPrintableASCII(query) && isPrintableASCII(candidate)) {
        Match result;
        result.matched.reserve(query.size());
        const std::optional<int> points = walkASCII(query, candidate, &result.matched);
        if (!points)
            return std::nullopt;
        result.score = *points;
        return result;
    }
    const QList<qsizetype> q = CompletionText::characterStarts(query);
    const QList<qsizetype> c = CompletionText::characterStarts(candidate);
    // The offsets end with the text's length, so there is one character fewer than there are
    // entries.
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
        // Counts characters, not UTF-16 units, so it cannot index the candidate directly when a
        // character takes several units.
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
