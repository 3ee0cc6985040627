// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/FileReferences.h"

#include "domain/board/Board.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace file_references_tests {

using namespace wexly;
using Preview = FileReferences::Preview;

namespace {

// A project folder on disk for one test, removed with everything in it when the object goes out of
// scope. It must therefore outlive the FileReferences built on its root, which is why the tests
// declare it first.
class Project {
public:
    // Canonical, because the temporary folder may itself lie behind a link, and the paths built
    // from this root are handed to invalidate() to be matched against the project's.
    QString root() const { return QFileInfo(m_dir.path()).canonicalFilePath(); }
    QString path(const QString& relative) const { return root() + u'/' + relative; }
    // Makes the parent folders first, since opening a file for writing does not create them.
    // Overwriting a file tells no FileReferences about it, and the tests use this to tell cached
    // previews from fresh ones.
    void write(const QString& relative, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private:
    QTemporaryDir m_dir;
};

// Joins without a trailing break, so the count is exact: lines(201, "x") has 200 breaks and 201
// lines. A break at the end would add one empty line to the count.
QString lines(int count, const QString& text)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(text);
    return list.join(u'\n');
}

TEST(FileReferences, excerptKeepsTwoHundredLinesOf240Characters)
{
    // The letter and its combining accent are two code units but one character to the reader, so
    // 240 of them take 480 units. A limit counted in units would cut that text in half, or part a
    // letter from its accent.
    const QString accented = QStringLiteral("e\u0301");
    struct Case {
        QString text;
        QString excerpt;
        qint64 lineCount;
    };
    // The excerpt is cut but lineCount speaks of the whole text: 201 lines give 200 in the excerpt
    // and still count as 201. Lines are counted as breaks plus one, so empty text has 1 and "a\n"
    // has 2. A CRLF becomes a plain line feed, while a lone carriage return is no break and stays
    // in the text. The ellipsis comes on top of the 240 characters.
    const QList<Case> cases{
        {QString(), QString(), 1},
        {QStringLiteral("a\n"), QStringLiteral("a\n"), 2},
        {lines(201, QStringLiteral("x")), lines(200, QStringLiteral("x")), 201},
        {QString(240, u'y'), QString(240, u'y'), 1},
        {QString(241, u'y'), QString(240, u'y') + u'…', 1},
        // Characters, not code units: 241 accented letters are cut after 240 of them.
        {accented.repeated(240), accented.repeated(240), 1},
        {accented.repeated(241) + u'\n', accented.repeated(240) + u'…' + u'\n', 2},
        {QStringLiteral("a\r\nb\r\n"), QStringLiteral("a\nb\n"), 3},
        {QStringLiteral("a\rb"), QStringLiteral("a\rb"), 1},
    };
    for (const Case& c : cases) {
        const Preview::Cut cut = Preview::excerptOf(c.text);
        // The message shows 20 units of the text at most, since some rows are hundreds of
        // characters long.
        EXPECT_EQ(cut.excerpt, c.excerpt) << qPrintable(c.text.left(20));
        EXPECT_EQ(cut.lineCount, c.lineCount) << qPrintable(c.text.left(20));
    }
}

TEST(FileReferences, previewsOfWhatThePathNames)
{
    Project project;
    project.write(QStringLiteral("docs/a.txt"), "one\ntwo\n");
    project.write(QStringLiteral("empty.txt"), "");
    // A lone 0xE9 followed by a line feed is not valid UTF-8. The next file ends two bytes into a
    // three-byte character, so its fault can be seen only at the end of the file.
    project.write(QStringLiteral("latin.txt"), "caf\xE9\n");
    project.write(QStringLiteral("cut.txt"), "ok\n\xE6\x97");
    QTemporaryDir outside;
    QFile(outside.path() + QStringLiteral("/x.txt")).open(QIODevice::WriteOnly);
    // A link inside the project whose target lies outside. Its preview must equal that of a path
    // that does not exist, so nothing of the outside file shows, not even that it is there.
    ASSERT_EQ(::symlink(QFile::encodeName(outside.path() + QStringLiteral("/x.txt")).constData(),
                        QFile::encodeName(project.path(QStringLiteral("away.txt"))).constData()),
              0);
    // A named pipe without a writer: opening it for reading in the ordinary way would wait without
    // end, so the preview has to notice that it is not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(project.path(QStringLiteral("pipe"))).constData(), 0600), 0);

    FileReferences references(project.root());
    int changes = 0;
    // Connected without a context object, the lambda runs directly in the thread that emits, here
    // the one started for each preview. The counter is read after get() has waited for that
    // thread, so the two do not race.
    QObject::connect(&references, &FileReferences::previewsChanged, [&] { ++changes; });
    // The fields are the excerpt, the line count, whether the path exists, whether it is a folder,
    // and whether the text is unsaved. An empty file shares this value, because empty text also
    // has no excerpt and one line.
    const Preview unreadable{QString(), 1, true, false, false};
    struct Case {
        QString path;
        Preview preview;
    };
    // A path with ".." is refused even where it would lead back into the project, as
    // docs/../docs/a.txt does, and so is an absolute path to a file inside it. All of these give
    // the default Preview, the same as a missing file.
    const QList<Case> cases{
        {QStringLiteral("docs/a.txt"), {QStringLiteral("one\ntwo\n"), 3, true, false, false}},
        {QStringLiteral("docs"), {QString(), 0, true, true, false}},
        {QStringLiteral("empty.txt"), unreadable},
        {QStringLiteral("latin.txt"), unreadable},
        {QStringLiteral("cut.txt"), unreadable},
        {QStringLiteral("pipe"), unreadable},
        {QStringLiteral("nothing.txt"), Preview{}},
        {QStringLiteral("../docs/a.txt"), Preview{}},
        {QStringLiteral("docs/../docs/a.txt"), Preview{}},
        {project.path(QStringLiteral("docs/a.txt")), Preview{}},
        {QStringLiteral("away.txt"), Preview{}},
    };
    for (const Case& c : cases) {
        // Run in another thread so that a preview stuck on the pipe fails the test after 20
        // seconds instead of hanging it.
        auto running = std::async(std::launch::async, [&] { return references.preview(c.path); });
        // Opening and closing the pipe's write end lets a blocked reader go on to the end of
        // input. This has to happen before FAIL returns, because the future of std::async waits
        // for its task when destroyed and would hang there.
        if (running.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ::close(::open(QFile::encodeName(project.path(QStringLiteral("pipe"))).constData(), O_WRONLY | O_NONBLOCK));
            FAIL() << "a preview blocked";
        }
        EXPECT_EQ(running.get(), c.preview) << qPrintable(c.path);
    }
    // One signal for each path built, those that name nothing included.
    EXPECT_EQ(changes, cases.size());
    // Built once: later requests are served from the cache, whatever the disk says.
    project.write(QStringLiteral("docs/a.txt"), "changed");
    // The absence of a file is cached as well: nothing.txt exists from here on, yet its preview
    // still says it does not. The signal count stays put because no preview was built.
    project.write(QStringLiteral("nothing.txt"), "now here");
    EXPECT_EQ(references.preview(QStringLiteral("docs/a.txt")).excerpt, QStringLiteral("one\ntwo\n"));
    EXPECT_FALSE(references.preview(QStringLiteral("nothing.txt")).exists);
    EXPECT_EQ(changes, cases.size());
}

// Files are read in chunks; what they show must be what the whole text shows.
TEST(FileReferences, chunkedReadsGiveTheExcerptOfTheWholeText)
{
    Project project;
    QList<QByteArray> files;
    // Over 3 MiB of short numbered lines. Every seventh ends in CRLF, so a chunk may also end
    // between the carriage return and the line feed, which must still count as one break.
    QByteArray mixed;
    // Characters of one to four bytes, so chunk ends fall inside them somewhere.
    for (int i = 0; mixed.size() < 3 * 1024 * 1024; ++i)
        mixed += QByteArray::number(i) + " caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x99\x82" + (i % 7 == 0 ? "\r\n" : "\n");
    files.append(mixed);
    // Two byte order marks: decoding drops the one that opens the file, but the one opening the
    // second line is text and must stay, even if a chunk happens to start there. The lines around
    // it run far past the 240 characters an excerpt keeps.
    files.append("\xEF\xBB\xBF" + QByteArray(50000, 'a') + "\n\xEF\xBB\xBF" + "kept mark\n" + QByteArray(3000000, 'b'));
    // One line of 300,000 four-byte characters, 1,200,000 bytes before the first break. The reader
    // has to pass over the rest of a line it has already cut and still find "second" and count two
    // lines.
    QByteArray longFirst = QString(QStringLiteral("\U0001F642")).repeated(300000).toUtf8();
    files.append(longFirst + "\nsecond");
    for (qsizetype i = 0; i < files.size(); ++i)
        project.write(QStringLiteral("f%1.txt").arg(i), files[i]);
    // The bad byte comes long after the 200 lines the excerpt needs, so a reader that stopped
    // checking once the excerpt was full would show a text here. The file below ends three bytes
    // into a four-byte character, which is an error only because no further chunk completes it.
    project.write(QStringLiteral("bad-end.txt"), mixed + "\xFF");
    project.write(QStringLiteral("open-end.txt"), mixed + "\xF0\x9F\x99");

    FileReferences references(project.root());
    for (qsizetype i = 0; i < files.size(); ++i) {
        // The expected values come from decoding the whole file in one go, so the test compares
        // two ways of reading and needs no excerpts written by hand.
        const Preview::Cut expected = Preview::excerptOf(QString::fromUtf8(files[i]));
        const Preview preview = references.preview(QStringLiteral("f%1.txt").arg(i));
        EXPECT_EQ(preview.excerpt, expected.excerpt) << i;
        EXPECT_EQ(preview.lineCount, expected.lineCount) << i;
    }
    EXPECT_EQ(references.preview(QStringLiteral("bad-end.txt")), (Preview{QString(), 1, true, false, false}));
    EXPECT_EQ(references.preview(QStringLiteral("open-end.txt")), (Preview{QString(), 1, true, false, false}));
}

// Every path gets a node of its own with a new id, so a path listed twice counts twice on the
// board.
Board boardWith(const QUuid& id, const QStringList& paths)
{
    Board board;
    board.id = id;
    for (const QString& path : paths) {
        BoardNode node;
        node.id = QUuid::createUuid();
        node.kind = NodeKind::fileCard;
        node.props.insert(QStringLiteral("path"), JSONValue(path));
        board.nodes.append(node);
    }
    return board;
}

TEST(FileReferences, presenceCountsNodesPerBoard)
{
    // The root need not exist: presence is counted from the boards' nodes without reading the
    // files they name.
    FileReferences references(QStringLiteral("/nowhere"));
    int changes = 0;
    QObject::connect(&references, &FileReferences::presenceChanged, [&] { ++changes; });
    const QUuid one = QUuid::createUuid();
    const QUuid two = QUuid::createUuid();
    const QList<Board> boards{boardWith(one, {QStringLiteral("a.txt"), QStringLiteral("a.txt"), QStringLiteral("b.txt")}),
                              boardWith(two, {QStringLiteral("a.txt")})};
    references.rebuildPresence(boards);
    // The second call brings the same boards, so the presence is equal and no signal follows; the
    // count stays at 1.
    references.rebuildPresence(boards);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(references.count(QStringLiteral("a.txt"), one), 2);
    EXPECT_EQ(references.count(QStringLiteral("a.txt"), two), 1);
    EXPECT_EQ(references.count(QStringLiteral("b.txt"), two), 0);
    EXPECT_EQ(references.count(QStringLiteral("c.txt"), one), 0);
    // The map names just the boards that hold the path: board two is absent, not listed with 0,
    // although count() answers 0 for it.
    EXPECT_EQ(references.boards(QStringLiteral("b.txt")), (IdMap<int>{{one, 1}}));
    EXPECT_TRUE(references.boards(QStringLiteral("c.txt")).isEmpty());
    references.rebuildPresence({});
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(references.presence().isEmpty());
}

// Boards whose node list is shared with the previous call are not walked again; any change
// to a list (it detaches) or a board id moving between lists must still be counted anew.
TEST(FileReferences, presenceFollowsChangedBoardsOnly)
{
    FileReferences references(QStringLiteral("/nowhere"));
    const QUuid one = QUuid::createUuid();
    const QUuid two = QUuid::createUuid();
    QList<Board> boards{boardWith(one, {QStringLiteral("a.txt")}), boardWith(two, {QStringLiteral("b.txt")})};
    references.rebuildPresence(boards);

    // Writing through the non-const index detaches this list from the copy kept since the last
    // call, and that marks board one as changed. Board two's list is still shared, and its count
    // for b.txt must survive the rebuild untouched.
    boards[0].nodes[0].props.insert(QStringLiteral("path"), JSONValue(QStringLiteral("c.txt")));
    references.rebuildPresence(boards);
    EXPECT_EQ(references.boards(QStringLiteral("c.txt")), (IdMap<int>{{one, 1}}));
    EXPECT_TRUE(references.boards(QStringLiteral("a.txt")).isEmpty());
    EXPECT_EQ(references.boards(QStringLiteral("b.txt")), (IdMap<int>{{two, 1}}));

    // The same list under another board's id belongs to that board.
    Board moved = boards[1];
    moved.id = one;
    references.rebuildPresence({moved});
    EXPECT_EQ(references.boards(QStringLiteral("b.txt")), (IdMap<int>{{one, 1}}));
    EXPECT_TRUE(references.boards(QStringLiteral("c.txt")).isEmpty());
    boards[1].nodes.append(boardWith(two, {QStringLiteral("b.txt")}).nodes);
    // Both boards return after a call that knew board one by another list. c.txt must be counted
    // for it again, and b.txt goes to 2 on board two through the appended node.
    references.rebuildPresence(boards);
    EXPECT_EQ(references.count(QStringLiteral("b.txt"), two), 2);
    EXPECT_EQ(references.count(QStringLiteral("c.txt"), one), 1);
}

// A board of several chunks, edited as boards are (a write in place, an append, a removal
// that shifts the chunks after it, a copy kept aside): after each edit the presence equals
// what a fresh count of the board gives.
TEST(FileReferences, presenceFollowsTheChunksAnEditWrote)
{
    const QUuid one = QUuid::createUuid();
    QStringList paths;
    // Three full chunks and five nodes more, so the last chunk is partly filled. With seven names
    // in rotation, the same path turns up in several chunks and its total has to be summed across
    // them.
    for (qsizetype i = 0; i < 3 * NodeList::chunkSize + 5; ++i)
        paths.append(QStringLiteral("f%1.txt").arg(i % 7));
    Board board = boardWith(one, paths);
    FileReferences references(QStringLiteral("/nowhere"));
    references.rebuildPresence({board});
    const auto path = [](const QString& to) {
        return JSONObject{{QStringLiteral("path"), JSONValue(to)}};
    };
    struct Step {
        const char* name;
        std::function<void(Board&)> edit;
    };
    // Taken before the first edit and sharing the board's nodes until they are written to. Putting
    // it back later brings in chunks from an earlier state, whose counts must replace those of the
    // edited ones.
    const Board aside = board;
    // The steps act on one board in turn, so their order matters. new.txt is first in the second
    // chunk, then in the first as well, making 2; when the second chunk loses it, 1 must remain
    // and the path must not vanish.
    const Step steps[] = {
        {"a path changed in place", [&](Board& b) { b.nodes[NodeList::chunkSize + 3].props = path(QStringLiteral("new.txt")); }},
        {"the same path elsewhere", [&](Board& b) { b.nodes[2].props = path(QStringLiteral("new.txt")); }},
        {"a card appended", [&](Board& b) { b.nodes.append(boardWith(one, {QStringLiteral("tail.txt")}).nodes); }},
        {"a path taken away", [&](Board& b) { b.nodes[NodeList::chunkSize + 3].props = JSONObject{}; }},
        {"cards removed from the second chunk", [&](Board& b) { b.nodes.removePositions({NodeList::chunkSize + 1, NodeList::chunkSize + 4}); }},
        {"the board as it was", [&](Board& b) { b = aside; }},
        {"every card gone", [&](Board& b) { b.nodes = NodeList(); }},
    };
    for (const Step& step : steps) {
        step.edit(board);
        references.rebuildPresence({board});
        // A new object has no earlier call to reuse, so it counts the whole board. Any count the
        // long-lived object wrongly kept or dropped shows up as a difference, reported with the
        // name of the step.
        FileReferences fresh(QStringLiteral("/nowhere"));
        fresh.rebuildPresence({board});
        EXPECT_EQ(references.presence(), fresh.presence()) << step.name;
    }
}

TEST(FileReferences, liveTextsAndInvalidation)
{
    Project project;
    project.write(QStringLiteral("a.txt"), "disk\n");
    project.write(QStringLiteral("dir/b.txt"), "b");
    project.write(QStringLiteral("dir/sub/c.txt"), "c");
    project.write(QStringLiteral("dirt.txt"), "d");
    FileReferences references(project.root());
    int changes = 0;
    QObject::connect(&references, &FileReferences::previewsChanged, [&] { ++changes; });

    // No board shows a.txt yet, so the live text is dropped, not stored for later: the preview
    // that follows reads the disk. Once rebuildPresence has put the file on a board, the same call
    // takes effect.
    references.setLive(QStringLiteral("a.txt"), QStringLiteral("unsaved"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(references.preview(QStringLiteral("a.txt")).excerpt, QStringLiteral("disk\n"));
    references.rebuildPresence({boardWith(QUuid::createUuid(), {QStringLiteral("a.txt")})});
    references.setLive(QStringLiteral("a.txt"), QStringLiteral("one\ntwo"));
    EXPECT_EQ(references.preview(QStringLiteral("a.txt")), (Preview{QStringLiteral("one\ntwo"), 2, true, false, true}));
    // Passing nullopt ends the live text, and the preview is that of the disk again, with unsaved
    // false.
    references.setLive(QStringLiteral("a.txt"), std::nullopt);
    EXPECT_EQ(references.preview(QStringLiteral("a.txt")), (Preview{QStringLiteral("disk\n"), 2, true, false, false}));

    // An invalidation drops a live preview too; the disk shows until the next live text.
    references.setLive(QStringLiteral("a.txt"), QStringLiteral("live"));
    references.invalidate({project.path(QStringLiteral("a.txt"))});
    EXPECT_FALSE(references.preview(QStringLiteral("a.txt")).unsaved);

    // Fills the cache before the files change. dirt.txt begins with the letters of the folder
    // "dir" without lying in it, and ./dir/b.txt is a second spelling of a file already listed.
    for (const char* path : {"dir/b.txt", "dir/sub/c.txt", "dirt.txt", "./dir/b.txt"})
        references.preview(QString::fromLatin1(path));
    project.write(QStringLiteral("dir/b.txt"), "B");
    project.write(QStringLiteral("dir/sub/c.txt"), "C");
    project.write(QStringLiteral("dirt.txt"), "D");
    const int before = changes;
    // None of these may drop a preview: the project root itself, a folder elsewhere, and a
    // neighbour whose path merely begins with the root's text. The unchanged signal count shows
    // it.
    references.invalidate({project.root(), QStringLiteral("/elsewhere/dir"), project.root() + QStringLiteral("x/dir")});
    EXPECT_EQ(changes, before);
    // Naming a folder drops what is cached below it at any depth, here dir/b.txt and
    // dir/sub/c.txt, and sends one signal for both.
    references.invalidate({project.path(QStringLiteral("dir"))});
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(references.preview(QStringLiteral("dir/b.txt")).excerpt, QStringLiteral("B"));
    EXPECT_EQ(references.preview(QStringLiteral("dir/sub/c.txt")).excerpt, QStringLiteral("C"));
    // Still the old text, since the match is by whole path components: "dir" does not cover
    // dirt.txt. The ./ spelling also keeps its old preview, because entries are matched by the
    // path as it was asked for.
    EXPECT_EQ(references.preview(QStringLiteral("dirt.txt")).excerpt, QStringLiteral("d"));
    EXPECT_EQ(references.preview(QStringLiteral("./dir/b.txt")).excerpt, QStringLiteral("b"));
}

} // namespace

} // namespace file_references_tests
