// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes from a local peer go through the board server's request reader whole and split at
// points the input picks: both give the same requests, refusals and closes, nothing is read
// past a close, and no request goes past the limits. A malformed header block still open at
// the end may be seen by the whole run only (the parser sees it complete sooner).
#include "services/mcp/HTTPRequest.h"

#include <cstdlib>

namespace mcp_framing_fuzz {

using namespace wexly;

namespace {

QStringList run(const QByteArray& bytes, const QList<qsizetype>& cuts)
{
    HTTPRequestReader reader([](const HTTPRequest& head) -> std::optional<HTTPReply> {
        if (head.headers.contains(QStringLiteral("origin")))
            return HTTPReply{"403 Forbidden", "{}"};
        return std::nullopt;
    });
    QStringList out;
    qsizetype at = 0;
    bool closed = false;
    const auto take = [&](const QList<HTTPRequestReader::Step>& steps) {
        for (const auto& step : steps) {
            if (closed)
                abort(); // nothing after a close
            if (step.kind == HTTPRequestReader::Step::Kind::request) {
                if (step.request.body.size() > HTTPRequestReader::bodyLimit)
                    abort();
                QStringList headers;
                for (auto it = step.request.headers.cbegin(); it != step.request.headers.cend(); ++it)
                    headers.append(it.key() + u'=' + it.value());
                headers.sort();
                out.append(step.request.method + u' ' + step.request.path + u' ' + headers.join(u'&') + u' ' +
                           QString::fromLatin1(step.request.body.toHex()));
            } else {
                out.append(step.kind == HTTPRequestReader::Step::Kind::refuse ? QString::fromLatin1(step.reply.status)
                                                                              : QStringLiteral("close"));
                closed = true;
            }
        }
    };
    for (const qsizetype cut : cuts) {
        take(reader.feed(bytes.mid(at, cut - at)));
        at = cut;
    }
    take(reader.feed(bytes.mid(at)));
    if (reader.isClosed() != closed)
        abort();
    if (!closed && reader.buffered() > HTTPRequestReader::headerLimit + HTTPRequestReader::bodyLimit + 64)
        abort();
    return out;
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose where to cut the rest.
    const unsigned step = 1 + data[0] % 31;
    const unsigned offset = data[1];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    QList<qsizetype> cuts;
    for (qsizetype at = offset % (bytes.size() + 1); at < bytes.size(); at += step)
        cuts.append(at);
    QStringList whole = run(bytes, {});
    QStringList split = run(bytes, cuts);
    if (whole != split) {
        if (whole.isEmpty() || whole.last() != QLatin1String("close"))
            abort();
        whole.removeLast();
        if (whole != split)
            abort();
    }
    return 0;
}

} // namespace mcp_framing_fuzz
