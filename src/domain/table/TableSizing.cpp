// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/table/TableSizing.h"

#include "domain/content/BoardText.h"
#include "domain/content/PropReading.h"
#include "domain/content/TextMeasurer.h"
#include "domain/table/TableMemo.h"
#include "domain/table/TableRowMemo.h"
#include "domain/table/TableStyles.h"

#include <QtCore/QHash>

#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace wexly {

namespace TableMetrics {

namespace {

// Added once to the widest text of a column before clamping: a text 100 wide gives a column of
// 126.
constexpr double horizontalAllowance = 24 + 2;
// Added once to a row's tallest text and once to a block over several rows. minRowHeight and
// rowHeight add it too, so their floors match the measured heights.
constexpr double verticalAllowance = 16;

// The measuring aside on this thread: its stop flag, and that stand-ins do not answer it.
thread_local const std::atomic<bool>* asideStop = nullptr;
thread_local bool measuringAside = false;

// Whether the measuring aside was asked to stop; from then on nothing it computes is kept.
bool asideStopped()
{
    // Outside measureAside the pointer is null, so ordinary measuring never breaks off. A relaxed
    // read is enough, since the flag guards no other data and seeing it late costs only some more
    // rows.
    if (!asideStop || !asideStop->load(std::memory_order_relaxed))
        return false;
    TableMemo::setWithholding(true);
    return true;
}

// Halves away from zero.
double rounded(double value) { return std::round(value); }

// Stored widths are raised to the minimum but not capped: 100, 50, 80 for three columns gives 100,
// 72, 80. Elements that are not finite numbers are dropped, not replaced.
std::optional<QList<double>> storedWidths(const JSONObject& props, qsizetype columns)
{
    const JSONValue* stored = props.find(u"widths");
    if (!stored || !stored->isArray())
        return std::nullopt;
    QList<double> widths;
    for (const JSONValue& element : stored->array()) {
        if (const std::optional<double> w = finiteNumber(&element))
            widths.append(std::max(*w, minColumnWidth));
    }
    // The count is compared after the dropping, so a list of three with one unreadable element is
    // refused for three columns and the widths are fitted instead.
    if (widths.size() != columns)
        return std::nullopt;
    return widths;
}

// Where the merged blocks lie, row by row. Blocks never overlap, so each cell lies in at most
// one, and listing each block under every row it covers costs no more than the cells.
class BlockRows {
public:
    // Only a reference to the blocks is held, here and in each Row, so the caller's list must
    // outlive both and stay unchanged.
    explicit BlockRows(const QList<Merge>& blocks) : m_blocks(blocks)
    {
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            for (qint64 r = blocks[i].row; r < blocks[i].rowEnd(); ++r)
                m_byRow[r].append(i);
        }
    }

    // The cells of one row: for each column, the block covering it or none.
    class Row {
    public:
        // True for a cell inside a block but not at its anchor; such a cell is not measured, as
        // the anchor's text stands for the whole block.
        bool hidden(qint64 column) const
        {
            const Merge* m = at(column);
            return m && !(m->row == m_row && m->column == column);
        }
        // The block anchored at the cell.
        const Merge* anchored(qint64 column) const
        {
            const Merge* m = at(column);
            return m && m->row == m_row && m->column == column ? m : nullptr;
        }

    private:
        friend class BlockRows;
        const Merge* at(qint64 column) const
        {
            // An empty list means that no block touches the row, and -1 that none covers this
            // column.
            if (m_covering.isEmpty() || column >= m_covering.size() || m_covering[column] < 0)
                return nullptr;
            return &m_blocks->at(m_covering[column]);
        }
        const QList<Merge>* m_blocks = nullptr;
        qint64 m_row = 0;
        QList<qsizetype> m_covering;
    };

