// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pins that keep open decisions visible at any zoom: one per group of waiting asks too small
// on screen to read (pressing it moves the camera onto them), and one per question shown in
// comment style (a click selects it and opens or closes it). The layer paints them all; only
// the pin under the pointer is a widget, for its hover name, hover look and context menu, since
// hundreds of child widgets made every pan of a zoomed-out board slow.

#include "domain/core/IdHash.h"
#include "ui/asks/AskPins.h"
#include "ui/canvas/CanvasLayer.h"
#include "ui/canvas/FrameStateWatch.h"

#include <QtCore/QHash>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractButton>

#include <memory>
#include <optional>

class QMouseEvent;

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
    QString hoverText() const { return hoverText(m_group.ids.size(), m_action); }
    QSize sizeHint() const override { return size(m_group.ids.size()); }

    // A lone action's pin shows the action's symbol; every other group the question's.
    static bool isAction(const BoardModel& board, const AskPins::Group& group);
    static QString hoverText(qsizetype count, bool action);
    static QSize size(qsizetype count);
    // Paints a group's pin into `rect`, in the look of `look`'s appearance.
    static void paint(QPainter& painter, const QRectF& rect, qsizetype count, bool action, const QWidget* look);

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

    static void paint(QPainter& painter, const QRectF& rect, bool waiting, bool hovered, bool selected,
                      const QWidget* look);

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

// One pin as the layer paints it, in canvas coordinates.
struct AskPinSpot {
    QRect rect;
    // A group pin's asks, newest first; empty for a comment-style question's pin.
    AskPins::Group group;
    bool action = false;
    // A comment-style question's pin: its question and whether it still waits.
    QUuid id;
    bool waiting = true;
    bool isGroup() const { return !group.ids.isEmpty(); }
};

class AskPinsLayer final : public CanvasLayer {
public:
    explicit AskPinsLayer(const CanvasContext& context);
    ~AskPinsLayer() override;
    void paint(QPainter& painter) override;
    void sync() override;

    // The pins painted now, bottom to top: the comment-style questions' pins, then the groups'.
    const QList<AskPinSpot>& spots() const { return m_spots; }
    QList<AskPinSpot> groupSpots() const;
    QList<AskPinSpot> commentSpots() const;
    // The widget standing over the pin under the pointer, if any.
    QWidget* hoverPin() const { return m_hover.data(); }
    // The widget standing over the ask view's control under the pointer, for its hover name.
    QWidget* partHover() const { return m_partHover.data(); }
    // The open comment-style question's popover, if any.
    AskPopover* popover() const;
    // For scripts: the first painted pin of a kind ("askGroupPin", "askCommentPin") on screen
    // and the text it shows (a group's count).
    std::optional<QPair<QRect, QString>> placeOnScreen(const QString& name) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncPopover();
    // The topmost pin at a canvas point.
    const AskPinSpot* spotAt(QPointF at) const;
    // Puts the hover widget over the pin at the pointer, or removes it.
    void hoverAt(std::optional<QPointF> at);
    void hoverPartAt(std::optional<QPointF> at);
    // A press somewhere in the window while the popover is open.
    void pressedWhileOpen(QObject* receiver, const QMouseEvent& event);
    // What a click on a pin does.
    void press(const AskPinSpot& spot);

    QList<AskPinSpot> m_spots;
    // The waiting asks' frames, read again after the board or one of their states changed.
    QList<AskPins::Placed> m_placed;
    bool m_placedStale = true;
    // A board change voids the asks' frames only when it touched an ask: the model's kind
    // index, which lists them, is then made again.
    bool m_placedBoardChanged = false;
    quint64 m_placedKinds = 0;
    // Their states' moves and previews mark them stale.
    FrameStateWatch m_placedWatch;
    // The last grouping and what it was made from.
    QList<AskPins::Candidate> m_candidates;
    QList<AskPins::Group> m_groups;
    // The pins' looks drawn once: by count (-1 for a comment-style pin), action or waiting, selection.
    struct SpriteKey {
        qsizetype count;
        bool flag;
        bool selected;
        friend bool operator==(const SpriteKey&, const SpriteKey&) = default;
        friend size_t qHash(const SpriteKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.count, key.flag, key.selected);
        }
    };
    QHash<SpriteKey, QImage> m_sprites;
    bool m_spritesDark = false;
    double m_spritesRatio = 0;
    QPointer<QWidget> m_hover;
    // The pin the hover widget stands for: its group's anchor or its question.
    QUuid m_hoverKey;
    QPointer<AskPopover> m_popover;
    QPointer<QWidget> m_partHover;
    std::optional<QPointF> m_pointer; // where the pointer last moved over the canvas
};

} // namespace wexly
