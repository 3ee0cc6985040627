// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/board/NodeList.h"
#include "domain/core/IdHash.h"
#include "domain/core/IdTable.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QUuid>

#include <optional>
#include <type_traits>

namespace wexly::edit {

// The list type that holds elements of a kind on a board.
template <typename T>
struct JournalList {
    using type = QList<T>;
};
template <>
struct JournalList<BoardNode> {
    using type = NodeList;
};

// Changes of one list, recorded so that a refused batch can be taken back in place. The
// board is edited directly instead of on a full copy, so a batch costs what it touches.
template <typename T>
class Journal {
public:
    using List = typename JournalList<T>::type;

    explicit Journal(List& list) : m_list(list) {}

    const List& list() const { return m_list; }

    // The element at a position, to be changed in place.
    T& edit(qsizetype i)
    {
        // A position already recorded since the last removal rolls back to that record, so
        // a second copy would only cost time and memory.
        if (m_recorded.contains(i))
            return m_list[i];
        const T& old = m_list.at(i);
        m_steps.append({Step::replaced, i, old});
        remember(old.id);
        m_recorded.insert(i);
        return m_list[i];
    }
    void append(T value)
    {
        if (!m_originals.contains(value.id))
            m_originals.insert(value.id, absent);
        m_steps.append({Step::appended, m_list.size(), {}});
        m_list.append(std::move(value));
    }
    void removeAt(qsizetype i)
    {
        const T& old = m_list.at(i);
        m_steps.append({Step::removed, i, old});
        remember(old.id);
        m_list.removeAt(i);
        m_recorded.clear(); // later positions have shifted
    }

    // Removes the elements at the positions (ascending, each once) as removals from the last
    // down would, in one pass over the list.
    void removeAll(const QList<qsizetype>& ascending)
    {
        for (qsizetype k = ascending.size() - 1; k >= 0; --k) {
            const T& old = m_list.at(ascending[k]);
            m_steps.append({Step::removed, ascending[k], old});
            remember(old.id);
        }
        if constexpr (std::is_same_v<List, NodeList>) {
            m_list.removePositions(ascending);
        } else if (!ascending.isEmpty()) {
            List rest;
            rest.reserve(m_list.size() - ascending.size());
            qsizetype next = 0;
            for (qsizetype i = 0; i < m_list.size(); ++i) {
                if (next < ascending.size() && ascending[next] == i)
                    ++next;
                else
                    rest.append(m_list.at(i));
            }
            m_list = std::move(rest);
        }
        m_recorded.clear(); // later positions have shifted
    }

    void rollback()
    {
        for (qsizetype s = m_steps.size() - 1; s >= 0; --s) {
            Step& step = m_steps[s];
            switch (step.kind) {
            case Step::replaced:
                m_list[step.position] = std::move(step.value);
                break;
            case Step::appended:
                m_list.removeLast();
                break;
            case Step::removed:
                m_list.insert(step.position, std::move(step.value));
                break;
            }
        }
        m_steps.clear();
        m_originals.clear();
        m_recorded.clear();
    }

    // The value an id had before the batch, given its value now (null when absent now).
    std::optional<T> before(const QUuid& id, const T* now) const
    {
        const T* value = beforeValue(id, now);
        return value ? std::optional<T>(*value) : std::nullopt;
    }
    // The same without a copy: null when absent before; valid until the journal changes.
    const T* beforeValue(const QUuid& id, const T* now) const
    {
        if (const auto it = m_originals.constFind(id); it != m_originals.cend())
            return *it == absent ? nullptr : &m_steps.at(*it).value;
        return now;
    }
    bool changed(const QUuid& id) const { return m_originals.contains(id); }

private:
    struct Step {
        enum Kind { replaced, appended, removed } kind;
        qsizetype position;
        T value;
    };

    // The last step holds the value an id had, when it is the id's first change.
    void remember(const QUuid& id)
    {
        if (!m_originals.contains(id))
            m_originals.insert(id, m_steps.size() - 1);
    }

    static constexpr qsizetype absent = -1;

    List& m_list;
    QList<Step> m_steps;
    // The first change of an id wins: the step that holds its value before the batch, or
    // `absent` when the batch added it. Steps keep their values until a rollback.
    IdTable<qsizetype> m_originals;
    QSet<qsizetype> m_recorded;          // positions with a replaced step since the last removal
};

template <typename List>
std::optional<qsizetype> firstPosition(const List& list, const QUuid& id)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].id == id)
            return i;
    }
    return std::nullopt;
}

} // namespace wexly::edit
