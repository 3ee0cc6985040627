// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a table node's props (a board file or an agent can hold anything
// there): the readers must give a rectangle of cells with fills, heights and merged blocks
// inside it, the sizes must be finite, and a few edits at positions taken from the input
// must give props that read back the same way.
#include "FuzzSupport.h"
#include "domain/json/JSONValue.h"
#include "domain/table/TableColorScale.h"
#include "domain/table/TableEditing.h"
#include "domain/table/TableMetrics.h"
#include "domain/table/TableReadable.h"
#include "domain/table/TableSizing.h"
#include "domain/table/TableStyles.h"

#include <fuzzer/FuzzedDataProvider.h>


#include <cmath>
#include <cstdlib>
#include <memory>

namespace table_props_fuzz {

using namespace wexly;
using namespace wexly::TableMetrics;

namespace {

void require(bool condition)
{
    if (!condition)
        abort();
}

// Everything the readers promise of any props.
void check(const JSONObject& props)
{
    const Rows rows = cells(props);
    require(!rows.isEmpty());
    const qsizetype width = rows.first().size();
    require(width >= 1);
    for (const QStringList& row : rows)
        require(row.size() == width);
    (void)text(props);
    (void)header(props);
    (void)grid(props);

    const Rows fillRows = fills(props);
    require(fillRows.size() == rows.size());
    for (const QStringList& row : fillRows)
        require(row.size() == width);

    const QList<Merge> blocks = merges(props);
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const Merge& block = blocks[i];
        require(block.row >= 0 && block.column >= 0 && block.rows * block.columns >= 2);
        require(block.rowEnd() <= rows.size() && block.columnEnd() <= width);
        for (qsizetype j = 0; j < i; ++j)
            require(!block.intersects(blocks[j]));
    }
    require(storedHeights(props).size() == rows.size());

    const StyleGrid styles = cellStyles(props);
    const RunGrid runGrid = runs(props);
    require(styles.size() == rows.size() && runGrid.size() == rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r)
        require(styles[r].size() == width && runGrid[r].size() == width);
    (void)TableColorScale::amounts(props);

    const QList<double> columns = columnWidths(props);
    require(columns.size() == width);
    const QList<double> heights = rowHeights(props, columns);
    require(heights.size() == rows.size());
    const Size size = TableMetrics::size(props);
    require(std::isfinite(size.width) && std::isfinite(size.height));
    (void)rect(0, 0, props, std::nullopt);
    (void)cell(Point{size.width / 2, size.height / 2}, props, std::nullopt);

    require(JSONValue(readable(props)).encoded().has_value());
}

} // namespace

int initialize(int* argc, char*** argv)
{
    wexly::fuzz::startOffscreenWithFixedMetrics(argc, argv);
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // Edit positions come from the last bytes, small enough to keep grown tables cheap.
    const qint64 a = input.ConsumeIntegralInRange<qint64>(-4, 60);
    const qint64 b = input.ConsumeIntegralInRange<qint64>(-4, 60);
    const qint64 c = input.ConsumeIntegralInRange<qint64>(0, 7);
    const qint64 d = input.ConsumeIntegralInRange<qint64>(0, 7);
    const std::string json = input.ConsumeRemainingBytesAsString();
    const auto value = JSONValue::parse(QByteArrayView(json.data(), qsizetype(json.size())));
    if (!value)
        return 0;
    // An array stands for the cells alone.
    JSONObject props;
    if (auto object = value->objectValue())
        props = std::move(*object);
    else
        props.insert(QStringLiteral("cells"), *value);

    check(props);
    check(normalized(props));

    const CellRange range(Cell{a, b}, Cell{a + c, b + d});
    const JSONObject edited[] = {
        insertingRows(props, a, c),
        insertingColumns(props, std::nullopt, d),
        deletingRows(props, a, c),
        deletingColumns(props, b, d),
        movingRow(props, a, b),
        movingColumn(props, b, a),
        writing(props, a, b, Rows{QStringList{QStringLiteral("x"), QString()}, QStringList{QStringLiteral("y")}}),
        filling(props, range, QStringLiteral("#FF0000")),
        merging(props, range),
        unmerging(props, range),
        settingHeight(props, a, double(b) * 8),
        sized(Size{double(c) * 100, double(d) * 50}, props),
    };
    for (const JSONObject& result : edited)
        check(result);
    return 0;
}

} // namespace table_props_fuzz
