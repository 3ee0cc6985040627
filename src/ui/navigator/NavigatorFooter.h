// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/platform/AppUpdater.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class QVBoxLayout;

namespace wexly {

class Button;

// The navigator's row of a pending update: a dot, "アップデート" or "再起動して更新", and the
// version. A click restarts into a ready update or lets the updater show its own window.
class NavigatorUpdateRow final : public QAbstractButton {
    Q_OBJECT
public:
    NavigatorUpdateRow(AppUpdater& updater, QWidget* parent = nullptr);

    static QString title(const AppUpdater::Pending& pending);
    static QString help(const AppUpdater::Pending& pending);
    const AppUpdater::Pending& pending() const { return m_pending; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void follow();

    AppUpdater& m_updater;
    AppUpdater::Pending m_pending;
    bool m_hovered = false;
};

// The person's account in the footer: "サインイン" with the person symbol while signed out, the
// signed-in name after its first letter on a circle. Hidden where the application has no
// cloud account; a click opens the account page of the settings.
class NavigatorAccountButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit NavigatorAccountButton(QWidget* parent = nullptr);

    bool isSignedOut() const { return m_signedOut; }
    bool isHovered() const { return m_hovered; }
    // The badge's letter: the first whole character of the name, upper case; none signed out.
    QString letter() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow();

    bool m_signedOut = true;
    bool m_hovered = false;
    QString m_name;
};

// The bottom of the navigator: the update row while an update is pending, the account button
// and the settings button.
class NavigatorFooter final : public QWidget {
    Q_OBJECT
public:
    NavigatorFooter(AppUpdater& updater, std::function<void()> openSettings, QWidget* parent = nullptr,
                    std::function<void()> openAccount = {});

    NavigatorUpdateRow* updateRow() const { return m_updateRow; }
    NavigatorAccountButton* accountButton() const { return m_account; }
    Button* settingsButton() const { return m_settings; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    AppUpdater& m_updater;
    QVBoxLayout* m_column = nullptr;
    NavigatorUpdateRow* m_updateRow = nullptr;
    NavigatorAccountButton* m_account = nullptr;
    Button* m_settings = nullptr;
};

} // namespace wexly