    Row row(qint64 r, qsizetype columns) const
    {
        Row result;
        result.m_blocks = &m_blocks;
        result.m_row = r;
        const auto it = m_byRow.constFind(r);
        // A row without blocks returns before the list is filled, so plain tables pay one hash
        // lookup a row.
        if (it == m_byRow.cend())
            return result;
        result.m_covering.fill(-1, columns);
        for (qsizetype i : *it) {
            const Merge& m = m_blocks[i];
            // The second bound keeps a block reaching past the last column from writing outside
            // the list.
            for (qint64 c = m.column; c < m.columnEnd() && c < columns; ++c)
                result.m_covering[c] = i;
        }
        return result;
    }

private:
    const QList<Merge>& m_blocks;
    QHash<qint64, QList<qsizetype>> m_byRow;
};

// Takes the widest text of each column over all rows, then adds the allowance and clamps. The grid
// must have at least one row, whose length sets the number of columns.
QList<double> fittedWidths(const JSONObject& props)
{
    const Rows grid = cells(props);
    const qsizetype columns = grid.first().size();
    const QList<Merge> blocks = merges(props);
    const BlockRows blockRows(blocks);
    RowMeasures measures(props);
    QList<double> widths(columns, 0.0);
    for (qsizetype r = 0; r < grid.size(); ++r) {
        // The flag is looked at every 64 rows. Breaking off leaves widths of only the rows seen;
        // withholding is on by then, so the whole-table store does not take them.
        if (r % 64 == 0 && asideStopped())
            break;
        const BlockRows::Row row = blockRows.row(r, columns);
        for (qsizetype c = 0; c < columns; ++c) {
            if (row.hidden(c))
                continue;
            // A text spanning several columns says nothing about any single one, so it widens
            // none. A block of one column and several rows still counts.
            if (const Merge* spanning = row.anchored(c); spanning && spanning->columns > 1)
                continue;
            widths[c] = std::max(widths[c], measures.width(r, c));
        }
    }
    // A column with no counted cell stays at 0 and comes out at 72; a text 250 wide would need 276
    // and is held to 260, to wrap in its row.
    for (double& w : widths)
        w = std::clamp(w + horizontalAllowance, minColumnWidth, maxFittedColumnWidth);
    return widths;
}

// The sum of widths[from ..< from + count], stopping at the last.
double spanOf(const QList<double>& sizes, qint64 from, qint64 count)
{
    double sum = 0;
    // Comparing i - from with the count, rather than i with from + count, cannot overflow on a
    // huge span. From 1 with count 5 in 100, 80, 90 the sum is 170.
    for (qint64 i = from; i < sizes.size() && i - from < count; ++i)
        sum += sizes[i];
    return sum;
}

std::optional<Merge> anchoredAt(const QList<Merge>& blocks, qint64 row, qint64 column)
{
    for (const Merge& m : blocks) {
        if (m.row == row && m.column == column)
            return m;
    }
    return std::nullopt;
}

// Works in two passes: each row is first made tall enough for its one-row texts, then blocks over
// several rows add what they still lack. The second pass needs the final heights of the first.
QList<double> measuredRowHeights(const JSONObject& props, const QList<double>& widths)
{
    const Rows grid = cells(props);
    const double minH = minRowHeight(props);
    const double lineHeight = line(props);
    const QList<Merge> blocks = merges(props);
    const BlockRows blockRows(blocks);
    const QList<std::optional<double>> stored = storedHeights(props);
    RowMeasures measures(props);
    QList<double> heights;
    heights.reserve(grid.size());
    for (qsizetype r = 0; r < grid.size(); ++r) {
        if (r % 64 == 0 && asideStopped())
            break;
        const BlockRows::Row row = blockRows.row(r, grid[r].size());
        std::optional<double> tallest;
        // Bounded by both lengths, as the widths come from the caller and need not match the row.
        for (qsizetype c = 0; c < grid[r].size() && c < widths.size(); ++c) {
            if (row.hidden(c))
                continue;
            double width = widths[c];
            if (const Merge* m = row.anchored(c)) {
                // Its height is shared by several rows, so it waits for the pass over the blocks
                // below.
                if (m->rows > 1)
                    continue;
                // A block's text wraps at the width of the whole block, not of its first column.
                width = spanOf(widths, c, m->columns);
            }
            const double h = measures.height(r, c, width);
            tallest = std::max(tallest.value_or(h), h);
        }
        // A row whose cells were all skipped counts as one line of text. A tallest text of 40
        // gives 56, unless the minimum is larger.
        double height = std::max(tallest.value_or(lineHeight) + verticalAllowance, minH);
        // A stored height can only raise a row: 30 stored on a row that needs 56 leaves 56, and a
        // negative one counts as 0.
        if (stored[r])
            height = std::max(height, std::max(*stored[r], 0.0));
        heights.append(height);
    }
    for (const Merge& m : blocks) {
        // Leaves out blocks reaching below the last measured row. After a stop the list is shorter
        // than the grid, and this same check keeps the indexing below inside it.
        if (m.rows <= 1 || m.column >= widths.size() || m.rows > heights.size() - m.row)
            continue;
        const double need = measures.height(m.row, m.column, spanOf(widths, m.column, m.columns)) + verticalAllowance;
        const double have = spanOf(heights, m.row, m.rows);
        // The last row of the block takes all that is missing: a need of 100 over two rows of 40
        // makes the second 60. Blocks are taken in list order, so a later one already counts this
        // growth.
        if (need > have)
            heights[m.row + m.rows - 1] += need - have;
    }
    return heights;
}

double total(const QList<double>& sizes)
{
    double sum = 0;
    for (double s : sizes)
        sum += s;
    return sum;
}

// The index whose span [start, start + size) holds the position.
std::optional<qsizetype> indexAt(const QList<double>& sizes, double position)
{
    // With sizes 100 and 80, position 100 falls in index 1 and position 180 in none. Negative and
    // NaN positions also find none.
    double start = 0;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        if (start <= position && position < start + sizes[i])
            return i;
        start += sizes[i];
    }
    return std::nullopt;
}

} // namespace

