// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestSupport.h"
#include "app/LaunchChannel.h"
#include "domain/board/BoardFile.h"
#include "support/BoardJSONGenerator.h"

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtNetwork/QLocalSocket>

#include <atomic>
#include <cstring>
#include <vector>
#include <memory>
#include <thread>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

    // Later starts, real processes: a hand-over waits for the answer, which this thread gives.
    for (const QStringList& arguments : {QStringList{"wexly://auth?code=1"}, QStringList{}}) {
        QProcess later;
        folders.start(later, arguments);
        ASSERT_TRUE(waitUntil([&] { return later.state() == QProcess::NotRunning; }));
        EXPECT_EQ(later.exitCode(), 0);
    }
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

// A connection the kernel took is no hand-over: a process closing with a start still unread
// closes it unanswered, and that start listens itself.
TEST(LaunchChannel, AStartNobodyAnswersListensItself)
{
    AppFolders folders;
    const QString path = folders.socket();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    std::thread closing([listener] {
        const int peer = ::accept(listener, nullptr, nullptr);
        char line[256];
        [[maybe_unused]] const auto read = ::read(peer, line, sizeof line);
        ::close(peer);
        ::close(listener);
    });
    LaunchChannel later;
    const LaunchChannel::Outcome outcome = later.start({}, path);
    closing.join();
    EXPECT_EQ(outcome, LaunchChannel::Outcome::listening);
}

// A start whose standard error the test reads.
struct WatchedStart {
    QProcess process;
    QByteArray errors;
    void start(const AppFolders& folders, const QStringList& arguments)
    {
        process.setProcessEnvironment(folders.environment);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(wexly::build::program("wexly"), arguments);
        ASSERT_TRUE(process.waitForStarted(10000)) << process.errorString().toStdString();
    }
    bool said(const QString& text)
    {
        errors += process.readAllStandardError();
        return errors.contains(text.toUtf8());
    }
    bool ended() const { return process.state() == QProcess::NotRunning; }
};

qsizetype traceCount(const AppFolders& folders, const QByteArray& line)
{
    QFile log(folders.runtime + QStringLiteral("/tsry-dev.log"));
    return log.open(QIODevice::ReadOnly) ? log.readAll().count(line) : 0;
}

// SIGTERM with a slow exit (as a large board's writes make it), and a start on the same project
// while the first is still closing: the closing one keeps its channel, unanswered, to its end, and
// the start waits, saying for whom, then goes on and is the running application from then on.
TEST(LaunchChannel, AStartWhileTheRunningOneClosesWaitsAndGoesOn)
{
    AppFolders folders;
    const QString project = folders.projectFolder();
    QProcess closing;
    folders.start(closing, {"--project", project, "--slow-exit", "6000"});
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(folders.socket()); }, 30000));
    ::kill(pid_t(closing.processId()), SIGTERM);

    WatchedStart next;
    next.start(folders, {"--project", project});
    ASSERT_TRUE(waitUntil([&] { return next.said(QStringLiteral("(process %1)").arg(closing.processId())) || next.ended(); },
                          30000))
        << "the start did not say that it waits for the closing application: " << next.errors.toStdString();
    EXPECT_EQ(closing.state(), QProcess::Running);
    EXPECT_TRUE(QFileInfo::exists(folders.socket())) << "the closing application let go of its channel before its end";
    ASSERT_TRUE(closing.waitForFinished(30000));
    EXPECT_EQ(closing.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(closing.exitCode(), 0);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(folders.socket()) || next.ended(); }, 30000));
    EXPECT_FALSE(next.ended()) << "the start made during the shutdown ended";

    QProcess later;
    folders.start(later, {});
    ASSERT_TRUE(later.waitForFinished(30000));
    EXPECT_EQ(later.exitCode(), 0) << "no hand-over to the start made during the shutdown";
    EXPECT_FALSE(next.ended());
    ::kill(pid_t(next.process.processId()), SIGTERM);
    ASSERT_TRUE(next.process.waitForFinished(30000));
    EXPECT_EQ(next.process.exitCode(), 0);
}

