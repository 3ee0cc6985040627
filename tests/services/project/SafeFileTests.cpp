// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectTestSupport.h"

#include "services/project/ProjectFiles.h"
#include "services/project/SafeFile.h"

#include <QtCore/QElapsedTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace safe_file_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

TEST(SafeFile, readsRegularFilesOnlyAndNeverBlocksOnAFifo)
{
    TempTree tree;
    tree.write(QStringLiteral("a.json"), "{}");
    tree.fifo(QStringLiteral("pipe.json"));
    tree.mkdir(QStringLiteral("folder.json"));
    tree.link(QStringLiteral("link.json"), QStringLiteral("a.json"));
    EXPECT_EQ(SafeFile::readRegular(tree.path(QStringLiteral("a.json"))), QByteArray("{}"));
    EXPECT_EQ(SafeFile::readRegular(tree.path(QStringLiteral("link.json"))), QByteArray("{}"));
    EXPECT_FALSE(SafeFile::readRegular(tree.path(QStringLiteral("pipe.json"))).has_value());
    EXPECT_FALSE(SafeFile::readRegular(tree.path(QStringLiteral("folder.json"))).has_value());
    EXPECT_FALSE(SafeFile::readRegular(tree.path(QStringLiteral("missing.json"))).has_value());
    EXPECT_FALSE(SafeFile::readRegular(QStringLiteral("/dev/zero")).has_value());
    tree.write(QStringLiteral("big"), QByteArray(5000, 'x'));
    EXPECT_EQ(SafeFile::readRegular(tree.path(QStringLiteral("big")), 1024)->size(), 1024);
}

TEST(SafeFile, replacesAtomicallyRefusesLinksAndClearsLeftovers)
{
    TempTree tree;
    tree.write(QStringLiteral("b.json"), "old");
    tree.write(QStringLiteral(".b.json.wexly-tmp-abcdef"), "crash leftover");
    ASSERT_TRUE(SafeFile::writeAtomically(tree.path(QStringLiteral("b.json")), "new", 0600));
    EXPECT_EQ(tree.read(QStringLiteral("b.json")), QByteArray("new"));
    EXPECT_EQ(TempTree::mode(tree.path(QStringLiteral("b.json"))), 0600);
    EXPECT_EQ(QDir(tree.root()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("b.json")});

    // A link as the target is refused, dangling or not, and its target stays untouched.
    tree.link(QStringLiteral("dangling.json"), tree.path(QStringLiteral("elsewhere.json")));
    tree.link(QStringLiteral("live.json"), QStringLiteral("b.json"));
    EXPECT_FALSE(SafeFile::writeAtomically(tree.path(QStringLiteral("dangling.json")), "x"));
    EXPECT_FALSE(SafeFile::writeAtomically(tree.path(QStringLiteral("live.json")), "x"));
    EXPECT_FALSE(tree.exists(QStringLiteral("elsewhere.json")));
    EXPECT_EQ(tree.read(QStringLiteral("b.json")), QByteArray("new"));
    EXPECT_FALSE(SafeFile::writeAtomically(tree.path(QStringLiteral("no/such/folder/c.json")), "x"));
}

