// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestSupport.h"
#include "app/LaunchChannel.h"

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtNetwork/QLocalSocket>

#include <cstring>

#include <csignal>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace launch_channel_tests {

using namespace wexly;
using namespace wexly::app_test;

TEST(LaunchRequest, OnlyExactlyOneRequestIsRead)
{
    struct Case {
        QByteArray bytes;
        std::optional<QString> url; // "show" for the show request
        bool read;
    };
    const Case cases[] = {
        {"show\n", "show", true},
        {"wexly://auth\n", "wexly://auth", true},
        {"wexly://auth?code=a%20b&state=1\n", "wexly://auth?code=a%20b&state=1", true},
        {"show", {}, false},               // unfinished
        {"show\nshow\n", {}, false},       // two requests
        {"show\n\n", {}, false},
        {"\n", {}, false},
        {"", {}, false},
        {"show\r\n", {}, false},
        {"Show\n", {}, false},
        {"WEXLY://auth\n", {}, false},     // scheme and host are compared exactly
        {"wexly://Auth\n", {}, false},
        {"wexly://auth/x#y\n", "wexly://auth/x#y", true},
        {"https://wexly.io/\n", {}, false},
        {"file:///etc/passwd\n", {}, false},
        {"wexly://auth\0x\n", {}, false},
        {"wexly://a b\n", {}, false},
        {"\xff\xfe\n", {}, false},
        {"wexly://" + QByteArray(LaunchRequest::maxMessage, 'a') + "\n", {}, false},
    };
    for (const Case& c : cases) {
        const auto request = LaunchRequest::parse(c.bytes);
        EXPECT_EQ(request.has_value(), c.read) << c.bytes.left(40).toStdString();
        if (request && c.read) {
            EXPECT_EQ(request->url ? request->url->toString(QUrl::FullyEncoded) : QStringLiteral("show"), *c.url);
            EXPECT_EQ(LaunchRequest::parse(request->message()), request) << "a request reads back";
        }
    }
    EXPECT_EQ(LaunchRequest::fromArguments({"wexly", "--project", "/p"}).project, QStringLiteral("/p"));
    EXPECT_EQ(LaunchRequest::fromArguments({"wexly", "wexly://auth?x=1"}).url, QUrl("wexly://auth?x=1"));
    EXPECT_EQ(LaunchRequest::fromArguments({"wexly://auth"}), LaunchRequest{}) << "the program's own path is no request";
}

