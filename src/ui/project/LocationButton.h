// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The centre band's button naming the open board (and its project), with the working dot
// when an agent is busy; a click opens the command palette.

#include "ui/design/Transition.h"

#include <QtWidgets/QAbstractButton>

namespace wexly {

class ProjectBoards;
class ProjectWindowParts;
class WindowLayout;
struct Project;

class LocationButton : public QAbstractButton {
public:
    LocationButton(const Project& project, ProjectBoards& boards, WindowLayout& layout, ProjectWindowParts& parts,
                   QWidget* parent = nullptr);

    void setShowsProject(bool showsProject);
    void refresh();
    // The width of a label variant at its ideal size, padding included.
    double variantWidth(bool project, bool hint) const;
    // Picks the first variant that fits `width` and takes at most that width.
    void fit(double width);
    // 1: project and hint, 2: hint, 3: the board name alone (it may truncate).
    int variant() const { return m_variant; }
    bool showsProject() const { return m_showsProject; }
    QWidget* workingDot() const { return m_dot; }
    // The board name as drawn now, elided when it does not fit.
    QString shownBoardName() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QString boardName() const;
    QString projectName() const;
    double dotWidth() const;
    const Project& m_project;
    ProjectBoards& m_boards;
    WindowLayout& m_layout;
    ProjectWindowParts& m_parts;
    bool m_showsProject = true;
    bool m_hovered = false;
    Transition m_hover{0, [this] { update(); }};
    int m_variant = 1;
    QWidget* m_dot = nullptr;
    bool m_dotWaiting = false;
};

} // namespace wexly
