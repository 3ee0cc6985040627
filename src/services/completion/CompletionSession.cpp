// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/completion/CompletionSession.h"

#include "domain/completion/FuzzyMatch.h"

#include <algorithm>

namespace wexly {

namespace {

bool isAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Composed and decomposed spellings of a character must sort as equal, hence the normalization.
// ASCII text is already in that form and skips the work.
QString canonical(const QString& text)
{
    return isAscii(text) ? text : text.normalized(QString::NormalizationForm_C);
}

// Unicode scalar order: UTF-16 order with surrogates moved above the rest of the plane.
int scalarCompare(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y)
            continue;
        // Surrogates move up to F800–FFFF and the units from E000 move down to D800–F7FF. U+1F600
        // starts with D83D, which is below FF5E as a raw unit; here they become F83D and F75E, so
        // U+FF5E correctly sorts first.
        const auto fix = [](char16_t u) -> int {
            if (u >= 0xD800 && u <= 0xDFFF)
                return u + 0x2000;
            if (u >= 0xE000)
                return u - 0x800;
            return u;
        };
        return fix(x) < fix(y) ? -1 : 1;
    }
    // With a common start, the shorter text comes first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Holds a pointer into the list being ranked, so that list must stay unchanged until the results
// are copied out.
struct Scored {
    const Suggestion* item;
    int score;
    bool exact;
    qsizetype index;
    QString sortKey;
    QString label;
};

// The ranking order: exact matches, preselected items, higher score, source in enumerator order,
// sort key, label. hitKey and rankedByRuns encode the same order, so a change here must be made
// there too.
bool before(const Scored& a, const Scored& b)
{
    if (a.exact != b.exact)
        return a.exact;
    if (a.item->preselect != b.item->preselect)
        return a.item->preselect;
    if (a.score != b.score)
        return a.score > b.score;
    if (a.item->source != b.item->source)
        return int(a.item->source) < int(b.item->source);
    if (const int c = scalarCompare(a.sortKey, b.sortKey))
        return c < 0;
    if (const int c = scalarCompare(a.label, b.label))
        return c < 0;
    // The original position settles full ties. std::partial_sort is not stable, so without it
    // equal items could change places between keystrokes.
    return a.index < b.index;
}

char16_t lowerASCII(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

bool equalIgnoringASCIICase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (lowerASCII(a[i].unicode()) != lowerASCII(b[i].unicode()))
            return false;
    return true;
}

// The bit of a printable ASCII unit: letters without case, digits, the rest folded together.
quint64 unitBit(char16_t c)
{
    const char16_t lower = lowerASCII(c);
    if (lower >= u'a' && lower <= u'z')
        return quint64(1) << (lower - u'a');
    if (c >= u'0' && c <= u'9')
        return quint64(1) << (26 + c - u'0');
    // The remaining characters share bits 36 to 63, so space and `<` both get bit 36. A shared bit
    // can let a hopeless candidate through to scoring, but never rejects a matching one.
    return quint64(1) << (36 + (c - 0x20) % 28);
}

// What a matching filter text must hold: the bits of the query's printable ASCII units. A unit
// that is part of a longer character matches no printable ASCII text at all, so its bit is
// still needed there; other units ask nothing.
quint64 queryMask(QStringView query)
{
    // An empty query gives an empty mask, which rules out no item.
    quint64 mask = 0;
    for (const QChar c : query)
        if (c.unicode() >= 0x20 && c.unicode() <= 0x7E)
            mask |= unitBit(c.unicode());
    return mask;
}

// The low bits of a hit key hold the item's rank in its run; the mask takes it out again.
constexpr int rankBits = 30;
constexpr quint64 rankMask = (quint64(1) << rankBits) - 1;
// Bounds the earlier queries remembered per run, and the number of runs before the session falls
// back to ranking everything.
constexpr std::size_t maxLevels = 16;
constexpr std::size_t maxRuns = 32;

// Packs the order of `before` into one integer where smaller is better: bit 63 not exact, bit 62
// not preselected, bits 30 to 61 the inverted score, then the rank. Scores 50 and 40 become
// 1073741774 and 1073741784, so 50 sorts first.
quint64 hitKey(bool exact, bool preselect, int score, quint32 rank)
{
    // The bounds keep the inverted score between 0 and 2^31, which fits its 32 bits; a larger
    // value would spill into the flags above.
    const qint64 bounded = std::clamp<qint64>(score, -(qint64(1) << 30), qint64(1) << 30);
    const quint64 worse = quint64((qint64(1) << 30) - bounded);
    return (quint64(!exact) << 63) | (quint64(!preselect) << 62) | (worse << rankBits) | rank;
}

// The low three bits hold the source and the rest the delivery number, so items of one source from
// two deliveries have different tags.
quint64 tagOf(quint64 delivery, Suggestion::Source source)
{
    return (delivery << 3) | quint64(source);
}

Suggestion::Source sourceOf(quint64 tag)
{
    return Suggestion::Source(tag & 7);
}

} // namespace

