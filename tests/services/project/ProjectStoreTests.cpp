// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectTestSupport.h"
#include "support/PeerProcess.h"

#include "domain/board/BoardFile.h"
#include "domain/content/TextMeasurer.h"
#include "domain/core/Uuid.h"
#include "domain/edit/BoardMigrations.h"
#include "services/platform/TraceLog.h"
#include "services/project/AgentsFile.h"
#include "services/project/BoardHistoryStore.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/ProjectStore.h"
#include "services/project/SafeFile.h"
#include "support/BuildPaths.h"

#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <limits>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utility>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_store_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

class ProjectStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ProjectLocalStore::setRootOverride(localBase.root()); }
    void TearDown() override { ProjectLocalStore::setRootOverride(std::nullopt); }

    static Board plainBoard(unsigned n)
    {
        Board board;
        board.id = QUuid::fromString(QStringLiteral("%1-0000-4000-8000-000000000000").arg(n, 8, 16, QLatin1Char('0')));
        board.name = QStringLiteral("ボード %1").arg(n);
        board.createdAt = Date{1000};
        return board;
    }
    QString boardFile(const QString& name) const { return QStringLiteral(".tessary/boards/") + name; }

    // Load repairs measure text; fixed metrics keep them independent of installed fonts.
    ScopedTextMeasurer measurer{std::make_shared<FixedTextMeasurer>()};
    TempTree localBase;
    TempTree tree;
    Project project{tree.root()};
};

TEST_F(ProjectStoreTest, aProjectWithoutDataFolderReadsDefaultsAndListingCreatesTheFolders)
{
    ProjectStore store(project);
    EXPECT_EQ(store.loadManifest().value(), ProjectManifest());
    EXPECT_FALSE(tree.exists(QStringLiteral(".tessary")));
    const auto loaded = store.loadBoards();
    ASSERT_TRUE(loaded.hasValue());
    EXPECT_TRUE(loaded->boards.isEmpty() && loaded->unreadable.isEmpty());
    EXPECT_TRUE(QFileInfo(project.boardsURL()).isDir());
    EXPECT_TRUE(store.deleteBoard(QUuid::createUuid()).hasValue());
}

TEST_F(ProjectStoreTest, manifestIsWrittenWithoutAllowedCategories)
{
    ProjectStore store(project);
    ProjectManifest manifest;
    manifest.instructions = QStringLiteral("x");
    manifest.alwaysAllowed = QList<PermissionCategory>{PermissionCategory::writeFile};
    ASSERT_TRUE(store.saveManifest(manifest).hasValue());
    EXPECT_FALSE(tree.read(QStringLiteral(".tessary/project.json")).contains("alwaysAllowed"));
    manifest.alwaysAllowed.reset();
    EXPECT_EQ(store.loadManifest().value(), manifest);
    tree.write(QStringLiteral(".tessary/project.json"), R"({"boardOrder":[],"excludedPatterns":[]})");
    EXPECT_FALSE(store.loadManifest().hasValue());
}

TEST_F(ProjectStoreTest, everyBoardFileIsReadOrListedAsUnreadable)
{
    ProjectStore store(project);
    ASSERT_TRUE(store.save(plainBoard(1)).hasValue());
    const QString bad = uuidString(plainBoard(2).id);
    const QString named = uuidString(plainBoard(3).id);
    const QString newer = uuidString(plainBoard(4).id);
    const QString fifo = uuidString(plainBoard(5).id);
    tree.write(boardFile(bad + QStringLiteral(".json")), "{not json");
    tree.write(boardFile(named + QStringLiteral(".json")), R"({"name":"残った名前","nodes":"wrong"})");
    tree.write(boardFile(newer + QStringLiteral(".json")), R"({"name":"新しい","formatVersion":99})");
    tree.fifo(boardFile(fifo + QStringLiteral(".json")));
    tree.write(boardFile(QStringLiteral("notes.json")), "{not json");
    tree.write(boardFile(uuidString(plainBoard(6).id) + QStringLiteral(".JSON")), "{}");
    tree.write(boardFile(uuidString(plainBoard(7).id)), "{}");
    tree.write(boardFile(u'.' + uuidString(plainBoard(8).id) + QStringLiteral(".json.wexly-tmp-AbCdEf")), "{");

    const auto loaded = store.loadBoards();
    ASSERT_TRUE(loaded.hasValue());
    ASSERT_EQ(loaded->boards.size(), 1);
    EXPECT_EQ(loaded->boards.first().id, plainBoard(1).id);
    struct Expected {
        QString stem;
        QString name;
        bool newer;
    };
    const QList<Expected> expected{{bad, bad, false},
                                   {named, QStringLiteral("残った名前"), false},
                                   {newer, QStringLiteral("新しい"), true},
                                   {fifo, fifo, false}};
    ASSERT_EQ(loaded->unreadable.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(uuidString(loaded->unreadable[i].id), expected[i].stem);
        EXPECT_EQ(loaded->unreadable[i].name, expected[i].name);
        EXPECT_EQ(loaded->unreadable[i].newer, expected[i].newer);
    }
}

