// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The column types offered under an entity row while its type is typed: the common types
// that begin with what was typed (all of them before anything is, or once one is typed
// whole), and a reminder that a trailing "?" allows an empty value. Pressing a chip puts its
// type into the row's draft, keeping the "?"; the chips never take the editor's focus.

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <optional>

class QHBoxLayout;

namespace wexly {

class BoardModel;
class Button;

class EntityTypeChips final : public QWidget {
    Q_OBJECT
public:
    struct Choice {
        QStringList types;
        QString current; // empty when none is
        friend bool operator==(const Choice&, const Choice&) = default;
    };
    // The chips for the typed type part, in list order.
    static Choice choose(const QString& typed);
    // What a chip puts into the row: its type, and "?" when the typed part ends with one.
    static QString typeFor(const QString& chip, const QString& typed);

    EntityTypeChips(BoardModel& board, const QUuid& id, QWidget* parent = nullptr);

    const QUuid& id() const { return m_id; }
    void setTyped(const QString& typed);
    QList<Button*> chips() const;

private:
    QPointer<BoardModel> m_board;
    QUuid m_id;
    QString m_typed;
    std::optional<Choice> m_choice;
    QHBoxLayout* m_row = nullptr;
    QList<QPointer<Button>> m_chips;
};

} // namespace wexly