CompletionSession::CompletionSession(qsizetype anchor, qsizetype cursor)
    : m_anchor(anchor), m_cursor(std::max(anchor, cursor))
{
}

// The pointer leads into m_visible and is good only until the next refresh replaces that list.
const Suggestion* CompletionSession::selected() const
{
    if (m_selection >= 0 && m_selection < m_visible.size())
        return &m_visible[m_selection];
    return nullptr;
}

void CompletionSession::update(qsizetype cursor, const QString& query)
{
    m_cursor = std::max(m_anchor, cursor);
    m_query = query;
    refresh();
}

// Keeps m_tags parallel to m_items, one tag per item, and m_counts in step. The tags are read
// before the items are moved away.
void CompletionSession::append(QList<Suggestion> items)
{
    const quint64 delivery = m_nextDelivery++;
    m_tags.reserve(m_tags.size() + std::size_t(items.size()));
    for (const Suggestion& s : items) {
        m_tags.push_back(tagOf(delivery, s.source));
        ++m_counts[std::size_t(s.source)];
    }
    m_items.append(std::move(items));
}

// Compacts the tags in place without changing their order, then removes the items by the same
// test, so both lists stay parallel. `drop` must therefore depend on the source alone.
template <class Drop>
void CompletionSession::removeItems(Drop drop)
{
    std::size_t kept = 0;
    for (const quint64 tag : m_tags) {
        if (drop(sourceOf(tag)))
            --m_counts[std::size_t(sourceOf(tag))];
        else
            m_tags[kept++] = tag;
    }
    if (kept == m_tags.size())
        return;
    m_tags.resize(kept);
    m_items.removeIf([&drop](const Suggestion& s) { return drop(s.source); });
}

// New items go to the end of the list, whatever place the old ones had. The incomplete flag
// belongs to the server's answer, so deliveries for other sources leave it alone.
void CompletionSession::replace(QList<Suggestion> items, Suggestion::Source from, bool isIncomplete)
{
    removeItems([from](Suggestion::Source source) { return source == from; });
    append(std::move(items));
    if (from == Suggestion::Source::server)
        m_isIncomplete = isIncomplete;
    rebuildRuns();
    refresh();
}

void CompletionSession::replaceLocal(QList<Suggestion> emmet, QList<Suggestion> snippets, QList<Suggestion> data,
                                     QList<Suggestion> words)
{
    // The same local items again, after the server's: nothing would change.
    const qsizetype servers = m_counts[std::size_t(Suggestion::Source::server)];
    const qsizetype locals = m_items.size() - servers;
    if (emmet.size() + snippets.size() + data.size() + words.size() == locals) {
        bool serversFirst = true;
        // The comparison below works by position and so needs the server items in front; a server
        // answer that arrived after the local items fails this test and takes the full path.
        for (qsizetype i = 0; i < servers && serversFirst; ++i)
            serversFirst = sourceOf(m_tags[std::size_t(i)]) == Suggestion::Source::server;
        // Runs on across the four lists, which must be compared in the order in which they are
        // appended below.
        qsizetype at = servers;
        const auto same = [&](const QList<Suggestion>& list) {
            for (const Suggestion& s : list)
                if (!(m_items[at++] == s))
                    return false;
            return true;
        };
        if (serversFirst && same(emmet) && same(snippets) && same(data) && same(words))
            return;
    }
    removeItems([](Suggestion::Source source) { return source != Suggestion::Source::server; });
    // Each list becomes a delivery of its own. Ranking waits until all four are in, so it happens
    // once.
    for (QList<Suggestion>* list : {&emmet, &snippets, &data, &words})
        append(std::move(*list));
    rebuildRuns();
    refresh();
}

