// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/ChartControls.h"

#include "domain/board/Board.h"
#include "domain/chart/ChartProps.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelCharts.h"
#include "services/localization/UIText.h"
#include "ui/chrome/BarControls.h"
#include "ui/design/Appearance.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>

#include <cmath>
#include <memory>

namespace wexly {

namespace {

// Builds the selection bar's row for a chart node and turns presses into edits of the model. The
// readers kind, aggregate and labelColumn take a prop from the node and fall back to a default,
// and the row and its menus take their checks from them. Handlers keep a guarded pointer to the
// model and ids instead of references, so a press after the model is gone does nothing. The kind
// buttons get their look when the row is built, while the two menus are filled on opening from a
// copy of the chart taken at that time.
constexpr ChartData::Kind chartKinds[] = {ChartData::Kind::bar, ChartData::Kind::line, ChartData::Kind::pie,
                                          ChartData::Kind::number};
constexpr ChartData::Aggregate chartAggregates[] = {ChartData::Aggregate::sum, ChartData::Aggregate::avg,
                                                    ChartData::Aggregate::count, ChartData::Aggregate::min,
                                                    ChartData::Aggregate::max};

// A new kind needs a case here and an entry in chartKinds: without the case its button has no
// symbol, and without the entry it has no button.
QString chartKindSymbol(ChartData::Kind kind)
{
    switch (kind) {
    case ChartData::Kind::bar: return QStringLiteral("chart.bar");
    case ChartData::Kind::line: return QStringLiteral("chart.xyaxis.line");
    case ChartData::Kind::pie: return QStringLiteral("chart.pie");
    case ChartData::Kind::number: return QStringLiteral("number");
    }
    return {};
}

} // namespace

ChartData::Kind ChartControls::kind(const BoardNode& chart)
{
    ChartData::Kind out = ChartData::Kind::bar;
    // Counts only when the prop is there and fromString accepts it. The fallback below names bar
    // again, so it doesn't depend on what a failed parse left in out.
    if (const std::optional<QString> text = chart.stringProp(u"chart"); text && ChartData::fromString(*text, out))
        return out;
    return ChartData::Kind::bar;
}

ChartData::Aggregate ChartControls::aggregate(const BoardNode& chart)
{
    ChartData::Aggregate out = ChartData::Aggregate::sum;
    // Same pattern as kind: a missing or unknown text means sum.
    if (const std::optional<QString> text = chart.stringProp(u"aggregate"); text && ChartData::fromString(*text, out))
        return out;
    return ChartData::Aggregate::sum;
}

const BoardNode* ChartControls::table(const BoardNode& chart, const Board& board)
{
    const std::optional<QUuid> id = chartTable(chart, board);
    // Null both when the chart names no table and when the board has no node with that id, so
    // callers need just one check.
    return id ? board.node(*id) : nullptr;
}

qint64 ChartControls::labelColumn(const BoardNode& chart, const JSONObject& tableProps)
{
    // The prop may be a number or a text holding one, so 2 and " 2 " both give column 2. A value
    // of another JSON type leaves NaN, which the test below refuses.
    if (const JSONValue* label = chart.props.find(u"label")) {
        double value = std::nan("");
        if (label->isNumber())
            value = label->number();
        else if (label->isString())
            value = label->string().trimmed().toDouble();
        // Only whole numbers from 0 to below 1e9 pass, which keeps the cast to qint64 exact. For
        // example 3 is returned as it is, while -1 and 2.5 go on to the table's default.
        if (std::isfinite(value) && value >= 0 && value < 1e9 && value == std::floor(value))
            return qint64(value);
    }
    return ChartData::defaults(tableProps).label;
}

QList<PopUpItem> ChartControls::aggregateItems(BoardModel& model, const BoardNode& chart)
{
    // The entries run later, when the user picks one. By then the model may be gone and the chart
    // reference may no longer hold, so they keep a QPointer and a copy of the id.
    const QPointer<BoardModel> board(&model);
    const QUuid id = chart.id;
    const ChartData::Aggregate current = aggregate(chart);
    QList<PopUpItem> items;
    for (const ChartData::Aggregate each : chartAggregates) {
        // The type of the last argument tells setChart what to change: an Aggregate here, a Kind
        // from the kind buttons, a qint64 for the heading column.
        items.append(BarControls::checkedEntry(ChartData::label(each), each == current, [board, id, each] {
            if (board)
                setChart(*board, id, each);
        }));
    }
    return items;
}

QList<PopUpItem> ChartControls::columnItems(BoardModel& model, const BoardNode& chart, const BoardNode& source)
{
    const QPointer<BoardModel> board(&model);
    const QUuid id = chart.id;
    const QStringList names = ChartData::split(source.props).names;
    // The same reading decides the check in the first section and the column left out of the
    // second, so the two sections agree.
    const qint64 label = labelColumn(chart, source.props);
    const QList<qint64> values = chartValues(chart, source.props);
    QList<PopUpItem> items{PopUpItem::section(UIText::l(QStringLiteral("見出しの列")))};
    // The index is a qint64 to match labelColumn and the heading form of setChart.
    for (qint64 i = 0; i < names.size(); ++i) {
        items.append(BarControls::checkedEntry(names[i], i == label, [board, id, i] {
            if (board)
                setChart(*board, id, i);
        }));
    }
    items.append(PopUpItem::section(UIText::l(QStringLiteral("値の列"))));
    for (qint64 i = 0; i < names.size(); ++i) {
        // The heading column can't be a value too. With columns A, B, C and label 1, this section
        // offers A and C, and C still carries its table index 2, not its place in the menu.
        if (i == label)
            continue;
        // Several value columns may be checked at once, so a pick toggles one column instead of
        // replacing the choice as a heading pick does.
        items.append(BarControls::checkedEntry(names[i], values.contains(i), [board, id, i] {
            if (board)
                toggleChartValue(*board, id, i);
        }));
    }
    return items;
}

QWidget* ChartControls::controls(BoardModel& model, const BoardNode& chart)
{
    const QPointer<BoardModel> board(&model);
    const QUuid id = chart.id;
    // Made without a parent: the caller has to place or delete it. The widgets added to the
    // layouts below become its children and go with it.
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("chartControls"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* kinds = new QWidget;
    kinds->setObjectName(QStringLiteral("chartKinds"));
    auto* kindRow = new QHBoxLayout(kinds);
    kindRow->setContentsMargins(0, 0, 0, 0);
    kindRow->setSpacing(0);
    const ChartData::Kind current = kind(chart);
    for (const ChartData::Kind each : chartKinds) {
        const bool on = each == current;
        auto* button = new Button;
        button->setButtonStyle(std::make_shared<PlainButtonStyle>());
        button->setSymbol(chartKindSymbol(each));
        button->setLabelFont(Theme::font(12, on ? QFont::DemiBold : QFont::Normal));
        button->setLabelColor(on ? Theme::text() : Theme::text2());
        button->setShapeSize({28, 28});
        button->setLabelFill(on ? std::optional(Theme::ink().withOpacity(0.1)) : std::nullopt, 6);
        button->setFocusPolicy(Qt::TabFocus);
        HoverName::install(button, ChartData::label(each), HoverName::Edge::top);
        // The button is the context object, so the connection ends with it. The handler changes
        // the model only and leaves the looks of the buttons as they were built.
        QObject::connect(button, &QAbstractButton::clicked, button, [board, id, each] {
            if (board)
                setChart(*board, id, each);
        });
        kindRow->addWidget(button);
    }
    layout->addWidget(kinds);

    // A copy, since the chart reference may not outlive this call while the menus open later.
    // Their checks therefore show the chart's props as they were when the row was built.
    const BoardNode node = chart;
    Button* aggregates = BarControls::menuFace({}, ChartData::label(aggregate(chart)), QStringLiteral("同じ見出しの行のまとめ方"),
                                       [board, node]() -> QList<PopUpItem> {
                                           return board ? aggregateItems(*board, node) : QList<PopUpItem>();
                                       });
    aggregates->setObjectName(QStringLiteral("chartAggregate"));
    layout->addWidget(aggregates);

    if (const BoardNode* source = table(chart, model.board())) {
        // The menu and the button keep the id and not the source pointer, which could dangle once
        // the board changes.
        const QUuid tableID = source->id;
        Button* columns = BarControls::menuFace(QStringLiteral("tablecells"), QStringLiteral("列"), QStringLiteral("見出しと値にする列"),
                                        [board, node, tableID]() -> QList<PopUpItem> {
                                            // The table as it is when the menu opens.
                                            const BoardNode* now = board ? board->board().node(tableID) : nullptr;
                                            // An empty menu when the model is gone or the table
                                            // was deleted after the row was built.
                                            return now ? columnItems(*board, node, *now) : QList<PopUpItem>();
                                        });
        columns->setObjectName(QStringLiteral("chartColumns"));
        layout->addWidget(columns);
        Button* back = BarControls::barButton(QStringLiteral("arrow.up.left"), QStringLiteral("元の表"), [board, tableID] {
            if (!board)
                return;
            board->select(QList<QUuid>{tableID});
            board->focus(QList<QUuid>{tableID});
        });
        back->setObjectName(QStringLiteral("chartSourceTable"));
        layout->addWidget(back);
    }
    return row;
}

} // namespace wexly