// The running application stopped (as a long read or write of a large board stops it) past the
// time a start once waited before it ran alone: the start keeps waiting and says for whom, and
// once the application goes on it takes the request, once, and the start ends.
TEST(LaunchChannel, AStoppedApplicationTakesAWaitingStartsRequestOnce)
{
    AppFolders folders;
    const QString project = folders.projectFolder();
    QProcess running;
    folders.start(running, {"--project", project, "--trace", "start"});
    ASSERT_TRUE(waitUntil([&] { return traceCount(folders, "first frame") > 0; }, 60000));
    const pid_t pid = pid_t(running.processId());
    ::kill(pid, SIGSTOP);

    WatchedStart start;
    start.start(folders, {"--project", project});
    const bool told = waitUntil([&] { return start.said(QStringLiteral("(process %1)").arg(pid)) || start.ended(); }, 30000);
    // The product's own time: the start once ran alone after 10 s without an answer.
    QThread::msleep(12000);
    ::kill(pid, SIGCONT);
    EXPECT_TRUE(told && start.said(QStringLiteral("waiting for the running Wexly")))
        << "the start did not say what it waits for: " << start.errors.toStdString();
    ASSERT_TRUE(waitUntil([&] { return start.ended(); }, 60000)) << "the start runs on its own beside the running one";
    EXPECT_EQ(start.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(start.process.exitCode(), 0);
    const QByteArray taken = "a later start's request taken: open " + project.toUtf8();
    ASSERT_TRUE(waitUntil([&] { return traceCount(folders, taken) > 0; }, 30000));
    EXPECT_EQ(traceCount(folders, taken), 1);
    EXPECT_EQ(running.state(), QProcess::Running);
    ::kill(pid, SIGTERM);
    ASSERT_TRUE(running.waitForFinished(30000));
    EXPECT_EQ(running.exitCode(), 0);
}

// Another process holds the launch lock: a start says what it waits for, obeys SIGTERM while it
// waits, and gives up by itself after a while, saying why, without running.
TEST(LaunchChannel, AHeldLockNeitherHangsAStartNorKeepsItFromQuitting)
{
    AppFolders folders;
    const int held = ::open(QFile::encodeName(folders.socket() + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    WatchedStart stopped;
    stopped.start(folders, {});
    ASSERT_TRUE(waitUntil([&] { return stopped.said(QStringLiteral("wexly-launch.lock, which another process holds")) ||
                                       stopped.ended(); },
                          30000))
        << stopped.errors.toStdString();
    ::kill(pid_t(stopped.process.processId()), SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return stopped.ended(); }, 10000)) << "SIGTERM did not end a start waiting for the lock";
    EXPECT_EQ(stopped.process.exitStatus(), QProcess::NormalExit);

    WatchedStart waiting;
    waiting.start(folders, {});
    ASSERT_TRUE(waitUntil([&] { return waiting.ended(); }, LaunchChannel::lockWaitMs + 30000))
        << "the start waits on the lock without end";
    EXPECT_EQ(waiting.process.exitCode(), 1);
    EXPECT_TRUE(waiting.said(QStringLiteral("gave up"))) << waiting.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folders.socket())) << "a start that could not take the lock listened";
    ::close(held);
}

