// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The state of one open completion popup: where the typed word starts, what is typed, every
// candidate of every source, and the ranked, capped list shown with its selection.
#include "services/completion/Suggestion.h"

#include <QtCore/QList>

#include <array>
#include <vector>

namespace wexly {

class CompletionSession {
public:
    static constexpr qsizetype visibleLimit = 300;

    CompletionSession(qsizetype anchor, qsizetype cursor);

    qsizetype anchor() const { return m_anchor; }
    qsizetype cursor() const { return m_cursor; }
    const QList<Suggestion>& items() const { return m_items; }
    bool isIncomplete() const { return m_isIncomplete; }
    const QList<Suggestion>& visible() const { return m_visible; }
    qsizetype selection() const { return m_selection; }
    const QString& query() const { return m_query; }
    const Suggestion* selected() const;
    // Whether any item came from the source.
    bool holds(Suggestion::Source source) const { return m_counts[std::size_t(source)] > 0; }

    void update(qsizetype cursor, const QString& query);
    void replace(QList<Suggestion> items, Suggestion::Source from, bool isIncomplete);
    void replaceLocal(QList<Suggestion> emmet, QList<Suggestion> snippets, QList<Suggestion> data, QList<Suggestion> words);
    void select(qsizetype row);
    void move(qsizetype delta);
    TextRange replacementRange(const Suggestion& suggestion) const;

    static QList<Suggestion> filtered(const QList<Suggestion>& items, const QString& query);

private:
    // The items one call delivered for one source, with what ranking them again needs: a
    // letter mask per item to pass over those that cannot match, their fixed order by sort
    // text and label, and the matches of the recent queries that each extend the one before,
    // so a longer query scores only the previous one's matches and a shorter one is looked up.
    struct Run {
        struct Level {
            QString query;
            // Ascending is best first: the flags, the score and the fixed order packed.
            std::vector<quint64> hits;
            bool ordered = false;
        };
        struct Entry {
            // A bit per letter, digit or other printable character the filter text holds;
            // every bit for a text that is not printable ASCII.
            quint64 mask = 0;
            quint32 rank = 0;
            bool printable = false;
            bool preselect = false;
        };
        quint64 tag = 0;
        Suggestion::Source source = Suggestion::Source::server;
        qsizetype start = 0;
        qsizetype size = 0;
        std::vector<Entry> entries;
        std::vector<QString> filters;
        std::vector<quint32> offsetOfRank;
        std::vector<Level> levels;
        Level scratch;
    };

    void refresh();
    void append(QList<Suggestion> items);
    template <class Drop>
    void removeItems(Drop drop);
    void rebuildRuns();
    void prepare(Run& run) const;
    Run::Level& level(Run& run, const QString& lowered, bool ascii, quint64 mask);
    QList<Suggestion> rankedByRuns();

    qsizetype m_anchor = 0;
    qsizetype m_cursor = 0;
    QList<Suggestion> m_items;
    bool m_isIncomplete = false;
    QList<Suggestion> m_visible;
    qsizetype m_selection = 0;
    QString m_query;
    // Per item, the call that delivered it and its source; the runs are usable when no source
    // has two.
    std::vector<quint64> m_tags;
    quint64 m_nextDelivery = 1;
    std::vector<Run> m_runs;
    bool m_runsUsable = true;
    std::array<qsizetype, 5> m_counts{};
};

} // namespace wexly
