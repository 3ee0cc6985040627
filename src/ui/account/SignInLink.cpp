// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/account/SignInLink.h"

#include "services/account/WexlyAccount.h"
#include "services/localization/UIText.h"
#include "ui/design/Theme.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedLayout>

namespace wexly {

namespace {

QPushButton* linkButton(const QString& text, const QFont& font, QWidget* parent)
{
    auto* button = new QPushButton(UIText::l(text), parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(font);
    return button;
}

} // namespace

SignInWaiting::SignInWaiting(QWidget* parent, std::optional<QFont> font, WexlyAccount* account) : QWidget(parent)
{
    const QFont shown = font.value_or(Theme::font(12));
    setObjectName(QStringLiteral("account.signInWaiting"));
    QPointer<WexlyAccount> target(account ? account : WexlyAccount::shared());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* spinner = new QProgressBar(this);
    spinner->setRange(0, 0);
    spinner->setFixedSize(16, 16);
    spinner->setTextVisible(false);
    row->addWidget(spinner, 0, Qt::AlignVCenter);
    auto* text = new QLabel(UIText::l(QStringLiteral("ブラウザでサインインしてください")), this);
    text->setFont(shown);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(Theme::text2(), this));
    text->setPalette(palette);
    row->addWidget(text, 0, Qt::AlignVCenter);
    QPushButton* reopen = linkButton(QStringLiteral("ブラウザで開く"), shown, this);
    reopen->setObjectName(QStringLiteral("account.reopenSignIn"));
    reopen->setToolTip(UIText::l(QStringLiteral("サインインの頁を閉じてしまったときに、もう一度開きます")));
    connect(reopen, &QPushButton::clicked, this, [target] {
        if (target)
            target->reopenSignInPage();
    });
    row->addWidget(reopen, 0, Qt::AlignVCenter);
    QPushButton* cancel = linkButton(QStringLiteral("キャンセル"), shown, this);
    cancel->setObjectName(QStringLiteral("account.cancelSignIn"));
    connect(cancel, &QPushButton::clicked, this, [target] {
        if (target)
            target->cancelSignIn();
    });
    row->addWidget(cancel, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

bool SignInLink::needed(const WexlyAccount* account)
{
    if (!account)
        account = WexlyAccount::shared();
    return account && account->isAvailable() && !account->isSignedIn();
}

SignInLink::SignInLink(QWidget* parent, std::optional<QFont> font, WexlyAccount* account)
    : QWidget(parent), m_account(account ? account : WexlyAccount::shared())
{
    const QFont shown = font.value_or(Theme::font(12));
    setObjectName(QStringLiteral("account.signInLink"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_empty = new QWidget(this);
    m_empty->setFixedSize(0, 0);
    m_stack->addWidget(m_empty);
    m_button = linkButton(QStringLiteral("サインイン"), shown, this);
    m_button->setObjectName(QStringLiteral("account.signIn"));
    connect(m_button, &QPushButton::clicked, this, [this] {
        // Every failure, a cancel included, leaves the link as it was: nothing to report.
        if (m_account)
            m_account->signIn([](Expected<void, AccountError>) {});
    });
    m_stack->addWidget(m_button);
    m_waiting = new SignInWaiting(this, shown, m_account);
    m_stack->addWidget(m_waiting);
    if (m_account)
        connect(m_account, &WexlyAccount::changed, this, &SignInLink::follow);
    follow();
}

void SignInLink::follow()
{
    QWidget* shown = m_empty;
    if (needed(m_account))
        shown = m_account->isSigningIn() ? m_waiting : static_cast<QWidget*>(m_button);
    m_stack->setCurrentWidget(shown);
    setVisible(shown != m_empty);
    updateGeometry();
}

} // namespace wexly