// A later start's "--project" becomes an absolute, clean folder that reads back; a line
// naming anything else is no request.
TEST(LaunchRequest, AFolderIsHandedOverAsAnAbsolutePath)
{
    struct Case {
        QStringList arguments;
        std::optional<QString> project;
    };
    const Case cases[] = {
        {{"wexly", "--project", "other"}, "/work/here/other"},
        {{"wexly", "--project", "../x/./y/"}, "/work/x/y"},
        {{"wexly", "--project", "/abs/日本 語%"}, "/abs/日本 語%"},
        {{"wexly", "--project", "/p", "wexly://auth"}, std::nullopt}, // the address goes first
        {{"wexly", "--project"}, std::nullopt},
        {{"wexly", "--project", ""}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const LaunchRequest request = LaunchRequest::fromArguments(c.arguments, QStringLiteral("/work/here"));
        EXPECT_EQ(request.project, c.project);
        EXPECT_EQ(LaunchRequest::parse(request.message()), request) << "a request reads back";
    }
    for (const char* line : {"open relative\n", "open /a/../b\n", "open /a%00b\n", "open /%FF\n", "open\n", "Open /a\n"})
        EXPECT_EQ(LaunchRequest::parse(QByteArray(line)), std::nullopt) << line;
    EXPECT_EQ(LaunchRequest::parse("open /a%0Ab\n")->project, QStringLiteral("/a\nb"));
    // Too long to hand over: the application still comes forward.
    const LaunchRequest huge{std::nullopt, u'/' + QString(LaunchRequest::maxMessage, u'a')};
    EXPECT_EQ(huge.message(), QByteArray("show\n"));
}

TEST(LaunchChannel, ASecondStartHandsOverAndAStaleSocketIsReplaced)
{
    AppFolders folders;
    const QString path = folders.socket();

    // A socket left by an application that died: nobody answers, so it is replaced.
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(path);
        std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    LaunchChannel first;
    QList<LaunchRequest> received;
    first.onRequest = [&](const LaunchRequest& r) { received.append(r); };
    ASSERT_EQ(first.start({}, path), LaunchChannel::Outcome::listening);
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther |
                                               QFileDevice::ReadGroup | QFileDevice::WriteGroup),
              QFileDevice::Permissions());

    LaunchChannel second;
    EXPECT_EQ(second.start({QUrl("wexly://auth?code=1")}, path), LaunchChannel::Outcome::handedOver);
    LaunchChannel third;
    EXPECT_EQ(third.start({}, path), LaunchChannel::Outcome::handedOver);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received[0].url, QUrl("wexly://auth?code=1"));
    EXPECT_EQ(received[1], LaunchRequest{});

    // A peer that sends garbage, or two requests, is dropped without an answer.
    for (const QByteArray& bytes : {QByteArray("show\nshow\n"), QByteArray(8000, 'x'), QByteArray("\xff\n")}) {
        QLocalSocket peer;
        peer.connectToServer(path);
        ASSERT_TRUE(peer.waitForConnected(2000));
        peer.write(bytes);
        peer.waitForBytesWritten(2000);
        peer.disconnectFromServer();
    }
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(received.size(), 2);
}

TEST(LaunchChannel, SomethingElseAtThePathIsLeftAlone)
{
    AppFolders folders;
    QFile file(folders.socket());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
    file.close();
    LaunchChannel channel;
    EXPECT_EQ(channel.start({}, folders.socket()), LaunchChannel::Outcome::unavailable);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep"));
    EXPECT_EQ(channel.start({}, std::nullopt), LaunchChannel::Outcome::unavailable);
}

// The real application, started a second time with a sign-in address, hands it to the one
// listening and ends with 0.
TEST(LaunchChannel, TheRealApplicationHandsItsAddressOver)
{
    AppFolders folders;
    LaunchChannel running;
    QList<LaunchRequest> received;
    running.onRequest = [&](const LaunchRequest& r) { received.append(r); };
    ASSERT_EQ(running.start({}, folders.socket()), LaunchChannel::Outcome::listening);

    QProcess second;
    folders.start(second, {"wexly://auth?code=abc"});
    ASSERT_TRUE(waitUntil([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received.first().url, QUrl("wexly://auth?code=abc"));
}

// Two real starts: the second ends with 0 and the first runs on; SIGTERM and SIGINT end the
// one running with 0 and take its socket away, so the next start listens itself.
TEST(LaunchChannel, OneRunningApplicationPerLogin)
{
    AppFolders folders;
    QDir(folders.dir.path()).mkpath("project");
    QProcess first;
    folders.start(first, {"--project", folders.dir.filePath("project")});
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(folders.socket()).exists(); }));

    for (const QStringList& arguments : {QStringList{}, QStringList{"wexly://auth"}}) {
        QProcess later;
        folders.start(later, arguments);
        ASSERT_TRUE(later.waitForFinished(10000));
        EXPECT_EQ(later.exitCode(), 0);
        EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
    }
    EXPECT_EQ(first.state(), QProcess::Running);

    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(folders.socket()));

    QProcess next;
    folders.start(next, {});
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(folders.socket()).exists(); }));
    EXPECT_EQ(next.state(), QProcess::Running);
    ::kill(pid_t(next.processId()), SIGINT);
    ASSERT_TRUE(next.waitForFinished(10000));
    EXPECT_EQ(next.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(next.exitCode(), 0);
}

} // namespace launch_channel_tests
