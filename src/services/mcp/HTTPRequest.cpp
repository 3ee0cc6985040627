// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/mcp/HTTPRequest.h"

#include <QtCore/QStringDecoder>

#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace wexly {

namespace http = boost::beast::http;

namespace {

// Turns a byte stream, cut anywhere, into whole HTTP requests, refusals or the end of the
// connection. feed() gathers bytes in one buffer, waits for a complete header block, gives it to a
// Beast parser and lets the caller's check see the head before the body is read. A body of
// declared length is then read by the parser, a chunked one by readChunks(). The loop goes on with
// what is left in the buffer, so one call can return several requests. After a refuse or close
// step the reader stays closed and ignores further bytes.
const QByteArray parseErrorBody = R"({"jsonrpc":"2.0","error":{"code":-32700,"message":"parse error"}})";

std::string_view view(boost::beast::string_view text) { return {text.data(), text.size()}; }

// Stateless makes a sequence cut off at the end an error; otherwise the decoder would hold it
// back, waiting for more.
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
    // Starting at the first CRLF skips the request line.
    size_t start = block.find("\r\n");
    while (start != std::string_view::npos) {
        start += 2;
        const size_t next = block.find("\r\n", start);
        // The last field has no CRLF after it within the block, so it runs to the block's end.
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

// The cast matters: std::isalnum is undefined for negative values, which a plain char above 0x7f
// may have.
bool isTokenChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The size of a chunk from its whole line (without the CRLF), when the line is well formed:
// hex digits, then extensions (";" name, optionally "=" token or quoted string), which are
// read only to be checked. Nothing when it is malformed or larger than `room`.
std::optional<qint64> chunkSize(std::string_view line, qint64 room)
{
    size_t i = 0;
    qint64 size = 0;
    for (; i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i])); ++i) {
        const char c = char(std::tolower(static_cast<unsigned char>(line[i])));
        // Tested against `room` after every digit, so the value is at most `room` before the next
        // multiplication and a long row of digits cannot run it up. "1a" gives 1, then 1 * 16 + 10
        // = 26.
        size = size * 16 + (c <= '9' ? c - '0' : c - 'a' + 10);
        if (size > room)
            return std::nullopt;
    }
    if (i == 0)
        return std::nullopt;
    const auto skipBlanks = [&] {
        while (i < line.size() && isBlank(line[i]))
            ++i;
    };
    const auto token = [&] {
        const size_t start = i;
        while (i < line.size() && isTokenChar(line[i]))
            ++i;
        return i > start;
    };
    // Each round reads one extension. In "1a;x=\"y\"" the size leaves i at the semicolon, x is the
    // name and the quoted string ends the line. Blanks after the size with no semicolon behind
    // them, as in "5 ", are refused.
    while (i < line.size()) {
        skipBlanks();
        if (i == line.size() || line[i] != ';')
            return std::nullopt;
        ++i;
        skipBlanks();
        if (!token())
            return std::nullopt;
        skipBlanks();
        if (i == line.size())
            break;
        if (line[i] == ';')
            continue;
        if (line[i] != '=')
            return std::nullopt;
        ++i;
        skipBlanks();
        if (i < line.size() && line[i] == '"') {
            for (++i;; ++i) {
                if (i == line.size())
                    return std::nullopt; // the quote never ends on this line
                const unsigned char c = static_cast<unsigned char>(line[i]);
                if (c == '"')
                    break;
                // The character after a backslash is taken here, so an escaped quote does not end
                // the string.
                if (c == '\\') {
                    if (++i == line.size())
                        return std::nullopt;
                    const unsigned char quoted = static_cast<unsigned char>(line[i]);
                    if (quoted != '\t' && (quoted < 0x20 || quoted == 0x7f))
                        return std::nullopt;
                } else if (c != '\t' && (c < 0x20 || c == 0x7f)) {
                    return std::nullopt;
                }
            }
            ++i;
        } else if (!token()) {
            return std::nullopt;
        }
    }
    return size;
}

// A trailer line: a field name, a colon and a value without control characters.
bool isTrailerField(std::string_view line)
{
    // The name must be made of token characters up to the colon, so an empty name or a blank
    // before the colon is refused. An empty value is accepted.
    const size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos)
        return false;
    for (size_t i = 0; i < colon; ++i)
        if (!isTokenChar(line[i]))
            return false;
    for (size_t i = colon + 1; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c != '\t' && (c < 0x20 || c == 0x7f))
            return false;
    }
    return true;
}

