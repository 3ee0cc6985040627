// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The frame of every floating bar over the canvas: one row of controls, centred, 2 points
// apart and padded 4 points, on the glass panel's fill. It takes every press, drag and
// release on its rectangle, so none reaches the canvas beneath and starts a gesture there.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QHBoxLayout;

namespace wexly {

class ChromeBar : public QWidget {
    Q_OBJECT
public:
    explicit ChromeBar(double radius, QWidget* parent = nullptr);

    QHBoxLayout* row() const { return m_row; }
    double radius() const { return m_radius; }
    // Empties the row, deleting its controls.
    void clear();

signals:
    // The bar's width changed (after a layout).
    void widthChanged(int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

    void focusInEvent(QFocusEvent* event) override;

private:
    double m_radius;
    QPointer<QWidget> m_focusBefore; // the last widget outside the bar that had the keyboard
    QHBoxLayout* m_row;
};

// The thin divider between groups of a bar: 1 × `height` points in the line colour with
// `space` points each side.
QWidget* barDivider(double height = 18, double space = 3);

} // namespace wexly
