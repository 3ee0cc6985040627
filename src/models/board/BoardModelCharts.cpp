// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelCharts.h"

#include "models/board/BoardModel.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/NodeState.h"

#include "domain/chart/ChartProps.h"
#include "domain/geometry/NodePlacement.h"
#include "domain/presets/ComponentRegistry.h"
#include "services/localization/UIText.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace wexly {

namespace {

// Places a chart node beside a table and changes what it plots. A chart stores none of the table's
// cells: its props name the table by id and the columns by number, with the value columns as one
// comma-separated string. Each control writes a single prop through setProp, while
// toggleChartValue first reads the current columns against the table.
constexpr double besideTable = 48;
constexpr double searchStep = 32;

// The stored form of the value columns: 2, 4 and 5 become "2,4,5".
QString joined(const QList<qint64>& values)
{
    QStringList parts;
    for (qint64 value : values)
        parts.append(QString::number(value));
    return parts.join(u',');
}

void setProp(BoardModel& model, const QUuid& chartID, const QString& key, const JSONValue& value,
             const QString& summary)
{
    (void)model.act({BoardCommand::update(chartID, JSONObject{{key, value}})}, summary);
}

} // namespace

std::optional<QUuid> addChart(BoardModel& model, const QUuid& tableID)
{
    const BoardNode* table = model.board().node(tableID);
    if (!table || table->kind != NodeKind::table)
        return std::nullopt;
    const ChartData::Defaults defaults = ChartData::defaults(table->props);
    // This is the one refusal that tells the person why; a missing node or one that is no table
    // ends silently above.
    if (defaults.values.isEmpty()) {
        model.showNotice(UIText::l(QStringLiteral("数の列が無いため、グラフにできません")), true);
        return std::nullopt;
    }
    const Size size = ComponentRegistry::definition(NodeKind::chart).defaultSize;
    // The frame on screen is preferred, so that the chart lands beside the table as it is shown;
    // the stored frame serves a table without a state.
    const NodeState* state = model.state(tableID);
    const Rect r = state ? state->displayFrame() : table->frame;
    QList<const BoardNode*> avoiding;
    // Only top-level nodes are kept clear of. The pointers stay good because nothing edits the
    // board before the spot is found.
    for (const BoardNode& node : model.board().nodes)
        if (!node.parent)
            avoiding.append(&node);
    // The search starts level with the table's top: a table at x 100 that is 400 wide gives a
    // start at x 548.
    const Point origin = NodePlacement::freeSpot(size, Point{r.maxX() + besideTable, r.minY()}, avoiding, false, searchStep);
    JSONObject props{{QStringLiteral("table"), tableID.toString(QUuid::WithoutBraces).toUpper()},
                     {QStringLiteral("chart"), ChartData::toString(defaults.kind)},
                     {QStringLiteral("label"), JSONValue(defaults.label)},
                     {QStringLiteral("values"), joined(defaults.values)},
                     {QStringLiteral("aggregate"), ChartData::toString(ChartData::Aggregate::sum)}};
    const std::optional<QUuid> id = addNode(model, NodeKind::chart, std::move(props), Rect(origin, size), false);
    if (id)
        model.select(QList<QUuid>{*id});
    return id;
}

// The type of the third argument alone picks the overload: a Kind writes "chart", an Aggregate
// writes "aggregate" and a plain number writes "label". Cast with care.
void setChart(BoardModel& model, const QUuid& chartID, ChartData::Kind kind)
{
    setProp(model, chartID, QStringLiteral("chart"), ChartData::toString(kind),
            UIText::l(QStringLiteral("グラフを%@にする"), {ChartData::label(kind)}));
}

void setChart(BoardModel& model, const QUuid& chartID, ChartData::Aggregate aggregate)
{
    setProp(model, chartID, QStringLiteral("aggregate"), ChartData::toString(aggregate),
            UIText::l(QStringLiteral("まとめ方を%@にする"), {ChartData::label(aggregate)}));
}

void setChart(BoardModel& model, const QUuid& chartID, qint64 label)
{
    setProp(model, chartID, QStringLiteral("label"), JSONValue(label), QStringLiteral("見出しの列を変える"));
}

void toggleChartValue(BoardModel& model, const QUuid& chartID, qint64 column)
{
    const BoardNode* chart = model.board().node(chartID);
    if (!chart)
        return;
    // The values are read against the table's props, so a chart whose table cannot be found is
    // left as it is.
    const std::optional<QUuid> tableID = chartTable(*chart, model.board());
    const BoardNode* table = tableID ? model.board().node(*tableID) : nullptr;
    if (!table)
        return;
    QList<qint64> values;
    // A column stored twice counts once, so that taking it out never leaves none.
    for (qint64 value : chartValues(*chart, table->props))
        if (!values.contains(value))
            values.append(value);
    if (values.contains(column)) {
        if (values.size() <= 1)
            return; // a chart keeps at least one value column
        values.removeAll(column);
    } else {
        values.append(column);
        // Sorting makes the stored order follow the table's columns and not the order of clicks:
        // adding 2 to 1 and 4 stores "1,2,4".
        std::sort(values.begin(), values.end());
    }
    // The list written has no repeats, even if the stored one had: taking 5 out of "2,2,5" leaves
    // "2".
    setProp(model, chartID, QStringLiteral("values"), joined(values), QStringLiteral("値の列を変える"));
}

} // namespace wexly
