// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/table/TableRowMemo.h"

#include "domain/content/TextMeasurer.h"
#include "domain/table/TableStyles.h"
#include "domain/table/TableSupport.h"

#include <QtCore/QHash>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace wexly::TableMetrics {

// Named rather than anonymous: the measuring's state, declared in the header, holds these.
namespace rowmemo {

// The kept rows hold at most this many cells: two of the largest tables, so that the rows of
// the table in hand survive its edits. Past it, only the rows of the latest measuring stay.
constexpr qsizetype keptCellLimit = 2 * tablesupport::maxCells;
// Face contexts remembered at once; rows under a forgotten one simply age out.
constexpr qsizetype contextLimit = 16;

// What a row's measures depend on beside the table-wide props. The hash is taken once, when
// the key is made: a key is looked up in the kept rows, in the rows of its measuring and
// kept again, and its texts are the longest part of it.
struct RowKey {
    quint64 context = 0;
    bool first = false;
    QStringList texts;
    QList<CellStyle> styles;                   // empty when every cell has the default style
    QList<std::optional<QList<TextRun>>> runs; // empty when no cell has runs
    size_t hash = 0;

    void rehash()
    {
        size_t h = qHashMulti(0, context, first, texts);
        for (const CellStyle& style : styles)
            h = qHashMulti(h, style);
        for (const std::optional<QList<TextRun>>& cell : runs)
            h = cell ? qHashMulti(h, true, qHashRange(cell->cbegin(), cell->cend())) : qHashMulti(h, false);
        hash = h;
    }

    // Texts read from the same stored props share their characters: those compare at once.
    friend bool operator==(const RowKey& a, const RowKey& b)
    {
        if (a.hash != b.hash || a.context != b.context || a.first != b.first || a.texts.size() != b.texts.size())
            return false;
        for (qsizetype i = 0; i < a.texts.size(); ++i) {
            const QString& x = a.texts[i];
            const QString& y = b.texts[i];
            if (x.size() != y.size() || (x.constData() != y.constData() && x != y))
                return false;
        }
        return a.styles == b.styles && a.runs == b.runs;
    }
};

size_t qHash(const RowKey& key, size_t seed = 0) noexcept { return seed ^ key.hash; }

// A row's measures per cell: the width, and the heights at the two widths asked for last
// (newest first). NaN marks what was not measured.
struct Measured {
    explicit Measured(qsizetype cells) : widths(cells, qQNaN()), heights(4 * cells, qQNaN()) {}
    QList<double> widths;
    QList<double> heights; // per cell: width, height, width, height
};

struct Kept {
    std::shared_ptr<const Measured> measured;
    quint64 measuring = 0; // the latest measuring that used the row
};

struct Store {
    std::mutex lock;
    struct Context {
        JSONObject face;
        size_t faceHash = 0;
        double generation = 0;
        quint64 id = 0;
    };
    QList<Context> contexts; // most recent first
    quint64 lastContext = 0;
    quint64 lastMeasuring = 0;
    QHash<RowKey, Kept> rows;
    qsizetype cells = 0;

    static Store& shared()
    {
        // Never released: measuring may run on any thread until the process ends.
        static Store* store = new Store();
        return *store;
    }

    // `faceHash` is qHash(face, 0): most tables' faces differ, and comparing texts that
    // differ canonically costs two normalisations, so the hashes are compared first.
    quint64 context(const JSONObject& face, size_t faceHash, double generation)
    {
        for (qsizetype i = 0; i < contexts.size(); ++i) {
            if (contexts[i].generation == generation && contexts[i].faceHash == faceHash && contexts[i].face == face) {
                contexts.move(i, 0);
                return contexts.first().id;
            }
        }
        contexts.prepend({face, faceHash, generation, ++lastContext});
        if (contexts.size() > contextLimit)
            contexts.removeLast();
        return lastContext;
    }

    void keep(const RowKey& key, std::shared_ptr<const Measured> measured, quint64 measuring)
    {
        Kept& kept = rows[key];
        if (!kept.measured)
            cells += key.texts.size();
        kept = Kept{std::move(measured), measuring};
    }

    void prune(quint64 measuring)
    {
        if (cells <= keptCellLimit)
            return;
        for (auto it = rows.begin(); it != rows.end();) {
            if (it->measuring == measuring) {
                ++it;
                continue;
            }
            cells -= it.key().texts.size();
            it = rows.erase(it);
        }
    }
};

// The props the measures depend on table-wide: all but the per-cell grids, which are part of
// each row's key, and the stored sizes and fills, which measuring does not read.
JSONObject faceOf(const JSONObject& props)
{
    JSONObject face = props;
    for (QStringView key : {u"cells", u"cellStyles", u"runs", u"merges", u"fills", u"widths", u"heights", u"rowHeight"})
        face.remove(key);
    return face;
}

} // namespace rowmemo

JSONValue measurerGeneration()
{
    static std::mutex lock;
    static std::weak_ptr<const TextMeasurer> seen;
    static double generation = 0;
    const std::shared_ptr<const TextMeasurer> current = textMeasurer();
    std::lock_guard guard(lock);
    if (seen.expired() || seen.lock() != current) {
        seen = current;
        ++generation;
    }
    return JSONValue(generation);
}

