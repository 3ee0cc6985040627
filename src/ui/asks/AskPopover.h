// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The popover of a question shown in comment style: a header with its menu and close button
// over the question's view, opened to the right of the pin.

#include "ui/asks/AskViews.h"

#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtWidgets/QFrame>

class QScrollArea;

namespace wexly {

class AskTextField;
class BoardModel;
class HoverName;

// One ask's view as a widget at its own size: it draws the parts and runs their presses.
class AskViewWidget final : public QWidget {
    Q_OBJECT
public:
    AskViewWidget(BoardModel& board, const QUuid& id, bool inPopover, QWidget* parent);
    const QUuid& id() const { return m_id; }
    AskViewLayout currentLayout() const;
    // Presses the part at a point of the widget; whether one took it.
    bool pressAt(QPointF point);
    AskTextField* field() const { return m_field; }
    void refresh();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    AskPress press();
    void placeField();

    BoardModel& m_board;
    QUuid m_id;
    bool m_inPopover;
    QPointer<AskTextField> m_field;
    HoverName* m_hover = nullptr;
};

class AskPopover final : public QFrame {
    Q_OBJECT
public:
    static constexpr int popoverWidth = 360;
    static constexpr int viewWidth = 336;
    static constexpr int maxScrollHeight = 440;

    AskPopover(BoardModel& board, const QUuid& id, QWidget* parent);
    const QUuid& id() const { return m_id; }
    AskViewWidget* view() const { return m_view; }
    // The "ellipsis" menu's entries as they stand now.
    QList<std::pair<QString, bool>> menuEntries() const;
    void refresh();
    // Opens to the right of a pin's rectangle, inside the parent.
    void placeBeside(const QRect& pin);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Escape closes it and gives the keyboard back to the canvas.
    void keyPressEvent(QKeyEvent* event) override;

private:
    BoardModel& m_board;
    QUuid m_id;
    QScrollArea* m_scroll = nullptr;
    AskViewWidget* m_view = nullptr;
};

} // namespace wexly
