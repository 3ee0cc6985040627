// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The strip of controls along the top of the board surface, between the open panels: the
// location button, an empty stretch that moves the window, the board's controls, the help
// capsule, the surface toggle and the terminal capsule. Below 820 points it is compact.

#include "ui/project/ProjectWindowParts.h"

#include "ui/design/Transition.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

namespace wexly {

class HelpCapsule;
class PresentButton;
class ProjectModel;
class SurfaceToggle;
class TerminalCapsule;

class LocationButton : public QAbstractButton {
public:
    LocationButton(ProjectModel& model, ProjectWindowParts& parts, QWidget* parent = nullptr);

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
    ProjectModel& m_model;
    ProjectWindowParts& m_parts;
    bool m_showsProject = true;
    bool m_hovered = false;
    Transition m_hover{0, [this] { update(); }};
    int m_variant = 1;
    QWidget* m_dot = nullptr;
    bool m_dotWaiting = false;
};

class CenterBand : public QWidget {
public:
    CenterBand(ProjectModel& model, ProjectWindowParts& parts, QWidget* parent = nullptr);

    // Places the band in a window content `windowWidth` wide and lays out its row.
    void place(double windowWidth);
    void refresh();
    bool isCompact() const { return m_compact; }
    double available() const { return m_available; }
    LocationButton* locationButton() const { return m_location; }
    PresentButton* presentButton() const { return m_present; }
    SurfaceToggle* surfaceToggle() const { return m_toggle; }
    // The empty stretch that moves the window, in band coordinates.
    QRect dragArea() const { return m_dragArea; }

protected:
    void mousePressEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void layoutRow();
    ProjectModel& m_model;
    ProjectWindowParts& m_parts;
    LocationButton* m_location;
    QWidget* m_tour = nullptr;
    QWidget* m_comments = nullptr;
    PresentButton* m_present = nullptr;
    HelpCapsule* m_help;
    SurfaceToggle* m_toggle;
    TerminalCapsule* m_terminal;
    bool m_compact = false;
    double m_available = 0;
    double m_windowWidth = 0;
    QRect m_dragArea;
};

} // namespace wexly