double fontSize(const JSONObject& props) { return BoardText::pointSize(props, BoardText::Material::table); }

double line(const JSONObject& props)
{
    return BoardText::lineHeight(fontSize(props), QFont::DemiBold, BoardText::family(props));
}

double minRowHeight(const JSONObject& props)
{
    // A missing or unreadable "rowHeight" counts as 0, so the line height decides.
    return std::max(finiteNumber(props, u"rowHeight").value_or(0), line(props) + verticalAllowance);
}

namespace {

// The props written out as bytes that are equal exactly when the memo's key comparison finds
// two props the same: kinds kept apart, texts by code units, lengths before contents (so no
// two values write alike), and -0 written as +0, which compares equal to it.
class ExactBytes {
public:
    // Writes into the buffer, which keeps its room from one table to the next, up to a limit:
    // past it the writer stops, so a huge table never takes a huge buffer.
    ExactBytes(std::vector<char>& buffer, size_t limit) : m_buffer(buffer), m_limit(limit) {}

    // Once true the bytes are incomplete and must not serve as a key; value and find then turn to
    // the general memo.
    bool overflowed() const { return m_overflowed; }

    void write(const JSONValue& value)
    {
        if (m_overflowed)
            return;
        const char kind = char(value.kind());
        // The kind goes first, so a boolean and a number written with the same eight bytes still
        // differ.
        fixed<1>(&kind);
        switch (value.kind()) {
        case JSONValue::Kind::object:
            count(value.object().members().size());
            for (const JSONObject::Member& member : value.object().members()) {
                text(member.first);
                write(member.second);
            }
            return;
        case JSONValue::Kind::array:
            count(value.array().size());
            for (const JSONValue& element : value.array())
                write(element);
            return;
        case JSONValue::Kind::string:
            text(value.string());
            return;
        case JSONValue::Kind::number:
        case JSONValue::Kind::boolean: {
            const double number = value.number() == 0 ? 0.0 : value.number();
            fixed<sizeof number>(&number);
            return;
        }
        case JSONValue::Kind::null:
            return;
        }
    }

