// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The keyboard-shortcut page: the shortcuts of the window's own menu bar, read afresh each
// time the page is shown, one section per menu.

#include "ui/settings/ShortcutList.h"

#include <QtWidgets/QWidget>

#include <functional>

class QMenuBar;
class QVBoxLayout;

namespace wexly {

class SettingsPageScaffold;

class KeysPage : public QWidget {
    Q_OBJECT
public:
    explicit KeysPage(QWidget* parent = nullptr);

    // Where the menus are read; by default the menu bar of the page's window.
    void setMenuBarSource(std::function<QMenuBar*()> source) { m_source = std::move(source); }
    const QList<ShortcutList::Group>& groups() const { return m_groups; }
    // Reads the menus now and rebuilds the sections when they changed.
    void reload();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<QMenuBar*()> m_source;
    QList<ShortcutList::Group> m_groups;
    SettingsPageScaffold* m_page;
    QVBoxLayout* m_sections;
};

} // namespace wexly
