// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/table/TableColorScale.h"

#include "domain/content/PropReading.h"
#include "domain/core/NumberText.h"
#include "domain/core/TextTrimming.h"
#include "domain/table/TableMetrics.h"

#include <cmath>

namespace wexly {

namespace {

// No string under the key and a text that fromText cannot read both come out as nothing, so
// fromJSON() treats the two cases alike.
std::optional<NodeStyle::StyleColor> colorOf(const JSONObject& object, QStringView key)
{
    const QString* text = stringProp(object, key);
    return text ? NodeStyle::StyleColor::fromText(*text) : std::nullopt;
}

// Plain decimal notation only: no hexadecimal, infinity or not-a-number spellings.
bool isDecimalSpelling(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u'+' || u == u'e' || u == u'E'))
            return false;
    }
    return true;
}

} // namespace

std::optional<TableColorScale> TableColorScale::fromJSON(const JSONValue* json)
{
    // The pointer may be null: amounts() passes on whatever the lookup of "colorScale" gave.
    if (!json || !json->isObject())
        return std::nullopt;
    const JSONObject& object = json->object();
    const std::optional<StyleColor> low = colorOf(object, u"low");
    const std::optional<StyleColor> high = colorOf(object, u"high");
    if (!low || !high)
        return std::nullopt;
    // Only "low" and "high" decide whether there is a scale; an unreadable "mid", "min" or "max"
    // is dropped and the rest still stands. The values follow the declaration order of the
    // members.
    return TableColorScale{*low, *high, colorOf(object, u"mid"), finiteNumber(object, u"min"),
                           finiteNumber(object, u"max")};
}

JSONValue TableColorScale::json() const
{
    JSONObject object{{QStringLiteral("low"), JSONValue(low.css())}, {QStringLiteral("high"), JSONValue(high.css())}};
    // Optional members are written only when set, so an unset one stays absent instead of becoming
    // a JSON null.
    if (mid)
        object.insert(QStringLiteral("mid"), JSONValue(mid->css()));
    if (min)
        object.insert(QStringLiteral("min"), JSONValue(*min));
    if (max)
        object.insert(QStringLiteral("max"), JSONValue(*max));
    return JSONValue(std::move(object));
}

const TableColorScale& TableColorScale::standard()
{
    // Both tokens must be known to StyleColor, since the results are dereferenced unchecked.
    // Without a minimum and maximum, the range comes from the table's own numbers.
    static const TableColorScale scale{*StyleColor::token(QStringLiteral("paper")),
                                       *StyleColor::token(QStringLiteral("accent")), std::nullopt, std::nullopt,
                                       std::nullopt};
    return scale;
}

std::optional<double> TableColorScale::number(const QString& text)
{
    QString cleaned = trimmedWhitespace(text);
    if (cleaned.isEmpty())
        return std::nullopt;
    // Commas and percent signs go wherever they stand, and a percentage is not divided: "1,234"
    // gives 1234 and "12.5%" gives 12.5, not 0.125.
    cleaned.remove(u',');
    cleaned.remove(u'%');
    // The typographic minus and the full-width plus become ASCII first, because the spelling test
    // below accepts only ASCII signs.
    cleaned.replace(QChar(0x2212), u'-');
    cleaned.replace(QChar(0xFF0B), u'+');
    // This checks the characters, not their order: "1-2" passes here, and doubleFromText decides
    // whether it is a number.
    if (!isDecimalSpelling(cleaned))
        return std::nullopt;
    const std::optional<double> value = doubleFromText(cleaned);
    // An infinite value would become the smallest or largest of the table and spoil the amounts of
    // the other cells.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

std::optional<TableColorScale::Amounts> TableColorScale::amounts(const JSONObject& props)
{
    const std::optional<TableColorScale> scale = fromJSON(props.find(u"colorScale"));
    if (!scale)
        return std::nullopt;
    const TableMetrics::Rows cells = TableMetrics::cells(props);
    Amounts result;
    result.reserve(cells.size());
    std::optional<double> smallest, largest;
    for (qsizetype r = 0; r < cells.size(); ++r) {
        QList<std::optional<double>> row;
        row.reserve(cells[r].size());
        for (qsizetype c = 0; c < cells[r].size(); ++c) {
            // A number in a header cell, such as a year, neither gets an amount nor stretches the
            // range. The empty entry is still appended, so the result keeps the shape of the
            // cells.
            const std::optional<double> value = TableMetrics::isHeader(r, c, props) ? std::nullopt : number(cells[r][c]);
            if (value) {
                smallest = smallest ? std::min(*smallest, *value) : *value;
                largest = largest ? std::max(*largest, *value) : *value;
            }
            row.append(value);
        }
        result.append(std::move(row));
    }
    // Each end is chosen on its own: a stored limit wins over the number found in the cells, which
    // may then lie outside the range.
    const std::optional<double> lo = scale->min ? scale->min : smallest;
    const std::optional<double> hi = scale->max ? scale->max : largest;
    for (auto& row : result) {
        for (std::optional<double>& entry : row) {
            if (!entry)
                continue;
            if (!lo || !hi) {
                entry.reset();
                continue;
            }
            const double span = *hi - *lo;
            // Covers equal ends, as when all numbers are the same, and a minimum above the
            // maximum; it also keeps the division below from dividing by zero.
            if (!(span > 0)) {
                entry = 1.0;
                continue;
            }
            const double t = (*entry - *lo) / span;
            // With ends 10 and 30, a cell of 15 gives 0.25, 40 gives 1.5 and is held to 1, and 5
            // is held to 0. The negated comparison also sends a not-a-number, possible when the
            // span overflows, to 0.
            entry = !(t >= 0) ? 0.0 : t >= 1 ? 1.0 : t;
        }
    }
    return result;
}

std::optional<double> TableColorScale::amount(const std::optional<Amounts>& amounts, qint64 row, qint64 column)
{
    // The row is checked before its length is read, and the column against that very row, as rows
    // may differ in length.
    if (!amounts || row < 0 || row >= amounts->size() || column < 0 || column >= amounts->at(row).size())
        return std::nullopt;
    return amounts->at(row).at(column);
}

} // namespace wexly
