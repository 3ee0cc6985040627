// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/account/SignInLink.h"

#include "services/account/WexlyAccount.h"
#include "services/localization/UIText.h"
#include "ui/design/Spinner.h"
#include "ui/design/Theme.h"
#include "ui/design/WrappingRow.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace wexly {

namespace {

// Offers the sign-in as one of three pages: nothing, a link, or a waiting row with a spinner.
// SignInLink::follow picks the page from the account's state, once at construction and again at
// each changed signal; a click only starts the sign-in and does not switch pages itself. The
// waiting row acts directly on the account to reopen the browser page or cancel. Both widgets hold
// the account through a QPointer, so they can outlive it. The link helper localizes its text, so
// callers pass the untranslated string.
QPushButton* linkButton(const QString& text, const QFont& font, QWidget* parent)
{
    auto* button = new QPushButton(UIText::l(text), parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(font);
    return button;
}

// Measures the shown page alone at the width it is given. Qt's stack also counts every page's
// minimum height, which for a wrapping row is its height at its narrowest: a panel holding the
// waiting view grew by lines it does not take.
class ShownPageStack final : public QStackedLayout {
public:
    using QStackedLayout::QStackedLayout;
    int heightForWidth(int width) const override
    {
        const QWidget* page = currentWidget();
        if (!page)
            return 0;
        // A wrapping page grows taller as the width shrinks, so it is asked for this very width; a
        // page without that trait gives the same height for any width.
        return page->hasHeightForWidth() ? page->heightForWidth(width) : page->sizeHint().height();
    }
};

} // namespace

SignInWaiting::SignInWaiting(QWidget* parent, std::optional<QFont> font, WexlyAccount* account) : QWidget(parent)
{
    const QFont shown = font.value_or(Theme::font(12));
    setObjectName(QStringLiteral("account.signInWaiting"));
    // The class has no member for the account, so each click handler captures its own copy of this
    // pointer and tests it when clicked.
    QPointer<WexlyAccount> target(account ? account : WexlyAccount::shared());
    // In a narrow place the links go below the text instead of over it.
    auto* row = new WrappingRow(this);
    row->setSpacing(8);
    auto* spinner = new Spinner(Spinner::mini, this);
    spinner->setObjectName(QStringLiteral("account.signInSpinner"));
    row->addLead(spinner);
    auto* text = new QLabel(UIText::l(QStringLiteral("ブラウザでサインインしてください")), this);
    text->setObjectName(QStringLiteral("account.signInWaitingText"));
    text->setFont(shown);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(Theme::text2(), this));
    text->setPalette(palette);
    row->setText(text);
    QPushButton* reopen = linkButton(QStringLiteral("ブラウザで開く"), shown, this);
    reopen->setObjectName(QStringLiteral("account.reopenSignIn"));
    reopen->setToolTip(UIText::l(QStringLiteral("サインインの頁を閉じてしまったときに、もう一度開きます")));
    connect(reopen, &QPushButton::clicked, this, [target] {
        if (target)
            target->reopenSignInPage();
    });
    row->addControl(reopen);
    QPushButton* cancel = linkButton(QStringLiteral("キャンセル"), shown, this);
    cancel->setObjectName(QStringLiteral("account.cancelSignIn"));
    connect(cancel, &QPushButton::clicked, this, [target] {
        if (target)
            target->cancelSignIn();
    });
    row->addControl(cancel);
}

bool SignInLink::needed(const WexlyAccount* account)
{
    // Null stands for the shared account, as in the constructors. That one may be null too, hence
    // the second test below.
    if (!account)
        account = WexlyAccount::shared();
    // A running sign-in still counts as needed, since nobody is signed in yet; follow then chooses
    // between the link and the waiting row.
    return account && account->isAvailable() && !account->isSignedIn();
}

SignInLink::SignInLink(QWidget* parent, std::optional<QFont> font, WexlyAccount* account)
    : QWidget(parent), m_account(account ? account : WexlyAccount::shared())
{
    const QFont shown = font.value_or(Theme::font(12));
    setObjectName(QStringLiteral("account.signInLink"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_stackHost = new QWidget(this);
    column->addWidget(m_stackHost);
    m_stack = new ShownPageStack(m_stackHost);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_empty = new QWidget(m_stackHost);
    // The blank page is fixed at zero size so that it claims no room in the stack.
    m_empty->setFixedSize(0, 0);
    m_stack->addWidget(m_empty);
    m_button = linkButton(QStringLiteral("サインイン"), shown, m_stackHost);
    m_button->setObjectName(QStringLiteral("account.signIn"));
    connect(m_button, &QPushButton::clicked, this, [this] {
        // Every failure, a cancel included, leaves the link as it was: nothing to report.
        if (m_account)
            m_account->signIn([](Expected<void, AccountError>) {});
    });
    m_stack->addWidget(m_button);
    // Gets the same account as the link, so cancelling stops the sign-in that the link started.
    m_waiting = new SignInWaiting(m_stackHost, shown, m_account);
    m_stack->addWidget(m_waiting);
    if (m_account)
        connect(m_account, &WexlyAccount::changed, this, &SignInLink::follow);
    // Sets the first page by hand, as changed only tells of later changes. All three pages must be
    // in the stack by now.
    follow();
}

void SignInLink::follow()
{
    // Starts from the blank page, which stays when no account is available or somebody is signed
    // in. Otherwise isSigningIn decides: true shows the waiting row, false the link.
    QWidget* shown = m_empty;
    if (needed(m_account))
        shown = m_account->isSigningIn() ? m_waiting : static_cast<QWidget*>(m_button);
    m_stack->setCurrentWidget(shown);
    // The stack measures every page; only the shown one counts.
    for (QWidget* page : {m_empty, static_cast<QWidget*>(m_button), m_waiting})
        page->setSizePolicy(page == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                            page == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    // Hiding the whole widget also removes the spacing a parent layout would keep around it. The
    // changed signal still arrives while hidden, so a later sign-out can bring the link back.
    setVisible(shown != m_empty);
    // The new page may have another size, so the inner host and then this widget tell their
    // layouts to measure again.
    m_stackHost->updateGeometry();
    updateGeometry();
}

} // namespace wexly