// Files are read side by side: the listing still holds every file once, in file-name order.
TEST_F(ProjectStoreTest, aLongListingKeepsFileOrderAcrossReadableAndUnreadableFiles)
{
    ProjectStore store(project);
    QList<QUuid> readable;
    QList<QUuid> unreadable;
    for (unsigned n = 40; n > 0; --n) {
        Board board = plainBoard(n);
        board.nodes.append(BoardNode{});
        board.nodes.last().id = QUuid::createUuid();
        board.nodes.last().kind = NodeKind::note;
        board.nodes.last().frame = Rect(0, 0, 120, 96);
        // Long texts outgrow their notes, so reading also repairs and writes back.
        board.nodes.last().props.insert(QStringLiteral("text"), QString(QStringLiteral("長い文 ")).repeated(int(n)));
        if (n % 3 == 0) {
            tree.write(boardFile(uuidString(board.id) + QStringLiteral(".json")), "{broken");
            unreadable.prepend(board.id);
        } else {
            ASSERT_TRUE(store.save(board).hasValue());
            readable.prepend(board.id);
        }
    }
    const auto loaded = store.loadBoards();
    ASSERT_TRUE(loaded.hasValue());
    QList<QUuid> ids;
    for (const Board& board : loaded->boards)
        ids.append(board.id);
    EXPECT_EQ(ids, readable);
    ids.clear();
    for (const UnreadableBoard& board : loaded->unreadable)
        ids.append(board.id);
    EXPECT_EQ(ids, unreadable);
}

// The newest write is remembered to tell its echo without hashing: an outside file in its
// place, even of the same length, must still be read and hashed afresh.
TEST_F(ProjectStoreTest, writeHandsOverTheFileBytesAndOutsideBytesAreReadAfresh)
{
    ProjectStore store(project);
    Board board = plainBoard(1);
    bool ranAlongside = false;
    const auto written = store.write(board, SafeFile::takeTicket(), [&] { ranAlongside = true; });
    ASSERT_TRUE(written.hasValue());
    EXPECT_TRUE(ranAlongside);
    const QString file = project.boardFileURL(board.id);
    const QByteArray seen = tree.read(boardFile(uuidString(board.id) + QStringLiteral(".json")));
    EXPECT_EQ(seen, *boardFileText(board));
    EXPECT_EQ(written->digest, ProjectStore::digest(seen));
    EXPECT_EQ(store.loadBoard(board.id).value()->digest, written->digest);

    Board outside = board;
    outside.name = QStringLiteral("ボード 2"); // same length as "ボード 1"
    const QByteArray outsideText = *boardFileText(outside);
    ASSERT_EQ(outsideText.size(), seen.size());
    ASSERT_TRUE(SafeFile::writeAtomically(file, outsideText));
    const auto loaded = store.loadBoard(board.id, {written->digest});
    ASSERT_TRUE(loaded.hasValue() && loaded->has_value());
    EXPECT_FALSE((*loaded)->known);
    EXPECT_EQ((*loaded)->digest, ProjectStore::digest(outsideText));
    EXPECT_EQ((*loaded)->board.name, outside.name);

    // The same file rewritten in place, same length and inode, is read afresh too (its time
    // set apart: the file system's clock may not have moved within the test).
    ASSERT_TRUE(store.write(board, SafeFile::takeTicket()).hasValue());
    {
        QFile inPlace(file);
        ASSERT_TRUE(inPlace.open(QIODevice::ReadWrite));
        ASSERT_EQ(inPlace.write(outsideText), outsideText.size());
        ASSERT_TRUE(inPlace.setFileTime(QFileInfo(file).lastModified().addSecs(1), QFileDevice::FileModificationTime));
    }
    const auto rewritten = store.loadBoard(board.id, {written->digest});
    ASSERT_TRUE(rewritten.hasValue() && rewritten->has_value());
    EXPECT_FALSE((*rewritten)->known);
    EXPECT_EQ((*rewritten)->board.name, outside.name);
}

TEST_F(ProjectStoreTest, digestsAreTheSha256OfTheFileBytesAndUnchangedBoardsAreNotRewritten)
{
    ProjectStore store(project);
    const Board board = plainBoard(1);
    const auto digest = store.save(board);
    ASSERT_TRUE(digest.hasValue());
    const QString file = project.boardFileURL(board.id);
    const PeerOutput sum = runPeer(QStringLiteral("sha256sum"), {file});
    ASSERT_TRUE(sum.ok) << sum.failure.toStdString();
    EXPECT_EQ(*digest, QString::fromLatin1(sum.out.left(64)));
    const QDateTime written = QFileInfo(file).lastModified();
    const auto loaded = store.loadBoard(board.id);
    ASSERT_TRUE(loaded.hasValue() && loaded->has_value());
    EXPECT_EQ((*loaded)->digest, *digest);
    EXPECT_EQ((*loaded)->board, board);
    EXPECT_EQ(QFileInfo(file).lastModified(), written);
    EXPECT_FALSE(store.loadBoard(QUuid::createUuid()).value().has_value());
    // Bytes of a digest the caller wrote itself are recognised without being decoded (by a
    // store that did not write them: its own last write it knows anyway).
    ProjectStore reader(project);
    const auto own = reader.loadBoard(board.id, {QStringLiteral("other"), *digest});
    ASSERT_TRUE(own.hasValue() && own->has_value());
    EXPECT_TRUE((*own)->known);
    EXPECT_EQ((*own)->digest, *digest);
    EXPECT_TRUE((*own)->board.nodes.isEmpty());
    EXPECT_FALSE((*reader.loadBoard(board.id, {QStringLiteral("other")}))->known);
    EXPECT_TRUE((*store.loadBoard(board.id, {QStringLiteral("other")}))->known);
    EXPECT_EQ(ProjectStore::saveNow(board, project), digest.value());
    ASSERT_TRUE(store.deleteBoard(board.id).hasValue());
    EXPECT_FALSE(QFileInfo::exists(file));
}

