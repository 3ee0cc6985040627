// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/table/TableStyles.h"

#include "domain/content/BoardText.h"
#include "domain/content/PropReading.h"
#include "domain/content/TextMeasurer.h"
#include "domain/table/TableMemo.h"
#include "domain/table/TableSupport.h"

#include <cmath>

namespace wexly {

namespace TableMetrics {

using namespace tablesupport;

namespace {

// Turns the stored "cellStyles" and "runs" props of a table into grids shaped like its cells,
// answers per-cell questions from them, and writes edits back as new props. Grid reads go through
// the shared memo, keyed on the props they depend on. An edit takes its own copy of a grid,
// changes cells and encodes the grid again, dropping the key when nothing is left to store.
// Measuring layers the table face, the cell face and the run faces into pieces with a font each,
// while plain cells take a shorter path.
std::optional<QString> oneOf(const JSONObject& object, QStringView key, std::initializer_list<const char16_t*> words)
{
    const QString* text = stringProp(object, key);
    if (!text)
        return std::nullopt;
    for (const char16_t* word : words) {
        if (*text == QStringView(word))
            return *text;
    }
    return std::nullopt;
}

// Elements that are not runs are skipped and the rest are kept. An empty outcome counts as no
// runs, so a grid entry read here never holds an empty list.
std::optional<QList<TextRun>> readRuns(const JSONValue& entry)
{
    if (!entry.isArray())
        return std::nullopt;
    QList<TextRun> result;
    for (const JSONValue& element : entry.array()) {
        if (std::optional<TextRun> run = TextRun::fromJSON(element))
            result.append(std::move(*run));
    }
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

// No separator is added, so a line break has to be inside a run's text. The stale check on reading
// and the text written by settingRuns both use this, so they agree on what a cell spells.
QString joined(const QList<TextRun>& runs)
{
    QString text;
    for (const TextRun& run : runs)
        text += run.text;
    return text;
}

// A stored grid value: the rows of an array, each row an array (else empty).
const JSONArray* storedRow(const JSONValue* stored, qsizetype r)
{
    // Only the upper end is checked because callers count r up from 0. The returned pointer looks
    // into the stored value and lives only as long as the props do.
    if (!stored || !stored->isArray() || r >= stored->array().size())
        return nullptr;
    const JSONValue& row = stored->array().at(r);
    return row.isArray() ? &row.array() : nullptr;
}

StyleGrid readStyles(const JSONObject& props)
{
    // The shape comes from the cells, never from the stored styles, so callers may index a style
    // grid with any valid cell position.
    const Rows grid = cells(props);
    const JSONValue* stored = props.find(u"cellStyles");
    StyleGrid result;
    result.reserve(grid.size());
    for (qsizetype r = 0; r < grid.size(); ++r) {
        const JSONArray* row = storedRow(stored, r);
        QList<CellStyle> styles(grid[r].size());
        // A missing stored row ends the loop at once. With three cells and two stored styles the
        // third cell keeps the default, and stored entries beyond the cells are ignored.
        for (qsizetype c = 0; row && c < styles.size() && c < row->size(); ++c)
            styles[c] = CellStyle::fromJSON(row->at(c));
        result.append(std::move(styles));
    }
    return result;
}

RunGrid readRunGrid(const JSONObject& props)
{
    const Rows grid = cells(props);
    const JSONValue* stored = props.find(u"runs");
    RunGrid result;
    result.reserve(grid.size());
    for (qsizetype r = 0; r < grid.size(); ++r) {
        const JSONArray* row = storedRow(stored, r);
        QList<std::optional<QList<TextRun>>> entries(grid[r].size());
        for (qsizetype c = 0; row && c < entries.size() && c < row->size(); ++c) {
            // Runs "ab" and "c" hold for the cell text "abc" but are dropped once the cell reads
            // "abd".
            std::optional<QList<TextRun>> read = readRuns(row->at(c));
            // Runs that no longer spell the plain text are stale.
            if (read && joined(*read) == grid[r][c])
                entries[c] = std::move(read);
        }
        result.append(std::move(entries));
    }
    return result;
}

bool hasFace(const QList<TextRun>& runs)
{
    return std::any_of(runs.cbegin(), runs.cend(), [](const TextRun& run) { return !run.face.isEmpty(); });
}

// Normalised runs, or plain when no run carries a face.
std::optional<QList<TextRun>> richOrPlain(const QList<TextRun>& runs)
{
    QList<TextRun> normal = TextRun::normalized(runs);
    if (normal.isEmpty() || !hasFace(normal))
        return std::nullopt;
    return normal;
}

// Removing the key, instead of storing a null, lets isPlain and cellRuns skip the grids by a mere
// test for the key.
void store(JSONObject& props, const QString& key, const std::optional<JSONValue>& value)
{
    if (value)
        props.insert(key, *value);
    else
        props.remove(key);
}

// The props arrive by value, so the caller's object stays as it was.
JSONObject writingGrids(JSONObject props, const StyleGrid& styles, const RunGrid& runGrid)
{
    store(props, QStringLiteral("cellStyles"), encode(styles));
    store(props, QStringLiteral("runs"), encode(runGrid));
    return props;
}

QSet<QString> keysSetBy(const TextFace& face)
{
    // The names come from the JSON form of the face, the same form cell styles are stored in.
    const QStringList keys = face.json().keys();
    return QSet<QString>(keys.cbegin(), keys.cend());
}

// Calls f(r, c) for the cells of the range inside a grid of the cells' shape.
template <typename F>
void forEachCell(const Rows& grid, const CellRange& range, F&& f)
{
    // Clamping makes a range partly or wholly outside harmless: rows 3 to 9 on a grid of five
    // visit rows 3 and 4, and a range below the grid gives top > bottom and no calls.
    const qint64 top = std::max<qint64>(range.top(), 0);
    const qint64 bottom = std::min<qint64>(range.bottom(), grid.size() - 1);
    for (qint64 r = top; r <= bottom; ++r) {
        // Column ends are worked out for each row because rows may differ in length. The callbacks
        // index the style and run grids unchecked and depend on this.
        const qint64 left = std::max<qint64>(range.left(), 0);
        const qint64 right = std::min<qint64>(range.right(), grid[r].size() - 1);
        for (qint64 c = left; c <= right; ++c)
            f(r, c);
    }
}

} // namespace

CellStyle CellStyle::fromJSON(const JSONValue& json)
{
    CellStyle style;
    if (!json.isObject())
        return style;
    // The face keys and the two alignments sit side by side in one object, so the face is read
    // from the same value.
    style.face = TextFace(&json);
    style.align = oneOf(json.object(), u"align", {u"left", u"center", u"right"});
    style.valign = oneOf(json.object(), u"valign", {u"top", u"middle", u"bottom"});
    return style;
}

JSONObject CellStyle::json() const
{
    JSONObject object = face.json();
    if (align)
        object.insert(QStringLiteral("align"), JSONValue(*align));
    if (valign)
        object.insert(QStringLiteral("valign"), JSONValue(*valign));
    return object;
}

size_t qHash(const CellStyle& style, size_t seed) noexcept
{
    // An unset alignment and an empty one both hash as an empty string, so the has_value flags are
    // added to tell them apart, as operator== does.
    return qHashMulti(seed, style.face, style.align.value_or(QString()), style.valign.value_or(QString()),
                      style.align.has_value(), style.valign.has_value());
}

StyleGrid cellStyles(const JSONObject& props)
{
    // The cells belong in the key as well as the styles, since they decide the shape of the grid.
    return TableMemo::shared().value<StyleGrid>(QStringLiteral("cellStyles"),
                                                {keyElement(props, u"cells"), keyElement(props, u"cellStyles")},
                                                [&props] { return readStyles(props); });
}

CellStyle cellStyle(qint64 row, qint64 column, const JSONObject& props)
{
    const StyleGrid grid = cellStyles(props);
    if (row < 0 || row >= grid.size() || column < 0 || column >= grid[row].size())
        return CellStyle();
    return grid[row][column];
}

RunGrid runs(const JSONObject& props)
{
    // The cells matter twice here: they give the shape, and their texts decide which runs are
    // stale.
    return TableMemo::shared().value<RunGrid>(QStringLiteral("runs"),
                                              {keyElement(props, u"cells"), keyElement(props, u"runs")},
                                              [&props] { return readRunGrid(props); });
}

std::optional<QList<TextRun>> cellRuns(qint64 row, qint64 column, const JSONObject& props)
{
    // Without the key no cell can have runs, so no grid is built.
    if (!props.contains(u"runs"))
        return std::nullopt;
    const RunGrid grid = runs(props);
    if (row < 0 || row >= grid.size() || column < 0 || column >= grid[row].size())
        return std::nullopt;
    return grid[row][column];
}

bool isPlain(qint64 row, qint64 column, const JSONObject& props)
{
    if (!props.contains(u"cellStyles") && !props.contains(u"runs"))
        return true;
    // A position outside the cells also counts as plain, because both lookups give their defaults
    // there. Callers on the plain path therefore check the bounds themselves before indexing.
    return cellStyle(row, column, props).face.isEmpty() && !cellRuns(row, column, props);
}

std::optional<JSONValue> encode(const StyleGrid& styles)
{
    bool any = false;
    JSONArray rows;
    rows.reserve(styles.size());
    for (const QList<CellStyle>& row : styles) {
        JSONArray objects;
        objects.reserve(row.size());
        for (const CellStyle& style : row) {
            // Default styles are written too, so that each later style keeps its column. This flag
            // alone decides whether the grid is worth storing.
            any = any || !style.isEmpty();
            objects.append(JSONValue(style.json()));
        }
        rows.append(JSONValue(std::move(objects)));
    }
    if (!any)
        return std::nullopt;
    return JSONValue(std::move(rows));
}

std::optional<JSONValue> encode(const RunGrid& runGrid)
{
    bool any = false;
    JSONArray rows;
    rows.reserve(runGrid.size());
    for (const auto& row : runGrid) {
        JSONArray entries;
        entries.reserve(row.size());
        for (const std::optional<QList<TextRun>>& cell : row) {
            if (!cell) {
                // The null holds the column for the cells after it; when read back it is no array
                // and gives no runs.
                entries.append(JSONValue());
                continue;
            }
            any = true;
            JSONArray objects;
            objects.reserve(cell->size());
            for (const TextRun& run : *cell)
                objects.append(JSONValue(run.json()));
            entries.append(JSONValue(std::move(objects)));
        }
        rows.append(JSONValue(std::move(entries)));
    }
    if (!any)
        return std::nullopt;
    return JSONValue(std::move(rows));
}

JSONObject settingRuns(const JSONObject& props, qint64 row, qint64 column, const QList<TextRun>& given)
{
    Rows grid = cells(props);
    if (row < 0 || row >= grid.size() || column < 0 || column >= grid[row].size())
        return props;
    JSONObject result = props;
    grid[row][column] = joined(given);
    // The new text must be in place before the runs are read from `result`. The grid is then
    // checked against the new text, and the runs of the other cells are carried over.
    result.insert(QStringLiteral("cells"), encode(grid));
    RunGrid runGrid = runs(result);
    // Runs "a" with a bold face and "b" without one leave "ab" in the cells and keep the runs;
    // with no face on either, the cell becomes plain text.
    runGrid[row][column] = richOrPlain(given);
    store(result, QStringLiteral("runs"), encode(runGrid));
    return result;
}

JSONObject styling(const JSONObject& props, const CellRange& range, const TextFace& face, const QSet<QString>& unset,
                   const std::optional<QString>& align, const std::optional<QString>& valign)
{
    // These are local copies. QList detaches on the first write, so a grid shared with the memo is
    // not altered by the edits below.
    StyleGrid styles = cellStyles(props);
    RunGrid runGrid = runs(props);
    const QSet<QString> shownThrough = keysSetBy(face);
    forEachCell(cells(props), range, [&](qint64 r, qint64 c) {
        CellStyle& style = styles[r][c];
        // Unsetting comes after overlaying, so a key named both in the face and in `unset` ends up
        // unset.
        style.face = style.face.overlaid(face).unsetting(unset);
        // No value means the alignment is left alone, so this call cannot take an alignment away;
        // clearingStyles does that.
        if (align)
            style.align = align;
        if (valign)
            style.valign = valign;
        std::optional<QList<TextRun>>& cell = runGrid[r][c];
        if (!cell)
            return;
        QList<TextRun> changed = *cell;
        // Run faces lie over the cell face, so a run's own bold would hide the bold just given to
        // the cell. Setting bold strips only that key, and a run's colour stays.
        for (TextRun& run : changed)
            run.face = run.face.unsetting(shownThrough).unsetting(unset);
        // If the last run face was stripped, the cell turns back into plain text.
        cell = richOrPlain(changed);
    });
    return writingGrids(props, styles, runGrid);
}

JSONObject clearingStyles(const JSONObject& props, const CellRange& range)
{
    StyleGrid styles = cellStyles(props);
    RunGrid runGrid = runs(props);
    const CellStyle plain;
    forEachCell(cells(props), range, [&](qint64 r, qint64 c) {
        styles[r][c] = plain;
        runGrid[r][c].reset();
    });
    // When no other cell has a style or runs, encoding gives nothing and both keys leave the
    // props.
    return writingGrids(props, styles, runGrid);
}

// ---- cell text measuring

namespace {

QFont pieceFont(const TextFace& face, double tableSize)
{
    // A size that is not finite would give an unusable font, so the table size takes its place
    // below.
    const double size = face.size.value_or(tableSize);
    return nsFont(face.font.value_or(BoardFont::sans), std::isfinite(size) ? size : tableSize,
                  face.bold.value_or(false) ? QFont::DemiBold : QFont::Normal, face.italic.value_or(false));
}

// Measures a stretch of the attributed text: each piece part on its own, added up.
template <typename F>
void forEachLine(const AttributedText& attributed, F&& f)
{
    // A line may span several pieces: "ab\nc" followed by "d" gives the lines [ab] and [c, d]. The
    // list is therefore kept across pieces and cleared only at a line break.
    QList<AttributedText::Piece> line;
    for (const AttributedText::Piece& piece : attributed.pieces) {
        const QStringList parts = piece.text.split(u'\n');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0) {
                f(line);
                line.clear();
            }
            // Empty parts add no piece, but their line is still reported with an empty list, so
            // "a\n\nb" makes three calls.
            if (!parts[i].isEmpty())
                line.append({parts[i], piece.font});
        }
    }
    // The last line has no break after it and is handed over here. With no pieces at all, f still
    // runs once.
    f(line);
}

} // namespace

TextFace tableFace(qint64 row, qint64 column, const JSONObject& props)
{
    TextFace face;
    face.size = BoardText::pointSize(props, BoardText::Material::table);
    face.bold = weight(row, column, props) == QFont::DemiBold;
    // Each key is paired with the member it fills. A value that is not a boolean leaves the member
    // unset, so it lays nothing over another face.
    for (auto [key, field] : {std::pair{u"italic", &TextFace::italic}, std::pair{u"underline", &TextFace::underline},
                              std::pair{u"strike", &TextFace::strike}}) {
        const JSONValue* value = props.find(key);
        if (value && value->isBool())
            face.*field = value->boolean();
    }
    if (const QString* color = stringProp(props, u"textColor"))
        face.color = *color;
    face.font = BoardText::family(props);
    return face;
}

QList<TextRun> segments(qint64 row, qint64 column, const JSONObject& props)
{
    // The cell style goes over the table face here, and each run goes over the result below, so
    // the innermost setting wins.
    const TextFace cellFace = tableFace(row, column, props).overlaid(cellStyle(row, column, props).face);
    QList<TextRun> result;
    if (const std::optional<QList<TextRun>> runs = cellRuns(row, column, props)) {
        for (const TextRun& run : *runs)
            result.append({run.text, cellFace.overlaid(run.face)});
        return result;
    }
    const Rows grid = cells(props);
    const QString text = row >= 0 && row < grid.size() && column >= 0 && column < grid[row].size()
                             ? grid[row][column]
                             : QString();
    // A plain cell yields exactly one segment, even with empty text, so the caller still gets the
    // face.
    result.append({text, cellFace});
    return result;
}

QString AttributedText::text() const
{
    QString whole;
    for (const Piece& piece : pieces)
        whole += piece.text;
    return whole;
}

AttributedText measuring(qint64 row, qint64 column, const JSONObject& props)
{
    const double tableSize = BoardText::pointSize(props, BoardText::Material::table);
    AttributedText result;
    for (const TextRun& segment : segments(row, column, props))
        result.pieces.append({segment.text, pieceFont(segment.face, tableSize)});
    return result;
}

double textWidth(qint64 row, qint64 column, const JSONObject& props)
{
    if (isPlain(row, column, props)) {
        const Rows grid = cells(props);
        if (row < 0 || row >= grid.size() || column < 0 || column >= grid[row].size())
            return 0;
        const double size = BoardText::pointSize(props, BoardText::Material::table);
        const QFont::Weight w = weight(row, column, props);
        const BoardFont family = BoardText::family(props);
        double widest = 0;
        // Empty lines are skipped because they cannot be the widest.
        for (const QString& line : grid[row][column].split(u'\n', Qt::SkipEmptyParts))
            widest = std::max(widest, BoardText::measuredWidth(line, size, w, family));
        return widest;
    }
    const std::shared_ptr<const TextMeasurer> measurer = textMeasurer();
    double widest = 0;
    forEachLine(measuring(row, column, props), [&](const QList<AttributedText::Piece>& line) {
        double width = 0;
        for (const AttributedText::Piece& piece : line)
            width += measurer->lineWidth(piece.text, piece.font, 0);
        // Rounding up follows the sum, so pieces of 10.3 and 5.4 give 16; rounding each piece
        // first would give 17.
        widest = std::max(widest, std::ceil(width));
    });
    return widest;
}

double textHeight(qint64 row, qint64 column, const JSONObject& props, double width)
{
    // The text gets the column width less 25, but at least 8: a width of 100 leaves 75, and a
    // width of 20 leaves 8.
    const double available = std::max(width - 24 - 1, 8.0);
    const double size = BoardText::pointSize(props, BoardText::Material::table);
    const BoardFont family = BoardText::family(props);
    if (isPlain(row, column, props)) {
        const Rows grid = cells(props);
        const QString text = row >= 0 && row < grid.size() && column >= 0 && column < grid[row].size()
                                 ? grid[row][column]
                                 : QString();
        return BoardText::measuredHeight(text, size, weight(row, column, props), available, family);
    }
    const TextFace face = tableFace(row, column, props).overlaid(cellStyle(row, column, props).face);
    const QFont cellFont = pieceFont(face, size);
    // One line in the cell's own face is the least height a rich cell reports, and the whole
    // height when it has no text.
    const double line = BoardText::lineHeight(face.size.value_or(size),
                                              face.bold.value_or(false) ? QFont::DemiBold : QFont::Normal,
                                              face.font.value_or(BoardFont::sans));
    const AttributedText attributed = measuring(row, column, props);
    if (attributed.text().isEmpty())
        return line;
    // The measurer sets one font at a time: each line is wrapped in the largest font it
    // uses, which never comes out shorter than the mixed line would.
    const std::shared_ptr<const TextMeasurer> measurer = textMeasurer();
    double height = 0;
    forEachLine(attributed, [&](const QList<AttributedText::Piece>& pieces) {
        QString text;
        // A line without pieces keeps the cell font, so a blank line takes the height of the cell
        // face.
        QFont font = cellFont;
        double largest = 0;
        for (const AttributedText::Piece& piece : pieces) {
            text += piece.text;
            // The strict comparison keeps the first of several fonts with the same size.
            if (piece.font.pointSizeF() > largest) {
                largest = piece.font.pointSizeF();
                font = piece.font;
            }
        }
        height += text.isEmpty() ? measurer->defaultLineHeight(font)
                                 : measurer->wrappedHeight(text, font, 0, std::max(available, 1.0));
    });
    return std::max(std::ceil(height), line);
}

} // namespace TableMetrics

} // namespace wexly
