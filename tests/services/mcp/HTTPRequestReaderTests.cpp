// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/mcp/HTTPRequest.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace http_request_reader_tests {

using namespace wexly;
using Kind = HTTPRequestReader::Step::Kind;

namespace {

QByteArray post(const QByteArray& body, const QByteArray& extra = {})
{
    return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "Content-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

// What the reader makes of the bytes, written as one line per step.
QStringList steps(HTTPRequestReader& reader, const QByteArray& bytes, qsizetype piece = 0)
{
    QList<HTTPRequestReader::Step> all;
    if (piece <= 0) {
        all = reader.feed(bytes);
    } else {
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            all.append(reader.feed(bytes.mid(at, piece)));
    }
    QStringList out;
    for (const auto& step : all) {
        switch (step.kind) {
        case Kind::request:
            out.append(step.request.method + u' ' + step.request.path + u' ' + QString::fromUtf8(step.request.body));
            break;
        case Kind::refuse:
            out.append(QStringLiteral("refuse ") + QString::fromUtf8(step.reply.status + ' ' + step.reply.body));
            break;
        case Kind::close:
            out.append(QStringLiteral("close"));
            break;
        }
    }
    return out;
}

TEST(HTTPRequestReader, framesRequestsHoweverTheBytesAreSplit)
{
    const QByteArray chunked = "POST /a HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n\r\n"
                               "3\r\n{\"a\r\n4;x=y\r\n\":1}\r\n0\r\n\r\n";
    const QByteArray stream = post("{}") + chunked + "GET /b HTTP/1.1\r\nHost: localhost\r\n\r\n" + post("[1]");
    const QStringList expected{"POST /mcp {}", "POST /a {\"a\":1}", "GET /b ", "POST /mcp [1]"};
    for (const qsizetype piece : {0, 1, 2, 3, 7, 64}) {
        HTTPRequestReader reader;
        EXPECT_EQ(steps(reader, stream, piece), expected) << piece;
        EXPECT_FALSE(reader.isClosed());
        EXPECT_FALSE(reader.inHeaderBlock());
    }
}

TEST(HTTPRequestReader, aMalformedHeaderBlockIsJudgedWhenCompleteHoweverSplit)
{
    const QList<QByteArray> inputs{
        QByteArray("POST / HTTP/1.1\r\nOrigin: x\r\nContent-Length: 5\r\n\x01\r\0", 48),
        "POST /mcp HTTP/1.1\r\nContent-Length: ation: x\r\nContent-Length: 2\n\r\n\r{}POST ",
    };
    for (const QByteArray& bytes : inputs) {
        HTTPRequestReader whole;
        HTTPRequestReader split;
        const QStringList once = steps(whole, bytes);
        EXPECT_EQ(steps(split, bytes, 1), once);
        EXPECT_EQ(split.isClosed(), whole.isClosed());
        EXPECT_TRUE(once.isEmpty());
        EXPECT_TRUE(whole.inHeaderBlock());
        // Its end decides: the block is refused or the connection ends.
        EXPECT_EQ(steps(whole, "\r\n\r\n").size(), 1);
        EXPECT_TRUE(whole.isClosed());
    }
}

// Whatever one cut (or a cut after every byte) does to the bytes, the steps and the state at
// the end are those of the bytes fed whole: a chunk line is judged once it is whole.
TEST(HTTPRequestReader, chunkedBodiesReadTheSameForEveryCut)
{
    const QByteArray head = "POST / HTTP/1.1\r\nTransfer-Encoding:chunked\r\n\r\n";
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList expected;
    } cases[] = {
        {"an unterminated quote over a large chunk", "T c HTTP/1.1\r\nTransfer-Encoding:chunked\r\n\r\n588888;3=\"\r\nC", {"close"}},
        {"an unterminated quote over a small chunk", head + "2;a=\"x\r\n{}\r\n0\r\n\r\n", {"close"}},
        {"quoted and bare extensions", head + "2 ; a=\"x\\\"; y\" ;b=c;d\r\n{}\r\n0;e\r\nX-T: 1\r\n\r\n", {"POST / {}"}},
        {"a chunk without its CRLF", head + "2\r\n{}xx0\r\n\r\n", {"close"}},
        {"a size that is not hex", head + "z\r\n{}\r\n0\r\n\r\n", {"close"}},
        {"a malformed trailer", head + "2\r\n{}\r\n0\r\nno colon\r\n\r\n", {"close"}},
        {"a chunk over the body limit", head + "800001;x=\"\r\n", {"close"}},
        {"two chunks, then the next request", head + "1\r\n{\r\n1\r\n}\r\n0\r\n\r\n" + post("[]"), {"POST / {}", "POST /mcp []"}},
        {"still open", head + "5;a=b\r\n{", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HTTPRequestReader whole;
        EXPECT_EQ(steps(whole, c.bytes), c.expected);
        HTTPRequestReader bytewise;
        EXPECT_EQ(steps(bytewise, c.bytes, 1), c.expected);
        EXPECT_EQ(bytewise.isClosed(), whole.isClosed());
        for (qsizetype cut = 1; cut < c.bytes.size(); ++cut) {
            HTTPRequestReader split;
            QStringList got = steps(split, c.bytes.left(cut));
            got += steps(split, c.bytes.mid(cut));
            ASSERT_EQ(got, c.expected) << "cut at " << cut;
            ASSERT_EQ(split.isClosed(), whole.isClosed()) << "cut at " << cut;
        }
    }
}

TEST(HTTPRequestReader, halfARequestWaitsForTheRest)
{
    HTTPRequestReader reader;
    const QByteArray whole = post(R"({"x":1})");
    EXPECT_TRUE(steps(reader, whole.left(20)).isEmpty());
    EXPECT_TRUE(reader.inHeaderBlock());
    EXPECT_TRUE(steps(reader, whole.mid(20, whole.size() - 22)).isEmpty());
    EXPECT_FALSE(reader.inHeaderBlock());
    EXPECT_EQ(steps(reader, whole.right(2)), QStringList{R"(POST /mcp {"x":1})"});
}

TEST(HTTPRequestReader, headersAreLowerCasedTrimmedAndTheLastOneWins)
{
    HTTPRequestReader reader;
    const auto out = reader.feed("POST / HTTP/1.1\r\nX-Thing:  one \r\nx-thing: two\r\nAUTHORIZATION: Bearer  t \r\n\r\n");
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].request.header(QStringLiteral("x-thing")), QStringLiteral("two"));
    EXPECT_EQ(out[0].request.header(QStringLiteral("authorization")), QStringLiteral("Bearer  t"));
    EXPECT_FALSE(out[0].request.header(QStringLiteral("AUTHORIZATION")));