    // A view into the shared buffer, valid until the buffer grows or another writer starts on it.
    // It ends at m_size, so bytes left from an earlier table are not part of it.
    QByteArrayView bytes() const { return QByteArrayView(m_buffer.data(), qsizetype(m_size)); }

private:
    template <size_t Size>
    void fixed(const void* data)
    {
        if (!room(Size))
            return;
        std::memcpy(m_buffer.data() + m_size, data, Size); // a constant size: a plain store
        m_size += Size;
    }
    // Whether the bytes fit; the writes that do not fit are skipped.
    bool room(size_t size)
    {
        if (m_size + size > m_buffer.size()) [[unlikely]] {
            if (m_size + size > m_limit) {
                m_overflowed = true;
                return false;
            }
            // At least doubles, so repeated small writes seldom reallocate, and never passes the
            // limit: 8 bytes more at 996 of 1000 grow the buffer to 2000.
            m_buffer.resize(std::min(std::max(m_buffer.size() * 2, m_size + size + 256), m_limit));
        }
        return true;
    }
    void count(qsizetype n) { fixed<sizeof n>(&n); }
    void text(const QString& s)
    {
        // Without the length, the texts "ab", "c" and "a", "bc" would write the same bytes.
        count(s.size());
        const size_t size = size_t(s.size()) * sizeof(QChar);
        if (!room(size))
            return;
        std::memcpy(m_buffer.data() + m_size, s.constData(), size);
        m_size += size;
    }

    std::vector<char>& m_buffer;
    const size_t m_limit;
    size_t m_size = 0;
    bool m_overflowed = false;
};

// Whole-table values by their props. Opening a board asks for the size (and, to refit it,
// the widths) of every table on it, far more tables than the general memo's slots keep. Keyed
// by the props written out whole, so a lookup is one pass over the props and one compare of
// a single block. Emptied when its keys pass their budget of bytes. Props too large to write
// out (a table of many thousand rows) are few on any board: they go to the general memo, whose
// keys share the props instead of copying them.
template <typename T>
class WholeTableValues {
public:
    // One store for each T, so widths and sizes have separate locks and budgets, and a key need
    // not say which of them it is for.
    static WholeTableValues& shared()
    {
        static WholeTableValues* values = new WholeTableValues(); // readers may run until the end
        return *values;
    }

    // The lock is not held while computing, so a compute may ask the other store and threads do
    // not wait on each other's measuring. Two threads may then compute the same value; both return
    // a result and one entry remains.
    template <typename Compute>
    T value(const JSONObject& props, const QString& largeSlot, Compute&& compute)
    {
        thread_local std::vector<char> buffer;
        ExactBytes writer(buffer, writtenLimit);
        writer.write(JSONValue(props));
        // Part of the key, so values from an earlier measurer are no longer found, though their
        // bytes count until the store is emptied.
        writer.write(measurerGeneration());
        if (writer.overflowed())
            return TableMemo::shared().value<T>(largeSlot, {JSONValue(props), measurerGeneration()},
                                                std::forward<Compute>(compute));
        // Borrows the buffer without copying, which is enough for a lookup. It must not be stored,
        // as the next writer overwrites those bytes.
        const QByteArray key = QByteArray::fromRawData(writer.bytes().data(), writer.bytes().size());
        {
            std::lock_guard guard(m_lock);
            const auto found = m_values.constFind(key);
            if (found != m_values.cend())
                return *found;
        }
        const QByteArray kept = writer.bytes().toByteArray(); // computing may reuse the buffer
        T made = compute();
        // A stopped measuring returns an incomplete value; the caller gets it, but no later ask
        // may find it.
        if (TableMemo::withholding())
            return made;
        std::lock_guard guard(m_lock);
        // Only key bytes are counted. A written key is at most 1 MiB against a budget of 64 MiB,
        // so after emptying the new one always fits.
        if (m_bytes + kept.size() > budget) {
            m_values.clear();
            m_bytes = 0;
        }
        // Another thread may have kept the same key during the computing; its bytes are then
        // counted already.
        if (!m_values.contains(kept))
            m_bytes += kept.size();
        m_values.insert(kept, made);
        return made;
    }

    // The value kept for the props, computing nothing.
    std::optional<T> find(const JSONObject& props, const QString& largeSlot)
    {
        thread_local std::vector<char> buffer;
        ExactBytes writer(buffer, writtenLimit);
        writer.write(JSONValue(props));
        writer.write(measurerGeneration());
        if (writer.overflowed())
            return TableMemo::shared().find<T>(largeSlot, {JSONValue(props), measurerGeneration()});
        const QByteArray key = QByteArray::fromRawData(writer.bytes().data(), writer.bytes().size());
        std::lock_guard guard(m_lock);
        const auto found = m_values.constFind(key);
        if (found == m_values.cend())
            return std::nullopt;
        return *found;
    }

