// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QPointer>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <optional>

class QPushButton;
class QStackedLayout;

namespace wexly {

class WexlyAccount;

// While a browser sign-in waits: a spinner, "ブラウザでサインインしてください", a link that opens
// the page again and one that cancels.
class SignInWaiting final : public QWidget {
public:
    // The system font of 12 pt unless a font is given; the account is the application's.
    explicit SignInWaiting(QWidget* parent = nullptr, std::optional<QFont> font = std::nullopt, WexlyAccount* account = nullptr);
};

// "サインイン", for any panel that offers the cloud account: empty without a configuration or
// while somebody is signed in, the waiting view while a sign-in runs.
class SignInLink final : public QWidget {
public:
    explicit SignInLink(QWidget* parent = nullptr, std::optional<QFont> font = std::nullopt, WexlyAccount* account = nullptr);

    // Whether the link shows anything: a configured account with nobody signed in.
    static bool needed(const WexlyAccount* account = nullptr);

private:
    void follow();

    QPointer<WexlyAccount> m_account;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_stackHost = nullptr;
    QPushButton* m_button = nullptr;
    QWidget* m_waiting = nullptr;
    QWidget* m_empty = nullptr;
};

} // namespace wexly
