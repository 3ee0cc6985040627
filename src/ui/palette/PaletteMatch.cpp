// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/palette/PaletteMatch.h"

#include <QtCore/QChar>
#include <QtCore/QTextBoundaryFinder>

#include <array>
#include <memory>

namespace wexly::PaletteMatch {

namespace {

constexpr int adjacentPoints = 5;
constexpr int scatteredPoints = 1;
constexpr int boundaryPoints = 3;
constexpr qsizetype penaltyLength = 40;
// Lower-casing that leaves the simple units: none of them lower-cases to this.
constexpr char16_t notSimple = 0xFFFF;

bool isBoundary(char16_t unit)
{
    return unit == u' ' || unit == u'.' || unit == u'/' || unit == u'_' || unit == u'-';
}

// Each simple unit lower-cased, when that keeps it one simple unit; notSimple otherwise
// (U+0130 lower-cases to two units, some Latin letters to units outside the simple set).
const std::array<char16_t, 0x10000>& lowerTable()
{
    static const auto table = [] {
        auto t = std::make_unique<std::array<char16_t, 0x10000>>();
        for (char32_t c = 0; c < 0x10000; ++c) {
            const auto unit = char16_t(c);
            if (!isSimpleUnit(unit) || c == 0x130) {
                (*t)[c] = notSimple;
                continue;
            }
            const char32_t lower = QChar::toLower(c);
            (*t)[c] = lower < 0x10000 && isSimpleUnit(char16_t(lower)) ? char16_t(lower) : notSimple;
        }
        return t;
    }();
    return *table;
}

// The first code point of a character's lower-cased canonical decomposition: the base letter
// that any character canonically equal to it starts with.
char32_t canonicalBase(char32_t c)
{
    // Only U+0130 lower-cases to more than one code point; its first is "i".
    char32_t base = c == 0x130 ? U'i' : QChar::toLower(c);
    for (int guard = 0; guard < 8; ++guard) {
        if (base >= 0xAC00 && base < 0xAC00 + 11172) // a Hangul syllable starts with its leading jamo
            return 0x1100 + (base - 0xAC00) / 588;
        if (QChar::decompositionTag(base) != QChar::Canonical)
            return base;
        const QString decomposition = QChar::decomposition(base);
        if (decomposition.isEmpty())
            return base;
        base = decomposition.toUcs4().value(0, base);
    }
    return base;
}

// canonicalBase of every code unit that is a whole code point.
const std::array<char16_t, 0x10000>& baseTable()
{
    static const auto table = [] {
        auto t = std::make_unique<std::array<char16_t, 0x10000>>();
        for (char32_t c = 0; c < 0x10000; ++c) {
            const char32_t base = QChar::isSurrogate(c) ? c : canonicalBase(c);
            (*t)[c] = base < 0x10000 ? char16_t(base) : char16_t(0xFFFF);
        }
        return t;
    }();
    return *table;
}

enum class Outcome { scored, rejected, notSimple };

// The greedy match over code units; `lower` maps each unit of the text.
struct UnitMatcher {
    const char16_t* query;
    qsizetype queryLength;
    qsizetype matched = 0;
    qsizetype index = 0;
    qsizetype previousMatch = -2;
    char16_t previous = 0;
    int total = 0;

