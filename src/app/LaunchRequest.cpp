// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LaunchRequest.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringDecoder>

namespace wexly {

namespace {

// Turns a start's arguments into a request, the request into one line of text, and such a line
// back into a request. fromArguments() picks what to ask for, message() writes it and parse()
// reads it on the receiving side, refusing whatever breaks the form. Both sides share this prefix
// and maxMessage, so a change to either must suit both.
const QByteArray openPrefix = QByteArrayLiteral("open ");

} // namespace

LaunchRequest LaunchRequest::fromArguments(const QStringList& arguments)
{
    return fromArguments(arguments, QDir::currentPath());
}

LaunchRequest LaunchRequest::fromArguments(const QStringList& arguments, const QString& currentDirectory)
{
    // Index 0 is the program's own name. An address that does not parse is passed over, and the
    // search goes on to later arguments and then to the folder.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(QStringLiteral("wexly://"))) {
            const QUrl url(arguments[i], QUrl::StrictMode);
            if (url.isValid())
                return {url, std::nullopt};
        }
    }
    // The running application opens or brings forward the folder asked for, as a first
    // start would.
    const qsizetype at = arguments.indexOf(QStringLiteral("--project"), 1);
    if (at > 0 && at + 1 < arguments.size() && !arguments[at + 1].isEmpty())
        return {std::nullopt, QDir::cleanPath(QDir(currentDirectory).absoluteFilePath(arguments[at + 1]))};
    return {};
}

QByteArray LaunchRequest::message() const
{
    if (url)
        return url->toString(QUrl::FullyEncoded).toUtf8() + '\n';
    if (project) {
        // Encoding turns a newline in a folder name into %0A, so the request stays one line;
        // slashes stay readable. A line of 4095 bytes still fits, as its newline makes 4096, the
        // most parse() takes.
        const QByteArray line = openPrefix + project->toUtf8().toPercentEncoding("/");
        // A folder too long to hand over still brings the application forward.
        if (line.size() < maxMessage)
            return line + '\n';
    }
    return QByteArrayLiteral("show\n");
}

std::optional<LaunchRequest> LaunchRequest::parse(QByteArrayView bytes)
{
    if (bytes.isEmpty() || bytes.size() > maxMessage || bytes.back() != '\n')
        return std::nullopt;
    const QByteArrayView line = bytes.first(bytes.size() - 1);
    for (const char c : line) {
        // Unsigned, since UTF-8 bytes from 0x80 up may be negative as plain char and would pass
        // for control characters. A second newline is refused here too.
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
    if (line.startsWith(openPrefix)) {
        const QByteArray decoded = QByteArray::fromPercentEncoding(line.sliced(openPrefix.size()).toByteArray());
        QStringDecoder pathDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString path = pathDecoder(decoded);
        // Decoding can bring in bytes the checks above never saw, such as %FF or %00, so the path
        // is checked again. "/a/../b" is refused because it cleans to "/b".
        if (pathDecoder.hasError() || !path.startsWith(u'/') || QDir::cleanPath(path) != path
            || path.contains(QChar(u'\0')))
            return std::nullopt;
        return LaunchRequest{std::nullopt, path};
    }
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
    return LaunchRequest{url, std::nullopt};
}

} // namespace wexly
