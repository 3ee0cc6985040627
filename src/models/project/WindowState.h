// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Values of a project window's state.
#include <QtCore/QString>

#include <optional>

namespace wexly {

// What the window shows in its centre.
enum class Surface { board, editor };

// The page of the left panel.
enum class NavigatorMode { tree, search, references, problems, sourceControl };

// A side of the window that holds a floating panel.
enum class PanelSide { left, right };

// What the command palette lists.
enum class PaletteMode { all, goToLine, symbols, projectSymbols };

// The side panels of one surface. What a surface without a stored layout answers.
struct PanelLayout {
    bool leftOpen = true;
    bool rightOpen = true;
    double leftWidth = 248;
    double rightWidth = 380;

    friend bool operator==(const PanelLayout&, const PanelLayout&) = default;
};

// One open file of the editor, known by its path as the caller gave it.
struct EditorTab {
    QString path;
    QString url; // absolute file path
    int revision = 0;
    std::optional<int> pendingLine;
    std::optional<int> pendingColumn;
    std::optional<int> pendingLength;
    int navigation = 0;
    int generation = 0;

    friend bool operator==(const EditorTab&, const EditorTab&) = default;
};

// A tab that keeps a live editor view. The editor shell keeps one view per key, so a new
// generation or revision replaces the view and a new navigation does not.
struct LivePane {
    EditorTab tab;

    QString key() const
    {
        return tab.path + QLatin1Char('#') + QString::number(tab.generation) + QLatin1Char('#') +
               QString::number(tab.revision);
    }
    QString id() const { return key(); }

    friend bool operator==(const LivePane&, const LivePane&) = default;
};

} // namespace wexly
