// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The centre band's switch between the board and the editor surface.

#include "models/project/WindowState.h"
#include "ui/design/Transition.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

namespace wexly {

class WindowLayout;
class ProjectWindowParts;

class SurfaceToggle : public QWidget {
public:
    explicit SurfaceToggle(WindowLayout& layout, ProjectWindowParts& parts, QWidget* parent = nullptr);
    void refresh();
    QAbstractButton* segment(Surface surface) const;
    // The board segment's badge; 0 shows none.
    int boardBadge() const { return m_badge; }
    // Where the selection capsule stands now: it slides between the segments.
    QRectF selectionFrame() const;
    // Its fixed size: the band lays its row out from the hints.
    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    class Segment;
    WindowLayout& m_layout;
    ProjectWindowParts& m_parts;
    Segment* m_board;
    Segment* m_editor;
    int m_badge = 0;
    // 0 under the board segment, 1 under the editor segment.
    Transition m_selection{0, [this] { update(); }};
};

} // namespace wexly