// Groups neighbouring items with equal tags into runs. Runs that survive keep their sorted tables
// and remembered queries, so new words do not cost a fresh sort of the server's items.
void CompletionSession::rebuildRuns()
{
    std::vector<Run> old = std::move(m_runs);
    m_runs.clear();
    // Deliveries that mix their sources item by item are ranked afresh at each keystroke.
    std::size_t runs = 0;
    for (std::size_t i = 0; i < m_tags.size(); ++i)
        runs += i == 0 || m_tags[i] != m_tags[i - 1];
    // m_runs stays empty here, and refresh uses `filtered` instead.
    if (runs > maxRuns) {
        m_runsUsable = false;
        return;
    }
    for (std::size_t i = 0; i < m_tags.size();) {
        std::size_t end = i + 1;
        while (end < m_tags.size() && m_tags[end] == m_tags[i])
            ++end;
        // Items leave by source, so a delivery's items of one source all stay or all go: a
        // run that held all of them before holds the same items now.
        const auto kept = std::find_if(old.begin(), old.end(), [&](const Run& r) { return r.tag == m_tags[i]; });
        // The tag alone is not enough: a delivery with mixed sources can have several runs with
        // the same tag, so the size must agree and no second old run may carry it.
        const bool whole = kept != old.end() && kept->size == qsizetype(end - i)
                           && std::none_of(kept + 1, old.end(), [&](const Run& r) { return r.tag == m_tags[i]; });
        if (whole) {
            m_runs.push_back(std::move(*kept));
            old.erase(kept);
        } else {
            Run run;
            run.tag = m_tags[i];
            run.source = sourceOf(m_tags[i]);
            run.size = qsizetype(end - i);
            m_runs.push_back(std::move(run));
            // prepare reads m_items from `start`, so it has to be set first.
            m_runs.back().start = qsizetype(i);
            prepare(m_runs.back());
        }
        // A kept run may have moved because items before it left. Its tables use offsets within
        // the run, so only the start changes.
        m_runs.back().start = qsizetype(i);
        i = end;
    }
    // Ranks compare only within one run, and rankedByRuns separates runs by source. Two runs of
    // one source, or a run too long for the rank bits, would break that order, so the session then
    // uses `filtered`.
    std::array<int, 5> runsOf{};
    m_runsUsable = true;
    for (const Run& run : m_runs)
        if (++runsOf[std::size_t(run.source)] > 1 || run.size > qsizetype(rankMask))
            m_runsUsable = false;
}

// Does the work that does not depend on the query: masks for quick rejection and each item's place
// by sort key and label. Typing then needs no string comparison for order.
void CompletionSession::prepare(Run& run) const
{
    const std::size_t n = std::size_t(run.size);
    run.entries.resize(n);
    run.filters.resize(n);
    std::vector<QString> sortKeys(n);
    std::vector<QString> labels(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Suggestion& item = m_items[run.start + qsizetype(i)];
        Run::Entry& entry = run.entries[i];
        run.filters[i] = item.filterText;
        entry.preselect = item.preselect;
        entry.printable = FuzzyMatch::isPrintableASCII(item.filterText);
        if (entry.printable) {
            for (const QChar c : item.filterText)
                entry.mask |= unitBit(c.unicode());
        } else {
            // Text outside printable ASCII gets every bit, so the mask never rejects it and the
            // scorer decides.
            entry.mask = ~quint64(0);
        }
        sortKeys[i] = canonical(item.sortText.value_or(item.label));
        labels[i] = canonical(item.label);
    }
    run.offsetOfRank.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        run.offsetOfRank[i] = quint32(i);
    // Stability keeps items with equal keys in delivery order, as the index does in `before`.
    std::stable_sort(run.offsetOfRank.begin(), run.offsetOfRank.end(), [&](quint32 a, quint32 b) {
        if (const int c = scalarCompare(sortKeys[a], sortKeys[b]))
            return c < 0;
        return scalarCompare(labels[a], labels[b]) < 0;
    });
    // Turns the permutation round. Sort keys c, a, b give offsetOfRank 1, 2, 0, and so ranks 2, 0,
    // 1 for the items in their own order.
    for (std::size_t r = 0; r < n; ++r)
        run.entries[run.offsetOfRank[r]].rank = quint32(r);
}

