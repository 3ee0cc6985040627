// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The floating row of tool buttons at the bottom of the canvas. Each button chooses a tool of
// the board's interaction; a double click locks a creation tool; the mode button opens the
// mode chooser (its context menu places a diagram mode); the active file tool toggles the file
// palette; the database button places a new database, or another view of one the board holds.
// While Ctrl is held by itself, each tool's shortcut shows as a key cap above it.

#include "models/board/CanvasTool.h"
#include "ui/chrome/ChromeBar.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QRectF>

namespace wexly {

class BoardModel;
class CanvasInteraction;
class KeyCapsFilter;
class ProjectModel;
class ToolButton;
class ToolPill;
struct PopUpItem;

class ToolsBar final : public ChromeBar {
    Q_OBJECT
public:
    ToolsBar(ProjectModel& project, BoardModel& board, QWidget* parent = nullptr);
    ~ToolsBar() override;

    // The tools that have a button, in order.
    static QList<CanvasTool> tools();
    // A tool's label ("選択（V）"), symbol and key cap ("V").
    static QString label(CanvasTool tool);
    static QString symbol(CanvasTool tool);
    static QString keyCap(CanvasTool tool);

    // The hover text of a tool: its label, or for the mode tool what is being placed.
    QString name(CanvasTool tool) const;
    // The mode button's symbol for what is being placed.
    QString modeSymbol() const;

    ToolButton* button(CanvasTool tool) const;
    bool showsKeys() const;
    KeyCapsFilter& keyCaps() const { return *m_keyCaps; }
    CanvasInteraction& interaction() const;

    // Acts as a press of a tool's button with this click count. The database button of a
    // board that holds databases offers a new one or another view of each (databaseMenu).
    void press(CanvasTool tool, int clickCount);
    QList<PopUpItem> databaseMenu();

    // The active tool's pill as drawn now, in the bar's coordinates: it slides from button to
    // button with the shared lift (at once under reduced motion); empty without an active button.
    QRectF pill() const;
    // How far the key caps have faded in (0 to 1); 0 while they are hidden.
    double keyCapsOpacity() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void refresh();
    void placeCaps();
    void placePopups();

    ProjectModel& m_project;
    BoardModel& m_board;
    QList<ToolButton*> m_buttons;
    ToolPill* m_pill = nullptr;
    KeyCapsFilter* m_keyCaps;
    QPointer<QWidget> m_caps;       // the key caps, over the canvas above the bar
    QPointer<QWidget> m_filePicker; // shown above the bar while open
    QPointer<QWidget> m_modeChooser;
};

} // namespace wexly
