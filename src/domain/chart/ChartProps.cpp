// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/chart/ChartProps.h"

#include "domain/board/Board.h"
#include "domain/board/BoardNode.h"
#include "domain/core/TextTrimming.h"

#include <QtCore/QLocale>

#include <cmath>

namespace wexly {

namespace {

// Turns the loosely typed props of a chart node into the table, kind, aggregate and column indices
// a chart needs. The text readers check the spelling by hand before Qt converts it, and
// floating-point numbers pass through one cut to 64 bits. The stored* functions tell "the chart
// says nothing usable" (nullopt) from "the chart decides", and chartLabel and chartValues ask
// ChartData::defaults only in the first case. No state is kept between calls.
constexpr double int64Bound = 9223372036854775808.0; // 2^63

// ASCII digits only; QChar::isDigit would also take the decimal digits of other scripts.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A decimal floating-point text: sign, digits with an optional point, optional exponent, and
// nothing around them (no spaces, no hexadecimal, no group separators).
std::optional<double> decimalNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const QStringView unsigned_ = text.mid(i);
    if (unsigned_.compare(u"inf", Qt::CaseInsensitive) == 0 || unsigned_.compare(u"infinity", Qt::CaseInsensitive) == 0
        || unsigned_.compare(u"nan", Qt::CaseInsensitive) == 0)
        return std::nullopt; // not finite: never a column
    // Counts the digits on both sides of the point together, so "5." and ".5" pass while "." and
    // "+" do not.
    qsizetype digits = 0;
    while (i < n && isDigit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        qsizetype exponent = 0;
        while (i < n && isDigit(text[i]))
            ++i, ++exponent;
        // An exponent mark needs at least one digit after it: "1e5" passes, "1e" and "1e+" do not.
        if (exponent == 0)
            return std::nullopt;
    }
    // Anything left over rejects the whole text, so "12px" is not read as 12.
    if (i != n)
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    // An overflowing text reads as not ok or as infinity; both are dropped by the caller.
    if (!ok && !std::isinf(value))
        return std::nullopt;
    return value;
}

// A finite number cut toward zero, when the cut fits 64 bits.
std::optional<qint64> cutIndex(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double cut = std::trunc(value);
    // The bounds differ on purpose: -2^63 is a valid qint64, but 2^63 is one past the largest.
    // Converting a double outside this range would be undefined behaviour, so the test must come
    // before the cast. 2.9 gives 2 and -2.9 gives -2.
    if (cut < -int64Bound || cut >= int64Bound)
        return std::nullopt;
    return qint64(cut);
}

// Reads a number or a decimal text, so 3.7 and "3.7" both give 3. Other JSON types, such as true
// or null, give nothing.
std::optional<qint64> numberIndex(const JSONValue& value)
{
    if (value.isNumber())
        return cutIndex(value.number());
    if (value.isString())
        if (const std::optional<double> parsed = decimalNumber(value.string()))
            return cutIndex(*parsed);
    return std::nullopt;
}

// A signed decimal integer: no fraction, no exponent, no overflow.
std::optional<qint64> integerIndex(QStringView text)
{
    qsizetype start = 0;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-'))
        start = 1;
    // Catches the empty text as well as a lone sign.
    if (start == text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i)
        if (!isDigit(text[i]))
            return std::nullopt;
    bool ok = false;
    // toLongLong takes a leading plus or minus and reports overflow.
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Checks the 8-4-4-4-12 layout by hand because QUuid::fromString also takes other forms, such as
// an id in braces.
bool isStrictUuid(QStringView text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < 36; ++i) {
        const QChar c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return false;
        } else if (!isDigit(c) && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F')) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<QUuid> chartTable(const BoardNode& chart)
{
    const std::optional<QString> text = chart.stringProp(u"table");
    if (!text || !isStrictUuid(*text))
        return std::nullopt;
    return QUuid::fromString(*text);
}

std::optional<QUuid> chartTable(const BoardNode& chart, const Board& board)
{
    // A full id is returned without looking it up, so the board need not hold such a table.
    if (const std::optional<QUuid> strict = chartTable(chart))
        return strict;
    const std::optional<QString> text = chart.stringProp(u"table");
    if (!text || text->size() < 6)
        return std::nullopt;
    const QString prefix = text->toUpper();
    for (const BoardNode& node : board.nodes) {
        if (node.kind != NodeKind::table)
            continue;
        // Both sides are upper-cased, and the id keeps its hyphens: a prefix longer than eight
        // characters must have its hyphen at index 8 to match.
        if (node.id.toString(QUuid::WithoutBraces).toUpper().startsWith(prefix))
            return node.id;
    }
    return std::nullopt;
}

ChartData::Kind chartKind(const BoardNode& chart)
{
    ChartData::Kind kind = ChartData::Kind::bar;
    if (const std::optional<QString> text = chart.stringProp(u"chart"))
        if (!ChartData::fromString(*text, kind))
            kind = ChartData::Kind::bar;
    return kind;
}

ChartData::Aggregate chartAggregate(const BoardNode& chart)
{
    ChartData::Aggregate aggregate = ChartData::Aggregate::sum;
    if (const std::optional<QString> text = chart.stringProp(u"aggregate"))
        if (!ChartData::fromString(*text, aggregate))
            aggregate = ChartData::Aggregate::sum;
    return aggregate;
}

std::optional<qint64> storedChartLabel(const BoardNode& chart)
{
    if (const JSONValue* stored = chart.props.find(u"label"))
        return numberIndex(*stored);
    return std::nullopt;
}

std::optional<QList<qint64>> storedChartValues(const BoardNode& chart)
{
    const JSONValue* stored = chart.props.find(u"values");
    // An array always gives a list, even an empty one: [1, "2.9", true] gives 1, 2 and ["x"] gives
    // an empty list, not nullopt. Order and duplicates are kept.
    if (stored && stored->isArray()) {
        QList<qint64> values;
        for (const JSONValue& element : stored->array())
            if (const std::optional<qint64> index = numberIndex(element))
                values.append(*index);
        return values;
    }
    if (stored && stored->isString() && !stored->string().isEmpty()) {
        QList<qint64> values;
        // Pieces follow the stricter integer rule, unlike texts inside an array: "1, 2.5,,3" gives
        // 1, 3.
        for (QStringView piece : QStringView(stored->string()).split(u',', Qt::SkipEmptyParts))
            if (const std::optional<qint64> index = integerIndex(trimmedSpacesAndTabs(piece)))
                values.append(*index);
        return values;
    }
    // A single number that does not fit falls through to nullopt, so the table's defaults apply,
    // whereas in an array it would just be dropped.
    if (stored && stored->isNumber())
        if (const std::optional<qint64> index = cutIndex(stored->number()))
            return QList<qint64>{*index};
    return std::nullopt;
}

qint64 chartLabel(const BoardNode& chart, const JSONObject& tableProps)
{
    if (const std::optional<qint64> stored = storedChartLabel(chart))
        return *stored;
    return ChartData::defaults(tableProps).label;
}

QList<qint64> chartValues(const BoardNode& chart, const JSONObject& tableProps)
{
    // Tests for presence, not for content: a stored empty list is returned as it is. Indices are
    // not compared with the table's columns here, so -1 comes back as -1.
    if (std::optional<QList<qint64>> stored = storedChartValues(chart))
        return std::move(*stored);
    return ChartData::defaults(tableProps).values;
}

} // namespace wexly