TEST(SafeFile, aProjectFileWrittenOverKeepsItsPermissionsAndANewOneTakesTheUmask)
{
    TempTree tree;
    tree.write(QStringLiteral("run.sh"), "old");
    ASSERT_TRUE(QFile::setPermissions(tree.path(QStringLiteral("run.sh")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    ASSERT_TRUE(ProjectFiles::writeFile(tree.root(), QStringLiteral("run.sh"), "new"));
    EXPECT_EQ(tree.read(QStringLiteral("run.sh")), QByteArray("new"));
    EXPECT_EQ(TempTree::mode(tree.path(QStringLiteral("run.sh"))), 0700);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    ASSERT_TRUE(ProjectFiles::writeFile(tree.root(), QStringLiteral("fresh.txt"), "x"));
    EXPECT_EQ(TempTree::mode(tree.path(QStringLiteral("fresh.txt"))), int(0666 & ~mask));
}

TEST(SafeFile, aWriteOlderThanALandedOneIsDropped)
{
    TempTree tree;
    const QString file = tree.path(QStringLiteral("c.json"));
    const quint64 older = SafeFile::takeTicket();
    const quint64 newer = SafeFile::takeTicket();
    EXPECT_TRUE(SafeFile::writeAtomically(file, "newer", newer));
    EXPECT_FALSE(SafeFile::writeAtomically(file, "older", older));
    EXPECT_EQ(tree.read(QStringLiteral("c.json")), QByteArray("newer"));
    EXPECT_TRUE(SafeFile::writeAtomically(file, "newest", SafeFile::takeTicket()));
}

// Hidden temporary files of the writer in a folder.
QStringList temporaries(const QString& folder)
{
    QStringList found;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (SafeFile::isTemporaryName(name))
            found.append(name);
    return found;
}

// A streamed write lands whole or not at all: a fill that fails midway, or a writer killed in
// the middle of its pieces, leaves the old bytes under the name; bytes equal to the old file's
// leave that very file in place.
TEST(SafeFile, aStreamedWriteReplacesTheFileWholeOrLeavesTheOldOne)
{
    TempTree tree;
    const QByteArray old(300000, 'o');
    tree.write(QStringLiteral("board.json"), old);
    const QString name = QStringLiteral("board.json");
    const SafeFile::Descriptor folder(::open(QFile::encodeName(tree.root()).constData(), O_RDONLY | O_DIRECTORY));
    ASSERT_TRUE(folder.valid());
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(tree.path(name)).constData(), &before), 0);
    // Pieces of `text`, `pieces` at most, then the fill's own answer.
    const auto pieces = [](QByteArray text, int count, bool answer) {
        return [text, count, answer](const SafeFile::Put& put) {
            const qsizetype size = text.size() / 4 + 1;
            for (int i = 0; i < count && i * size < text.size(); ++i) {
                if (!put(QByteArrayView(text).sliced(i * size, std::min(size, text.size() - i * size))))
                    return false;
            }
            return answer;
        };
    };
    const QByteArray next(310000, 'n');

    // A writer killed between its pieces: the old file stays; the first write of this process clears what it left.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const SafeFile::Fill dies = [&](const SafeFile::Put& put) {
            put(QByteArrayView(next).first(100000));
            ::_exit(0);
            return true;
        };
        SafeFile::writeStreamAt(folder.get(), name, dies, SafeFile::takeTicket());
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(tree.read(name), old);
    EXPECT_EQ(temporaries(tree.root()).size(), 1) << "the killed writer's temporary file";

    // Failing after two of four pieces: the old file stays and no temporary file is left.
    EXPECT_EQ(SafeFile::writeStreamAt(folder.get(), name, pieces(next, 2, false), SafeFile::takeTicket()),
              SafeFile::Streamed::failed);
    EXPECT_EQ(tree.read(name), old);
    EXPECT_EQ(temporaries(tree.root()), QStringList());

    // The same bytes again, in pieces: the file already there stays, untouched.
    struct stat landed {};
    EXPECT_EQ(SafeFile::writeStreamAt(folder.get(), name, pieces(old, 4, true), SafeFile::takeTicket(),
                                      SafeFile::umaskMode, SafeFile::Sync::data, &landed, true),
              SafeFile::Streamed::unchanged);
    EXPECT_EQ(landed.st_ino, before.st_ino);
    EXPECT_EQ(temporaries(tree.root()), QStringList());
    // A prefix of the old bytes, or more than them, is a change.
    EXPECT_EQ(SafeFile::writeStreamAt(folder.get(), name, pieces(old.left(200000), 4, true), SafeFile::takeTicket(),
                                      SafeFile::umaskMode, SafeFile::Sync::data, nullptr, true),
              SafeFile::Streamed::written);
    EXPECT_EQ(tree.read(name), old.left(200000));
    EXPECT_EQ(SafeFile::writeStreamAt(folder.get(), name, pieces(old, 4, true), SafeFile::takeTicket(),
                                      SafeFile::umaskMode, SafeFile::Sync::data, nullptr, true),
              SafeFile::Streamed::written);
    EXPECT_EQ(tree.read(name), old);
    // Whole and different: replaced, in one step, by a new file.
    EXPECT_EQ(SafeFile::writeStreamAt(folder.get(), name, pieces(next, 4, true), SafeFile::takeTicket(),
                                      SafeFile::umaskMode, SafeFile::Sync::data, &landed, true),
              SafeFile::Streamed::written);
    EXPECT_EQ(tree.read(name), next);
    EXPECT_NE(landed.st_ino, before.st_ino);
    EXPECT_EQ(temporaries(tree.root()), QStringList());

    // A file put in its place while equal bytes are compared stays, and is not taken for the
    // file compared: its status is not what the write reports.
    struct stat compared {};
    ASSERT_EQ(::stat(QFile::encodeName(tree.path(name)).constData(), &compared), 0);
    tree.write(QStringLiteral("foreign"), "another program's board");
    const SafeFile::Fill replacedMidway = [&](const SafeFile::Put& put) {
        if (!put(QByteArrayView(next).first(1000)))
            return false;
        if (::rename(QFile::encodeName(tree.path(QStringLiteral("foreign"))).constData(),
                     QFile::encodeName(tree.path(name)).constData()) != 0)
            return false;
        return put(QByteArrayView(next).sliced(1000));
    };
    EXPECT_EQ(SafeFile::writeStreamAt(folder.get(), name, replacedMidway, SafeFile::takeTicket(), SafeFile::umaskMode,
                                      SafeFile::Sync::data, &landed, true),
              SafeFile::Streamed::unchanged);
    EXPECT_EQ(tree.read(name), QByteArray("another program's board"));
    EXPECT_EQ(landed.st_ino, compared.st_ino);
    EXPECT_EQ(temporaries(tree.root()), QStringList());
}

