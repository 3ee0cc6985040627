// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/account/FakeWexlyAccount.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>

#include <utility>

namespace wexly {

void FakeWexlyAccount::currentIDToken(std::function<void(Expected<QString, AccountError>)> done)
{
    ++m_tokenRequests;
    const Expected<QString, AccountError> token = m_token;
    if (!token)
        m_signedIn = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done = std::move(done), token] { done(token); }, Qt::QueuedConnection);
}

void FakeWexlyAccount::setServer(std::optional<WexlyServer> server)
{
    m_server = std::move(server);
    emit changed();
}

void FakeWexlyAccount::setSignedIn(bool signedIn)
{
    m_signedIn = signedIn;
    emit changed();
}

void FakeWexlyAccount::setUser(User user)
{
    m_user = std::move(user);
    emit changed();
}

void FakeWexlyAccount::signIn(std::function<void(Expected<void, AccountError>)> done)
{
    if (m_pendingSignIn)
        cancelSignIn();
    m_pendingSignIn = std::move(done);
    emit changed();
}

void FakeWexlyAccount::cancelSignIn() { finishSignIn(AccountError::cancelledSignIn()); }

void FakeWexlyAccount::finishSignIn(std::optional<AccountError> error)
{
    if (!m_pendingSignIn)
        return;
    auto done = std::exchange(m_pendingSignIn, {});
    if (!error)
        m_signedIn = true;
    emit changed();
    if (error)
        done(unexpected(*error));
    else
        done({});
}

void FakeWexlyAccount::signOut()
{
    ++m_signOuts;
    m_signedIn = false;
    emit changed();
}

void FakeWexlyAccount::deleteAccount(std::function<void(Expected<void, AccountError>)> done)
{
    ++m_deletions;
    const std::optional<AccountError> error = m_deleteError;
    QPointer<FakeWexlyAccount> self(this);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, done = std::move(done), error] {
            if (error) {
                done(unexpected(*error));
                return;
            }
            if (self) {
                self->m_signedIn = false;
                emit self->changed();
            }
            done({});
        },
        Qt::QueuedConnection);
}

} // namespace wexly
