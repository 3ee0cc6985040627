// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The centre band's button that starts a slide show of the open board, or offers its decks.

#include <QtWidgets/QAbstractButton>

class QMenu;

namespace wexly {

class ProjectBoards;
class ProjectWindowParts;
class WindowLayout;

class PresentButton : public QAbstractButton {
public:
    PresentButton(ProjectBoards& boards, WindowLayout& layout, ProjectWindowParts& parts, QWidget* parent = nullptr);
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    void refresh();
    // The decks of the open board that hold slides.
    int deckCount() const { return m_deckCount; }
    // The menu for the current board, built afresh.
    QMenu* buildMenu(QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void clicked();
    ProjectBoards& m_boards;
    WindowLayout& m_layout;
    ProjectWindowParts& m_parts;
    bool m_compact = false;
    int m_deckCount = 0;
};

} // namespace wexly
