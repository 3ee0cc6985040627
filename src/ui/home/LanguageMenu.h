// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The interface-language control of the welcome screen: a menu of the three choices, stored
// at once in the settings, and a restart button while the choice differs from the language
// the application started with.

#include <QtWidgets/QWidget>

#include <functional>

class QAction;
class QMenu;
class QPushButton;

namespace wexly {

class AppSettings;
class Button;

// Restarts the application (the app shell's relauncher).
using Relaunch = std::function<void()>;

class LanguageMenu final : public QWidget {
    Q_OBJECT
public:
    LanguageMenu(AppSettings& settings, Relaunch relaunch, QWidget* parent = nullptr);

    // "言語" while the setting follows the system, else the chosen language's name.
    QString title() const;
    Button* menuButton() const { return m_button; }
    // One checkable item per choice, in order.
    QMenu* menu() const { return m_menu; }
    QPushButton* restartButton() const { return m_restart; }

private:
    void refresh();

    AppSettings& m_settings;
    Relaunch m_relaunch;
    Button* m_button;
    QMenu* m_menu;
    QPushButton* m_restart;
};

} // namespace wexly
