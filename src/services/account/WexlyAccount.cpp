// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/account/WexlyAccount.h"

#include <atomic>

namespace wexly {

namespace {
std::atomic<WexlyAccount*> sharedAccount{nullptr};
}

QUrl WexlyServer::function(const QString& name) const
{
    QUrl url = functionsBase;
    QString path = url.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path + name);
    return url;
}

WexlyAccount::~WexlyAccount() = default;

// Seam(cloud account): no account until sign-in arrives.
WexlyAccount* WexlyAccount::shared()
{
    return sharedAccount.load();
}

void WexlyAccount::setShared(WexlyAccount* account)
{
    sharedAccount.store(account);
}

} // namespace wexly