    // False when the unit is not simple: the text needs the character path.
    bool step(char16_t unit)
    {
        if (unit == u'\n' && previous == u'\r')
            return false;
        if (matched < queryLength && unit == query[matched]) {
            total += index == previousMatch + 1 ? adjacentPoints : scatteredPoints;
            if (index == 0 || isBoundary(previous))
                total += boundaryPoints;
            previousMatch = index;
            ++matched;
        }
        previous = unit;
        ++index;
        return true;
    }
    Outcome finish(int& score) const
    {
        if (matched < queryLength)
            return Outcome::rejected;
        score = total - int(index / penaltyLength);
        return Outcome::scored;
    }
};

bool runLowered(UnitMatcher& m, QStringView part)
{
    const auto& lower = lowerTable();
    for (const QChar c : part) {
        const char16_t unit = lower[c.unicode()];
        if (unit == notSimple || !m.step(unit))
            return false;
    }
    return true;
}

bool runAsIs(UnitMatcher& m, QStringView part)
{
    for (const QChar c : part) {
        if (!isSimpleUnit(c.unicode()) || !m.step(c.unicode()))
            return false;
    }
    return true;
}

// Whether the bases of the query's characters appear in order among the bases of the code
// points of the entry's text: true whenever the query matches by characters, because two
// canonically equal characters start with the same base.
bool mayMatch(const QList<char32_t>& bases, QStringView title, QStringView subtitle)
{
    const auto& table = baseTable();
    qsizetype i = 0;
    const auto scan = [&](QStringView part) {
        for (qsizetype at = 0; at < part.size() && i < bases.size(); ++at) {
            const char16_t unit = part[at].unicode();
            char32_t base = table[unit];
            if (QChar::isHighSurrogate(unit) && at + 1 < part.size() && QChar::isLowSurrogate(part[at + 1].unicode())) {
                base = canonicalBase(QChar::surrogateToUcs4(unit, part[at + 1].unicode()));
                ++at;
            }
            if (base == bases[i])
                ++i;
        }
    };
    scan(title);
    scan(u" ");
    scan(subtitle);
    return i == bases.size();
}

} // namespace

QList<qsizetype> characterBoundaries(QStringView text)
{
    QList<qsizetype> bounds;
    bounds.reserve(text.size() + 1);
    bounds.append(0);
    if (text.isEmpty())
        return bounds;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        bounds.append(at);
    if (bounds.last() != text.size())
        bounds.append(text.size());
    return bounds;
}

namespace {

QString canonical(QStringView character)
{
    if (character.size() == 1 && isSimpleUnit(character[0].unicode()))
        return character.toString();
    return character.toString().normalized(QString::NormalizationForm_C);
}

QList<QString> canonicalCharacters(QStringView text)
{
    const QList<qsizetype> bounds = characterBoundaries(text);
    QList<QString> characters;
    characters.reserve(bounds.size() - 1);
    for (qsizetype i = 0; i + 1 < bounds.size(); ++i)
        characters.append(canonical(text.sliced(bounds[i], bounds[i + 1] - bounds[i])));
    return characters;
}

std::optional<int> scoreCharacters(const QList<QString>& query, QStringView text)
{
    const QList<qsizetype> bounds = characterBoundaries(text);
    const qsizetype n = bounds.size() - 1;
    const auto character = [&](qsizetype i) { return text.sliced(bounds[i], bounds[i + 1] - bounds[i]); };
    const auto equals = [&](const QString& wanted, qsizetype i) {
        const QStringView c = character(i);
        if (c.size() == 1 && isSimpleUnit(c[0].unicode()))
            return wanted.size() == 1 && wanted[0] == c[0];
        return canonical(c) == wanted;
    };
    int total = 0;
    qsizetype position = 0;
    qsizetype previousMatch = -2;
    for (const QString& wanted : query) {
        qsizetype found = position;
        while (found < n && !equals(wanted, found))
            ++found;
        if (found >= n)
            return std::nullopt;
        total += found == previousMatch + 1 ? adjacentPoints : scatteredPoints;
        if (found == 0) {
            total += boundaryPoints;
        } else {
            const QStringView before = character(found - 1);
            if (before.size() == 1 && isBoundary(before[0].unicode()))
                total += boundaryPoints;
        }
        previousMatch = found;
        position = found + 1;
    }
    return total - int(n / penaltyLength);
}

bool isSimpleText(QStringView text)
{
    char16_t previous = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (!isSimpleUnit(unit) || (unit == u'\n' && previous == u'\r'))
            return false;
        previous = unit;
    }
    return true;
}

} // namespace

bool isSimpleUnit(char16_t unit)
{
    // Below U+0300 no unit combines with a neighbour or changes under composition. The
    // ranges above are the Japanese scripts and punctuation without their combining marks
    // (U+302A-302F, U+3099-309A, the half-width sound marks).
    return unit < 0x300 || (unit >= 0x2010 && unit < 0x2028) || (unit >= 0x3000 && unit < 0x302A) ||
           (unit >= 0x3041 && unit < 0x3097) || (unit >= 0x30A0 && unit < 0x3100) ||
           (unit >= 0x4E00 && unit < 0xA000) || (unit >= 0xFF01 && unit < 0xFF5F);
}

Query::Query(const QString& normalized) : m_text(normalized)
{
    m_simple = isSimpleText(m_text);
    if (m_simple) {
        for (const QChar c : m_text)
            m_bases.append(canonicalBase(c.unicode()));
    }
    m_characters = canonicalCharacters(m_text);
}

std::optional<int> Query::scoreEntry(QStringView title, QStringView subtitle) const
{
    if (m_simple) {
        UnitMatcher m{reinterpret_cast<const char16_t*>(m_text.utf16()), m_text.size()};
        if (runLowered(m, title) && m.step(u' ') && runLowered(m, subtitle)) {
            int score = 0;
            if (m.finish(score) == Outcome::scored)
                return score;
            return std::nullopt;
        }
        if (!mayMatch(m_bases, title, subtitle))
            return std::nullopt;
    }
    QString text;
    text.reserve(title.size() + 1 + subtitle.size());
    text.append(title).append(u' ').append(subtitle);
    return scoreCharacters(m_characters, text.toLower());
}

std::optional<int> Query::scoreText(QStringView text) const
{
    if (m_simple) {
        UnitMatcher m{reinterpret_cast<const char16_t*>(m_text.utf16()), m_text.size()};
        if (runAsIs(m, text)) {
            int score = 0;
            if (m.finish(score) == Outcome::scored)
                return score;
            return std::nullopt;
        }
    }
    return scoreCharacters(m_characters, text);
}

std::optional<int> scoreByCharacters(QStringView query, QStringView text)
{
    return scoreCharacters(canonicalCharacters(query), text);
}

} // namespace wexly::PaletteMatch
