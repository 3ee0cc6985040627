// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The strip of controls along the top of the board surface, between the open panels: the
// location button, an empty stretch that moves the window, the board's controls, the help
// capsule, the surface toggle and the terminal capsule. Below 820 points it is compact.

#include <QtCore/QRect>
#include <QtWidgets/QWidget>

namespace wexly {

class HelpCapsule;
class LocationButton;
class PresentButton;
class ProjectModel;
class ProjectWindowParts;
class SurfaceToggle;
class TerminalCapsule;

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
    bool event(QEvent* event) override;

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
