// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The host of a board's database cards: each card's own state (filter, scroll offsets, banner,
// pending delete), dropped with its node; the locks, computed once per board version; and the
// input the canvas hands over inside a card's content: presses open the one text editor, a
// menu or the delete confirmation, a handle drag moves a record between lanes, the wheel
// scrolls (Shift sideways). One per board model, owned by it.

#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "ui/structured/DatabaseCardLayout.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUuid>

#include <optional>

class QLineEdit;
class QWidget;

namespace wexly {

class BoardModel;
class DatabaseTextCell;
class DatabaseView;
struct PopUpItem;

class DatabaseCards final : public QObject {
    Q_OBJECT

public:
    // The board's host, made on first use.
    static DatabaseCards& of(BoardModel& board);
    // The board's host when one was made.
    static DatabaseCards* find(const BoardModel* board);

    explicit DatabaseCards(BoardModel& board);
    ~DatabaseCards() override;

    // A board read again from its file comes as a new model of the same board: the cards'
    // states and the open editor or search field move to its host, so that a draft being typed
    // meets the stale check against the new content instead of going with the old model.
    // A board shown in place of another saves the other's open cell into it first.
    static void carry(BoardModel& from, BoardModel& to);
    // Whether another model took this host's place: its cells commit nothing any more.
    bool retired() const { return m_retired; }

    // A card's state; the initial one for a card never touched.
    const DatabaseCardState& state(const QUuid& nodeID) const;
    DatabaseCardState& editState(const QUuid& nodeID);
    bool hasState(const QUuid& nodeID) const { return m_states.contains(nodeID); }
    // Whether the database is read-only in all its views.
    bool locked(const QUuid& databaseID) const;
    // The card's layout at its display frame.
    std::optional<DatabaseCardLayout> layout(const QUuid& nodeID) const;

    // Pointer input in board points; the canvas widget hosts editors and menus.
    void press(QWidget* canvas, Point board);
    void drag(Point board);
    void release(Point board);
    // Scrolls the card under the point by a delta in view points; whether a card took it.
    bool wheel(Point board, Point delta, bool sideways);
    // The record whose handle is being dragged, if any.
    const std::optional<QString>& draggedRecord() const { return m_draggedRecord; }
    // The open text editor, if any.
    DatabaseTextCell* editor() const;
    // What the control under a board point names itself: the view menu "データベースの操作",
    // a lane card's handle its drag; none elsewhere.
    std::optional<QString> helpAt(Point board) const;
    // The entries of the menu a press on one of a card's menu controls opens; none for others.
    QList<PopUpItem> menuItems(const QUuid& nodeID, const DatabaseCardLayout::Hit& hit);

signals:
    // A card's own state changed: its node needs painting again.
    void cardChanged(const QUuid& nodeID);

private:
    std::optional<QUuid> cardAt(Point board) const;
    void boardChanged();
    void openEditor(QWidget* canvas, const QUuid& nodeID, const DatabaseCardLayout::Hit& hit, const Rect& frame);
    // The commit and the stored value of the open editor, through this host.
    void bindEditor(DatabaseTextCell* editor);
    void openSearch(QWidget* canvas, const QUuid& nodeID, const DatabaseCardLayout& layout, const Rect& frame);
    void bindSearch(QLineEdit* field, const QUuid& nodeID);
    void closeEditors();
    void confirmDelete(QWidget* canvas, const QUuid& nodeID);
    void showMenu(QWidget* canvas, const QUuid& nodeID, const DatabaseCardLayout::Hit& hit);
    void refreshEditor();

    BoardModel& m_board;
    IdMap<DatabaseCardState> m_states;
    mutable IdMap<bool> m_locks;
    mutable std::optional<qint64> m_locksVersion;
    mutable qsizetype m_locksNodes = -1;
    QPointer<QObject> m_editor; // a DatabaseTextCell
    QPointer<QLineEdit> m_search;
    QUuid m_editorNode;
    DatabaseCardLayout::Hit::Kind m_editorKind = DatabaseCardLayout::Hit::Kind::none;
    QString m_editorRecord;
    QString m_editorField;
    QUuid m_searchNode;
    std::function<QString()> m_editorValue;
    std::optional<QUuid> m_dragNode;
    std::optional<QString> m_draggedRecord;
    bool m_retired = false;
};

} // namespace wexly