struct RowMeasures::State {
    struct Row {
        std::shared_ptr<const rowmemo::Measured> kept;
        rowmemo::Measured* made = nullptr; // measured in this measuring
    };

    JSONObject props;
    QList<rowmemo::RowKey> keys;
    QList<Row> rows;
    QHash<rowmemo::RowKey, std::shared_ptr<rowmemo::Measured>> made;
    quint64 measuring = 0;

    // The row's own measures, made on the first value it measures; rows with equal keys
    // share them.
    rowmemo::Measured& madeFor(qsizetype row)
    {
        Row& r = rows[row];
        if (r.made)
            return *r.made;
        std::shared_ptr<rowmemo::Measured>& slot = made[keys[row]];
        if (!slot)
            slot = r.kept ? std::make_shared<rowmemo::Measured>(*r.kept)
                          : std::make_shared<rowmemo::Measured>(keys[row].texts.size());
        r.made = slot.get();
        return *slot;
    }

    // The measures made by another row of equal key in this measuring.
    const rowmemo::Measured* sibling(qsizetype row) const
    {
        if (made.isEmpty())
            return nullptr;
        const auto it = made.constFind(keys[row]);
        return it == made.cend() ? nullptr : it->get();
    }
};

void releaseKeptRows()
{
    rowmemo::Store& store = rowmemo::Store::shared();
    std::lock_guard guard(store.lock);
    store.rows = {};
    store.cells = 0;
}

RowMeasures::RowMeasures(const JSONObject& props) : d(std::make_unique<State>())
{
    d->props = props;
    const Rows grid = cells(props);
    const bool styled = props.contains(u"cellStyles");
    const bool rich = props.contains(u"runs");
    const StyleGrid styles = styled ? cellStyles(props) : StyleGrid();
    const RunGrid runGrid = rich ? runs(props) : RunGrid();
    const JSONObject face = rowmemo::faceOf(props);
    const size_t faceHash = qHash(face, 0);
    const double generation = measurerGeneration().number();

    rowmemo::Store& store = rowmemo::Store::shared();
    std::lock_guard guard(store.lock);
    const quint64 context = store.context(face, faceHash, generation);
    d->measuring = ++store.lastMeasuring;
    d->keys.reserve(grid.size());
    d->rows.resize(grid.size());
    for (qsizetype r = 0; r < grid.size(); ++r) {
        rowmemo::RowKey key{context, r == 0, grid[r], {}, {}};
        if (styled && std::any_of(styles[r].cbegin(), styles[r].cend(), [](const CellStyle& s) { return !s.isEmpty(); }))
            key.styles = styles[r];
        if (rich && std::any_of(runGrid[r].cbegin(), runGrid[r].cend(), [](const auto& cell) { return cell.has_value(); }))
            key.runs = runGrid[r];
        key.rehash();
        if (const auto it = store.rows.find(key); it != store.rows.end()) {
            it->measuring = d->measuring;
            d->rows[r].kept = it->measured;
        }
        d->keys.append(std::move(key));
    }
}

RowMeasures::~RowMeasures()
{
    if (d->made.isEmpty())
        return;
    rowmemo::Store& store = rowmemo::Store::shared();
    std::lock_guard guard(store.lock);
    for (auto it = d->made.cbegin(); it != d->made.cend(); ++it)
        store.keep(it.key(), it.value(), d->measuring);
    store.prune(d->measuring);
}

double RowMeasures::width(qsizetype row, qsizetype column)
{
    const State::Row& r = d->rows[row];
    const rowmemo::Measured* known = r.made ? r.made : r.kept.get();
    if (known && !std::isnan(known->widths[column]))
        return known->widths[column];
    if (const rowmemo::Measured* other = r.made ? nullptr : d->sibling(row); other && !std::isnan(other->widths[column]))
        return other->widths[column];
    const double measured = textWidth(row, column, d->props);
    d->madeFor(row).widths[column] = measured;
    return measured;
}

double RowMeasures::height(qsizetype row, qsizetype column, double width)
{
    const auto lookUp = [&](const rowmemo::Measured* m) -> std::optional<double> {
        if (!m)
            return std::nullopt;
        const double* pairs = m->heights.constData() + 4 * column;
        if (pairs[0] == width)
            return pairs[1];
        if (pairs[2] == width)
            return pairs[3];
        return std::nullopt;
    };
    const State::Row& r = d->rows[row];
    if (const std::optional<double> h = lookUp(r.made ? r.made : r.kept.get()))
        return *h;
    if (const std::optional<double> h = lookUp(r.made ? nullptr : d->sibling(row)))
        return *h;
    const double measured = textHeight(row, column, d->props, width);
    double* pairs = d->madeFor(row).heights.data() + 4 * column;
    pairs[2] = pairs[0];
    pairs[3] = pairs[1];
    pairs[0] = width;
    pairs[1] = measured;
    return measured;
}

} // namespace wexly::TableMetrics
