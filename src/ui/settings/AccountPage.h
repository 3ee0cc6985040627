// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The account page: sign-in to the cloud account, who is signed in, sign-out, deleting the
// account (while the application has a cloud configuration), and the person's display name.

#include <QtCore/QPointer>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace wexly {

class AppSettings;
class SettingsSection;
class WexlyAccount;

class AccountPage : public QWidget {
    Q_OBJECT
public:
    // The account is the application's (WexlyAccount::shared()); none counts as unavailable.
    explicit AccountPage(AppSettings& settings, QWidget* parent = nullptr);

    // The last failed action's description, shown under the account section.
    const std::optional<QString>& error() const { return m_error; }
    bool confirmingDelete() const { return m_confirm != nullptr; }
    // The deletion alert while it is shown.
    QMessageBox* deleteAlert() const { return m_confirm; }
    SettingsSection* accountSection() const { return m_section; }
    QLineEdit* nameField() const { return m_name; }

private:
    void rebuildAccount();
    void signIn();
    void askDelete();
    void deleteAccount();

    AppSettings& m_settings;
    QPointer<WexlyAccount> m_account;
    QVBoxLayout* m_accountHolder = nullptr;
    SettingsSection* m_section = nullptr;
    QLineEdit* m_name = nullptr;
    QPointer<QMessageBox> m_confirm;
    std::optional<QString> m_error;
};

} // namespace wexly
