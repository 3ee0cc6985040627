// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/table/TableMetrics.h"

#include "domain/content/PropReading.h"
#include "domain/core/EnumNames.h"
#include "domain/core/TextTrimming.h"
#include "domain/table/TableMemo.h"
#include "domain/table/TableSupport.h"

#include <QtCore/QHash>

#include <iterator>
#include <map>

namespace wexly {

namespace TableMetrics {

using namespace tablesupport;

namespace {

// Turns a table node's props into usable values and back. Most readers start from cells, which
// fixes the table's shape; merges, fills and storedHeights then fit their own prop to that shape
// and drop or blank what doesn't match. The grid, blocks and fills go through the shared
// TableMemo, keyed by the props they are read from. In the other direction, parse turns pasted
// text into cells, and normalized folds the columns and rows form into the single stored key,
// cells.
const char* const headerNames[] = {"row", "column", "both", "none"};
// label() indexes this by the enum's number, so the order must follow the declaration of Header:
// both is 2 and takes the third text.
const char* const headerLabels[] = {"上の行が見出し", "左の列が見出し", "上の行と左の列が見出し", "見出しなし"};
const char* const gridNames[] = {"all", "rows", "none"};
const char* const gridLabels[] = {"すべての罫線", "横の罫線だけ", "罫線なし"};

// Gives the rectangular grid the other readers rely on: at least one row, every row equally wide.
// Rows of 1 and 3 texts come out 3 wide, the first padded with two empty texts.
Rows readCells(const JSONValue* stored)
{
    Rows rows = rowsOf(stored);
    qsizetype width = 1;
    for (const QStringList& row : rows)
        width = std::max(width, row.size());
    // Padding a ragged grid from a file could ask for far more cells than the file holds
    // (one long row over many empty ones): beyond the cell limit, the top-left part is read.
    if (qint64(rows.size()) * width > maxCells) {
        // The width is cut first and the row limit worked out from the cut width, so that both
        // together stay within maxCells.
        width = std::min<qsizetype>(width, maxColumns);
        rows.resize(std::min<qsizetype>(rows.size(), maxCells / width));
    }
    for (QStringList& row : rows) {
        if (row.size() > width)
            row.resize(width);
        while (row.size() < width)
            row.append(QString());
    }
    if (rows.isEmpty())
        rows.append(QStringList(width, QString()));
    return rows;
}

// The range covers LF, VT, FF and CR; the rest are NEL and Unicode's line and paragraph
// separators. CR LF counts as two breaks, and parse skips the blank line between them.
bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// The position is required, the extent optional: a missing size counts as 1 and a smaller one is
// raised to 1. Nothing is compared with the table here; readMerges does that.
std::optional<Merge> readMerge(const JSONValue& element)
{
    if (!element.isObject())
        return std::nullopt;
    const JSONObject& object = element.object();
    const std::optional<double> row = finiteNumber(object, u"row");
    const std::optional<double> column = finiteNumber(object, u"column");
    if (!row || !column)
        return std::nullopt;
    const std::optional<qint64> r = truncatedInteger(*row);
    const std::optional<qint64> c = truncatedInteger(*column);
    const std::optional<qint64> rows = truncatedInteger(finiteNumber(object, u"rows").value_or(1));
    const std::optional<qint64> columns = truncatedInteger(finiteNumber(object, u"columns").value_or(1));
    if (!r || !c || !rows || !columns)
        return std::nullopt;
    return Merge{*r, *c, std::max<qint64>(*rows, 1), std::max<qint64>(*columns, 1)};
}

// The blocks kept so far, which never overlap: the spans they cover in each row and in each
// column. A new block is checked along its shorter side, so a long list of blocks costs its
// length times the table's shorter side at most, not its length squared.
class KeptBlocks {
public:
    bool overlaps(const Merge& m) const
    {
        // A block of 2 rows and 5 columns looks at 2 rows, one of 5 rows and 2 columns at 2
        // columns. Either map gives the same answer, as add enters a block in both.
        if (m.rows <= m.columns)
            return anyAcross(m_byRow, m.row, m.rowEnd(), m.column, m.columnEnd());
        return anyAcross(m_byColumn, m.column, m.columnEnd(), m.row, m.rowEnd());
    }
    // Call it only after overlaps() returned false for the block: anyAcross relies on the spans
    // within a line being disjoint.
    void add(const Merge& m)
    {
        for (qint64 r = m.row; r < m.rowEnd(); ++r)
            m_byRow[r].emplace(m.column, m.columnEnd());
        for (qint64 c = m.column; c < m.columnEnd(); ++c)
            m_byColumn[c].emplace(m.row, m.rowEnd());
    }

private:
    using Spans = std::map<qint64, qint64>; // start to end, never overlapping

