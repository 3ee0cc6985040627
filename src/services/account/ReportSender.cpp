// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/account/ReportSender.h"

#include "domain/json/JSONValue.h"
#include "services/account/WexlyAccount.h"
#include "services/localization/UIText.h"
#include "services/platform/AppInfo.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QSysInfo>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace wexly::ReportSender {

namespace {

void post(const WexlyServer& server, const Fields& fields, const QString& bearer, int timeoutMs,
          std::function<void(Expected<void, QString>)> done)
{
    JSONObject object;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        object.insert(it.key(), JSONValue(it.value()));
    QNetworkRequest request(server.function(QStringLiteral("report")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    auto* network = new QNetworkAccessManager(QCoreApplication::instance());
    QNetworkReply* reply = network->post(request, JSONValue(std::move(object)).encoded().value_or("{}"));
    QObject::connect(reply, &QNetworkReply::finished, network, [network, reply, done = std::move(done)] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QNetworkReply::NetworkError error = reply->error();
        reply->deleteLater();
        network->deleteLater();
        if (status == 200) {
            done({});
            return;
        }
        if (status == 0 && error != QNetworkReply::NoError) {
            done(unexpected(UIText::l(error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError
                                          ? QStringLiteral("サーバーが時間内に応えませんでした")
                                          : QStringLiteral("サーバーに接続できませんでした"))));
            return;
        }
        done(unexpected(serverError(status)));
    });
}

} // namespace

bool isAvailable()
{
    return WexlyServer::current().has_value();
}

QString appVersion()
{
    const QString version = AppInfo::version();
    const QString build = AppInfo::build();
    return (version.isEmpty() ? QStringLiteral("?") : version) + QStringLiteral(" (") +
           (build.isEmpty() ? QStringLiteral("?") : build) + u')';
}

QString osVersion()
{
    // The system's name is read from its release file: once a run is enough.
    static const QString name = QStringLiteral("Linux ") + QSysInfo::prettyProductName();
    return name;
}

QString serverError(int status)
{
    return UIText::l(QStringLiteral("送れませんでした（%lld）"), {qint64(status)});
}

QString unavailableText()
{
    return UIText::l(QStringLiteral("送り先の準備中です。「内容をコピー」で写して、問い合わせ先に送ってください"));
}

void send(const Fields& fields, std::function<void(Expected<void, QString>)> done, const std::optional<WexlyServer>& server,
          WexlyAccount* account)
{
    send(fields, std::move(done), server, account, 30000);
}

void send(const Fields& fields, std::function<void(Expected<void, QString>)> done, const std::optional<WexlyServer>& server,
          WexlyAccount* account, int timeoutMs)
{
    if (!server) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [done = std::move(done)] { done(unexpected(unavailableText())); },
                                  Qt::QueuedConnection);
        return;
    }
    if (!account)
        account = WexlyAccount::shared();
    if (!account || !account->isSignedIn()) {
        post(*server, fields, QString(), timeoutMs, std::move(done));
        return;
    }
    // A token that cannot be had sends the report without one, and says nothing of it.
    const WexlyServer target = *server;
    account->currentIDToken([target, fields, timeoutMs, done = std::move(done)](Expected<QString, AccountError> token) mutable {
        post(target, fields, token ? token.value() : QString(), timeoutMs, std::move(done));
    });
}

} // namespace wexly::ReportSender
