// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/KeysPage.h"

#include "services/localization/UIText.h"
#include "ui/design/Theme.h"
#include "ui/settings/SettingAnchor.h"
#include "ui/settings/SettingsLabel.h"
#include "ui/settings/SettingsPageScaffold.h"
#include "ui/settings/SettingsSection.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenuBar>

namespace wexly {

namespace {

// Lists the shortcuts of a menu bar, one section per menu and one row per shortcut. Showing the
// page runs reload(), which fetches the menu bar through m_source, turns it into groups and
// compares them with the ones kept from the last run. The sections are thrown away and rebuilt
// only when the two differ.
QWidget* shortcutRow(const ShortcutList::Item& item)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("settings.shortcut"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 8, 16, 8);
    auto* title = new QLabel(item.title, row);
    title->setTextFormat(Qt::PlainText);
    title->setFont(Theme::font(12.5));
    auto* keys = new QLabel(item.keys, row);
    keys->setTextFormat(Qt::PlainText);
    keys->setFont(Theme::font(12, QFont::Normal, Theme::FontDesign::monospaced));
    tintLabel(keys, Theme::text2());
    line->addWidget(title);
    line->addStretch();
    line->addWidget(keys);
    return row;
}

} // namespace

KeysPage::KeysPage(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_page = new SettingsPageScaffold(UIText::l(QStringLiteral("キーボードショートカット")), std::nullopt, this);
    outer->addWidget(m_page);
    // The search's hit on this page lands on the top of the list.
    auto* top = new QWidget;
    top->setFixedHeight(0);
    SettingAnchor::attach(top, QStringLiteral("キーボードショートカット"));
    m_page->addContent(top);
    auto* holder = new QWidget;
    // The sections get a layout of their own, so reload() can empty it without removing the anchor
    // placed above.
    m_sections = new QVBoxLayout(holder);
    m_sections->setContentsMargins(0, 0, 0, 0);
    m_sections->setSpacing(22);
    m_page->addContent(holder);
    // The lookup runs at each reload, not here, because window() may give a different widget once
    // the page has been placed in its window. Only direct children count, so a menu bar deeper in
    // the window is passed over; with none found the result is null.
    m_source = [this] { return window()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly); };
}

void KeysPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reload();
}

void KeysPage::reload()
{
    QList<ShortcutList::Group> groups = ShortcutList::fromMenuBar(m_source ? m_source() : nullptr);
    // Unchanged menus keep their widgets. The count is compared too, so that equal groups are
    // skipped only when each has its section in the layout.
    if (groups == m_groups && m_sections->count() == groups.size())
        return;
    m_groups = std::move(groups);
    // takeAt() hands over the layout item, which doesn't own its widget, so both are deleted. It
    // returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = m_sections->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ShortcutList::Group& group : std::as_const(m_groups)) {
        auto* section = new SettingsSection(group.menu, nullptr, std::nullopt);
        section->setObjectName(QStringLiteral("settings.shortcuts.") + group.menu);
        for (const ShortcutList::Item& item : group.items)
            section->addRow(shortcutRow(item));
        m_sections->addWidget(section);
    }
}

} // namespace wexly