    // Two Host fields, whatever their case or values, are one request too many targets.
    const QString refused = QStringLiteral(R"(refuse 400 Bad Request {"jsonrpc":"2.0","error":{"code":-32700,"message":"parse error"}})");
    for (const QByteArray& hosts : {QByteArray("Host: evil.example\r\nHost: 127.0.0.1\r\n"),
                                    QByteArray("host: 127.0.0.1\r\nHOST: 127.0.0.1\r\n")}) {
        HTTPRequestReader twice;
        EXPECT_EQ(steps(twice, "POST /mcp HTTP/1.1\r\n" + hosts + "Content-Length: 2\r\n\r\n{}"), QStringList{refused});
        EXPECT_TRUE(twice.isClosed());
    }
}

TEST(HTTPRequestReader, limitsAndBrokenLengthsEndTheConnection)
{
    const QByteArray parseError = R"(refuse 400 Bad Request {"jsonrpc":"2.0","error":{"code":-32700,"message":"parse error"}})";
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList expected;
    };
    const QList<Case> cases{
        {"declared body over 8 MiB", "POST / HTTP/1.1\r\nContent-Length: 8388609\r\n\r\n", {"close"}},
        {"negative length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n{}", {"close"}},
        {"length not a number", "POST / HTTP/1.1\r\nContent-Length: ten\r\n\r\n{}", {parseError}},
        {"header block over 64 KiB", "POST / HTTP/1.1\r\nX: " + QByteArray(70000, 'a'), {"close"}},
        {"NUL in a header", QByteArray("POST / HTTP/1.1\r\nX: a\0b\r\n\r\n", 27), {"close"}},
        {"header not UTF-8", "POST / HTTP/1.1\r\nX: \xff\xfe\r\n\r\n", {"close"}},
        {"no request line", "\r\n\r\n\r\n", {"close"}},
        {"chunked body over 8 MiB",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n800001\r\n" + QByteArray(8388609, 'a'),
         {"close"}},
    };
    for (const Case& c : cases) {
        HTTPRequestReader reader;
        EXPECT_EQ(steps(reader, c.bytes + post("{}")), c.expected) << c.name;
        EXPECT_TRUE(reader.isClosed()) << c.name;
        EXPECT_TRUE(reader.feed(post("{}")).isEmpty()) << c.name;
    }
}