// A project on the benchmarks' generated board of about 30 MB, edited as the application comes
// up; SIGTERM while the edit waits for its write, and the project started again 0, 0.05, 0.1
// and 0.2 s later, each start the next round's quitting application: each start's board holds
// every edit made before, and so does the file after its own save.
TEST(LaunchChannel, AStartDuringAQuitFindsEveryEditOfTheQuittingApplication)
{
    AppFolders folders;
    const QString project = folders.dir.filePath("project");
    QDir(folders.dir.path()).mkpath("project/.tessary/boards");
    const QByteArray bytes = wexly::bench::generateBoardFile(30000);
    const auto board = readBoard(bytes);
    ASSERT_TRUE(bool(board));
    const QString path = project + "/.tessary/boards/" + board->id.toString(QUuid::WithoutBraces).toUpper() + ".json";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Each start adds the four demonstration notes once its board is loaded.
    const QByteArray note = QStringLiteral("旅行の前に候補を集める").toUtf8();
    // Read again only once another file took the name (every write renames one into place).
    struct stat seen {};
    qsizetype counted = -1;
    const auto notesInFile = [&] {
        struct stat now {};
        if (::stat(QFile::encodeName(path).constData(), &now) != 0)
            return qsizetype(-1);
        if (now.st_ino != seen.st_ino || now.st_mtim.tv_nsec != seen.st_mtim.tv_nsec || counted < 0) {
            QFile file(path);
            counted = file.open(QIODevice::ReadOnly) ? file.readAll().count(note) : -1;
            seen = now;
        }
        return counted;
    };
    const QStringList arguments{"--project", project, "--demo-seed", "--trace", "harness"};
    const QByteArray placed = "demonstration notes placed";
    auto quitting = std::make_unique<QProcess>();
    folders.start(*quitting, arguments);
    ASSERT_TRUE(waitUntil([&] { return traceCount(folders, placed) >= 1; }, 240000)) << [&] {
        QFile log(folders.runtime + QStringLiteral("/tsry-dev.log"));
        return log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string("no log");
    }();
    const int delays[] = {0, 50, 100, 200};
    qsizetype round = 0;
    for (const int delay : delays) {
        SCOPED_TRACE(QStringLiteral("a start %1 ms after SIGTERM").arg(delay).toStdString());
        ++round;
        ::kill(pid_t(quitting->processId()), SIGTERM);
        // The product's own time: how soon after the signal the next start comes.
        QThread::msleep(quint64(delay));
        auto next = std::make_unique<QProcess>();
        folders.start(*next, arguments);
        ASSERT_TRUE(quitting->waitForFinished(240000));
        EXPECT_EQ(quitting->exitCode(), 0);
        EXPECT_EQ(notesInFile(), round) << "the quitting application's edit is not in the file it left";
        ASSERT_TRUE(waitUntil([&] { return traceCount(folders, placed) >= round + 1 || next->state() != QProcess::Running; },
                              240000));
        ASSERT_EQ(next->state(), QProcess::Running);
        quitting = std::move(next);
    }
    // The last start's own save.
    ASSERT_TRUE(waitUntil([&] { return notesInFile() == round + 1; }, 60000))
        << notesInFile() << " of " << round + 1 << " starts' edits are in the file";
    ::kill(pid_t(quitting->processId()), SIGTERM);
    ASSERT_TRUE(quitting->waitForFinished(240000));
    EXPECT_EQ(notesInFile(), round + 1);
}

