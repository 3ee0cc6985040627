// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/account/WexlyServer.h"

#include "domain/json/JSONValue.h"

#include <QtCore/QFile>

#ifndef WEXLY_CLOUD_CONFIG_PATH
#define WEXLY_CLOUD_CONFIG_PATH ""
#endif

namespace wexly {

namespace {

// Appends `path` as further components, keeping what is there and adding no trailing slash.
QUrl appended(QUrl url, QStringView path)
{
    QString joined = url.path(QUrl::FullyEncoded);
    if (!joined.endsWith(u'/'))
        joined += u'/';
    joined += QString::fromLatin1(QUrl::toPercentEncoding(path.toString(), "/:"));
    url.setPath(joined);
    return url;
}

bool isLoopback(const QUrl& url)
{
    const QString host = url.host();
    return host == u"127.0.0.1" || host == u"::1" || host == u"localhost";
}

// HTTPS, or plain HTTP to this machine for an emulator.
bool acceptable(const QUrl& url, bool emulator)
{
    // An address that carries a user name or password is refused even over HTTPS, and so is a
    // relative one, which has no host.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    return emulator && url.scheme() == u"http" && isLoopback(url);
}

// The name is later used as a bare host or as a path component, so a port, slash or non-ASCII
// letter is refused: "example.com" passes, "example.com:443" does not.
bool plainHost(const QString& host)
{
    if (host.isEmpty())
        return false;
    for (const QChar c : host)
        if (!(c.isLetterOrNumber() || c == u'.' || c == u'-') || c.unicode() > 127)
            return false;
    return true;
}

} // namespace

QUrl WexlyServer::function(const QString& name) const
{
    return appended(functions, name);
}

QUrl WexlyServer::authEndpoint(const QString& host, const QString& path) const
{
    QUrl url;
    if (isEmulator) {
        url = appended(appended(auth, host), path);
    } else {
        url.setScheme(QStringLiteral("https"));
        url.setHost(host);
        url.setPath(u'/' + path);
    }
    url.setQuery(QStringLiteral("key=") + QString::fromLatin1(QUrl::toPercentEncoding(apiKey)));
    return url;
}

bool WexlyServer::allows(const QUrl& url) const
{
    return acceptable(url, isEmulator);
}

std::optional<WexlyServer> WexlyServer::fromJSON(const QByteArray& json)
{
    const std::optional<JSONValue> parsed = JSONValue::parse(QByteArrayView(json));
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    const JSONObject& object = parsed->object();
    WexlyServer server;
    const auto text = [&](QStringView key) { return object.findString(key) ? *object.findString(key) : QString(); };
    // Read before the addresses, because acceptable() depends on it. A missing entry means false,
    // while one that is not a boolean refuses the whole configuration.
    if (const JSONValue* emulator = object.find(u"isEmulator")) {
        if (!emulator->isBool())
            return std::nullopt;
        server.isEmulator = emulator->boolean();
    }
    server.functions = QUrl(text(u"functions"), QUrl::StrictMode);
    server.web = QUrl(text(u"web"), QUrl::StrictMode);
    server.auth = QUrl(text(u"auth"), QUrl::StrictMode);
    server.apiKey = text(u"apiKey");
    // Without the entry the default host of the struct stays.
    if (object.findString(u"signInHost"))
        server.signInHost = text(u"signInHost");
    if (object.findString(u"tokenHost"))
        server.tokenHost = text(u"tokenHost");
    if (object.findString(u"updates")) {
        server.updates = QUrl(text(u"updates"), QUrl::StrictMode);
        if (!acceptable(server.updates, server.isEmulator))
            return std::nullopt;
    }
    if (object.findString(u"updateKey")) {
        // A key that is not clean base64 or not 32 bytes long refuses the whole configuration
        // instead of merely turning updates off.
        const QByteArray::FromBase64Result key = QByteArray::fromBase64Encoding(text(u"updateKey").toLatin1(),
                                                                                QByteArray::AbortOnBase64DecodingErrors);
        if (!key || key.decoded.size() != 32)
            return std::nullopt;
        server.updateKey = *key;
    }
    if (!acceptable(server.functions, server.isEmulator) || !acceptable(server.web, server.isEmulator))
        return std::nullopt;
    // authEndpoint() reads `auth` only for an emulator, so a missing or odd value is let through
    // in the other case.
    if (server.isEmulator && !acceptable(server.auth, true))
        return std::nullopt;
    if (!plainHost(server.signInHost) || !plainHost(server.tokenHost))
        return std::nullopt;
    return server;
}

std::optional<WexlyServer> WexlyServer::fromFile(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A configuration is a few lines; anything large is not one.
    const QByteArray bytes = file.read(64 * 1024);
    // Exactly 65,536 bytes still pass. One more leaves atEnd() false, and the file is refused
    // instead of being parsed from a cut-off text.
    if (!file.atEnd())
        return std::nullopt;
    return fromJSON(bytes);
}

const std::optional<WexlyServer>& WexlyServer::current()
{
    // The first call decides for the life of the process, a failed read included: a later change
    // to the file or the environment has no effect.
    static const std::optional<WexlyServer> configured = [] {
        const QByteArray overridden = qgetenv("WEXLY_CLOUD_CONFIG");
        return fromFile(overridden.isEmpty() ? QStringLiteral(WEXLY_CLOUD_CONFIG_PATH) : QString::fromLocal8Bit(overridden));
    }();
    return configured;
}

} // namespace wexly
