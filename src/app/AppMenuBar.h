// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/AppCommands.h"

#include <QtWidgets/QMenuBar>

#include <functional>

class QAction;

namespace wexly {

// A window's menu bar built from the command tables. Its enablement and labels follow the
// focused project through refresh(), which the application calls on every change they read
// (a disabled action ignores its shortcut, so this must run before keys arrive).
class AppMenuBar final : public QMenuBar {
    Q_OBJECT
public:
    AppMenuBar(std::function<CommandContext()> context, QWidget* parent = nullptr);

    void refresh();
    // The live items, menu by menu, as shown now.
    QList<MenuEntry> entries() const;
    // The action of an item by its table label (not the shown one); nullptr when none.
    QAction* action(const QString& tableLabel) const;

    // Puts a menu bar on a window: the main window's own, else above the window's layout.
    static AppMenuBar* install(QWidget* window, std::function<CommandContext()> context);
    static AppMenuBar* of(const QWidget* window);

private:
    struct Bound {
        QAction* action;
        const CommandItem* item;
    };
    std::function<CommandContext()> m_context;
    QList<Bound> m_bound;
};

} // namespace wexly