// A write of something read earlier replaces the file it read and no other: another program's
// file that came during the write (by rename, in place, or a removal) stays as it is, whether
// it came while the bytes went down or after the last look, just before the names change over.
// Where the file system refuses to exchange names, the look just before the rename decides.
TEST(SafeFile, aWriteOfWhatWasReadNeverReplacesAFileThatCameMeanwhile)
{
    enum class When { duringFill, afterLastLook };
    enum class Change { renamedOver, rewrittenInPlace, removed, created };
    struct Case {
        Change change;
        When when;
        bool refuseExchange;
    };
    const Case cases[] = {
        {Change::renamedOver, When::duringFill, false},      {Change::renamedOver, When::afterLastLook, false},
        {Change::rewrittenInPlace, When::duringFill, false}, {Change::rewrittenInPlace, When::afterLastLook, false},
        {Change::removed, When::duringFill, false},          {Change::removed, When::afterLastLook, false},
        {Change::created, When::duringFill, false},          {Change::created, When::afterLastLook, false},
        {Change::renamedOver, When::duringFill, true},       {Change::rewrittenInPlace, When::duringFill, true},
        {Change::created, When::duringFill, true},           {Change::created, When::afterLastLook, true},
    };
    const QString name = QStringLiteral("board.json");
    const QByteArray ours(200000, 'n');
    const QByteArray theirs("another program's board");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.change) << " " << int(c.when) << " " << c.refuseExchange);
        TempTree tree;
        const QByteArray path = QFile::encodeName(tree.path(name));
        if (c.change != Change::created)
            tree.write(name, "what was read");
        struct stat read {};
        const SafeFile::Replaces only =
            ::stat(path.constData(), &read) == 0 ? SafeFile::Replaces::file(read) : SafeFile::Replaces::none();
        const auto change = [&] {
            switch (c.change) {
            case Change::renamedOver:
                tree.write(QStringLiteral("theirs"), theirs);
                ASSERT_EQ(::rename(QFile::encodeName(tree.path(QStringLiteral("theirs"))).constData(), path.constData()), 0);
                return;
            case Change::rewrittenInPlace:
            case Change::created: {
                QFile file(tree.path(name));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(theirs);
                return;
            }
            case Change::removed:
                ASSERT_EQ(::unlink(path.constData()), 0);
                return;
            }
        };
        const SafeFile::Fill fill = [&](const SafeFile::Put& put) {
            if (!put(QByteArrayView(ours).first(1000)))
                return false;
            if (c.when == When::duringFill)
                change();
            return put(QByteArrayView(ours).sliced(1000));
        };
        int looks = 0;
        SafeFile::setBeforeReplaceForTesting(
            [&](const QString& at) {
                EXPECT_EQ(at, name);
                ++looks;
                if (c.when == When::afterLastLook)
                    change();
            },
            c.refuseExchange);
        const SafeFile::Descriptor folder(::open(QFile::encodeName(tree.root()).constData(), O_RDONLY | O_DIRECTORY));
        const SafeFile::Streamed outcome = SafeFile::writeStreamAt(folder.get(), name, fill, SafeFile::takeTicket(),
                                                                   SafeFile::umaskMode, SafeFile::Sync::data, nullptr,
                                                                   false, only);
        SafeFile::setBeforeReplaceForTesting({});
        EXPECT_EQ(outcome, SafeFile::Streamed::superseded);
        EXPECT_EQ(looks, c.when == When::afterLastLook ? 1 : 0);
        if (c.change == Change::removed)
            EXPECT_FALSE(tree.exists(name)) << "a file removed meanwhile was brought back";
        else
            EXPECT_EQ(tree.read(name), theirs);
        EXPECT_EQ(temporaries(tree.root()), QStringList());

        // Left alone, the same write lands, over the file read or where none was.
        if (c.change != Change::removed) {
            struct stat now {};
            ASSERT_EQ(::stat(path.constData(), &now), 0);
            struct stat landed {};
            EXPECT_TRUE(SafeFile::writeAt(folder.get(), name, ours, SafeFile::takeTicket(), SafeFile::umaskMode,
                                          SafeFile::Sync::data, &landed, SafeFile::Replaces::file(now)));
            EXPECT_EQ(tree.read(name), ours);
            EXPECT_FALSE(SafeFile::writeAt(folder.get(), name, theirs, SafeFile::takeTicket(), SafeFile::umaskMode,
                                           SafeFile::Sync::data, nullptr, SafeFile::Replaces::file(now)));
            EXPECT_EQ(errno, ESTALE);
            EXPECT_EQ(tree.read(name), ours);
            EXPECT_EQ(temporaries(tree.root()), QStringList());
        }
    }
}

