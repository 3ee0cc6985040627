// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the question and action views of one board keep between drawings: each view's draft,
// ticked options and notice, the presses that reach their controls on the canvas, and the
// text fields open over them. Made on first use as a child of its board model.

#include "domain/core/IdHash.h"
#include "ui/asks/AskViews.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>

#include <memory>

namespace wexly {

class Timer;

// A one-line field over an ask view: it takes every key it handles before the menus do.
class AskTextField final : public QLineEdit {
    Q_OBJECT
public:
    explicit AskTextField(QWidget* parent);
    // Return in the field.
    std::function<void()> onReturn;
    // The keyboard left the field.
    std::function<void()> onLeave;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class AskViewHost final : public QObject {
    Q_OBJECT
public:
    // How long a notice after a take-back stays.
    static constexpr int noticeMs = 5000;

    static AskViewHost& of(BoardModel& board);
    static AskViewHost* find(const BoardModel* board);

    explicit AskViewHost(BoardModel& board);
    ~AskViewHost() override;

    const AskViewState& state(const QUuid& id) const;
    AskViewState& editState(const QUuid& id);
    // The view of an ask as drawn now: the node's frame size unless given.
    AskViewLayout layout(const QUuid& id, bool inPopover = false, std::optional<Size> size = std::nullopt) const;
    // The press of a view's control, with this host's notices and fields.
    AskPress press(const QUuid& id);

    // The control of an ask view on the canvas at a board point, its rectangle in board points.
    struct PartAt {
        QUuid id;
        AskPart part;
    };
    std::optional<PartAt> partAt(Point board);
    // A press on the canvas at a board point: whether an ask's control took it.
    bool press(QWidget* canvas, Point board);
    // A key for a waiting question's view: Up and Down move between its options, Space presses
    // the option the keyboard is on (ticks it, or answers with it), Return sends the ticked
    // options or answers with that option, Tab opens the free-text field, Escape leaves the
    // options. Whether the view took the key; Escape is never taken, so that its owner leaves too.
    // `openField` opens the field where the view is shown: the canvas unless given.
    bool key(const QUuid& id, int key, bool inPopover = false, const std::function<void()>& openField = {});
    // Shows a notice for five seconds; a newer one keeps its own five.
    void showNotice(const QUuid& id, const QString& text);

    // The canvas the fields open on.
    void setCanvas(QWidget* canvas) { m_canvas = canvas; }
    // The field open over a view on the canvas, if any.
    AskTextField* field() const { return m_field; }
    // Places the open field over its view again (the viewport moved).
    void placeField();

signals:
    // A view's own state changed: its node needs drawing again.
    void viewChanged(const QUuid& id);

private:
    void stateChanged(const QUuid& id);
    void watch();
    void openField(const QUuid& id, bool question);
    void closeField();
    void editingChanged(const QUuid& id);

    BoardModel& m_board;
    IdMap<AskViewState> m_states;
    QList<std::shared_ptr<Timer>> m_timers;
    IdMap<quint64> m_noticeSerials;
    quint64 m_noticeSerial = 0;
    QPointer<QWidget> m_canvas;
    QPointer<AskTextField> m_field;
    QUuid m_fieldID;
    bool m_fieldQuestion = false;
    QList<QMetaObject::Connection> m_watched;
};

} // namespace wexly