    // A value still being computed on another thread is inserted after this and stays.
    void release()
    {
        std::lock_guard guard(m_lock);
        m_values = {};
        m_bytes = 0;
    }

private:
    // The props of some thousands of ordinary tables; a few huge ones empty it sooner.
    static constexpr qsizetype budget = qsizetype(64) << 20;
    static constexpr size_t writtenLimit = size_t(1) << 20;
    std::mutex m_lock;
    QHash<QByteArray, T> m_values;
    qsizetype m_bytes = 0;
};

// The stand-ins put for tables being measured aside. Few at a time, so a list; a count read
// without the lock keeps every other ask as quick as before.
class StandIns {
public:
    static StandIns& shared()
    {
        static StandIns* standIns = new StandIns(); // measuring may run on any thread until the end
        return *standIns;
    }

    std::optional<StandIn> find(const JSONObject& props)
    {
        if (measuringAside || m_count.load(std::memory_order_acquire) == 0)
            return std::nullopt;
        std::lock_guard guard(m_lock);
        for (const Entry& entry : m_entries) {
            if (entry.props == props)
                return entry.standIn;
        }
        return std::nullopt;
    }

    void put(const JSONObject& props, const StandIn& standIn)
    {
        std::lock_guard guard(m_lock);
        for (Entry& entry : m_entries) {
            if (entry.props == props) {
                ++entry.puts;
                return;
            }
        }
        m_entries.append({props, standIn, 1});
        m_count.store(int(m_entries.size()), std::memory_order_release);
    }

    void drop(const JSONObject& props)
    {
        std::lock_guard guard(m_lock);
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].props == props) {
                if (--m_entries[i].puts == 0)
                    m_entries.removeAt(i);
                break;
            }
        }
        m_count.store(int(m_entries.size()), std::memory_order_release);
    }

private:
    struct Entry {
        JSONObject props;
        StandIn standIn;
        int puts = 0;
    };
    std::mutex m_lock;
    QList<Entry> m_entries;
    std::atomic<int> m_count{0};
};

thread_local DeferredMeasures* deferredScope = nullptr;

} // namespace

void releaseKeptMeasures()
{
    WholeTableValues<QList<double>>::shared().release();
    WholeTableValues<Size>::shared().release();
    releaseKeptRows();
}

QList<double> columnWidths(const JSONObject& props)
{
    // Stored widths need neither measuring nor a lookup by the whole props.
    if (std::optional<QList<double>> stored = storedWidths(props, columnCount(props)))
        return *stored;
    // Asked before the store, so that no other thread starts the long measuring while it runs
    // aside.
    if (std::optional<StandIn> standIn = StandIns::shared().find(props))
        return standIn->widths;
    return WholeTableValues<QList<double>>::shared().value(props, QStringLiteral("columnWidths"),
                                                           [&props] { return fittedWidths(props); });
}

QList<double> columnWidths(const JSONObject& props, std::optional<double> fitting)
{
    QList<double> ws = columnWidths(props);
    // A sum of 300 asked to fit 300.4 is left unscaled; a fitting that is not finite is ignored.
    if (fitting && std::isfinite(*fitting) && std::abs(total(ws) - *fitting) > 0.5)
        return widths(*fitting, props);
    return ws;
}

QList<double> widths(double scaledTo, const JSONObject& props) { return scaledWidths(scaledTo, columnWidths(props)); }

QList<double> scaledWidths(double scaledTo, QList<double> ws)
{
    const double sum = total(ws);
    // Written as a negation so that a NaN sum also returns the widths unchanged.
    if (ws.isEmpty() || !(sum > 0) || !std::isfinite(scaledTo))
        return ws;
    double newSum = 0;
    for (double& w : ws) {
        w = std::max(minColumnWidth, rounded(scaledTo * w / sum));
        newSum += w;
    }
    // The last column takes the rounding remainder: three of 100 scaled to 400 become 133, 133 and
    // 134. The minimum goes before the sum, so three columns scaled to 150 stay at 72 each, 216 in
    // all.
    ws.last() = std::max(minColumnWidth, rounded(scaledTo) - newSum + ws.last());
    return ws;
}