TEST(SafeFile, preparedWritesLandOnlyAtTheirCommitAndLeaveNothingWhenDropped)
{
    TempTree tree;
    tree.write(QStringLiteral("a.txt"), "old a");
    tree.write(QStringLiteral("b.txt"), "old b");
    tree.write(QStringLiteral("target.txt"), "kept");
    std::optional<SafeFile::PreparedWrite> a =
        SafeFile::prepareAtomically(tree.path(QStringLiteral("a.txt")), "new a", SafeFile::takeTicket());
    std::optional<SafeFile::PreparedWrite> b =
        SafeFile::prepareAtomically(tree.path(QStringLiteral("b.txt")), "new b", SafeFile::takeTicket());
    std::optional<SafeFile::PreparedWrite> fresh =
        SafeFile::prepareAtomically(tree.path(QStringLiteral("fresh.txt")), "fresh", SafeFile::takeTicket(), 0640);
    std::optional<SafeFile::PreparedWrite> linked =
        SafeFile::prepareAtomically(tree.path(QStringLiteral("c.txt")), "through", SafeFile::takeTicket());
    ASSERT_TRUE(a && b && fresh && linked);
    // Filled, but every name still holds what it held.
    EXPECT_EQ(temporaries(tree.root()).size(), 4);
    EXPECT_EQ(tree.read(QStringLiteral("a.txt")), QByteArray("old a"));
    EXPECT_FALSE(tree.exists(QStringLiteral("fresh.txt")));

    EXPECT_TRUE(a->commit());
    EXPECT_FALSE(a->pending());
    EXPECT_EQ(tree.read(QStringLiteral("a.txt")), QByteArray("new a"));
    EXPECT_TRUE(fresh->commit());
    EXPECT_EQ(tree.read(QStringLiteral("fresh.txt")), QByteArray("fresh"));
    EXPECT_EQ(TempTree::mode(tree.path(QStringLiteral("fresh.txt"))), 0640);
    EXPECT_FALSE(a->commit()); // once only

    // A link that took the name after the file was filled is refused at the commit.
    tree.link(QStringLiteral("c.txt"), QStringLiteral("target.txt"));
    errno = 0;
    EXPECT_FALSE(linked->commit());
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(tree.read(QStringLiteral("target.txt")), QByteArray("kept"));

    // Dropped uncommitted: the name keeps its old bytes and no temporary file stays.
    b.reset();
    EXPECT_EQ(tree.read(QStringLiteral("b.txt")), QByteArray("old b"));
    EXPECT_EQ(temporaries(tree.root()), QStringList());

    // Refused at once: a link in the name's place, a missing folder.
    EXPECT_FALSE(SafeFile::prepareAtomically(tree.path(QStringLiteral("c.txt")), "x", SafeFile::takeTicket()));
    EXPECT_FALSE(SafeFile::prepareAtomically(tree.path(QStringLiteral("no/such/d.txt")), "x", SafeFile::takeTicket()));
    EXPECT_EQ(temporaries(tree.root()), QStringList());
}

