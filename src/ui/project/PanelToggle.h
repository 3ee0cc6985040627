// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The panel toggles near the top corners of the project window.

#include "models/project/WindowState.h"
#include "ui/project/SymbolButton.h"

namespace wexly {

class WindowLayout;
class ProjectWindowParts;

class PanelToggle : public SymbolButton {
public:
    enum class Mark { none, badge, stateDot, updateDot };
    PanelToggle(PanelSide side, WindowLayout& layout, ProjectWindowParts& parts, QWidget* parent = nullptr);

    void refresh();
    PanelSide side() const { return m_side; }
    bool isOpen() const;
    bool isPeek() const;
    bool showsUpdate() const;
    QString help() const;
    Mark mark() const;
    // Whether the toggle stands on its own glass chip (its panel closed and not peeking).
    bool showsChip() const { return !isOpen() && !isPeek(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void paintOver(QPainter& painter) override;

private:
    PanelSide m_side;
    WindowLayout& m_layout;
    ProjectWindowParts& m_parts;
};

} // namespace wexly