// Finds the run's matches for the current query, using a stack of earlier queries that each extend
// the one below. After p, pr and pri, going back to pr drops pri and returns the stored pr; typing
// prx then scores only the matches of pr.
CompletionSession::Run::Level& CompletionSession::level(Run& run, const QString& lowered, bool ascii, quint64 mask)
{
    std::vector<Run::Level>& levels = run.levels;
    const Run::Level* parent = nullptr;
    if (ascii) {
        // Every match of a longer printable query also matches each of its starts.
        while (!levels.empty() && !m_query.startsWith(levels.back().query))
            levels.pop_back();
        if (!levels.empty() && levels.back().query == m_query)
            return levels.back();
        // The oldest level leaves before `parent` is taken, since erasing moves the others and
        // would make the pointer wrong.
        if (levels.size() >= maxLevels)
            levels.erase(levels.begin());
        if (!levels.empty())
            parent = &levels.back();
    }
    Run::Level fresh;
    fresh.query = m_query;
    const auto consider = [&](quint32 offset) {
        const Run::Entry& entry = run.entries[offset];
        // A character the query needs is absent from the filter text, so the costlier scoring is
        // skipped.
        if (mask & ~entry.mask)
            return;
        const QString& filter = run.filters[offset];
        bool exact = false;
        std::optional<int> points;
        if (ascii && entry.printable) {
            points = FuzzyMatch::scoreOfPrintableASCII(m_query, filter);
            exact = points && equalIgnoringASCIICase(filter, m_query);
        } else if (const std::optional<FuzzyMatch::Match> match = FuzzyMatch::score(m_query, filter)) {
            points = match->score;
            exact = filter.toLower() == lowered;
        }
        if (points)
            fresh.hits.push_back(hitKey(exact, entry.preselect, *points, entry.rank));
    };
    // The parent's hits may have been reordered by rankedByRuns but none were removed, so they are
    // a complete set of candidates.
    if (parent) {
        fresh.hits.reserve(parent->hits.size());
        for (const quint64 hit : parent->hits)
            consider(run.offsetOfRank[hit & rankMask]);
    } else {
        for (std::size_t offset = 0; offset < run.entries.size(); ++offset)
            consider(quint32(offset));
    }
    // The rule about longer queries is used only for printable ASCII, so other results go to the
    // scratch slot, which the next such query overwrites, and the stored levels stay as they are.
    if (!ascii) {
        run.scratch = std::move(fresh);
        return run.scratch;
    }
    levels.push_back(std::move(fresh));
    return levels.back();
}

