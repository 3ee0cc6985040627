// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main menu as data: menus of items (label, chord, condition, action) in their order.
// Every item reads the focused project afresh when it is evaluated or chosen; with none,
// conditional items are disabled and actions do nothing.

#include "ui/platform/KeyChord.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <optional>

class QWidget;

namespace wexly {

class BoardModel;
class ProjectModel;
class TessaryApp;

// What a command acts on, looked up when it is evaluated.
struct CommandContext {
    ProjectModel* model = nullptr; // the project of the focused project window
    QWidget* window = nullptr;     // that window, else the active window
    TessaryApp* app = nullptr;     // opens windows and quits
};

enum class CommandCondition {
    always,
    project,        // a project window has focus
    editorReady,    // the editor surface with a live editor in the active tab
    lineHistory,    // editor surface, an active tab, inside a git repository
    boardSelection, // board surface and a node selection
    anySelection,   // a node selection, whatever the surface
    unframe,        // board surface and a plain frame among the selection
    textSelection,  // board surface and selected nodes that carry text
    hasNodes,       // the current board has nodes
    canPresent,     // the current board has slides and no slide show runs
    canSave,        // editor surface and the active tab has unsaved changes
    anyDirty,       // some editor tab has unsaved changes
    updateItem      // a downloaded update is ready, or the updater may check now
};

struct CommandItem {
    QString label; // the interface-text key; labels that change have `variableLabel`
    std::optional<KeyChord> chord;
    CommandCondition condition = CommandCondition::always;
    std::function<void(const CommandContext&)> action;
    std::function<QString(const CommandContext&)> variableLabel;
    bool separator = false;
};

struct CommandMenu {
    QString title;
    QList<CommandItem> items;
};

// One line of the live menu, for listings of the menus and the shortcut list.
struct MenuEntry {
    QString menu;
    QString label;
    QString shortcut; // the chord's glyphs, empty without one
    bool enabled = true;
    bool separator = false;
};

namespace AppCommands {

// The menu bar in order: the application menu (with the quit item), File, Edit, View, Go,
// Board, Help.
const QList<CommandMenu>& menus();

bool enabled(CommandCondition condition, const CommandContext& context);
bool enabled(const CommandItem& item, const CommandContext& context);
// The label shown: the variable form where there is one, in the interface language.
QString label(const CommandItem& item, const CommandContext& context);
// The tables' lines as they read in a context.
QList<MenuEntry> entries(const CommandContext& context);

// Edit commands shared by text and board.
enum class EditAction { undo, redo, cut, copy, paste, selectAll };
// Undo and redo go to the focused text input or code editor when it can, else to the board
// while the board surface shows; a focused terminal keeps them. Cut, copy, paste and select
// all go to the focused text input or code editor, copy, paste and select all to a focused
// terminal, else to the board while the board surface shows.
void edit(EditAction action, const CommandContext& context);
// Whether a widget takes edit commands itself: line and text editors.
bool isTextInput(const QWidget* widget);
// The code editor, which takes them too (its own keys handle them before the menus).
bool isCodeEditor(const QWidget* widget);
// Whether a widget is a terminal view, which keeps its own editing.
bool isTerminal(const QWidget* widget);

// Runs a board step (a zoom step) on the shown board, if there is one.
void onShownBoard(ProjectModel& model, void (BoardModel::*step)());

} // namespace AppCommands

} // namespace wexly