TEST(SafeFile, aPreparedWriteKeepsItsTicketsOrderAndOutlivesAFolderListedAgain)
{
    TempTree tree;
    const QString file = tree.path(QStringLiteral("d.txt"));
    const quint64 older = SafeFile::takeTicket();
    const quint64 newer = SafeFile::takeTicket();
    std::optional<SafeFile::PreparedWrite> stale = SafeFile::prepareAtomically(file, "stale", older);
    ASSERT_TRUE(stale);
    ASSERT_TRUE(SafeFile::writeAtomically(file, "landed", newer));
    errno = 0;
    EXPECT_FALSE(stale->commit());
    EXPECT_EQ(errno, ECANCELED);
    EXPECT_EQ(tree.read(QStringLiteral("d.txt")), QByteArray("landed"));

    // Writes in many other folders make the writer list this one again for leftovers; a
    // prepared file waiting there is not one.
    const quint64 first = SafeFile::takeTicket();
    const quint64 second = SafeFile::takeTicket();
    std::optional<SafeFile::PreparedWrite> waiting = SafeFile::prepareAtomically(file, "prepared", second);
    ASSERT_TRUE(waiting);
    for (int i = 0; i < 40; ++i) {
        tree.mkdir(QStringLiteral("f%1").arg(i));
        ASSERT_TRUE(SafeFile::writeAtomically(tree.path(QStringLiteral("f%1/x.txt").arg(i)), "x", 0600));
    }
    ASSERT_TRUE(SafeFile::writeAtomically(file, "plain", first));
    EXPECT_TRUE(waiting->commit());
    EXPECT_EQ(tree.read(QStringLiteral("d.txt")), QByteArray("prepared"));
}

TEST(SafeFile, privateFoldersAndFilesWhateverTheUmask)
{
    TempTree tree;
    const mode_t previous = ::umask(0);
    EXPECT_TRUE(SafeFile::makeFolders(tree.path(QStringLiteral("p/q/r")), 0700));
    EXPECT_TRUE(SafeFile::writeAtomically(tree.path(QStringLiteral("p/q/r/f.json")), "x", 0600));
    ::umask(0077);
    EXPECT_TRUE(SafeFile::makeFolders(tree.path(QStringLiteral("s")), 0755));
    ::umask(previous);
    for (const char* folder : {"p", "p/q", "p/q/r"})
        EXPECT_EQ(TempTree::mode(tree.path(QString::fromLatin1(folder))), 0700) << folder;
    EXPECT_EQ(TempTree::mode(tree.path(QStringLiteral("p/q/r/f.json"))), 0600);
    EXPECT_EQ(TempTree::mode(tree.path(QStringLiteral("s"))), 0755);
}

