// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The controls of the chrome that other parts of the application build: each is made
// through one factory here, which answers no widget until its feature lands, and the chrome
// leaves out what it is not given.

#include "ui/design/Popover.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>

class QWidget;

namespace wexly {

class BoardModel;
class CanvasInteraction;
class ProjectModel;

struct ChromeParts {
    // Above the tool bar.
    std::function<QWidget*(ProjectModel&)> filePicker;
    std::function<QWidget*(CanvasInteraction&)> modeChooser;
    // In the selection bar.
    std::function<QWidget*(BoardModel&)> appearanceShelf;
    std::function<QWidget*(BoardModel&)> arrangementControl;
    std::function<QWidget*(BoardModel&)> textSpacingMenu;
    std::function<QWidget*(BoardModel&, Popover::Edge)> iconPickerButton;
    std::function<QWidget*(BoardModel&, const QString& name)> styleColorWell;
    // The table's format bar, and the multiplicity picker and line handles of ER lines.
    std::function<QWidget*(BoardModel&, const QUuid& table)> tableFormatBar;
    std::function<QWidget*(BoardModel&, const QUuid& edge, bool atStart)> cardinalityPicker;
    // The grips of the one selected table, over the canvas.
    std::function<QWidget*(BoardModel&, const QUuid& table, QWidget* canvas)> tableLineHandles;

    // The parts of this build.
    static ChromeParts& shared();
};

} // namespace wexly
