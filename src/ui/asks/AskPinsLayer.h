// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pins that keep open decisions visible at any zoom: one per group of waiting asks too small
// on screen to read (pressing it moves the camera onto them), and one per question shown in
// comment style (a click selects it and opens or closes it).

#include "domain/core/IdHash.h"
#include "ui/asks/AskPins.h"
#include "ui/canvas/CanvasLayer.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>

namespace wexly {

class AskPopover;

class AskGroupPin final : public QAbstractButton {
    Q_OBJECT
public:
    AskGroupPin(BoardModel& board, QWidget* parent);
    void setGroup(const AskPins::Group& group);
    const AskPins::Group& group() const { return m_group; }
    bool isAction() const { return m_action; }
    // The hover name for the group now.
    QString hoverText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BoardModel& m_board;
    AskPins::Group m_group;
    bool m_action = false;
};

class AskCommentPin final : public QAbstractButton {
    Q_OBJECT
public:
    AskCommentPin(BoardModel& board, const QUuid& id, QWidget* parent);
    void refresh();
    const QUuid& id() const { return m_id; }
    bool waiting() const { return m_waiting; }
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    BoardModel& m_board;
    QUuid m_id;
    bool m_waiting = true;
    bool m_hovered = false;
};

class AskPinsLayer final : public CanvasLayer {
public:
    explicit AskPinsLayer(const CanvasContext& context);
    ~AskPinsLayer() override;
    void paint(QPainter&) override {}
    void sync() override;

    QList<AskGroupPin*> groupPins() const;
    QList<AskCommentPin*> commentPins() const;
    // The open comment-style question's popover, if any.
    AskPopover* popover() const;

private:
    void syncPopover();

    IdMap<QPointer<AskGroupPin>> m_groups;
    IdMap<QPointer<AskCommentPin>> m_comments;
    QPointer<AskPopover> m_popover;
};

} // namespace wexly
