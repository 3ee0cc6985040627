// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What lies over the project window's working area during a show: at the bottom centre the
// notes overlay (while switched on) above the controls (while the presenter window is
// closed). Only those two take the pointer; everywhere else it reaches the canvas. Both fade
// in with the show and out as it ends.

#include "ui/present/PresentationControls.h"
#include "ui/present/PresentationNotesOverlay.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace wexly {

class Presentation;
class ProjectModel;

class PresentationColumn final : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 12;
    static constexpr int bottomPadding = 28;

    PresentationColumn(ProjectModel& model, QWidget* parent = nullptr);

    PresentationControls* controls() const { return m_controls; }
    PresentationNotesOverlay* notes() const { return m_notes; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Over the pill while it fades out: what the mask underneath would do.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void sync();
    void place();
    void leave();

    ProjectModel& m_model;
    Presentation& m_presentation;
    QPointer<PresentationControls> m_controls;
    QPointer<PresentationNotesOverlay> m_notes;
    bool m_starting = true;
};

} // namespace wexly
