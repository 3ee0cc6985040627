// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/PopUpMenu.h"

#include "ui/design/Theme.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyleOptionMenuItem>

#include <algorithm>

namespace wexly {

namespace {

constexpr const char* destructiveKey = "wexlyDestructive";

// Draws the titles of destructive entries in the platform's red.
class Menu : public QMenu {
public:
    using QMenu::QMenu;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override
    {
        QMenu::initStyleOption(option, action);
        if (PopUpMenu::isDestructive(action)) {
            const QColor red = Theme::resolve(Theme::systemRed(), this);
            for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::HighlightedText})
                option->palette.setColor(role, red);
        }
    }
};

// The menu shown last: it owns its actions, so their callbacks live until the next menu.
// It goes with the application, while the window system is still there: a menu whose
// submenu was shown holds a native window that cannot be freed after that.
std::unique_ptr<QMenu>& current()
{
    static std::unique_ptr<QMenu> menu;
    static const bool cleared = [] {
        qAddPostRoutine([] { current().reset(); });
        return true;
    }();
    Q_UNUSED(cleared);
    return menu;
}

void fill(QMenu* menu, const QList<PopUpItem>& items)
{
    for (const PopUpItem& item : items) {
        if (const auto* run = std::get_if<PopUpItem::Action>(&item.kind)) {
            QAction* action = menu->addAction(item.title);
            action->setCheckable(item.checked && item.icon.isNull());
            action->setChecked(item.checked);
            action->setIcon(item.icon);
            action->setProperty(destructiveKey, item.destructive);
            action->setEnabled(!item.disabled);
            QObject::connect(action, &QAction::triggered, action, [callback = run->run] {
                if (callback)
                    callback();
            });
        } else if (const auto* nested = std::get_if<PopUpItem::Submenu>(&item.kind)) {
            auto* submenu = new Menu(item.title, menu);
            fill(submenu, nested->items);
            menu->addMenu(submenu);
        } else if (std::holds_alternative<PopUpItem::Section>(item.kind)) {
            // A heading every style shows (a style may draw a QMenu section as a bare line).
            menu->addAction(item.title)->setEnabled(false);
        } else {
            menu->addSeparator();
        }
    }
}

} // namespace

PopUpItem PopUpItem::action(const QString& title, bool checked, bool destructive, std::function<void()> run)
{
    return PopUpItem{title, Action{std::move(run)}, checked, destructive, {}, false};
}

PopUpItem PopUpItem::disabledWhen(bool value) const
{
    PopUpItem item = *this;
    item.disabled = value;
    return item;
}

PopUpItem PopUpItem::submenu(const QString& title, const QList<PopUpItem>& items)
{
    return PopUpItem{title, Submenu{items}, false, false, {}, false};
}

PopUpItem PopUpItem::divider() { return PopUpItem{QString(), Divider{}, false, false, {}, false}; }

PopUpItem PopUpItem::section(const QString& title) { return PopUpItem{title, Section{}, false, false, {}, false}; }

QMenu* PopUpMenu::build(const QList<PopUpItem>& items)
{
    // The previous menu and its callbacks go here; later, since an action of that menu may be
    // the caller.
    if (QMenu* previous = current().release())
        previous->deleteLater();
    current() = std::make_unique<Menu>();
    fill(current().get(), items);
    return current().get();
}

bool PopUpMenu::isDestructive(const QAction* action) { return action && action->property(destructiveKey).toBool(); }

void PopUpMenu::show(const QList<PopUpItem>& items) { show(items, QCursor::pos()); }

void PopUpMenu::show(const QList<PopUpItem>& items, QPoint globalPosition)
{
    QMenu* menu = build(items);
    menu->exec(globalPosition);
}

QPoint PopUpMenu::placeBeside(QSize size, const QRect& anchor, const QRect& window)
{
    QPoint at(anchor.left(), anchor.bottom() + 1);
    if (at.y() + size.height() > window.bottom() + 1 && anchor.top() - size.height() >= window.top())
        at.setY(anchor.top() - size.height());
    else if (at.y() + size.height() > window.bottom() + 1)
        at.setY(std::max(window.top(), window.bottom() + 1 - size.height()));
    at.setX(std::max(window.left(), std::min(at.x(), window.right() + 1 - size.width())));
    return at;
}

void PopUpMenu::show(const QList<PopUpItem>& items, const QWidget* anchor)
{
    if (!anchor) {
        show(items);
        return;
    }
    QMenu* menu = build(items);
    const QWidget* window = anchor->window();
    const QRect frame(window->mapToGlobal(QPoint(0, 0)), window->size());
    menu->exec(placeBeside(menu->sizeHint(), QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()), frame));
}

} // namespace wexly