QList<Suggestion> CompletionSession::rankedByRuns()
{
    const QString lowered = m_query.toLower();
    const bool ascii = FuzzyMatch::isPrintableASCII(m_query);
    const quint64 mask = queryMask(m_query);
    struct Top {
        quint64 head;
        int source;
        quint32 rank;
        const Run* run;
    };
    std::vector<Top> tops;
    for (Run& run : m_runs) {
        Run::Level& found = level(run, lowered, ascii, mask);
        // An item behind visibleLimit better ones in its own run cannot reach the final list, so
        // the rest need no sorting.
        const auto count = std::min<std::size_t>(found.hits.size(), visibleLimit);
        if (!found.ordered) {
            // Moves the best `count` keys to the front in no set order, so that the sort handles
            // just those. `ordered` remembers this for a return to the same query.
            if (count < found.hits.size())
                std::nth_element(found.hits.begin(), found.hits.begin() + std::ptrdiff_t(count), found.hits.end());
            std::sort(found.hits.begin(), found.hits.begin() + std::ptrdiff_t(count));
            found.ordered = true;
        }
        // The head is the key without its rank: exactness, preselection and score, which can be
        // compared across runs.
        for (std::size_t i = 0; i < count; ++i)
            tops.push_back({found.hits[i] >> rankBits, int(run.source), quint32(found.hits[i] & rankMask), &run});
    }
    // Each run's best are in order already; across runs the source comes before the fixed order.
    const auto count = std::min<std::size_t>(tops.size(), visibleLimit);
    // With a single run the keys are already in final order.
    if (m_runs.size() > 1)
        std::partial_sort(tops.begin(), tops.begin() + std::ptrdiff_t(count), tops.end(), [](const Top& a, const Top& b) {
            if (a.head != b.head)
                return a.head < b.head;
            if (a.source != b.source)
                return a.source < b.source;
            return a.rank < b.rank;
        });
    QList<Suggestion> result;
    result.reserve(qsizetype(count));
    // The way back from a key: rank to offset within the run, then the run's start to the index in
    // m_items.
    for (std::size_t i = 0; i < count; ++i)
        result.append(m_items[tops[i].run->start + qsizetype(tops[i].run->offsetOfRank[tops[i].rank])]);
    return result;
}

// Wraps at both ends: with 5 rows, row 5 gives 0 and row -1 gives 4. The second addition is needed
// because % keeps the sign of a negative row. An empty list is handled first, as % 0 is undefined.
void CompletionSession::select(qsizetype row)
{
    const qsizetype n = m_visible.size();
    if (n == 0) {
        m_selection = 0;
        return;
    }
    m_selection = ((row % n) + n) % n;
}

void CompletionSession::move(qsizetype delta)
{
    select(m_selection + delta);
}

// A suggestion's own range can move the start back but not forward, and the end is the current
// cursor, not the range's end. With anchor 10 and cursor 14, a range at 8 gives {8, 6} and one at
// 12 gives {10, 4}.
TextRange CompletionSession::replacementRange(const Suggestion& suggestion) const
{
    qsizetype start = m_anchor;
    if (suggestion.edit.range && suggestion.edit.range->location < start)
        start = suggestion.edit.range->location;
    return {start, std::max<qsizetype>(0, m_cursor - start)};
}

// Ranks the whole list from scratch with nothing kept between calls; refresh uses it when the runs
// cannot be used.
QList<Suggestion> CompletionSession::filtered(const QList<Suggestion>& items, const QString& query)
{
    const QString lowered = query.toLower();
    const bool ascii = FuzzyMatch::isPrintableASCII(query);
    QList<Scored> kept;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Suggestion& item = items[i];
        std::optional<int> points;
        if (ascii && FuzzyMatch::isPrintableASCII(item.filterText))
            points = FuzzyMatch::scoreOfPrintableASCII(query, item.filterText);
        else if (const std::optional<FuzzyMatch::Match> match = FuzzyMatch::score(query, item.filterText))
            points = match->score;
        if (!points)
            continue;
        const bool exact = item.filterText.toLower() == lowered;
        kept.append({&item, *points, exact, i, canonical(item.sortText.value_or(item.label)), canonical(item.label)});
    }
    const qsizetype count = std::min<qsizetype>(kept.size(), visibleLimit);
    std::partial_sort(kept.begin(), kept.begin() + count, kept.end(), before);
    QList<Suggestion> result;
    result.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        result.append(*kept[i].item);
    return result;
}

void CompletionSession::refresh()
{
    // The id is copied before m_visible is replaced, because the pointer from selected() leads
    // into the old list.
    std::optional<qint64> id;
    if (const Suggestion* current = selected())
        id = current->id;
    m_visible = m_runsUsable ? rankedByRuns() : filtered(m_items, m_query);
    // The first row is selected if nothing was selected before or the earlier choice no longer
    // matches; otherwise the selection follows its item to the new row.
    m_selection = 0;
    if (id) {
        for (qsizetype i = 0; i < m_visible.size(); ++i) {
            if (m_visible[i].id == *id) {
                m_selection = i;
                break;
            }
        }
    }
}

} // namespace wexly