// A chunked body is framed by the reader, not by the parser: each chunk line is judged only
// once it is whole, so the outcome never depends on where the bytes were cut.
struct Chunks {
    // The order is size, data, dataEnd and back to size for each chunk; a chunk of size 0 leads to
    // trailer instead, which ends the body.
    enum class Phase { size, data, dataEnd, trailer };
    Phase phase = Phase::size;
    qint64 left = 0; // of the current chunk's data
    std::string body;
    size_t trailerBytes = 0;
};
// `more` waits for the next bytes with the phase kept, `done` means the line closing the trailers
// was used up, and `bad` ends the connection.
enum class Progress { more, done, bad };

QString trimmedText(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).trimmed();
}

} // namespace

// head() stores field names in lower case and nothing is folded here, so the name must be given in
// lower case.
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
    // The status is written as given, so it holds both code and reason, such as "400 Bad Request".
    // The length counts the body's bytes, not its characters.
    out.append("HTTP/1.1 ").append(reply.status).append("\r\nContent-Type: application/json\r\nContent-Length: ");
    out.append(QByteArray::number(reply.body.size())).append("\r\nConnection: keep-alive\r\n\r\n");
    out.append(reply.body);
    return out;
}

struct HTTPRequestReader::Impl {
    // A chunk-size line longer than this ends the connection.
    static constexpr size_t chunkLineLimit = 4096;


    HeadCheck check;
    // Set only while a chunked body is being read. The parser stays alive beside it, because it
    // still holds the head that the finished request is made from.
    std::optional<Chunks> chunks;
    // Exists from the moment a header block is complete until its request is handed out or the
    // reader closes.
    std::optional<http::request_parser<http::string_body>> parser;
    std::string buffer;
    // How far the search for the end of a new request's header block got.
    size_t scanned = 0;
    // The feed loop can come by a finished header several times while a body arrives; this keeps
    // the check to once per request.
    bool headChecked = false;
    bool closed = false;

    void startRequest()
    {
        // A Beast parser reads one message, so each request gets a new one, with the limits set
        // again.
        parser.emplace();
        parser->header_limit(std::uint32_t(headerLimit));
        parser->body_limit(std::uint64_t(bodyLimit));
        // The header block is checked before any body byte is taken.
        parser->eager(false);
        headChecked = false;
    }

    // Reads what the buffer holds of the chunked body; what it used leaves the buffer.
    Progress readChunks()
    {
        Chunks& c = *chunks;
        for (;;) {
            switch (c.phase) {
            case Chunks::Phase::size: {
                // With no CRLF yet, 4097 bytes may still be a full line of 4096 and its CR, so the
                // reader waits. At 4098 bytes the line is at least 4097 long, which the test on
                // eol would refuse as well.
                const size_t eol = buffer.find("\r\n");
                // A CRLF still to come would start past the limit: judged the same however cut.
                if (eol == std::string::npos)
                    return buffer.size() > chunkLineLimit + 1 ? Progress::bad : Progress::more;
                if (eol > chunkLineLimit)
                    return Progress::bad;
                // The room is what the chunks so far have left of bodyLimit, so a body that would
                // grow too large is refused by the declared size, before its data is awaited.
                const std::optional<qint64> size =
                    chunkSize(std::string_view(buffer).substr(0, eol), bodyLimit - qint64(c.body.size()));
                if (!size)
                    return Progress::bad;
                buffer.erase(0, eol + 2);
                c.left = *size;
                c.phase = *size == 0 ? Chunks::Phase::trailer : Chunks::Phase::data;
                break;
            }
            case Chunks::Phase::data: {
                // Takes only what has arrived and belongs to this chunk. The rest of the chunk
                // comes with later calls, and bytes beyond it stay for the next phase.
                const size_t take = size_t(std::min<qint64>(c.left, qint64(buffer.size())));
                c.body.append(buffer, 0, take);
                buffer.erase(0, take);
                c.left -= qint64(take);
                if (c.left > 0)
                    return Progress::more;
                c.phase = Chunks::Phase::dataEnd;
                break;
            }
            case Chunks::Phase::dataEnd:
                // A wrong first byte is judged at once; an empty buffer or a lone CR has to wait
                // for more.
                if (!buffer.empty() && buffer[0] != '\r')
                    return Progress::bad;
                if (buffer.size() < 2)
                    return Progress::more;
                if (buffer[1] != '\n')
                    return Progress::bad;
                buffer.erase(0, 2);
                c.phase = Chunks::Phase::size;
                break;
            case Chunks::Phase::trailer: {
                const size_t eol = buffer.find("\r\n");
                // Without a CRLF the line can at best end in a CR that is already here, so it
                // would take at least one byte more than the buffer holds. This agrees with the
                // test below, which counts the line and its CRLF. trailerBytes makes the limit
                // hold for all trailer lines together.
                if (eol == std::string::npos)
                    return c.trailerBytes + buffer.size() + 1 > size_t(headerLimit) ? Progress::bad : Progress::more;
                if (c.trailerBytes + eol + 2 > size_t(headerLimit))
                    return Progress::bad;
                // The empty line ends the request. Only its CRLF is removed, so a following
                // request stays in the buffer. The trailer fields before it were checked and
                // dropped.
                if (eol == 0) {
                    buffer.erase(0, 2);
                    return Progress::done;
                }
                if (!isTrailerField(std::string_view(buffer).substr(0, eol)))
                    return Progress::bad;
                c.trailerBytes += eol + 2;
                buffer.erase(0, eol + 2);
                break;
            }
            }
        }
    }

