// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/mcp/HTTPRequest.h"

#include <QtCore/QStringDecoder>

#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <cctype>
#include <string>
#include <string_view>

namespace wexly {

namespace http = boost::beast::http;

namespace {

const QByteArray parseErrorBody = R"({"jsonrpc":"2.0","error":{"code":-32700,"message":"parse error"}})";

std::string_view view(boost::beast::string_view text) { return {text.data(), text.size()}; }

bool isUtf8(std::string_view bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works when its result is taken.
    const QString text = decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return !decoder.hasError();
}

// The declared length of a header block the parser refused for its Content-Length: whether
// it is negative (which ends the connection silently, like an oversized one).
bool declaresNegativeLength(std::string_view buffer)
{
    const auto end = buffer.find("\r\n\r\n");
    const std::string_view block = buffer.substr(0, end);
    size_t start = block.find("\r\n");
    while (start != std::string_view::npos) {
        start += 2;
        const size_t next = block.find("\r\n", start);
        std::string_view line = block.substr(start, next == std::string_view::npos ? block.npos : next - start);
        constexpr std::string_view name = "content-length:";
        if (line.size() >= name.size()) {
            bool same = true;
            for (size_t i = 0; i < name.size() && same; ++i)
                same = char(std::tolower(static_cast<unsigned char>(line[i]))) == name[i];
            if (same) {
                std::string_view value = line.substr(name.size());
                while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                    value.remove_prefix(1);
                if (!value.empty() && value.front() == '-')
                    return true;
            }
        }
        start = next;
    }
    return false;
}

QString trimmedText(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).trimmed();
}

} // namespace

std::optional<QString> HTTPRequest::header(const QString& name) const
{
    const auto it = headers.constFind(name);
    if (it == headers.cend())
        return std::nullopt;
    return *it;
}

QByteArray httpReplyBytes(const HTTPReply& reply)
{
    QByteArray out;
    out.reserve(110 + reply.body.size());
    out.append("HTTP/1.1 ").append(reply.status).append("\r\nContent-Type: application/json\r\nContent-Length: ");
    out.append(QByteArray::number(reply.body.size())).append("\r\nConnection: keep-alive\r\n\r\n");
    out.append(reply.body);
    return out;
}

struct HTTPRequestReader::Impl {
    HeadCheck check;
    std::optional<http::request_parser<http::string_body>> parser;
    std::string buffer;
    // How far the search for the end of a new request's header block got.
    size_t scanned = 0;
    bool headChecked = false;
    bool closed = false;

    void startRequest()
    {
        parser.emplace();
        parser->header_limit(std::uint32_t(headerLimit));
        parser->body_limit(std::uint64_t(bodyLimit));
        // The header block is checked before any body byte is taken.
        parser->eager(false);
        headChecked = false;
    }

    std::optional<HTTPRequest> head()
    {
        const auto& message = parser->get();
        if (!isUtf8(view(message.method_string())) || !isUtf8(view(message.target())))
            return std::nullopt;
        HTTPRequest request;
        request.method = QString::fromUtf8(message.method_string().data(), qsizetype(message.method_string().size()));
        request.path = QString::fromUtf8(message.target().data(), qsizetype(message.target().size()));
        for (const auto& field : message) {
            const std::string_view name = view(field.name_string());
            const std::string_view value = view(field.value());
            if (!isUtf8(name) || !isUtf8(value))
                return std::nullopt;
            request.headers.insert(trimmedText(name).toLower(), trimmedText(value));
        }
        return request;
    }
};

HTTPRequestReader::HTTPRequestReader(HeadCheck check) : d(std::make_unique<Impl>())
{
    d->check = std::move(check);
}

HTTPRequestReader::~HTTPRequestReader() = default;

bool HTTPRequestReader::isClosed() const { return d->closed; }

bool HTTPRequestReader::inHeaderBlock() const
{
    if (d->closed)
        return false;
    if (d->parser)
        return !d->parser->is_header_done();
    return !d->buffer.empty();
}

qsizetype HTTPRequestReader::buffered() const { return qsizetype(d->buffer.size()); }

QList<HTTPRequestReader::Step> HTTPRequestReader::feed(QByteArrayView bytes)
{
    QList<Step> steps;
    if (d->closed)
        return steps;
    d->buffer.append(bytes.data(), size_t(bytes.size()));
    const auto close = [&] {
        d->closed = true;
        d->buffer.clear();
        d->parser.reset();
        steps.append(Step{Step::Kind::close, {}, {}});
        d->scanned = 0;
    };
    while (!d->closed && !d->buffer.empty()) {
        if (!d->parser) {
            // The parser gets a header block only once it is complete, so what it makes of
            // one does not depend on how the bytes were split.
            const size_t from = d->scanned > 3 ? d->scanned - 3 : 0;
            const size_t end = d->buffer.find("\r\n\r\n", from);
            if (end == std::string::npos) {
                d->scanned = d->buffer.size();
                if (d->buffer.size() > size_t(headerLimit))
                    close();
                break;
            }
            d->scanned = 0;
            d->startRequest();
        }
        boost::beast::error_code error;
        const size_t used = d->parser->put(boost::asio::buffer(d->buffer.data(), d->buffer.size()), error);
        if (error == http::error::bad_content_length) {
            if (declaresNegativeLength(d->buffer)) {
                close();
            } else {
                d->closed = true;
                d->buffer.clear();
                d->parser.reset();
                steps.append(Step{Step::Kind::refuse, {}, HTTPReply{"400 Bad Request", parseErrorBody}});
            }
            break;
        }
        d->buffer.erase(0, used);
        if (error == http::error::need_more) {
            if (used == 0)
                break;
            continue;
        }
        if (error) {
            close();
            break;
        }
        if (d->parser->is_header_done() && !d->headChecked) {
            d->headChecked = true;
            const auto head = d->head();
            if (!head) {
                close();
                break;
            }
            if (d->check) {
                if (auto refusal = d->check(*head)) {
                    d->closed = true;
                    d->buffer.clear();
                    d->parser.reset();
                    steps.append(Step{Step::Kind::refuse, {}, std::move(*refusal)});
                    break;
                }
            }
            d->parser->eager(true);
        }
        if (d->parser->is_done()) {
            auto request = d->head();
            if (!request) {
                close();
                break;
            }
            const std::string& body = d->parser->get().body();
            if (isUtf8(body))
                request->body = QByteArray(body.data(), qsizetype(body.size()));
            steps.append(Step{Step::Kind::request, std::move(*request), {}});
            d->parser.reset();
        }
    }
    return steps;
}

} // namespace wexly