QList<double> rowHeights(const JSONObject& props, const QList<double>& widths)
{
    if (std::optional<StandIn> standIn = StandIns::shared().find(props))
        return standIn->heights;
    // The widths are part of the key, since the same props wrap differently in a scaled frame.
    return TableMemo::shared().value<QList<double>>(
        QStringLiteral("rowHeights"), {JSONValue(props), TableMemo::key(widths), measurerGeneration()},
        [&] { return measuredRowHeights(props, widths); });
}

double measuredWidth(const QList<double>& columnWidths) { return std::ceil(total(columnWidths)); }

Size size(const JSONObject& props)
{
    if (std::optional<StandIn> standIn = StandIns::shared().find(props))
        return Size{measuredWidth(standIn->widths), std::ceil(total(standIn->heights))};
    return WholeTableValues<Size>::shared().value(props, QStringLiteral("size"), [&] {
        // Goes through columnWidths and rowHeights, so measuring the size also keeps fitted widths
        // and the row heights for later asks.
        const QList<double> ws = columnWidths(props);
        return Size{measuredWidth(ws), std::ceil(total(rowHeights(props, ws)))};
    });
}

qint64 cellCount(const JSONObject& props)
{
    const JSONValue* rows = props.find(u"cells");
    if (!rows || !rows->isArray())
        return 9; // the empty grid a table without cells gets
    return qint64(std::max<qsizetype>(rows->array().size(), 1)) * qint64(std::max<qsizetype>(columnCount(props), 1));
}

bool isMeasured(const JSONObject& props)
{
    return WholeTableValues<Size>::shared().find(props, QStringLiteral("size")).has_value();
}

// Scopes must end in the reverse order of their making and on the same thread, as each puts back
// the one it found.
DeferredMeasures::DeferredMeasures() : m_outer(deferredScope) { deferredScope = this; }
DeferredMeasures::~DeferredMeasures() { deferredScope = m_outer; }
DeferredMeasures* DeferredMeasures::current() { return deferredScope; }

bool DeferredMeasures::defers(const JSONObject& props)
{
    // The cheap count comes first, since isMeasured writes out the whole props. Exactly 10000
    // cells are still measured at once.
    if (cellCount(props) <= measuredAsideCells || isMeasured(props))
        return false;
    // Props asked for twice while unmeasured are listed twice.
    m_deferred.append(props);
    return true;
}

// Measures no cell texts: it uses only what is already kept for the props before the edit, and
// falls back to even columns and minimum rows.
StandIn estimated(const JSONObject& props, const std::optional<JSONObject>& before)
{
    const qsizetype columns = std::max<qsizetype>(columnCount(props), 1);
    std::optional<StandIn> old;
    double scale = 1;
    if (before) {
        old = StandIns::shared().find(*before);
        if (!old) {
            std::optional<QList<double>> widths = storedWidths(*before, columnCount(*before));
            if (!widths)
                widths = WholeTableValues<QList<double>>::shared().find(*before, QStringLiteral("columnWidths"));
            if (widths) {
                const auto heights = TableMemo::shared().find<QList<double>>(
                    QStringLiteral("rowHeights"), {JSONValue(*before), TableMemo::key(*widths), measurerGeneration()});
                // Widths without kept heights are still of use; the empty list makes each row
                // start from the minimum below.
                old = StandIn{*widths, heights.value_or(QList<double>())};
            }
        }
        const double ratio = line(props) / line(*before);
        // A line height going from 20 to 30 scales the old measures by 1.5. A ratio that is not
        // finite or not positive leaves them unscaled.
        if (std::isfinite(ratio) && ratio > 0)
            scale = ratio;
    }
    StandIn out;
    if (std::optional<QList<double>> stored = storedWidths(props, columns)) {
        out.widths = *stored;
    } else if (old && old->widths.size() == columns) {
        // Old widths are used only when the number of columns is unchanged, since after an added
        // or removed column they could not be matched by index.
        for (double w : old->widths)
            out.widths.append(std::clamp(std::round(w * scale), minColumnWidth, maxFittedColumnWidth));
    } else {
        // A point size of 14 gives 112 + 26 = 138 for each column.
        out.widths.fill(std::clamp(std::round(fontSize(props) * 8) + horizontalAllowance, minColumnWidth,
                                   maxFittedColumnWidth),
                        columns);
    }
    const double least = minRowHeight(props);
    const QList<std::optional<double>> stored = storedHeights(props);
    out.heights.reserve(stored.size());
    for (qsizetype r = 0; r < stored.size(); ++r) {
        // Rows are matched by index: an old 56 scaled by 1.5 gives 84, and rows past the old end
        // get the minimum.
        double h = old && r < old->heights.size() ? std::max(std::round(old->heights[r] * scale), least) : least;
        if (stored[r])
            h = std::max(h, std::max(*stored[r], 0.0));
        out.heights.append(h);
    }
    return out;
}

