// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/account/FakeWexlyAccount.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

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

} // namespace wexly