TEST(SafeFile, aPathHoldingNulIsRefusedAtEveryEntryPoint)
{
    TempTree tree;
    tree.mkdir(QStringLiteral("root"));
    tree.write(QStringLiteral("secret.txt"), "secret");
    const QString nul(QChar(0));
    // The file system would end each path at U+0000, one folder above the root.
    const QString escaping = tree.path(QStringLiteral("root/..")) + nul + QStringLiteral("x/escaped.txt");
    const QString reading = tree.path(QStringLiteral("root/..")) + nul + QStringLiteral("x/../secret.txt");
    EXPECT_FALSE(SafeFile::writeAtomically(escaping, "x"));
    EXPECT_FALSE(SafeFile::createAtomically(escaping, "x"));
    EXPECT_FALSE(SafeFile::makeFolders(tree.path(QStringLiteral("root/..")) + nul + QStringLiteral("x/made")));
    EXPECT_FALSE(SafeFile::readRegular(tree.path(QStringLiteral("secret.txt")) + nul + QStringLiteral("x")).has_value());
    EXPECT_FALSE(SafeFile::readRegular(reading).has_value());
    EXPECT_FALSE(tree.exists(QStringLiteral("escaped.txt")));
    EXPECT_FALSE(tree.exists(QStringLiteral("made")));
}

TEST(SafeFile, aFileClaimingATerabyteIsNeverReservedFor)
{
    TempTree tree;
    tree.write(QStringLiteral("sparse"), "x");
    ASSERT_EQ(::truncate(QFile::encodeName(tree.path(QStringLiteral("sparse"))).constData(), off_t(1) << 40), 0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(SafeFile::readRegular(tree.path(QStringLiteral("sparse"))).has_value());
    const std::optional<QByteArray> head = SafeFile::readRegular(tree.path(QStringLiteral("sparse")), 4096);
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(head->size(), 4096);
    EXPECT_LT(timer.elapsed(), 2000);
}

// A file's claimed size is only where its read starts: what claims nothing yet holds text, and
// the empty file and the one at its limit, read whole.
TEST(SafeFile, aReadTakesWhatTheFileHoldsWhateverItsSizeClaims)
{
    QFile status(QStringLiteral("/proc/self/status"));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    ASSERT_EQ(QFileInfo(status).size(), 0);
    const std::optional<QByteArray> read = SafeFile::readRegular(QStringLiteral("/proc/self/status"));
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->startsWith("Name:"));
    EXPECT_GT(read->size(), 200);
    TempTree tree;
    tree.write(QStringLiteral("empty"), QByteArray());
    tree.write(QStringLiteral("exact"), QByteArray(70000, 'y'));
    EXPECT_EQ(SafeFile::readRegular(tree.path(QStringLiteral("empty"))), QByteArray());
    EXPECT_EQ(SafeFile::readRegular(tree.path(QStringLiteral("exact"))), QByteArray(70000, 'y'));
    EXPECT_EQ(SafeFile::readRegular(tree.path(QStringLiteral("exact")), 70000), QByteArray(70000, 'y'));
    EXPECT_EQ(SafeFile::readRegular(tree.path(QStringLiteral("exact")), 69999), QByteArray(69999, 'y'));
    const auto whole = SafeFile::readInside(tree.root(), QStringLiteral("exact"), 70000);
    ASSERT_TRUE(whole.hasValue());
    EXPECT_EQ(whole->size(), 70000);
    const auto over = SafeFile::readInside(tree.root(), QStringLiteral("exact"), 69999);
    ASSERT_FALSE(over.hasValue());
    EXPECT_EQ(over.error().kind, SafeFile::ReadError::Kind::tooLarge);
}

} // namespace

} // namespace safe_file_tests
