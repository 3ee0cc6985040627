// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/account/WexlyAccount.h"

#include "services/localization/UIText.h"

#include <atomic>

namespace wexly {

namespace {
// A bare pointer that owns nothing: storing another account or nullptr deletes no object, so the
// pointer must be cleared or replaced before the account it names is destroyed. The atomic covers
// the pointer alone, not the use of the account behind it.
std::atomic<WexlyAccount*> sharedAccount{nullptr};
}

AccountError AccountError::badResponse(const QString& what)
{
    return {UIText::l(QStringLiteral("サーバの応答を読めませんでした：")) + what, false, Kind::badResponse};
}

AccountError AccountError::server(const QString& message)
{
    return {message, false, Kind::server};
}

AccountError AccountError::notConfigured()
{
    return {UIText::l(QStringLiteral("サインインは、まだ使えません")), false, Kind::notConfigured};
}

// The one factory here that sets `cancelled`, so a caller can stay silent on that flag without
// comparing kinds.
AccountError AccountError::cancelledSignIn()
{
    return {UIText::l(QStringLiteral("サインインを取り消しました")), true, Kind::cancelled};
}

AccountError AccountError::transport(bool timedOut)
{
    return {UIText::l(timedOut ? QStringLiteral("サーバーが時間内に応えませんでした")
                               : QStringLiteral("サーバーに接続できませんでした")),
            false, Kind::transport};
}

// The status is widened to qint64 to match the %lld in the sentence.
AccountError AccountError::keychain(qint32 status)
{
    return {UIText::l(QStringLiteral("サインインの情報を保存できませんでした（%lld）"), {qint64(status)}), false, Kind::keychain};
}

WexlyAccount::~WexlyAccount() = default;

WexlyAccount* WexlyAccount::shared()
{
    return sharedAccount.load();
}

void WexlyAccount::setShared(WexlyAccount* account)
{
    sharedAccount.store(account);
}

} // namespace wexly
