// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A window-modal sheet: it covers the whole window, dims what lies behind, takes every click
// and key meant for it, and hangs its content from the top edge, centred. Tab stays inside the
// content; Escape cancels. The content slides down and the dimming fades in as `presence` goes
// from 0 to 1.

#include <QtWidgets/QWidget>

#include <functional>

namespace wexly {

class SheetHost : public QWidget {
public:
    // How dark the dimming gets, as the opacity of black.
    static constexpr double dimming = 0.25;

    // Takes `content` as its child; `cancel` runs on Escape.
    SheetHost(QWidget* content, std::function<void()> cancel, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    double presence() const { return m_presence; }
    void setPresence(double presence);
    // The content's frame at full presence, in this widget.
    QRect contentFrame() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    bool focusNextPrevChild(bool next) override;

private:
    QList<QWidget*> focusChain() const;
    void placeContent();

    QWidget* m_content;
    std::function<void()> m_cancel;
    double m_presence = 1;
};

} // namespace wexly