// Loading writes a board back only when its repairs changed it, and then the bytes the whole
// text writer makes of the repaired board; a board as the file already holds it is never
// written again, by a load or by a save.
TEST_F(ProjectStoreTest, onlyARepairedBoardIsWrittenBackAndItsFileIsTheWholeWritersText)
{
    Board plain = plainBoard(1);
    Board grown = plainBoard(2);
    grown.nodes.append(BoardNode{});
    grown.nodes.last().id = QUuid::createUuid();
    grown.nodes.last().kind = NodeKind::note;
    grown.nodes.last().frame = Rect(0, 0, 40, 32); // smaller than its text: the load grows it
    grown.nodes.last().props.insert(QStringLiteral("text"), QStringLiteral("広げる"));
    const QString plainName = boardFile(uuidString(plain.id) + QStringLiteral(".json"));
    const QString grownName = boardFile(uuidString(grown.id) + QStringLiteral(".json"));
    tree.write(plainName, *boardFileText(plain));
    tree.write(grownName, *boardFileText(grown));
    const auto inode = [&](const QString& name) {
        struct stat info {};
        ::stat(QFile::encodeName(tree.path(name)).constData(), &info);
        return std::pair(info.st_ino, info.st_mtim.tv_nsec);
    };
    const auto plainBefore = inode(plainName);
    const auto grownBefore = inode(grownName);

    ProjectStore store(project);
    const auto loaded = store.loadBoards();
    ASSERT_TRUE(loaded.hasValue());
    ASSERT_EQ(loaded->boards.size(), 2);
    const Board& repaired = loaded->boards[0].id == grown.id ? loaded->boards[0] : loaded->boards[1];
    ASSERT_GT(repaired.nodes.first().frame.height(), 32);
    store.waitForPosted();
    EXPECT_EQ(inode(plainName), plainBefore) << "an unchanged board was written back";
    EXPECT_NE(inode(grownName), grownBefore) << "the repaired board was not written back";
    EXPECT_EQ(tree.read(grownName), *boardFileText(repaired));

    // Loaded again, both are as their files hold them: nothing is written.
    const auto grownAfter = inode(grownName);
    ASSERT_TRUE(store.loadBoards().hasValue());
    store.waitForPosted();
    ProjectStore other(project);
    ASSERT_TRUE(other.loadBoard(grown.id).hasValue());
    EXPECT_EQ(inode(grownName), grownAfter);
    EXPECT_EQ(inode(plainName), plainBefore);

    // A save of the board the file holds leaves the file; a change replaces it.
    const auto same = store.write(plain, SafeFile::takeTicket());
    ASSERT_TRUE(same.hasValue());
    EXPECT_FALSE(same->replaced);
    EXPECT_EQ(same->digest, ProjectStore::digest(tree.read(plainName)));
    EXPECT_EQ(inode(plainName), plainBefore);
    plain.name = QStringLiteral("別の名前");
    const auto changed = store.write(plain, SafeFile::takeTicket());
    ASSERT_TRUE(changed.hasValue());
    EXPECT_TRUE(changed->replaced);
    EXPECT_EQ(tree.read(plainName), *boardFileText(plain));
    EXPECT_EQ(changed->digest, ProjectStore::digest(*boardFileText(plain)));
}

// A board the writer refuses (a number that is not finite) is told as such and leaves the file.
TEST_F(ProjectStoreTest, anUnwritableBoardLeavesItsFileAndSaysWhy)
{
    ProjectStore store(project);
    Board board = plainBoard(4);
    ASSERT_TRUE(store.save(board).hasValue());
    const QString name = boardFile(uuidString(board.id) + QStringLiteral(".json"));
    const QByteArray before = tree.read(name);
    board.viewport.scale = std::numeric_limits<double>::quiet_NaN();
    const auto written = store.write(board, SafeFile::takeTicket());
    ASSERT_FALSE(written.hasValue());
    EXPECT_EQ(written.error().kind, ProjectStoreError::Kind::decoding);
    EXPECT_EQ(tree.read(name), before);
    EXPECT_FALSE(ProjectStore::saveNow(board, project).has_value());
    EXPECT_EQ(tree.read(name), before);
}

