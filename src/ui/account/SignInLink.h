// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QPointer>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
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

// Why the last browser sign-in started from a panel failed (the account's own words), kept
// until the next sign-in starts or somebody is signed in: the view that started it may be
// rebuilt before the answer arrives, and a cancel is no failure to report.
class SignInFailure final : public QObject {
    Q_OBJECT
public:
    static SignInFailure& shared();
    const std::optional<QString>& reason() const { return m_reason; }
    void setReason(const std::optional<QString>& reason);
    // Starts the account's browser sign-in; `done` learns whether somebody is signed in after it.
    static void signIn(WexlyAccount* account, std::function<void(bool signedIn)> done = {});

signals:
    void changed();

private:
    std::optional<QString> m_reason;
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
    // The last failure's reason, under the button.
    QLabel* m_failure = nullptr;
    QPushButton* m_button = nullptr;
    QWidget* m_waiting = nullptr;
    QWidget* m_empty = nullptr;
};

} // namespace wexly