void putStandIn(const JSONObject& props, const StandIn& standIn) { StandIns::shared().put(props, standIn); }
void dropStandIn(const JSONObject& props) { StandIns::shared().drop(props); }

std::optional<Size> measureAside(const JSONObject& props, const std::atomic<bool>& stop)
{
    struct Scope {
        explicit Scope(const std::atomic<bool>* stop)
        {
            asideStop = stop;
            measuringAside = true;
            TableMemo::setWithholding(false);
        }
        ~Scope()
        {
            asideStop = nullptr;
            measuringAside = false;
            TableMemo::setWithholding(false);
        }
    } scope(&stop);
    const Size measured = size(props);
    // Read again because size returns a number even when its loops broke off, and that number may
    // cover only some of the rows.
    if (stop.load(std::memory_order_relaxed))
        return std::nullopt;
    return measured;
}

double rowHeight(double fitting, const JSONObject& props)
{
    const double least = line(props) + verticalAllowance;
    const double rows = std::max<double>(double(cells(props).size()), 1);
    const double even = rounded(fitting / rows);
    // A frame height of 300 over 4 rows gives 75; too low a frame gives the one-line minimum, and
    // the rows then exceed it.
    return std::isfinite(even) ? std::max(least, even) : least;
}

JSONObject sized(Size size, const JSONObject& props)
{
    const qsizetype columns = std::max<qsizetype>(cells(props).first().size(), 1);
    // Each column is rounded by itself, so the sum may differ from the frame: 500 over three
    // columns gives 167 each, 501 in all.
    const double each = rounded(size.width / double(columns));
    JSONArray widthList(columns, JSONValue(std::isfinite(each) ? std::max(minColumnWidth, each) : minColumnWidth));
    JSONObject result = props;
    result.insert(QStringLiteral("widths"), JSONValue(std::move(widthList)));
    result.insert(QStringLiteral("rowHeight"), JSONValue(rowHeight(size.height, props)));
    return result;
}

Rect rect(qint64 row, qint64 column, const JSONObject& props, std::optional<double> width)
{
    const QList<double> ws = columnWidths(props, width);
    // Measured at the scaled widths, so that the rows fit the text as it wraps in this frame.
    const QList<double> hs = rowHeights(props, ws);
    if (row < 0 || row >= hs.size() || column < 0 || column >= ws.size())
        return Rect();
    const double x = spanOf(ws, 0, column);
    const double y = spanOf(hs, 0, row);
    if (const std::optional<Merge> m = anchoredAt(merges(props), row, column))
        return Rect(x, y, spanOf(ws, column, m->columns), spanOf(hs, row, m->rows));
    // A cell hidden inside a block gets its own grid slot here; only the anchor answers with the
    // whole block.
    return Rect(x, y, ws[column], hs[row]);
}

std::optional<Cell> cell(Point at, const JSONObject& props, std::optional<double> width)
{
    const QList<double> ws = columnWidths(props, width);
    const std::optional<qsizetype> column = indexAt(ws, at.x);
    if (!column)
        return std::nullopt;
    const std::optional<qsizetype> row = indexAt(rowHeights(props, ws), at.y);
    if (!row)
        return std::nullopt;
    // The point may lie on any covered cell, so the block's anchor replaces the row and column
    // found.
    if (const std::optional<Merge> m = merge(*row, *column, props))
        return Cell{m->row, m->column};
    return Cell{*row, *column};
}

} // namespace TableMetrics

} // namespace wexly