// A disk that refuses the file in the middle of it (here past a size limit, as a full disk
// does) leaves the old file whole and no temporary one, and the save tells which file and why.
TEST_F(ProjectStoreTest, aWriteThatFailsMidFileLeavesTheOldFileAndTellsWhy)
{
    Board small = plainBoard(5);
    const QString name = boardFile(uuidString(small.id) + QStringLiteral(".json"));
    tree.write(name, *boardFileText(small));
    const QByteArray before = tree.read(name);
    Board large = small;
    for (int i = 0; i < 4000; ++i) {
        BoardNode node;
        node.id = QUuid::createUuid();
        node.kind = NodeKind::note;
        node.frame = Rect(i * 10, 0, 200, 100);
        node.props.insert(QStringLiteral("text"), QStringLiteral("長いメモの本文 %1 ").arg(i).repeated(8));
        large.nodes.append(node);
    }
    const qsizetype limit = 600000;
    ASSERT_GT(boardFileText(large)->size(), 3 * limit) << "the text must span several pieces past the limit";

    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        const struct rlimit size {rlim_t(limit), rlim_t(limit)};
        ::setrlimit(RLIMIT_FSIZE, &size);
        ::signal(SIGXFSZ, SIG_IGN);
        ProjectStore store(project);
        const auto written = store.write(large, SafeFile::takeTicket());
        const QByteArray told = written ? QByteArray("written")
                                        : QByteArray::number(int(written.error().kind)) + ' ' +
                                              written.error().message.toUtf8();
        (void)!::write(report[1], told.constData(), size_t(told.size()));
        ::_exit(0);
    }
    ::close(report[1]);
    QByteArray told;
    char buffer[512];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, n);
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The sentence in the interface's language; the system's own words only on the detail line.
    const QString expected = QStringLiteral("%1 「%2」を読み書きできません。\nファイルがこの場所に書ける大きさを超えています。\n詳細：%3")
                                 .arg(int(ProjectStoreError::Kind::fileSystem))
                                 .arg(project.boardFileURL(small.id), QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(QString::fromUtf8(told), expected);
    EXPECT_EQ(tree.read(name), before);
    QStringList left;
    for (const QString& entry : QDir(tree.path(QStringLiteral(".tessary/boards")))
                                    .entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (SafeFile::isTemporaryName(entry))
            left.append(entry);
    EXPECT_EQ(left, QStringList());

    // Without the limit the same save lands whole.
    ProjectStore store(project);
    ASSERT_TRUE(store.write(large, SafeFile::takeTicket()).hasValue());
    EXPECT_EQ(tree.read(name), *boardFileText(large));
}

// The write-back of a load's repairs waits on the store's thread; by then the person may have
// saved the board or another program replaced its file, and neither is overwritten. A board
// nobody touched meanwhile is written back.
TEST_F(ProjectStoreTest, aLoadsWriteBackNeverReplacesWhatCameAfterTheLoad)
{
    const auto repairable = [&](unsigned n) {
        Board board = plainBoard(n);
        BoardNode node;
        node.id = QUuid::createUuid();
        node.kind = NodeKind::note;
        node.frame = Rect(0, 0, 40, 32); // smaller than its text: the load grows it
        node.props.insert(QStringLiteral("text"), QStringLiteral("広げる"));
        board.nodes.append(node);
        tree.write(boardFile(uuidString(board.id) + QStringLiteral(".json")), *boardFileText(board));
        return board;
    };
    const Board saved = repairable(1);
    const Board replaced = repairable(2);
    const Board untouched = repairable(3);
    const auto fileOf = [&](const Board& board) { return boardFile(uuidString(board.id) + QStringLiteral(".json")); };
    const QByteArray untouchedBefore = tree.read(fileOf(untouched));

    ProjectStore store(project);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    store.post([released](ProjectStore&) { released.wait(); });
    const auto loaded = store.loadBoards();
    ASSERT_TRUE(loaded.hasValue());
    ASSERT_EQ(loaded->boards.size(), 3);
    EXPECT_EQ(tree.read(fileOf(untouched)), untouchedBefore) << "the write-back did not wait for the store's thread";

    Board edited = saved;
    edited.name = QStringLiteral("読み込みの後の編集");
    ASSERT_TRUE(store.write(edited, SafeFile::takeTicket()).hasValue());
    const QByteArray outside = *boardFileText(plainBoard(2));
    // Another program's write, which takes no ticket of this process.
    tree.write(QStringLiteral("outside.json"), outside);
    ASSERT_EQ(::rename(QFile::encodeName(tree.path(QStringLiteral("outside.json"))).constData(),
                       QFile::encodeName(tree.path(fileOf(replaced))).constData()),
              0);
    release.set_value();
    store.waitForPosted();

    EXPECT_EQ(tree.read(fileOf(saved)), *boardFileText(edited));
    EXPECT_EQ(tree.read(fileOf(replaced)), outside);
    const Board& repaired = *std::find_if(loaded->boards.begin(), loaded->boards.end(),
                                          [&](const Board& board) { return board.id == untouched.id; });
    ASSERT_GT(repaired.nodes.first().frame.height(), 32);
    EXPECT_EQ(tree.read(fileOf(untouched)), *boardFileText(repaired));
}

namespace {

// A private per-user folder for the trace log, in place of the process's.
class RuntimeFolder {
public:
    RuntimeFolder() : m_previous(qgetenv("XDG_RUNTIME_DIR"))
    {
        path = dir.path() + QStringLiteral("/run");
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(path).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path));
    }
    ~RuntimeFolder() { qputenv("XDG_RUNTIME_DIR", m_previous); }
    QByteArray log() const
    {
        QFile file(path + QStringLiteral("/tsry-dev.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    QString path;

private:
    QByteArray m_previous;
};

} // namespace

// Another program writes a board file (a checkout renaming over it, or an editor rewriting it in
// place) while the store writes the repairs of its load back: however late in the write it
// comes, even after the store's last look, its file stays byte for byte. The repairs stay with
// the board loaded, the trace says why they were not written, the caller hears that the file
// is to be read again, and reading it takes the other program's board. Either way of writing
// back: the plain repairs written once the boards are handed over, the board whose frames the
// load set free (its earlier state to the history first), and the board read again after a
// change made outside.
TEST_F(ProjectStoreTest, aRepairWrittenBackNeverReplacesAFileThatCameWhileItWrote)
{
    RuntimeFolder runtime;
    TraceLog::setTracedForTesting({QStringLiteral("store")});
    QFile fixture(wexly::build::testData("/fixtures/migrations/arranged-frames.json"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray arranged = fixture.readAll();
    const Board frozen = *readBoard(QByteArrayView(arranged));

    enum class Path { writeBackAfterLoad, freedFramesAtLoad, readAgainAfterOutsideChange };
    struct Case {
        Path path;
        bool inPlace;
    };
    const Case cases[] = {{Path::writeBackAfterLoad, false},          {Path::writeBackAfterLoad, true},
                          {Path::freedFramesAtLoad, false},           {Path::freedFramesAtLoad, true},
                          {Path::readAgainAfterOutsideChange, false}, {Path::readAgainAfterOutsideChange, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.path) << (c.inPlace ? " in place" : " renamed over"));
        TempTree folder;
        const Project own{folder.root()};
        Board board = c.path == Path::freedFramesAtLoad ? frozen : plainBoard(5);
        if (c.path != Path::freedFramesAtLoad) {
            BoardNode note;
            note.id = QUuid::createUuid();
            note.kind = NodeKind::note;
            note.frame = Rect(0, 0, 40, 32); // smaller than its text: the load grows it
            note.props.insert(QStringLiteral("text"), QStringLiteral("広げる"));
            board.nodes.append(note);
        }
        const QString name = uuidString(board.id) + QStringLiteral(".json");
        const QString file = boardFile(name);
        folder.write(file, c.path == Path::freedFramesAtLoad ? arranged : *boardFileText(board));
        Board other = plainBoard(5);
        other.id = board.id;
        other.name = QStringLiteral("ほかのプログラムの版");
        const QByteArray outside = *boardFileText(other);

        ProjectStore store(own);
        std::mutex heardMutex;
        QList<QUuid> heard;
        store.setOutsideChangeHandler([&](const QUuid& id) {
            const std::lock_guard lock(heardMutex);
            heard.append(id);
        });
        int replaced = 0;
        SafeFile::setBeforeReplaceForTesting([&](const QString& at) {
            if (at != name || replaced++ > 0)
                return;
            if (c.inPlace) {
                QFile in(folder.path(file));
                ASSERT_TRUE(in.open(QIODevice::WriteOnly | QIODevice::Truncate));
                in.write(outside);
                return;
            }
            folder.write(QStringLiteral("checkout.json"), outside);
            ASSERT_EQ(::rename(QFile::encodeName(folder.path(QStringLiteral("checkout.json"))).constData(),
                               QFile::encodeName(folder.path(file)).constData()),
                      0);
        });
        Board loaded;
        if (c.path == Path::readAgainAfterOutsideChange) {
            const auto read = store.loadBoard(board.id, {});
            ASSERT_TRUE(read.hasValue() && read->has_value());
            loaded = (*read)->board;
        } else {
            const auto read = store.loadBoards();
            ASSERT_TRUE(read.hasValue());
            ASSERT_EQ(read->boards.size(), 1);
            loaded = read->boards.first();
        }
        store.waitForPosted();
        SafeFile::setBeforeReplaceForTesting({});
        EXPECT_EQ(replaced, 1) << "the write-back never came to its rename";

        EXPECT_EQ(folder.read(file), outside) << "the other program's file was overwritten";
        QStringList temporaries = QDir(folder.path(QStringLiteral(".tessary/boards"))).entryList(QDir::Files | QDir::Hidden);
        temporaries.removeIf([](const QString& entry) { return !SafeFile::isTemporaryName(entry); });
        EXPECT_EQ(temporaries, QStringList());
        if (c.path == Path::freedFramesAtLoad)
            EXPECT_NE(loaded, frozen) << "the repairs were lost with the write-back";
        else
            EXPECT_GT(loaded.nodes.first().frame.height(), 32) << "the repairs were lost with the write-back";
        {
            const std::lock_guard lock(heardMutex);
            EXPECT_EQ(heard, QList<QUuid>{board.id});
        }
        EXPECT_TRUE(runtime.log().contains(
            (name + QStringLiteral(": the repairs of its load stay unwritten: another program replaced the file since "
                                   "it was read"))
                .toUtf8()))
            << runtime.log().toStdString();

        const auto again = store.loadBoard(board.id, {});
        ASSERT_TRUE(again.hasValue() && again->has_value());
        EXPECT_EQ((*again)->board.name, other.name);
        EXPECT_EQ((*again)->digest, ProjectStore::digest(outside));
        store.waitForPosted();
        EXPECT_EQ(folder.read(file), outside);
    }
    TraceLog::setTracedForTesting({});
}

TEST_F(ProjectStoreTest, theEchoOfItsOwnWriteIsKnownUnreadAndNeverRepairedOnDisk)
{
    // A note resized below its text: reading the file as another program wrote it grows the
    // note back, but the store's own bytes, read before the caller heard of the write, stay.
    // Asked whether the file changed, the store knows its own bytes without decoding them.
    ProjectStore store(project);
    Board board = plainBoard(3);
    board.nodes.append(BoardNode{});
    board.nodes.last().id = QUuid::createUuid();
    board.nodes.last().kind = NodeKind::note;
    board.nodes.last().frame = Rect(0, 0, 40, 32);
    board.nodes.last().props.insert(QStringLiteral("text"), QStringLiteral("広げる"));
    const auto written = store.write(board, SafeFile::takeTicket());
    ASSERT_TRUE(written.hasValue());
    const QString name = boardFile(uuidString(board.id) + QStringLiteral(".json"));
    const QByteArray text = tree.read(name);
    const auto changed = store.loadBoard(board.id, {});
    ASSERT_TRUE(changed.hasValue() && changed->has_value());
    EXPECT_TRUE((*changed)->known);
    EXPECT_EQ((*changed)->digest, written->digest);
    EXPECT_TRUE((*changed)->board.nodes.isEmpty()) << "the own write was decoded";
    const auto echo = store.loadBoard(board.id);
    ASSERT_TRUE(echo.hasValue() && echo->has_value());
    EXPECT_EQ((*echo)->digest, written->digest);
    ASSERT_EQ((*echo)->board.nodes.size(), 1);
    EXPECT_EQ(tree.read(name), text) << "the own write was replaced by its repair";

    // The same bytes written by another program are repaired and written back.
    ASSERT_TRUE(SafeFile::writeAtomically(project.boardFileURL(board.id), text + "\n"));
    const auto outside = store.loadBoard(board.id, {});
    ASSERT_TRUE(outside.hasValue() && outside->has_value());
    ASSERT_EQ((*outside)->board.nodes.size(), 1);
    EXPECT_GT((*outside)->board.nodes.first().frame.height(), 32);
    EXPECT_NE(tree.read(name), text + "\n");
}

TEST_F(ProjectStoreTest, aDataFolderLeadingOutOfTheProjectIsNeverTouched)
{
    QTemporaryDir outside;
    tree.link(QStringLiteral(".tessary"), outside.path());
    ProjectStore store(project);
    const auto manifest = store.loadManifest();
    ASSERT_FALSE(manifest.hasValue());
    EXPECT_EQ(manifest.error().kind, ProjectStoreError::Kind::outsideProject);
    EXPECT_FALSE(store.loadBoards().hasValue());
    EXPECT_FALSE(store.save(plainBoard(1)).hasValue());
    EXPECT_FALSE(ProjectStore::saveNow(plainBoard(1), project).has_value());
    EXPECT_TRUE(QDir(outside.path()).isEmpty());

    TempTree second;
    second.mkdir(QStringLiteral(".tessary"));
    second.link(QStringLiteral(".tessary/boards"), outside.path());
    EXPECT_FALSE(ProjectStore(Project{second.root()}).loadBoards().hasValue());
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
}

// A data folder (or boards folder) linked to another folder of the same project is where
// the project's boards live; a link to the root itself, or out, is refused.
TEST_F(ProjectStoreTest, aDataFolderLinkedInsideTheProjectOpens)
{
    tree.mkdir(QStringLiteral("kept/data"));
    tree.link(QStringLiteral(".tessary"), QStringLiteral("kept/data"));
    ProjectStore store(project);
    ASSERT_TRUE(store.save(plainBoard(1)).hasValue());
    EXPECT_TRUE(tree.exists(QStringLiteral("kept/data/boards/") + uuidString(plainBoard(1).id) + QStringLiteral(".json")));
    const auto loaded = store.loadBoards();
    ASSERT_TRUE(loaded.hasValue());
    ASSERT_EQ(loaded->boards.size(), 1);
    EXPECT_EQ(loaded->boards[0].name, QStringLiteral("ボード 1"));
    EXPECT_TRUE(store.loadManifest().hasValue());

    TempTree second;
    second.mkdir(QStringLiteral(".tessary"));
    second.mkdir(QStringLiteral("elsewhere/boards"));
    second.link(QStringLiteral(".tessary/boards"), second.path(QStringLiteral("elsewhere/boards")));
    ProjectStore boards(Project{second.root()});
    ASSERT_TRUE(boards.save(plainBoard(2)).hasValue());
    EXPECT_TRUE(second.exists(QStringLiteral("elsewhere/boards/") + uuidString(plainBoard(2).id) + QStringLiteral(".json")));
    ASSERT_TRUE(boards.loadBoards().hasValue());
    EXPECT_EQ(boards.loadBoards()->boards.size(), 1);

    TempTree third;
    third.link(QStringLiteral(".tessary"), QStringLiteral("."));
    const auto itself = ProjectStore(Project{third.root()}).loadBoards();
    ASSERT_FALSE(itself.hasValue());
    EXPECT_EQ(itself.error().kind, ProjectStoreError::Kind::outsideProject);
}

TEST_F(ProjectStoreTest, aFrozenBoardKeepsItsEarlierStateOnceAndIsRewritten)
{
    QFile fixture(wexly::build::testData("/fixtures/migrations/arranged-frames.json"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray bytes = fixture.readAll();
    const auto original = readBoard(QByteArrayView(bytes));
    ASSERT_TRUE(original.hasValue());
    Board probe = *original;
    ASSERT_TRUE(repairAfterReading(probe).beforeFreeCanvas.has_value()) << "the fixture needs the free-canvas step";

    const QString name = uuidString(original->id) + QStringLiteral(".json");
    tree.write(boardFile(name), bytes);
    ProjectStore store(project);
    const auto loaded = store.loadBoard(original->id);
    ASSERT_TRUE(loaded.hasValue() && loaded->has_value());
    EXPECT_EQ((*loaded)->digest, ProjectStore::digest(bytes)) << "the digest of the bytes found";
    EXPECT_NE(tree.read(boardFile(name)), bytes);
    const BoardHistoryStore history(project.rootURL);
    const QList<BoardVersion> versions = history.list(original->id);
    ASSERT_EQ(versions.size(), 1);
    EXPECT_EQ(versions.first().name, freeCanvasVersionName());
    // The echo of the write-back is the store's own file: known unread, whatever the caller
    // names; once another program replaces it, it is decoded again.
    const auto echo = store.loadBoard(original->id, {});
    ASSERT_TRUE(echo.hasValue() && echo->has_value());
    EXPECT_TRUE((*echo)->known);
    EXPECT_TRUE((*echo)->board.nodes.isEmpty());
    const QByteArray rewritten = tree.read(boardFile(name));
    ASSERT_TRUE(SafeFile::writeAtomically(project.boardFileURL(original->id), rewritten));
    const auto outside = store.loadBoard(original->id, {});
    ASSERT_TRUE(outside.hasValue() && outside->has_value());
    EXPECT_FALSE((*outside)->known);
    EXPECT_EQ((*outside)->digest, ProjectStore::digest(rewritten));
    EXPECT_EQ((*outside)->board.nodes.size(), (*loaded)->board.nodes.size());

    // A write-back that keeps failing (the file is a link within the boards folder) stores
    // the version only once.
    TempTree other;
    Project linked{other.root()};
    const QString real = QStringLiteral(".tessary/boards/real.data");
    other.write(real, bytes);
    other.link(QStringLiteral(".tessary/boards/") + name, other.path(real));
    ProjectStore linkedStore(linked);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(linkedStore.loadBoards().value().boards.size(), 1);
    EXPECT_EQ(other.read(real), bytes);
    EXPECT_EQ(BoardHistoryStore(linked.rootURL).list(original->id).size(), 1);
}

TEST_F(ProjectStoreTest, postedWorkRunsInOrderOnTheStoreThread)
{
    ProjectStore store(project);
    QList<QString> digests;
    for (unsigned i = 1; i <= 5; ++i) {
        Board board = plainBoard(1);
        board.version = i;
        const quint64 ticket = SafeFile::takeTicket();
        store.post([board, ticket, &digests](ProjectStore& s) { digests.append(s.save(board, ticket).value()); });
    }
    store.waitForPosted();
    ASSERT_EQ(digests.size(), 5);
    EXPECT_EQ(readBoard(QByteArrayView(tree.read(boardFile(uuidString(plainBoard(1).id) + QStringLiteral(".json")))))->version, 5);
}

TEST_F(ProjectStoreTest, aManifestOrBoardFileLinkedOutIsNeverRead)
{
    TempTree outside;
    outside.write(QStringLiteral("project.json"), R"({"boardOrder":[],"instructions":"theirs"})");
    outside.write(QStringLiteral("board.json"), R"({"name":"外の名前","nodes":"wrong"})");
    tree.link(QStringLiteral(".tessary/project.json"), outside.path(QStringLiteral("project.json")));
    const QString stem = uuidString(plainBoard(2).id);
    tree.link(boardFile(stem + QStringLiteral(".json")), outside.path(QStringLiteral("board.json")));

    ProjectStore store(project);
    const auto manifest = store.loadManifest();
    ASSERT_FALSE(manifest.hasValue());
    EXPECT_EQ(manifest.error().kind, ProjectStoreError::Kind::outsideProject);
    EXPECT_EQ(manifest.error().message,
              project.manifestURL() + QStringLiteral(" はプロジェクトの外を指しています（シンボリックリンク）。読み書きできません"));
    EXPECT_FALSE(store.saveManifest(ProjectManifest()).hasValue()) << "the link is not written through either";
    EXPECT_EQ(outside.read(QStringLiteral("project.json")), QByteArray(R"({"boardOrder":[],"instructions":"theirs"})"));

    // The board is listed by its file name: not even its name is read from outside.
    const auto loaded = store.loadBoards();
    ASSERT_TRUE(loaded.hasValue());
    ASSERT_EQ(loaded->unreadable.size(), 1);
    EXPECT_EQ(loaded->unreadable.first().name, stem);
    const auto one = store.loadBoard(plainBoard(2).id);
    ASSERT_FALSE(one.hasValue());
    EXPECT_EQ(one.error().kind, ProjectStoreError::Kind::outsideProject);
    const std::optional<UnreadableBoard> made =
        UnreadableBoard::make(tree.path(boardFile(stem + QStringLiteral(".json"))), one.error());
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->name, stem);
}

TEST_F(ProjectStoreTest, filesFarLargerThanAnyBoardAreRefusedUnread)
{
    // Sparse files that claim a terabyte: nothing may be reserved or read for them.
    const auto sparse = [&](const QString& relative) {
        tree.write(relative, R"({"name":"巨大"})");
        ASSERT_EQ(::truncate(QFile::encodeName(tree.path(relative)).constData(), off_t(1) << 40), 0);
    };
    ProjectStore store(project);
    ASSERT_TRUE(store.save(plainBoard(1)).hasValue());
    const QString stem = uuidString(plainBoard(2).id);
    sparse(boardFile(stem + QStringLiteral(".json")));
    QElapsedTimer timer;
    timer.start();
    const auto loaded = store.loadBoards();
    ASSERT_TRUE(loaded.hasValue());
    EXPECT_EQ(loaded->boards.size(), 1);
    ASSERT_EQ(loaded->unreadable.size(), 1);
    EXPECT_EQ(loaded->unreadable.first().name, stem);
    EXPECT_FALSE(store.loadBoard(plainBoard(2).id).hasValue());
    EXPECT_FALSE(ProjectLocalStore(project.rootURL).keepUnreadableCopy(tree.path(boardFile(stem + QStringLiteral(".json")))));

    sparse(QStringLiteral(".tessary/project.json"));
    EXPECT_FALSE(store.loadManifest().hasValue());
    EXPECT_FALSE(SafeFile::readRegular(project.manifestURL()).has_value());
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST_F(ProjectStoreTest, firstWritesStayCheapInAFolderOfManyFiles)
{
    // Each file's first write once listed the whole folder: the cost of a file grew with the
    // folder, and loading many boards that are written back grew with its square. The folder
    // is listed once for all of them.
    TempTree crowded;
    crowded.mkdir(QStringLiteral(".tessary/boards"));
    for (int i = 0; i < 20000; ++i) {
        const QByteArray name = QFile::encodeName(crowded.path(boardFile(QStringLiteral("other-%1.txt").arg(i))));
        ::close(::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    }
    ProjectStore store(Project{crowded.root()});
    const quint64 before = SafeFile::leftoverListings();
    for (unsigned i = 0; i < 200; ++i)
        EXPECT_TRUE(store.save(plainBoard(100 + i)).hasValue());
    EXPECT_LE(SafeFile::leftoverListings() - before, 2u) << "folders listed for 200 first writes";
}

TEST_F(ProjectStoreTest, aBoardWhoseEarlierStateCannotBeKeptIsNotRewritten)
{
    QFile fixture(wexly::build::testData("/fixtures/migrations/arranged-frames.json"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray bytes = fixture.readAll();
    const auto original = readBoard(QByteArrayView(bytes));
    ASSERT_TRUE(original.hasValue());
    const QString name = uuidString(original->id) + QStringLiteral(".json");
    tree.write(boardFile(name), bytes);
    // A file where the project's local folder should be: no version can be stored.
    localBase.write(ProjectLocalStore(project.rootURL).directory().mid(localBase.root().size() + 1), "in the way");

    ProjectStore store(project);
    const auto loaded = store.loadBoard(original->id);
    ASSERT_TRUE(loaded.hasValue() && loaded->has_value()) << "the migrated board is still shown";
    EXPECT_TRUE(BoardHistoryStore(project.rootURL).list(original->id).isEmpty());
    EXPECT_EQ(tree.read(boardFile(name)), bytes) << "the file stays the only copy of the earlier board";
    ASSERT_TRUE(store.loadBoards().hasValue());
    EXPECT_EQ(tree.read(boardFile(name)), bytes);
}

TEST_F(ProjectStoreTest, writtenFilesAndFoldersTakeWhatTheUmaskLeaves)
{
    const mode_t previous = ::umask(077);
    ProjectStore store(project);
    const bool saved = store.save(plainBoard(1)).hasValue() && store.saveManifest(ProjectManifest()).hasValue() &&
                       ProjectStore::saveNow(plainBoard(2), project).has_value();
    const std::optional<AgentsFile::Target> agents = AgentsFile::resolve(project.rootURL);
    const bool created = agents && AgentsFile::create(*agents, QStringLiteral("# p\n"));
    const bool plainWrite = SafeFile::writeAtomically(tree.path(QStringLiteral("plain.txt")), "x");
    ::umask(previous);
    ASSERT_TRUE(saved && created && plainWrite);
    struct Case {
        const char* path;
        int mode;
    };
    const Case cases[] = {
        {".tessary", 0700},
        {".tessary/boards", 0700},
        {".tessary/project.json", 0600},
        {".tessary/boards/00000001-0000-4000-8000-000000000000.json", 0600},
        {".tessary/boards/00000002-0000-4000-8000-000000000000.json", 0600},
        {"AGENTS.md", 0600},
        {"plain.txt", 0600},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TempTree::mode(tree.path(QString::fromLatin1(c.path))), c.mode) << c.path;
}

} // namespace

} // namespace project_store_tests
