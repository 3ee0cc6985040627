// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LaunchRequest.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringDecoder>

namespace wexly {

LaunchRequest LaunchRequest::fromArguments(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(QStringLiteral("wexly://"))) {
            const QUrl url(arguments[i], QUrl::StrictMode);
            if (url.isValid())
                return {url};
        }
    }
    return {};
}

QByteArray LaunchRequest::message() const
{
    return (url ? url->toString(QUrl::FullyEncoded).toUtf8() : QByteArrayLiteral("show")) + '\n';
}

std::optional<LaunchRequest> LaunchRequest::parse(QByteArrayView bytes)
{
    if (bytes.isEmpty() || bytes.size() > maxMessage || bytes.back() != '\n')
        return std::nullopt;
    const QByteArrayView line = bytes.first(bytes.size() - 1);
    for (const char c : line) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(line);
    if (decoder.hasError())
        return std::nullopt;
    if (text == QStringLiteral("show"))
        return LaunchRequest{};
    if (!text.startsWith(QStringLiteral("wexly://")))
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QStringLiteral("wexly"))
        return std::nullopt;
    // Addresses compare exactly: a host in other letter case is not ours, although the
    // parsed address would hide the difference.
    const QString authority = text.mid(8).section(QRegularExpression(QStringLiteral("[/?#]")), 0, 0);
    if (authority != url.authority(QUrl::FullyEncoded))
        return std::nullopt;
    return LaunchRequest{url};
}

} // namespace wexly