TEST(HTTPRequestReader, aBodyOfExactlyTheLimitIsAcceptedAndWaitedFor)
{
    HTTPRequestReader reader;
    EXPECT_TRUE(reader.feed("POST / HTTP/1.1\r\nContent-Length: 8388608\r\n\r\n").isEmpty());
    EXPECT_FALSE(reader.isClosed());
    const auto out = reader.feed(QByteArray(8388608, ' '));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].request.body.size(), 8388608);
}

TEST(HTTPRequestReader, aBodyThatIsNotUtf8IsEmpty)
{
    HTTPRequestReader reader;
    const auto out = reader.feed(post("{\"a\":\"\xc3\x28\"}") + post("\xe6\x97\xa5"));
    ASSERT_EQ(out.size(), 2);
    EXPECT_TRUE(out[0].request.body.isEmpty());
    EXPECT_EQ(out[1].request.body, QByteArray("\xe6\x97\xa5"));
}

TEST(HTTPRequestReader, theHeadCheckRefusesBeforeTheBodyIsRead)
{
    int checks = 0;
    HTTPRequestReader reader([&](const HTTPRequest& head) -> std::optional<HTTPReply> {
        ++checks;
        if (head.headers.contains(QStringLiteral("origin")))
            return HTTPReply{"403 Forbidden", "{}"};
        return std::nullopt;
    });
    EXPECT_EQ(steps(reader, post("{}")), QStringList{"POST /mcp {}"});
    // The body of the refused request never arrives: the reply goes at once.
    EXPECT_EQ(steps(reader, "POST / HTTP/1.1\r\nOrigin: x\r\nContent-Length: 100\r\n\r\n"),
              QStringList{"refuse 403 Forbidden {}"});
    EXPECT_EQ(checks, 2);
    EXPECT_TRUE(reader.isClosed());
}

TEST(HTTPRequestReader, repliesAreWrittenAsOneMessage)
{
    EXPECT_EQ(httpReplyBytes(HTTPReply{"202 Accepted", {}}),
              QByteArray("HTTP/1.1 202 Accepted\r\nContent-Type: application/json\r\nContent-Length: 0\r\n"
                         "Connection: keep-alive\r\n\r\n"));
    EXPECT_TRUE(httpReplyBytes(HTTPReply{"200 OK", "\"日\""}).endsWith("Connection: keep-alive\r\n\r\n\"日\""));
    EXPECT_TRUE(httpReplyBytes(HTTPReply{"200 OK", "\"日\""}).contains("Content-Length: 5\r\n"));
}

} // namespace
} // namespace http_request_reader_tests