    // Ends are exclusive, so blocks that merely touch don't overlap. With spans 0 to 2 and 5 to 7
    // on a line, asking for 3 to 5 finds the span at 5, steps back to the one ending at 2, and 2
    // isn't past 3: the line is free.
    static bool anyAcross(const QHash<qint64, Spans>& lines, qint64 first, qint64 end, qint64 from, qint64 to)
    {
        if (lines.isEmpty())
            return false;
        for (qint64 line = first; line < end; ++line) {
            const auto spans = lines.constFind(line);
            if (spans == lines.cend())
                continue;
            // Only the last span starting before `to` can reach past `from`.
            auto it = spans->lower_bound(to);
            if (it != spans->cbegin() && std::prev(it)->second > from)
                return true;
        }
        return false;
    }

    QHash<qint64, Spans> m_byRow, m_byColumn;
};

// Keeps the stored order, so the earlier of two overlapping blocks wins; a dropped block takes up
// no room and can't shut out a later one.
QList<Merge> readMerges(const JSONObject& props)
{
    const Rows grid = cells(props);
    const qint64 rowCount = grid.size();
    const qint64 columnCount = grid.first().size();
    QList<Merge> result;
    const JSONValue* stored = props.find(u"merges");
    if (!stored || !stored->isArray())
        return result;
    KeptBlocks kept;
    for (const JSONValue& element : stored->array()) {
        const std::optional<Merge> merge = readMerge(element);
        // Negative positions must go before the subtraction below, which then can't overflow. In a
        // table of 3 rows, a block at row 2 spanning 2 rows fails because 2 > 3 - 2.
        if (!merge || merge->row < 0 || merge->column < 0)
            continue;
        // row + rows <= R, written so that nothing overflows.
        if (merge->rows > rowCount - merge->row || merge->columns > columnCount - merge->column)
            continue;
        // Both extents lie within the table by now, so the product can't overflow.
        if (merge->rows * merge->columns < 2)
            continue;
        if (!kept.overlaps(*merge)) {
            kept.add(*merge);
            result.append(*merge);
        }
    }
    return result;
}

// The shape comes from the cells, not from the stored fills: missing or non-string entries become
// empty texts, and surplus ones are ignored.
Rows readFills(const JSONObject& props)
{
    const Rows grid = cells(props);
    const JSONValue* stored = props.find(u"fills");
    const JSONArray* storedRows = stored && stored->isArray() ? &stored->array() : nullptr;
    Rows result;
    result.reserve(grid.size());
    for (qsizetype r = 0; r < grid.size(); ++r) {
        const qsizetype width = grid[r].size();
        QStringList row(width, QString());
        if (storedRows && r < storedRows->size() && storedRows->at(r).isArray()) {
            const JSONArray& storedRow = storedRows->at(r).array();
            for (qsizetype c = 0; c < width && c < storedRow.size(); ++c) {
                if (storedRow[c].isString())
                    row[c] = storedRow[c].string();
            }
        }
        result.append(std::move(row));
    }
    return result;
}

} // namespace

QString toString(Header value) { return enumName(value, headerNames); }
bool fromString(QStringView text, Header& out) { return enumFromName(text, out, headerNames); }
QString label(Header value) { return localizedText(headerLabels[std::size_t(value)]); }
QString toString(Grid value) { return enumName(value, gridNames); }
bool fromString(QStringView text, Grid& out) { return enumFromName(text, out, gridNames); }
QString label(Grid value) { return localizedText(gridLabels[std::size_t(value)]); }

// The memo key is the cells prop alone, because readCells looks at nothing else; reading another
// prop there would mean adding it to the key.
Rows cells(const JSONObject& props)
{
    const JSONValue* stored = props.find(u"cells");
    return TableMemo::shared().value<Rows>(QStringLiteral("cells"), {keyElement(props, u"cells")},
                                           [stored] { return readCells(stored); });
}

qsizetype columnCount(const JSONObject& props)
{
    // As readCells sizes its grid.
    const JSONValue* stored = props.find(u"cells");
    qsizetype width = 1;
    qint64 rows = 0;
    if (stored && stored->isArray()) {
        for (const JSONValue& row : stored->array()) {
            if (row.isArray())
                width = std::max(width, row.array().size());
            ++rows;
        }
    }
    // Has to change together with the limit in readCells, or the count would differ from the width
    // of the grid that cells returns.
    if (rows * width > maxCells)
        width = std::min<qsizetype>(width, maxColumns);
    return width;
}

QString text(const JSONObject& props)
{
    QStringList lines;
    for (const QStringList& row : cells(props))
        lines.append(row.join(u'\t'));
    return lines.join(u'\n');
}

JSONValue encode(const Rows& rows)
{
    JSONArray array;
    array.reserve(rows.size());
    for (const QStringList& row : rows) {
        JSONArray texts;
        texts.reserve(row.size());
        for (const QString& text : row)
            texts.append(JSONValue(text));
        array.append(JSONValue(std::move(texts)));
    }
    return JSONValue(std::move(array));
}

Header header(const JSONObject& props)
{
    Header value = Header::row;
    if (const QString* text = stringProp(props, u"header"); !text || !fromString(*text, value))
        return Header::row;
    return value;
}

Grid grid(const JSONObject& props)
{
    Grid value = Grid::all;
    if (const QString* text = stringProp(props, u"grid"); !text || !fromString(*text, value))
        return Grid::all;
    return value;
}

bool isHeader(qint64 row, qint64 column, const JSONObject& props)
{
    switch (header(props)) {
    case Header::row:
        return row == 0;
    case Header::column:
        return column == 0;
    case Header::both:
        return row == 0 || column == 0;
    case Header::none:
        return false;
    }
    return false;
}

QFont::Weight weight(qint64 row, qint64 column, const JSONObject& props)
{
    if (isHeader(row, column, props))
        return QFont::DemiBold;
    const QString* emphasis = stringProp(props, u"emphasis");
    return emphasis && *emphasis == u"strong" ? QFont::DemiBold : QFont::Normal;
}

// Edits go to a copy, so givenRows and the heading test keep reading the props as given. Columns
// A, B with one row 1, 2 become the cells A, B over 1, 2, and the header becomes "row" if none was
// stored.
JSONObject normalized(const JSONObject& props)
{
    JSONObject result = props;
    QStringList columns;
    if (const JSONValue* given = props.find(u"columns"); given && given->isArray()) {
        for (const JSONValue& element : given->array()) {
            if (element.isString())
                columns.append(element.string());
        }
    }
    const JSONValue* givenRows = props.find(u"rows");
    if (!columns.isEmpty()) {
        Rows rows = rowsOf(givenRows);
        rows.prepend(columns);
        result.insert(QStringLiteral("cells"), encode(rows));
        result.remove(u"columns");
        result.remove(u"rows");
        if (!props.contains(u"header"))
            result.insert(QStringLiteral("header"), JSONValue("row"));
    } else if (givenRows && givenRows->isArray() && !givenRows->array().isEmpty()) {
        // header() also answers row when nothing is stored, so the test below asks for the prop
        // itself as well; without stored cells, cells() would supply a blank heading.
        Rows rows = rowsOf(givenRows);
        // An agent rewriting only the body keeps the heading row of a table headed by row.
        if (header(props) == Header::row && props.contains(u"header") && props.contains(u"cells"))
            rows.prepend(cells(props).first());
        result.insert(QStringLiteral("cells"), encode(rows));
        result.remove(u"rows");
        // Rows sent alone name no heading. Without this entry, header() would fall back to row and
        // turn the first body row into one.
        if (!props.contains(u"header"))
            result.insert(QStringLiteral("header"), JSONValue("none"));
    }
    if (!result.contains(u"cells"))
        result.insert(QStringLiteral("cells"), encode(Rows(3, QStringList(3, QString()))));
    return result;
}

std::optional<JSONObject> parse(const QString& tsv)
{
    // A table needs a row of two fields: a text without a tab (a long paste) is none at a glance.
    if (!tsv.contains(u'\t'))
        return std::nullopt;
    Rows rows;
    bool wide = false;
    qsizetype start = 0;
    // Runs one step past the end so that a last line without a break is closed too.
    for (qsizetype i = 0; i <= tsv.size(); ++i) {
        if (i < tsv.size() && !isNewline(tsv[i]))
            continue;
        const QStringView line = QStringView(tsv).mid(start, i - start);
        start = i + 1;
        if (trimmedBlanks(line).isEmpty())
            continue;
        QStringList fields;
        // The line is split untrimmed, so a leading tab keeps its empty first field and the
        // columns stay aligned; each field is then trimmed on its own.
        for (const QStringView field : line.split(u'\t'))
            fields.append(trimmedBlanks(field));
        wide = wide || fields.size() > 1;
        rows.append(std::move(fields));
    }
    // One line with two fields makes the text wide enough; shorter lines are padded when the cells
    // are read.
    if (rows.size() < 2 || !wide)
        return std::nullopt;
    return normalized(JSONObject{{QStringLiteral("cells"), encode(rows)}, {QStringLiteral("header"), JSONValue("row")}});
}

// The cells belong in the key because they set the bounds: removing a row can make a block
// invalid. readMerges calls cells, so the shared memo is entered again while this value is being
// made.
QList<Merge> merges(const JSONObject& props)
{
    return TableMemo::shared().value<QList<Merge>>(QStringLiteral("merges"),
                                                   {keyElement(props, u"cells"), keyElement(props, u"merges")},
                                                   [&props] { return readMerges(props); });
}

JSONValue encode(const QList<Merge>& merges)
{
    JSONArray array;
    array.reserve(merges.size());
    for (const Merge& m : merges) {
        array.append(JSONValue(JSONObject{{QStringLiteral("row"), JSONValue(m.row)},
                                          {QStringLiteral("column"), JSONValue(m.column)},
                                          {QStringLiteral("rows"), JSONValue(m.rows)},
                                          {QStringLiteral("columns"), JSONValue(m.columns)}}));
    }
    return JSONValue(std::move(array));
}

std::optional<Merge> merge(qint64 row, qint64 column, const JSONObject& props)
{
    for (const Merge& m : merges(props)) {
        if (m.contains(row, column))
            return m;
    }
    return std::nullopt;
}

// A 2 x 2 block at row 0, column 0 hides three cells and leaves its anchor (0, 0) visible. Taking
// the list lets a loop over cells read the blocks just once.
bool isHidden(qint64 row, qint64 column, const QList<Merge>& merges)
{
    for (const Merge& m : merges) {
        if (m.contains(row, column) && !(m.row == row && m.column == column))
            return true;
    }
    return false;
}

Rows fills(const JSONObject& props)
{
    return TableMemo::shared().value<Rows>(QStringLiteral("fills"),
                                           {keyElement(props, u"cells"), keyElement(props, u"fills")},
                                           [&props] { return readFills(props); });
}

std::optional<QString> fill(qint64 row, qint64 column, const JSONObject& props)
{
    const Rows grid = fills(props);
    // The row is checked before grid[row] is touched, so a position outside the table ends as no
    // fill.
    if (row < 0 || row >= grid.size() || column < 0 || column >= grid[row].size() || grid[row][column].isEmpty())
        return std::nullopt;
    return grid[row][column];
}

QList<std::optional<double>> storedHeights(const JSONObject& props)
{
    const qsizetype rowCount = cells(props).size();
    const JSONValue* stored = props.find(u"heights");
    const JSONArray* entries = stored && stored->isArray() ? &stored->array() : nullptr;
    QList<std::optional<double>> result;
    result.reserve(rowCount);
    // The cells set the length: 3 rows with a stored list of just 40 give 40 and two gaps, and
    // heights past the last row are ignored.
    for (qsizetype i = 0; i < rowCount; ++i)
        result.append(entries && i < entries->size() ? finiteNumber(&entries->at(i)) : std::nullopt);
    return result;
}

} // namespace TableMetrics

// The name arrays are local to this source file, so the specialisations have to be defined here;
// the header only declares them.
template <>
QList<TableMetrics::Header> allCases<TableMetrics::Header>()
{
    return enumCases<TableMetrics::Header>(TableMetrics::headerNames);
}
template <>
QList<TableMetrics::Grid> allCases<TableMetrics::Grid>()
{
    return enumCases<TableMetrics::Grid>(TableMetrics::gridNames);
}

} // namespace wexly
