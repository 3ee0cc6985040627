// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/EntityMetrics.h"

#include "domain/content/BoardFont.h"
#include "domain/content/TextMeasurer.h"
#include "domain/json/JSONValue.h"

#include <algorithm>
#include <cmath>

namespace wexly::EntityMetrics {

// Reads an entity node's "columns" prop into typed columns, writes them back, and derives the box
// layout from them. Size, row hit tests and edge anchors share the title band and row height
// constants, so a change to either moves all three together. Size and anchors parse the props
// again on each call and keep nothing between calls. Entries that cannot be read are dropped while
// parsing, so row indices count the readable columns, not the positions in the raw array.
QList<EntityColumn> columns(const JSONObject& props)
{
    QList<EntityColumn> result;
    const JSONValue* value = props.find(u"columns");
    if (!value || !value->isArray())
        return result;
    for (const JSONValue& element : value->array()) {
        if (auto column = EntityColumn::fromJSON(element))
            result.append(std::move(*column));
    }
    return result;
}

JSONValue encode(const QList<EntityColumn>& columns)
{
    JSONArray array;
    array.reserve(columns.size());
    for (const EntityColumn& column : columns)
        array.append(column.json());
    return JSONValue(std::move(array));
}

// Entries that fail to parse are lost here, and a "columns" value that is no array becomes an
// empty array. A missing prop stays missing.
JSONObject normalized(const JSONObject& props)
{
    if (!props.contains(u"columns"))
        return props;
    JSONObject result = props;
    result.insert(QStringLiteral("columns"), encode(columns(props)));
    return result;
}

// Zero rows and one row both give 36 + 26 + 6 = 68; three rows give 120.
double height(qsizetype rows) { return titleHeight + rowHeight * double(std::max<qsizetype>(rows, 1)) + bottomMargin; }

Size size(const JSONObject& props)
{
    const QList<EntityColumn> list = columns(props);
    const JSONValue* titleValue = props.find(u"title");
    const QString title = titleValue && titleValue->isString() ? titleValue->string() : QString();

    const std::shared_ptr<const TextMeasurer> measurer = textMeasurer();
    const QFont titleFont = systemFont(14, QFont::DemiBold);
    const QFont nameFont = systemFont(13, QFont::Medium);
    const QFont typeFont = monospacedSystemFont(11.5, QFont::Normal);
    const auto measured = [&](const QString& text, const QFont& font) {
        // Rounded up so that a fraction of a point never leaves the text wider than its room.
        return text.isEmpty() ? 0.0 : std::ceil(measurer->lineWidth(text, font, 0));
    };

    double width = std::max(measured(title, titleFont) + 24, minimumWidth);
    for (const EntityColumn& column : list) {
        const QString type = column.nullable ? column.type + u'?' : column.type;
        // The name, the key slot and gap, the type, and the trailing margin.
        width = std::max(width, measured(column.name, nameFont) + 26 + 20 + measured(type, typeFont) + 12);
    }
    return {std::min(width, maximumWidth), height(list.size())};
}

Rect rowRect(qsizetype index, const Rect& frame)
{
    return {frame.minX(), frame.minY() + titleHeight + rowHeight * double(index), frame.width(), rowHeight};
}

std::optional<qsizetype> row(double y, const Rect& frame, qsizetype rowCount)
{
    // With the frame's top at 0, y = 80 gives (80 - 36) / 26 = 1.69, so row 1; y = 35 gives -1,
    // which is refused below.
    const double r = std::floor((y - frame.minY() - titleHeight) / rowHeight);
    // Tested before the cast, because converting a NaN or an infinity to an integer is undefined.
    if (!std::isfinite(r) || r < 0 || r >= double(rowCount))
        return std::nullopt;
    return qsizetype(r);
}

// A name that matches no readable column, such as one since renamed, falls back to the title band,
// so the edge still has a place to meet the node.
double anchorY(const std::optional<QString>& column, const JSONObject& props, const Rect& frame)
{
    if (column) {
        const QList<EntityColumn> list = columns(props);
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list[i].name == *column)
                return rowRect(i, frame).midY();
        }
    }
    return frame.minY() + titleHeight / 2;
}

} // namespace wexly::EntityMetrics
