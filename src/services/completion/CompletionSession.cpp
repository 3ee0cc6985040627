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
        const auto fix = [](char16_t u) -> int {
            if (u >= 0xD800 && u <= 0xDFFF)
                return u + 0x2000;
            if (u >= 0xE000)
                return u - 0x800;
            return u;
        };
        return fix(x) < fix(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

struct Scored {
    const Suggestion* item;
    int score;
    bool exact;
    qsizetype index;
    QString sortKey;
    QString label;
};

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
    return a.index < b.index;
}

} // namespace

CompletionSession::CompletionSession(qsizetype anchor, qsizetype cursor)
    : m_anchor(anchor), m_cursor(std::max(anchor, cursor))
{
}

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

void CompletionSession::replace(QList<Suggestion> items, Suggestion::Source from, bool isIncomplete)
{
    m_items.removeIf([from](const Suggestion& s) { return s.source == from; });
    m_items.append(std::move(items));
    if (from == Suggestion::Source::server)
        m_isIncomplete = isIncomplete;
    refresh();
}

void CompletionSession::replaceLocal(QList<Suggestion> emmet, QList<Suggestion> snippets, QList<Suggestion> data,
                                     QList<Suggestion> words)
{
    m_items.removeIf([](const Suggestion& s) { return s.source != Suggestion::Source::server; });
    m_items.append(std::move(emmet));
    m_items.append(std::move(snippets));
    m_items.append(std::move(data));
    m_items.append(std::move(words));
    refresh();
}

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

TextRange CompletionSession::replacementRange(const Suggestion& suggestion) const
{
    qsizetype start = m_anchor;
    if (suggestion.edit.range && suggestion.edit.range->location < start)
        start = suggestion.edit.range->location;
    return {start, std::max<qsizetype>(0, m_cursor - start)};
}

QList<Suggestion> CompletionSession::filtered(const QList<Suggestion>& items, const QString& query)
{
    const QString lowered = query.toLower();
    QList<Scored> kept;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Suggestion& item = items[i];
        const std::optional<FuzzyMatch::Match> match = FuzzyMatch::score(query, item.filterText);
        if (!match)
            continue;
        const bool exact = item.filterText.toLower() == lowered;
        kept.append({&item, match->score, exact, i, canonical(item.sortText.value_or(item.label)), canonical(item.label)});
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
    std::optional<qint64> id;
    if (const Suggestion* current = selected())
        id = current->id;
    m_visible = filtered(m_items, m_query);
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
