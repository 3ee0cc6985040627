// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/chart/ChartProps.h"

#include "domain/board/Board.h"
#include "domain/board/BoardNode.h"
#include "domain/chart/ChartData.h"
#include "domain/core/TextTrimming.h"

#include <cmath>

namespace wexly {

namespace {

std::optional<qint64> columnIndex(double value)
{
    // Indexes beyond this are no columns of any table a board can hold.
    if (!std::isfinite(value) || value < 0 || value > 1e9 || std::floor(value) != value)
        return std::nullopt;
    return qint64(value);
}

std::optional<qint64> columnIndex(QStringView text)
{
    const QString trimmed = trimmedWhitespace(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    for (QChar c : trimmed)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    return ok ? columnIndex(double(value)) : std::nullopt;
}

} // namespace

std::optional<QUuid> chartTable(const BoardNode& chart, const Board& board)
{
    const std::optional<QString> text = chart.stringProp(u"table");
    if (!text)
        return std::nullopt;
    const QUuid parsed = QUuid::fromString(*text);
    if (!parsed.isNull())
        return parsed;
    if (text->size() < 6)
        return std::nullopt;
    const QString prefix = text->toUpper();
    for (const BoardNode& node : board.nodes) {
        if (node.kind != NodeKind::table)
            continue;
        if (node.id.toString(QUuid::WithoutBraces).toUpper().startsWith(prefix))
            return node.id;
    }
    return std::nullopt;
}

QList<qint64> chartValues(const BoardNode& chart, const JSONObject& tableProps)
{
    QList<qint64> values;
    if (const JSONValue* stored = chart.props.find(u"values")) {
        if (stored->isArray()) {
            for (const JSONValue& element : stored->array()) {
                std::optional<qint64> index;
                if (element.isNumber())
                    index = columnIndex(element.number());
                else if (element.isString())
                    index = columnIndex(element.string());
                if (index)
                    values.append(*index);
            }
        } else if (stored->isString()) {
            for (QStringView part : QStringView(stored->string()).split(u','))
                if (const std::optional<qint64> index = columnIndex(part))
                    values.append(*index);
        }
    }
    if (values.isEmpty())
        return ChartData::defaults(tableProps).values;
    return values;
}

} // namespace wexly
