// SPDX-License-Identifier: GPL-3.0-or-later
// Other programs writing the open project's board files beside the real application: a `cp`
// over the shown board while the application is idle, and a write just before it quits with an
// edit of its own waiting.
#include "AppTestSupport.h"
#include "domain/board/BoardFile.h"
#include "support/BoardJSONGenerator.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace outside_writes_tests {

using namespace wexly;
using namespace wexly::app_test;

QByteArray traceLog(const AppFolders& folders)
{
    QFile log(folders.runtime + QStringLiteral("/tsry-dev.log"));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// As `cp` writes over an existing file: the file truncated in place, then the bytes in
// pieces of 128 KiB, `gapUs` apart (as a copy from a slow source or a sync client's download
// comes in).
bool writeInPlace(const QString& path, const QByteArray& bytes, int gapUs = 0)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = true;
    for (qsizetype at = 0; ok && at < bytes.size(); at += 128 * 1024) {
        const qsizetype piece = std::min<qsizetype>(128 * 1024, bytes.size() - at);
        ok = ::write(fd, bytes.constData() + at, size_t(piece)) == piece;
        if (gapUs > 0)
            ::usleep(useconds_t(gapUs));
    }
    return ::close(fd) == 0 && ok;
}

// As an editor or a checkout saves: a new file renamed over the old one.
bool writeByRename(const QString& path, const QByteArray& bytes)
{
    const QString temporary = path + QStringLiteral(".outside~");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0;
}

// The board of `bytes` under another name: the other program's content.
QByteArray renamed(const QByteArray& bytes, const QString& name)
{
    auto board = readBoard(bytes);
    if (!board)
        return {};
    board->name = name;
    return boardFileText(*board).value_or(QByteArray());
}

// Whether any file below the folder holds the bytes (the board file, a version in the history,
// a copy put aside).
bool keptSomewhere(const QString& folder, const QByteArray& needle)
{
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            return true;
    }
    return false;
}

struct BoardProject {
    QString root;
    QString file;
    QUuid id;
    QByteArray bytes;

    BoardProject(const AppFolders& folders, int nodes)
    {
        root = folders.dir.filePath("project");
        QDir(folders.dir.path()).mkpath("project/.tessary/boards");
        bytes = wexly::bench::generateBoardFile(nodes);
        const auto board = readBoard(bytes);
        if (board)
            id = board->id;
        file = root + "/.tessary/boards/" + id.toString(QUuid::WithoutBraces).toUpper() + ".json";
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    }
    QByteArray fileBytes() const
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    bool shownLast() const
    {
        QFile manifest(root + "/.tessary/project.json");
        return manifest.open(QIODevice::ReadOnly) &&
               manifest.readAll().toUpper().contains(id.toString(QUuid::WithoutBraces).toUpper().toUtf8());
    }
};

// A board file of some 25 MB, rewritten in place in pieces as `cp` writes it while the
// application shows it and does nothing else, three times: each time the board stays open and
// takes the other content in; it is never closed as unreadable meanwhile.
TEST(OutsideWrites, AnInPlaceRewriteOfTheShownBoardIsTakenInAndNeverClosesIt)
{
    AppFolders folders;
    const BoardProject project(folders, 27000);
    ASSERT_FALSE(project.id.isNull());
    ASSERT_GE(project.bytes.size(), 25ll << 20);
    // The generated board gets the sizes of its items measured and its older forms brought up
    // to date once it is shown, changes of the application's own: a first run leaves the board
    // as the application holds it, so that the second runs idle on it.
    {
        struct stat generated {};
        ASSERT_EQ(::stat(QFile::encodeName(project.file).constData(), &generated), 0);
        QProcess first;
        folders.start(first, {"--project", project.root});
        ASSERT_TRUE(waitUntil([&] {
            struct stat now {};
            return (::stat(QFile::encodeName(project.file).constData(), &now) == 0 && now.st_ino != generated.st_ino &&
                    project.shownLast()) ||
                   first.state() != QProcess::Running;
        }, 240000)) << "the first run did not write the board";
        ::kill(pid_t(first.processId()), SIGTERM);
        ASSERT_TRUE(first.waitForFinished(240000));
        ASSERT_TRUE(QFile::remove(project.root + "/.tessary/project.json"));
    }
    const QByteArray held = project.fileBytes();
    QProcess app;
    folders.start(app, {"--project", project.root, "--trace", "store"});
    ASSERT_TRUE(waitUntil([&] { return project.shownLast() || app.state() != QProcess::Running; }, 240000))
        << "the project did not open on its board";
    const QByteArray takenIn = project.id.toString(QUuid::WithoutBraces).toUpper().toUtf8() + ".json: taken in from outside";
    const QByteArray closed = project.id.toString(QUuid::WithoutBraces).toUpper().toUtf8() + ".json: closed: unreadable";
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const QByteArray other = renamed(held, QStringLiteral("outside round %1").arg(round));
        ASSERT_FALSE(other.isEmpty());
        // The application answers a later start once its main thread is free: it is idle then,
        // done with showing the board.
        QProcess later;
        folders.start(later, {});
        ASSERT_TRUE(later.waitForFinished(240000));
        ASSERT_EQ(later.exitCode(), 0);
        // The product's own time: the writer's pace, some 0.6 s for the whole file.
        ASSERT_TRUE(writeInPlace(project.file, other, 3000));
        ASSERT_TRUE(waitUntil([&] {
            const QByteArray log = traceLog(folders);
            return log.count(takenIn) >= round || log.contains(closed) || app.state() != QProcess::Running;
        }, 240000)) << "the rewritten file was never taken in";
        EXPECT_FALSE(traceLog(folders).contains(closed)) << "the board was closed while its file was being written";
        ASSERT_EQ(traceLog(folders).count(takenIn), round);
    }
    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(240000));
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_TRUE(project.shownLast()) << "the project no longer opens on its board";
    EXPECT_TRUE(project.fileBytes().contains("outside round 3")) << "the application wrote over the other content";
}

