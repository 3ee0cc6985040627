// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Values of a project window's state.

namespace wexly {

// What the window shows in its centre.
enum class Surface { board, editor };

// The page of the left panel.
enum class NavigatorMode { tree, search, references, problems, sourceControl };

// A side of the window that holds a floating panel.
enum class PanelSide { left, right };

// The side panels of one surface. What a surface without a stored layout answers.
struct PanelLayout {
    bool leftOpen = true;
    bool rightOpen = true;
    double leftWidth = 248;
    double rightWidth = 380;

    friend bool operator==(const PanelLayout&, const PanelLayout&) = default;
};

} // namespace wexly
