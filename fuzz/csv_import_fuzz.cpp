// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes through the table import, as a dropped file and as pasted text; the result
// must keep the table limits and be a rectangle of cells; a chart is then made of the table.
#include "domain/chart/ChartData.h"
#include "domain/csv/CSVImport.h"

#include <cstdlib>

namespace csv_import_fuzz {

using namespace wexly;

namespace {

void check(QStringView text, CSVImport::Delimiter delimiter)
{
    const CSVImport::Rows rows = CSVImport::rows(text, delimiter);
    const auto result = CSVImport::read(text, delimiter);
    if (rows.isEmpty() != !result.has_value())
        abort();
    (void)CSVImport::looksTabular(text, delimiter);
    if (!result)
        return;
    if (result->rows.size() > CSVImport::maxRows || result->rows.isEmpty())
        abort();
    if (result->droppedRows != qMax<qint64>(0, rows.size() - CSVImport::maxRows))
        abort();
    const qsizetype width = result->rows.first().size();
    if (width == 0 || width > CSVImport::maxColumns)
        abort();
    for (qsizetype r = 0; r < result->rows.size(); ++r) {
        if (result->rows[r].size() != width)
            abort();
        for (qsizetype c = 0; c < width; ++c) {
            if (result->rows[r][c] != rows[r].value(c))
                abort();
        }
    }
    const JSONObject props = CSVImport::tableProps(*result, QStringLiteral("fuzz.csv"));
    if (!JSONValue(props).encoded())
        abort();

    const ChartData::Defaults defaults = ChartData::defaults(props);
    for (auto aggregate : {ChartData::Aggregate::sum, ChartData::Aggregate::count}) {
        const ChartData::Result chart =
            ChartData::compute(props, ChartData::Kind::number, defaults.label, defaults.values, aggregate);
        for (const ChartData::Point& point : chart.points)
            (void)ChartData::format(point.value);
        if (chart.total)
            (void)ChartData::format(*chart.total);
    }
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto text = CSVImport::decode(bytes)) {
        check(*text, CSVImport::delimiter(*text, QStringLiteral("csv")));
        if (!text->contains(u'\t'))
            check(*text, CSVImport::Delimiter::comma);
    }
    // The same bytes as Latin-1 text reach every code path of the parser cheaply.
    const QString latin1 = QString::fromLatin1(bytes);
    for (auto delimiter : {CSVImport::Delimiter::comma, CSVImport::Delimiter::tab, CSVImport::Delimiter::semicolon})
        check(latin1, delimiter);
    return 0;
}

} // namespace csv_import_fuzz
