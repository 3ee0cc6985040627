// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppMenuBar.h"

#include "services/localization/UIText.h"
#include "ui/platform/KeyChord.h"

#include <QtGui/QAction>
#include <QtGui/QShortcut>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>

namespace wexly {

namespace {

// An item's text with its chord after a tab, where the menu shows it: in the shown key names,
// not as Qt would name the shortcut (Meta for Super).
QString menuText(const QString& label, const CommandItem& item)
{
    // QMenu sets the part after the tab in its shortcut column, and entries() cuts the text at the
    // same tab to get the label back.
    return item.chord ? label + u'\t' + item.chord->shownText() : label;
}

} // namespace

AppMenuBar::AppMenuBar(std::function<CommandContext()> context, QWidget* parent)
    : QMenuBar(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("appMenuBar"));
    // Keeps the bar inside its window, even on desktops that offer a global menu bar.
    setNativeMenuBar(false);
    for (const CommandMenu& menu : AppCommands::menus()) {
        QMenu* qmenu = addMenu(UIText::l(menu.title));
        // Brings the items up to date just before a menu is seen, in addition to the application's
        // own calls.
        connect(qmenu, &QMenu::aboutToShow, this, &AppMenuBar::refresh);
        for (const CommandItem& it : menu.items) {
            if (it.separator) {
                qmenu->addSeparator();
                continue;
            }
            QAction* action = qmenu->addAction(menuText(UIText::l(it.label), it));
            // Keys reach the action from anywhere in its window, also from text inputs
            // (the application routes their edit keys here).
            action->setShortcutContext(Qt::WindowShortcut);
            if (it.chord)
                action->setShortcut(it.chord->keySequence());
            // The lambda and m_bound keep this pointer into the tables for the life of the bar, so
            // the lists that menus() returns must not be changed or rebuilt.
            const CommandItem* item = &it;
            connect(action, &QAction::triggered, this, [this, item] {
                // The context is read anew and the condition tested again, because the focus may
                // have moved since the last refresh enabled this action.
                const CommandContext context = m_context();
                if (item->action && AppCommands::enabled(*item, context))
                    item->action(context);
                refresh();
            });
            m_bound.append({action, item});
        }
    }
    // Actions start out enabled and with their fixed labels; this first pass gives them their real
    // state.
    refresh();
    // F10 opens the first menu, as on Linux desktops (a terminal keeps it for its program).
    if (parent) {
        auto* open = new QShortcut(QKeySequence(Qt::Key_F10), parent);
        open->setContext(Qt::WindowShortcut);
        connect(open, &QShortcut::activated, this, [this] {
            const QList<QAction*> menus = actions();
            if (!menus.isEmpty()) {
                refresh();
                setActiveAction(menus.first());
            }
        });
    }
}

void AppMenuBar::refresh()
{
    const CommandContext context = m_context();
    for (const Bound& bound : m_bound) {
        const bool on = AppCommands::enabled(*bound.item, context);
        if (bound.action->isEnabled() != on)
            bound.action->setEnabled(on);
        // label() returns the text without its chord, so the chord is added again before
        // comparing; otherwise every item would look changed.
        const QString text = menuText(AppCommands::label(*bound.item, context), *bound.item);
        if (bound.action->text() != text)
            bound.action->setText(text);
    }
}

QList<MenuEntry> AppMenuBar::entries() const
{
    QList<MenuEntry> out;
    for (QAction* top : actions()) {
        QMenu* menu = top->menu();
        if (!menu)
            continue;
        for (QAction* action : menu->actions()) {
            MenuEntry entry;
            entry.menu = menu->title();
            entry.separator = action->isSeparator();
            if (!entry.separator) {
                // A text of "Save", a tab and "Ctrl+S" gives "Save". The shortcut is not taken
                // from the text but from the item's chord, as glyphs.
                entry.label = action->text().section(u'\t', 0, 0);
                entry.enabled = action->isEnabled();
                for (const Bound& bound : m_bound)
                    if (bound.action == action && bound.item->chord)
                        entry.shortcut = bound.item->chord->glyphs();
            }
            out.append(entry);
        }
    }
    return out;
}

QAction* AppMenuBar::action(const QString& tableLabel) const
{
    // With equal labels in several menus, the first in table order is returned.
    for (const Bound& bound : m_bound)
        if (bound.item->label == tableLabel)
            return bound.action;
    return nullptr;
}

AppMenuBar* AppMenuBar::install(QWidget* window, std::function<CommandContext()> context)
{
    // A second call returns the bar already there and drops the context it was given. The window
    // must not be null, although of() accepts null.
    if (AppMenuBar* existing = of(window))
        return existing;
    auto* bar = new AppMenuBar(std::move(context), window);
    if (auto* main = qobject_cast<QMainWindow*>(window))
        main->setMenuBar(bar);
    else if (window->layout())
        window->layout()->setMenuBar(bar);
    return bar;
}

AppMenuBar* AppMenuBar::of(const QWidget* window)
{
    // Only direct children are searched, so a bar belonging to a window nested in this one is not
    // mistaken for its own.
    return window ? window->findChild<AppMenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace wexly
