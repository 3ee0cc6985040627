// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/AccountPage.h"

#include "models/settings/AppSettings.h"
#include "models/settings/SettingsPage.h"
#include "services/account/WexlyAccount.h"
#include "ui/account/SignInLink.h"
#include "services/localization/UIText.h"
#include "ui/design/Theme.h"
#include "ui/settings/SettingAnchor.h"
#include "ui/settings/SettingsLabel.h"
#include "ui/settings/SettingsPageScaffold.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSection.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace wexly {

AccountPage::AccountPage(AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_account(WexlyAccount::shared())
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new SettingsPageScaffold(title(SettingsPage::account), std::nullopt, this);
    outer->addWidget(page);

    auto* holder = new QWidget;
    m_accountHolder = new QVBoxLayout(holder);
    m_accountHolder->setContentsMargins(0, 0, 0, 0);
    page->addContent(holder);

    auto* names = new SettingsSection(std::nullopt, nullptr, std::nullopt);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("settings.humanName"));
    m_name->setFixedWidth(220);
    m_name->setText(settings.humanName());
    // Every keystroke is stored.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) { m_settings.setHumanName(text); });
    connect(&settings, &AppSettings::humanNameChanged, this, [this] {
        if (m_name->text() != m_settings.humanName())
            m_name->setText(m_settings.humanName());
    });
    auto* nameRow = new SettingsRow(QStringLiteral("表示名"), QStringLiteral("ボードに置いた要素の作成者として表示されます"),
                                    std::nullopt, m_name);
    SettingAnchor::attach(nameRow, QStringLiteral("表示名"));
    names->addRow(nameRow);
    page->addContent(names);

    if (m_account)
        connect(m_account, &WexlyAccount::changed, this, &AccountPage::rebuildAccount);
    rebuildAccount();
}

void AccountPage::rebuildAccount()
{
    if (m_section) {
        m_section->hide();
        m_section->deleteLater();
        m_section = nullptr;
    }
    if (!m_account || !m_account->isAvailable())
        return;
    m_section = new SettingsSection(std::nullopt, nullptr, m_error);
    m_section->setObjectName(QStringLiteral("settings.accountSection"));
    if (const std::optional<WexlyAccount::User> user = m_account->user()) {
        const QString name = user->email.value_or(user->displayName.value_or(user->uid));
        auto* signOut = new QPushButton(UIText::l(QStringLiteral("サインアウト")));
        signOut->setObjectName(QStringLiteral("settings.signOut"));
        connect(signOut, &QPushButton::clicked, this, [this] {
            if (m_account)
                m_account->signOut();
        });
        // The address is data: shown as it is, not looked up.
        auto* who = new SettingsRow(QString(), QStringLiteral("サインイン中"), std::nullopt, signOut);
        who->titleLabel()->setText(name);
        SettingAnchor::attach(who, QStringLiteral("サインイン"));
        m_section->addRow(who);

        auto* remove = new QPushButton(UIText::l(QStringLiteral("削除…")));
        remove->setObjectName(QStringLiteral("settings.deleteAccount"));
        QPalette palette = remove->palette();
        palette.setColor(QPalette::ButtonText, Theme::resolve(Theme::systemRed(), this));
        remove->setPalette(palette);
        connect(remove, &QPushButton::clicked, this, &AccountPage::askDelete);
        auto* deletion = new SettingsRow(QStringLiteral("アカウントを削除"), QStringLiteral("ボードとファイルはこの Mac に残ります"),
                                         std::nullopt, remove);
        SettingAnchor::attach(deletion, QStringLiteral("アカウントを削除"));
        m_section->addRow(deletion);
    } else {
        auto* control = new QWidget;
        auto* group = new QHBoxLayout(control);
        group->setContentsMargins(0, 0, 0, 0);
        group->setSpacing(8);
        if (m_account->isSigningIn()) {
            group->addWidget(new SignInWaiting(nullptr, std::nullopt, m_account));
        } else {
            auto* button = new QPushButton(UIText::l(QStringLiteral("サインイン")));
            button->setObjectName(QStringLiteral("settings.signIn"));
            button->setDefault(true);
            button->setAutoDefault(true);
            connect(button, &QPushButton::clicked, this, &AccountPage::signIn);
            group->addWidget(button);
        }
        // The product's names are never translated.
        auto* row = new SettingsRow(QString(), std::nullopt, std::nullopt, control);
        row->titleLabel()->setText(UIText::l(QStringLiteral("%@ アカウント"), {QStringLiteral("Wexly")}));
        row->setDetail(UIText::l(QStringLiteral("サインインすると、%@ を使えるようになります"), {QStringLiteral("Wexly AI")}));
        SettingAnchor::attach(row, QStringLiteral("サインイン"));
        m_section->addRow(row);
    }
    m_accountHolder->addWidget(m_section);
}

void AccountPage::signIn()
{
    if (!m_account)
        return;
    // Cleared as the action starts; its answer arrives later.
    m_error.reset();
    if (m_section)
        m_section->setFooter(std::nullopt);
    QPointer<AccountPage> self(this);
    m_account->signIn([self](Expected<void, AccountError> result) {
        if (!self || result || result.error().cancelled)
            return;
        self->m_error = result.error().message;
        if (self->m_section)
            self->m_section->setFooter(self->m_error);
    });
}

void AccountPage::askDelete()
{
    if (m_confirm)
        return;
    auto* alert = new QMessageBox(QMessageBox::Warning, UIText::l(QStringLiteral("アカウントを削除しますか？")),
                                  UIText::l(QStringLiteral("アカウントを削除しますか？")), QMessageBox::NoButton, this);
    alert->setObjectName(QStringLiteral("settings.deleteAlert"));
    alert->setInformativeText(UIText::l(QStringLiteral("ボードとファイルはこの Mac に残ります。")));
    QPushButton* confirm = alert->addButton(UIText::l(QStringLiteral("削除")), QMessageBox::DestructiveRole);
    alert->addButton(UIText::l(QStringLiteral("キャンセル")), QMessageBox::RejectRole);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert, &QMessageBox::buttonClicked, this, [this, confirm](QAbstractButton* button) {
        if (button == confirm)
            deleteAccount();
    });
    m_confirm = alert;
    alert->open();
}

void AccountPage::deleteAccount()
{
    if (!m_account)
        return;
    m_error.reset();
    if (m_section)
        m_section->setFooter(std::nullopt);
    QPointer<AccountPage> self(this);
    m_account->deleteAccount([self](Expected<void, AccountError> result) {
        if (!self || result || result.error().cancelled)
            return;
        self->m_error = result.error().message;
        if (self->m_section)
            self->m_section->setFooter(self->m_error);
    });
}

} // namespace wexly
