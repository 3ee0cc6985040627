// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The state of one open completion popup: where the typed word starts, what is typed, every
// candidate of every source, and the ranked, capped list shown with its selection.
#include "services/completion/Suggestion.h"

#include <QtCore/QList>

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

    void update(qsizetype cursor, const QString& query);
    void replace(QList<Suggestion> items, Suggestion::Source from, bool isIncomplete);
    void replaceLocal(QList<Suggestion> emmet, QList<Suggestion> snippets, QList<Suggestion> data, QList<Suggestion> words);
    void select(qsizetype row);
    void move(qsizetype delta);
    TextRange replacementRange(const Suggestion& suggestion) const;

    static QList<Suggestion> filtered(const QList<Suggestion>& items, const QString& query);

private:
    void refresh();

    qsizetype m_anchor = 0;
    qsizetype m_cursor = 0;
    QList<Suggestion> m_items;
    bool m_isIncomplete = false;
    QList<Suggestion> m_visible;
    qsizetype m_selection = 0;
    QString m_query;
};

} // namespace wexly