    // Builds a request without its body from the parser's header. Nothing is returned when the
    // method, the target or a field is not UTF-8, and feed() then closes. It only reads the
    // parser, so feed() can call it once for the check and again for the finished request.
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

// True from a request's first byte until its header is parsed. Between requests the buffer is
// empty and the answer is false, as it is while a body is read.
bool HTTPRequestReader::inHeaderBlock() const
{
    if (d->closed)
        return false;
    if (d->parser)
        return !d->parser->is_header_done();
    return !d->buffer.empty();
}

// Counts the bytes not yet used; body bytes already moved to the parser or to the chunks are not
// among them.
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
        d->chunks.reset();
        steps.append(Step{Step::Kind::close, {}, {}});
        d->scanned = 0;
    };
    while (!d->closed) {
        // Comes before the test for an empty buffer and before the parser, which must not see
        // chunk bytes. readChunks() copes with an empty buffer by asking for more.
        if (d->chunks) {
            const Progress progress = d->readChunks();
            if (progress == Progress::more)
                break;
            auto request = progress == Progress::done ? d->head() : std::nullopt;
            if (!request) {
                close();
                break;
            }
            // A body that is not UTF-8 does not end the connection: the request goes out with the
            // body as head() left it.
            if (isUtf8(d->chunks->body))
                request->body = QByteArray(d->chunks->body.data(), qsizetype(d->chunks->body.size()));
            steps.append(Step{Step::Kind::request, std::move(*request), {}});
            // Dropping both lets the next pass treat the remaining bytes as a new request.
            d->chunks.reset();
            d->parser.reset();
            continue;
        }
        if (d->buffer.empty())
            break;
        if (!d->parser) {
            // The parser gets a header block only once it is complete, so what it makes of
            // one does not depend on how the bytes were split.
            const size_t from = d->scanned > 3 ? d->scanned - 3 : 0;
            // The search steps back three bytes because the end mark may be split. If 10 bytes
            // were scanned and the last three were "\r\n\r", an "\n" arriving at offset 10 is
            // matched from offset 7.
            const size_t end = d->buffer.find("\r\n\r\n", from);
            if (end == std::string::npos) {
                d->scanned = d->buffer.size();
                // Bounds a block whose end has not come; a complete one is measured by the
                // parser's own header limit.
                if (d->buffer.size() > size_t(headerLimit))
                    close();
                break;
            }
            d->scanned = 0;
            d->startRequest();
        }
        boost::beast::error_code error;
        const size_t used = d->parser->put(boost::asio::buffer(d->buffer.data(), d->buffer.size()), error);
        // Handled before the used bytes are erased, since declaresNegativeLength() reads the
        // header block again from the buffer.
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
        // Not a failure. If nothing was used, the same bytes would give the same answer, so the
        // loop waits for the next feed(); otherwise it tries again with what is left.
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
            // Two Host fields leave the request without one target: refused, never served
            // with either.
            if (d->parser->get().count(http::field::host) > 1) {
                d->closed = true;
                d->buffer.clear();
                d->parser.reset();
                steps.append(Step{Step::Kind::refuse, {}, HTTPReply{"400 Bad Request", parseErrorBody}});
                break;
            }
            const auto head = d->head();
            if (!head) {
                close();
                break;
            }
            if (d->check) {
                // A reply from the check is the connection's last step: the body is not read and
                // the buffered bytes are dropped.
                if (auto refusal = d->check(*head)) {
                    d->closed = true;
                    d->buffer.clear();
                    d->parser.reset();
                    steps.append(Step{Step::Kind::refuse, {}, std::move(*refusal)});
                    break;
                }
            }
            // From here the parser only keeps the head. The rest of the buffer goes to
            // readChunks() on the next pass.
            if (d->parser->chunked()) {
                d->chunks.emplace();
                continue;
            }
            // With the head accepted, the parser may now take body bytes too, on the passes that
            // follow.
            d->parser->eager(true);
        }
        // A request without a body is done as soon as its header is. Otherwise the loop returns to
        // put() until the declared length has been read.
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
            // The body was copied out above, so the parser can go; the loop then looks for a
            // further request in the buffer.
            d->parser.reset();
        }
    }
    return steps;
}

} // namespace wexly