// Something else at the launch path is left alone, and a start that cannot make its channel
// says so and ends: without one it could not tell whether another process has its project open.
TEST(LaunchChannel, SomethingElseAtThePathIsLeftAlone)
{
    AppFolders folders;
    QFile file(folders.socket());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
    file.close();
    LaunchChannel channel;
    EXPECT_EQ(channel.start({}, folders.socket()), LaunchChannel::Outcome::unavailable);
    EXPECT_EQ(channel.start({}, std::nullopt), LaunchChannel::Outcome::unavailable);

    WatchedStart start;
    start.start(folders, {"--project", folders.projectFolder()});
    const bool ended = waitUntil([&] { return start.ended(); }, 60000);
    EXPECT_TRUE(ended) << "a start without a channel runs";
    if (!ended) {
        start.process.kill();
        start.process.waitForFinished(10000);
    }
    EXPECT_EQ(start.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(start.process.exitCode(), 1);
    EXPECT_TRUE(start.said(QStringLiteral("cannot make the launch socket ") + folders.socket())) << start.errors.toStdString();
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep"));
}

// The runtime folder moved into a new one deep enough that the launch path is `length` bytes.
bool deepenRuntime(AppFolders& folders, qsizetype length)
{
    const QString prefix = folders.dir.path() + QStringLiteral("/r");
    const qsizetype padding = length - prefix.size() - qsizetype(sizeof "/wexly-launch" - 1);
    if (padding < 0)
        return false;
    const QString runtime = prefix + QString(padding, u'd');
    if (!QDir().mkpath(runtime) ||
        !QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return false;
    folders.runtime = runtime;
    folders.environment.insert("XDG_RUNTIME_DIR", runtime);
    return QFile::encodeName(folders.socket()).size() == length;
}

// The file at `path`, told by its inode and change time (a new socket may get a freed inode);
// 0 when there is none.
std::pair<ino_t, qint64> fileAt(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {0, 0};
    return {info.st_ino, qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

// A runtime folder deep enough that the launch path is a few bytes short of a socket address's
// 108, or past it: the first start listens, a second start of the same project hands over, and a
// socket left by a killed application is replaced by the next start.
TEST(LaunchChannel, ALongLaunchPathStillMakesTheChannel)
{
    for (const qsizetype length : {104, 200}) {
        SCOPED_TRACE(length);
        AppFolders folders;
        ASSERT_TRUE(deepenRuntime(folders, length));
        const QString project = folders.projectFolder();
        const auto handsOver = [&](QProcess& running) {
            QProcess later;
            folders.start(later, {"--project", project});
            const bool ended = later.waitForFinished(30000);
            EXPECT_TRUE(ended) << "the later start runs as a second process beside the first";
            if (!ended) {
                later.kill();
                later.waitForFinished(10000);
            }
            EXPECT_EQ(later.exitCode(), 0);
            EXPECT_EQ(running.state(), QProcess::Running);
        };

        QProcess first;
        folders.start(first, {"--project", project, "--trace", "start"});
        ASSERT_TRUE(waitUntil([&] { return traceCount(folders, "first frame") > 0 || first.state() == QProcess::NotRunning; },
                              60000));
        ASSERT_EQ(first.state(), QProcess::Running);
        handsOver(first);

        const auto stale = fileAt(folders.socket());
        ASSERT_NE(stale.first, ino_t(0));
        ::kill(pid_t(first.processId()), SIGKILL);
        ASSERT_TRUE(first.waitForFinished(30000));
        QProcess next;
        folders.start(next, {"--project", project});
        ASSERT_TRUE(waitUntil([&] {
            const auto now = fileAt(folders.socket());
            return (now.first != 0 && now != stale) || next.state() == QProcess::NotRunning;
        }, 60000)) << "the killed application's socket was not replaced";
        ASSERT_EQ(next.state(), QProcess::Running);
        handsOver(next);

        ::kill(pid_t(next.processId()), SIGTERM);
        ASSERT_TRUE(next.waitForFinished(30000));
        EXPECT_EQ(next.exitCode(), 0);
        EXPECT_EQ(fileAt(folders.socket()).first, ino_t(0));
        const QStringList left = QDir(folders.runtime).entryList({QStringLiteral("wexly-launch.*")}, QDir::System | QDir::Files);
        EXPECT_EQ(left, QStringList{QStringLiteral("wexly-launch.lock")}) << "temporary names left behind";
    }
}

// Another process of the same user at the channel's names as fast as it can: linking its own
// socket at the name a start once bound under (the launch path and its process id) and putting
// it in place of every other name beside the launch path. A listening start never links anything
// but the socket it bound, and a start after it hands over: never two processes on one project.
class SocketRacer {
public:
    SocketRacer(const QString& runtime, std::atomic<qint64>& pid) : m_runtime(runtime), m_pid(pid)
    {
        m_own = QFile::encodeName(runtime + QStringLiteral("/racer"));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, m_own.constData(), size_t(m_own.size()));
        m_made = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        struct stat info {};
        m_made = m_made && ::lstat(m_own.constData(), &info) == 0;
        m_inode = info.st_ino;
        for (int i = 0; i < 3; ++i)
            m_threads.emplace_back([this] { race(); });
    }
    ~SocketRacer()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }
    bool made() const { return m_made; }

private:
    void race()
    {
        const QByteArray launch = QFile::encodeName(m_runtime + QStringLiteral("/wexly-launch"));
        while (!m_stop) {
            if (const qint64 pid = m_pid.load())
                (void)::link(m_own.constData(), launch + '.' + QByteArray::number(pid));
            DIR* folder = ::opendir(QFile::encodeName(m_runtime).constData());
            if (!folder)
                continue;
            while (const dirent* entry = ::readdir(folder)) {
                const QByteArray name(entry->d_name);
                if (!name.startsWith("wexly-launch.") || name == "wexly-launch.lock" || entry->d_ino == m_inode)
                    continue;
                const QByteArray there = QFile::encodeName(m_runtime) + '/' + name;
                ::unlink(there.constData());
                (void)::link(m_own.constData(), there.constData());
            }
            ::closedir(folder);
        }
    }

    QString m_runtime;
    std::atomic<qint64>& m_pid;
    QByteArray m_own;
    ino_t m_inode = 0;
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// In the usual folder, and in one so deep that the socket is bound through the folder's
// descriptor.
class RacerAtTheNames : public testing::TestWithParam<qsizetype> {};

TEST_P(RacerAtTheNames, NeverMakesASecondProcess)
{
    AppFolders folders;
    if (GetParam() > 0) {
        ASSERT_TRUE(deepenRuntime(folders, GetParam()));
    }
    const QString path = folders.socket();
    std::atomic<qint64> pid{::getpid()};
    {
        SocketRacer racer(folders.runtime, pid);
        ASSERT_TRUE(racer.made());
        // In this process, round after round: each start listens, and what is at the launch path
        // is its own socket, which a peer reaches.
        int listened = 0;
        for (int round = 0; round < 100; ++round) {
            LaunchChannel channel;
            bool asked = false;
            channel.onRequest = [&](const LaunchRequest&) { asked = true; };
            if (channel.start({}, path) != LaunchChannel::Outcome::listening)
                continue;
            ++listened;
            QLocalSocket peer;
            peer.connectToServer(path);
            ASSERT_TRUE(peer.waitForConnected(2000)) << "round " << round << ": the launch path is not this start's socket";
            peer.write(LaunchRequest{}.message());
            ASSERT_TRUE(waitUntil([&] { return asked; })) << "round " << round;
            channel.close();
        }
        EXPECT_EQ(listened, 100) << "starts that ran without the channel";

        // Real processes: the first start listens with the racer at its names, the next hands over.
        QProcess first;
        folders.start(first, {"--project", folders.projectFolder()});
        pid = first.processId();
        ASSERT_TRUE(waitUntil([&] {
            QLocalSocket probe;
            probe.connectToServer(path);
            return probe.waitForConnected(100) || first.state() == QProcess::NotRunning;
        }, 60000));
        QProcess second;
        folders.start(second, {});
        const bool ended = second.waitForFinished(30000);
        EXPECT_TRUE(ended) << "the second start runs as a second process";
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(first.state(), QProcess::Running);
        if (!ended) {
            second.kill();
            second.waitForFinished(10000);
        }
        ::kill(pid_t(first.processId()), SIGTERM);
        EXPECT_TRUE(first.waitForFinished(30000));
    }
}

INSTANTIATE_TEST_SUITE_P(LaunchChannel, RacerAtTheNames, testing::Values(qsizetype(0), qsizetype(104)));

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