// Another program writes the board file, by rename or in place, while an edit of the
// application waits for its write, and SIGTERM comes 0, 0.1 or 0.2 s later: the other content is
// kept (in the file or as a version) and the file holds the application's edit, every round.
TEST(OutsideWrites, AWriteJustBeforeTheQuitIsKeptBesideTheEditWaiting)
{
    AppFolders folders;
    const BoardProject project(folders, 3000);
    ASSERT_FALSE(project.id.isNull());
    const QByteArray note = QStringLiteral("旅行の前に候補を集める").toUtf8();
    const QByteArray placed = "demonstration notes placed";
    int round = 0; // the starts so far
    for (const bool inPlace : {false, true})
        for (const int delay : {0, 100, 200}) {
            SCOPED_TRACE(QStringLiteral("%1, SIGTERM %2 ms after").arg(inPlace ? "in place" : "by rename").arg(delay).toStdString());
            ++round;
            const QString marker = QStringLiteral("outside-%1-%2").arg(inPlace ? "inplace" : "rename").arg(delay);
            const QByteArray before = project.fileBytes();
            const QByteArray other = renamed(before, marker);
            ASSERT_FALSE(other.isEmpty());
            QProcess app;
            folders.start(app, {"--project", project.root, "--demo-seed", "--trace", "harness"});
            ASSERT_TRUE(waitUntil([&] { return traceLog(folders).count(placed) >= round || app.state() != QProcess::Running; },
                                  240000));
            ASSERT_EQ(app.state(), QProcess::Running);
            ASSERT_TRUE(inPlace ? writeInPlace(project.file, other) : writeByRename(project.file, other));
            // The product's own time: how soon after the other program's write the quit comes.
            QThread::msleep(quint64(delay));
            ::kill(pid_t(app.processId()), SIGTERM);
            ASSERT_TRUE(app.waitForFinished(240000));
            EXPECT_EQ(app.exitCode(), 0);
            EXPECT_EQ(project.fileBytes().count(note), before.count(note) + 1) << "the application's edit is not in the file";
            EXPECT_TRUE(keptSomewhere(folders.dir.path(), marker.toUtf8()))
                << "the other program's content is nowhere";
        }
}

// As a copy from a slow share or a sync client's download writes: the file truncated, then a
// pause with the file still open, then the bytes and the close. The caller's step runs during
// the pause, `pauseMs` being the writer's own time.
bool writeAfterAPause(const QString& path, const QByteArray& bytes, int pauseMs, const std::function<void()>& during = {})
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    QThread::msleep(quint64(pauseMs / 2));
    if (during)
        during();
    QThread::msleep(quint64(pauseMs - pauseMs / 2));
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok;
}

