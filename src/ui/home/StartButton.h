// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One of the two large buttons of the welcome screen: a symbol and a title on a rounded
// fill, accent-filled when primary. Hovering eases the fill over 0.12 s.

#include "ui/design/Transition.h"

#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>

namespace wexly {

class StartButton final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int buttonHeight = 44;

    // `title` is a text key.
    StartButton(const QString& symbol, const QString& title, bool primary, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    bool isPrimary() const { return m_primary; }
    bool isHovered() const { return m_hovered; }
    // The fill as drawn now, hover included.
    QColor fill() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    bool event(QEvent* event) override;

private:
    void setHovered(bool hovered);

    QString m_symbol;
    bool m_primary;
    bool m_hovered = false;
    Transition m_hover;
};

} // namespace wexly
