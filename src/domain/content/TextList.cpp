// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/TextList.h"

#include "domain/content/PropReading.h"

#include <array>

namespace wexly {

namespace {

// Characters with a numeric value: digits of any script and other numbers, and the Han
// numerals, which Unicode gives a numeric type without a number category.
bool isNumeric(char32_t c)
{
    const auto category = QChar::category(c);
    if (category == QChar::Number_DecimalDigit || category == QChar::Number_Letter ||
        category == QChar::Number_Other)
        return true;
    static const QString han = QStringLiteral("〇一二三四五六七八九十百千万億兆零");
    // The range test must come first: the cast keeps 16 bits and would turn a higher code point
    // into an unrelated character.
    return c <= 0xFFFF && han.contains(QChar(char16_t(c)));
}

} // namespace

QString toString(TextListStyle style)
{
    return style == TextListStyle::number ? QStringLiteral("number") : QStringLiteral("bullet");
}

bool fromString(QStringView text, TextListStyle& out)
{
    // Matching against toString keeps reading and writing in step. Case matters, and without a
    // match the output is left untouched.
    for (TextListStyle style : allTextListStyles()) {
        if (text == toString(style)) {
            out = style;
            return true;
        }
    }
    return false;
}

QString label(TextListStyle style)
{
    return style == TextListStyle::number ? QStringLiteral("番号付き") : QStringLiteral("箇条書き");
}

QString symbol(TextListStyle style)
{
    return style == TextListStyle::number ? QStringLiteral("list.number") : QStringLiteral("list.bullet");
}

const QList<TextListStyle>& allTextListStyles()
{
    static const QList<TextListStyle> styles{TextListStyle::bullet, TextListStyle::number};
    return styles;
}

namespace TextList {

std::optional<TextListStyle> style(const JSONObject& props)
{
    const QString* name = stringProp(props, u"list");
    TextListStyle result;
    // The result starts uninitialised and is read only after fromString has succeeded and set it.
    if (name && fromString(*name, result))
        return result;
    return std::nullopt;
}

QList<Line> lines(const QString& text)
{
    QList<Line> result;
    for (QStringView piece : QStringView(text).split(u'\n')) {
        qsizetype tabs = 0;
        while (tabs < piece.size() && piece[tabs] == u'\t')
            ++tabs;
        // All leading tabs are removed even when the level is capped, so tabs beyond the deepest
        // level are not restored by text().
        result.append({int(std::min<qsizetype>(tabs, deepestLevel)), piece.mid(tabs).toString()});
    }
    return result;
}

QString text(const QList<Line>& lines)
{
    QString result;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            result += u'\n';
        result += QString(std::clamp(lines[i].level, 0, deepestLevel), u'\t');
        result += lines[i].text;
    }
    return result;
}

// Counts a to z, then aa, with no zero digit, hence the n - 1 in both steps. For 28, 27 % 26 gives
// "b" and 27 / 26 leaves 1, which prepends "a" for "ab". Zero or less gives an empty text.
QString letter(qint64 n)
{
    QString result;
    while (n > 0) {
        result.prepend(QChar(u'a' + char16_t((n - 1) % 26)));
        n = (n - 1) / 26;
    }
    return result;
}

QString roman(qint64 n)
{
    // The pairs must run from large to small, with 9 and 4 as entries of their own, because the
    // loop takes the largest value that fits: 14 gives "x", then "iv".
    static constexpr std::array<std::pair<qint64, const char*>, 5> numerals{
        {{10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"}}};
    QString result;
    for (const auto& [value, numeral] : numerals) {
        while (n >= value) {
            result += QLatin1StringView(numeral);
            n -= value;
        }
    }
    return result;
}

QStringList markers(const QList<Line>& lines, TextListStyle style)
{
    std::array<qint64, deepestLevel + 1> counters{};
    QStringList result;
    for (const Line& line : lines) {
        // Line accepts any int, and an unclamped level could index outside the counters.
        const int level = std::clamp(line.level, 0, deepestLevel);
        // Returning to a shallower level restarts the deeper ones: numbered levels 0, 1, 1, 0, 1
        // give "1.", "a.", "b.", "2.", "a.".
        for (int deeper = level + 1; deeper <= deepestLevel; ++deeper)
            counters[size_t(deeper)] = 0;
        const qint64 n = ++counters[size_t(level)];
        if (style == TextListStyle::bullet) {
            static const std::array<QString, 3> bullets{QStringLiteral("•"), QStringLiteral("◦"),
                                                        QStringLiteral("▪︎")};
            // Bullets repeat every three levels, in the same cycle as digits, letters and roman
            // numerals below.
            result.append(bullets[size_t(level % 3)]);
        } else if (level % 3 == 0) {
            result.append(QString::number(n) + u'.');
        } else if (level % 3 == 1) {
            result.append(letter(n) + u'.');
        } else {
            result.append(roman(n) + u'.');
        }
    }
    return result;
}

std::optional<std::pair<TextListStyle, QString>> shortcut(const QString& text)
{
    // Each start includes its trailing space where it needs one, so "- milk" leaves "milk"; "・"
    // needs none.
    for (QStringView start : {u"- ", u"* ", u"・", u"• "}) {
        if (text.startsWith(start))
            return std::pair{TextListStyle::bullet, text.mid(start.size())};
    }
    const qsizetype stop = text.indexOf(u'.');
    // The length is checked before the character after the stop is read. "1. milk" passes, while
    // "1.5 kg" fails for want of a space.
    if (stop <= 0 || stop + 1 >= text.size() || text[stop + 1] != u' ')
        return std::nullopt;
    const QStringView number = QStringView(text).left(stop);
    for (qsizetype i = 0; i < number.size(); ++i) {
        char32_t c = number[i].unicode();
        // A digit outside the 16-bit range takes two units, which are joined before the test; the
        // extra step skips the second half.
        if (number[i].isHighSurrogate() && i + 1 < number.size() && number[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(number[i], number[i + 1]);
            ++i;
        }
        if (!isNumeric(c))
            return std::nullopt;
    }
    // Only the style and the remaining text are returned; the typed number is dropped.
    return std::pair{TextListStyle::number, text.mid(stop + 2)};
}

double leading(int level) { return 18.0 * level + 18; }

} // namespace TextList

} // namespace wexly