// Another program holds the board file open, truncates it, pauses 2 s, then writes and closes
// it: with an edit of the application waiting (and again with SIGTERM during the pause) the
// other content and the edit are both kept; with the application idle on the board it stays
// shown and takes the other content in; bytes still unreadable once their writer closed the
// file close the board.
TEST(OutsideWrites, AWriterThatPausesWithTheFileOpenIsWaitedFor)
{
    AppFolders folders;
    const BoardProject project(folders, 3000);
    ASSERT_FALSE(project.id.isNull());
    const QByteArray note = QStringLiteral("旅行の前に候補を集める").toUtf8();
    const QByteArray placed = "demonstration notes placed";
    const QByteArray board = project.id.toString(QUuid::WithoutBraces).toUpper().toUtf8();
    const QByteArray takenIn = board + ".json: taken in from outside";
    const QByteArray closed = board + ".json: closed: unreadable";
    int starts = 0;
    // An edit waiting when the writer begins; the quit during its pause or once it is done.
    for (const bool quitDuringPause : {true, false}) {
        SCOPED_TRACE(quitDuringPause ? "SIGTERM during the pause" : "SIGTERM after the close");
        ++starts;
        const QByteArray before = project.fileBytes();
        const QString marker = QStringLiteral("paused-writer-%1").arg(quitDuringPause ? "quit" : "after");
        const QByteArray other = renamed(before, marker);
        ASSERT_FALSE(other.isEmpty());
        QProcess app;
        folders.start(app, {"--project", project.root, "--demo-seed", "--trace", "harness,store"});
        ASSERT_TRUE(waitUntil([&] { return traceLog(folders).count(placed) >= starts || app.state() != QProcess::Running; },
                              240000));
        ASSERT_EQ(app.state(), QProcess::Running);
        ASSERT_TRUE(writeAfterAPause(project.file, other, 2000, [&] {
            if (quitDuringPause)
                ::kill(pid_t(app.processId()), SIGTERM);
        }));
        if (!quitDuringPause) {
            ASSERT_TRUE(waitUntil([&] { return project.fileBytes().count(note) == before.count(note) + 1; }, 240000))
                << "the edit waiting was never written";
            ::kill(pid_t(app.processId()), SIGTERM);
        }
        ASSERT_TRUE(app.waitForFinished(240000));
        EXPECT_EQ(app.exitCode(), 0);
        EXPECT_EQ(project.fileBytes().count(note), before.count(note) + 1) << "the application's edit is not in the file";
        EXPECT_TRUE(keptSomewhere(folders.dir.path(), marker.toUtf8())) << "the other program's content is nowhere";
        EXPECT_FALSE(traceLog(folders).contains(closed));
    }
    // The application idle on the board: a board as the writer leaves it, then bytes that are none.
    // The manifest it writes once the board shows tells that it has started.
    ASSERT_TRUE(QFile::remove(project.root + "/.tessary/project.json"));
    QProcess app;
    folders.start(app, {"--project", project.root, "--trace", "store"});
    ASSERT_TRUE(waitUntil([&] { return project.shownLast() || app.state() != QProcess::Running; }, 240000));
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "a board written" : "bytes that are no board");
        // The application answers a later start once its main thread is free: idle then.
        QProcess later;
        folders.start(later, {});
        ASSERT_TRUE(later.waitForFinished(240000));
        const qsizetype takenBefore = traceLog(folders).count(takenIn);
        const QByteArray other = whole ? renamed(project.fileBytes(), QStringLiteral("paused-writer-shown")) : QByteArray("{\"nodes\": [");
        ASSERT_FALSE(other.isEmpty());
        ASSERT_TRUE(writeAfterAPause(project.file, other, 2000));
        if (whole) {
            ASSERT_TRUE(waitUntil([&] {
                const QByteArray log = traceLog(folders);
                return log.count(takenIn) > takenBefore || log.contains(closed) || app.state() != QProcess::Running;
            }, 240000)) << "the file was never taken in";
            EXPECT_FALSE(traceLog(folders).contains(closed)) << "the board was closed while its writer paused";
            EXPECT_EQ(traceLog(folders).count(takenIn), takenBefore + 1);
        } else {
            EXPECT_TRUE(waitUntil([&] { return traceLog(folders).contains(closed) || app.state() != QProcess::Running; },
                                  240000))
                << "a file left unreadable by its writer did not close its board";
        }
    }
    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(240000));
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_EQ(project.fileBytes(), QByteArray("{\"nodes\": [")) << "the unreadable file was written over";
}

} // namespace outside_writes_tests
