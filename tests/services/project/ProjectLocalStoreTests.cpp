// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectTestSupport.h"
#include "support/PeerProcess.h"

#include "domain/core/Uuid.h"
#include "services/platform/FakeClock.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/SafeFile.h"

#include <cstdio>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_local_store_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Every store of these tests lives under a private folder of its own.
class LocalStoreTest : public ::testing::Test {
protected:
    // The override goes through a static call rather than into each store, so it has to be in
    // place before a test builds its first ProjectLocalStore. The stores' folders then land
    // directly below base.root().
    void SetUp() override { ProjectLocalStore::setRootOverride(base.root()); }
    // Being static, the override would outlast the fixture; clearing it keeps tests of other
    // suites in the same process from being sent to this fixture's folder.
    void TearDown() override { ProjectLocalStore::setRootOverride(std::nullopt); }
    TempTree base;
    // A fixed id makes the file names built from uuidString(board), under tours/ and undo/, the
    // same on each run.
    const QUuid board = QUuid::fromString(QStringLiteral("0000000a-0000-4000-8000-00000000000b"));
};

// The expected folder name comes from a separate program, so a mistake in the store's own hashing
// can't hide by appearing on both sides of the comparison.
TEST_F(LocalStoreTest, folderIsTheHashOfTheStandardisedRootPath)
{
    const ProjectLocalStore store(QStringLiteral("/home/u/proj"));
    // With no arguments sha256sum hashes its standard input, here the path without a line break.
    // It prints 64 hex digits followed by a file name column, which is why the comparison below
    // takes just the first 64 characters.
    const PeerOutput digest = runPeer(QStringLiteral("sha256sum"), {}, "/home/u/proj");
    ASSERT_TRUE(digest.ok) << digest.failure.toStdString();
    EXPECT_EQ(store.directory(), base.root() + u'/' + QString::fromLatin1(digest.out.left(64)));
    // The three spellings reduce to /home/u/proj: a trailing slash, a "." component, and "x/.."
    // cancelling out. If one of them were hashed as written, the same project would get a second
    // folder and seem to have lost its records.
    for (const char* same : {"/home/u/proj/", "/home/u/./proj", "/home/u/x/../proj"})
        EXPECT_EQ(ProjectLocalStore(QString::fromLatin1(same)).directory(), store.directory()) << same;
    EXPECT_NE(ProjectLocalStore(QStringLiteral("/home/u/link-to-proj")).directory(), store.directory());
    EXPECT_FALSE(QFileInfo::exists(store.directory())) << "making a store creates nothing";

    // The fixture's override is dropped first, so the folder checked next is one that
    // useFreshRootOverride() made. That call both returns the folder and puts it in force, as the
    // store for "/p" shows.
    ProjectLocalStore::setRootOverride(std::nullopt);
    const std::optional<QString> fresh = ProjectLocalStore::useFreshRootOverride();
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(TempTree::mode(*fresh), 0700);
    EXPECT_TRUE(ProjectLocalStore(QStringLiteral("/p")).directory().startsWith(*fresh + u'/'));
    // The fixture holds no reference to this folder, so the test has to remove it; TearDown()
    // merely clears the override.
    QDir(*fresh).removeRecursively();
}

// Sessions and permissions treat a missing file differently: loadSessions() gives no value, while
// loadAlwaysAllowed() gives an empty list. Callers can therefore tell "never saved" from "saved
// with nothing in it" for sessions, but not for permissions.
TEST_F(LocalStoreTest, recordsReadBackAndDamagedFilesReadEmpty)
{
    const ProjectLocalStore store(QStringLiteral("/p"));
    EXPECT_FALSE(store.loadSessions().has_value());
    SessionsFile sessions;
    SavedSession saved;
    // The slash shows that a session's name is content of the record and plays no part in the file
    // name, which stays sessions.json.
    saved.session.name = QStringLiteral("s/1");
    sessions.sessions.append(saved);
    store.saveSessions(sessions);
    EXPECT_EQ(store.loadSessions(), sessions);
    // Folder and file are open to their owner alone: 0700 for the folder, 0600 for the record.
    EXPECT_EQ(TempTree::mode(store.directory()), 0700);
    EXPECT_EQ(TempTree::mode(store.directory() + QStringLiteral("/sessions.json")), 0600);
    store.removeSessions();
    // The second call finds no file left; removing what is already gone has to pass quietly.
    store.removeSessions();
    EXPECT_FALSE(store.loadSessions().has_value());

    EXPECT_TRUE(store.loadAlwaysAllowed().isEmpty());
    // An empty list is written out as "[]" instead of deleting the file, unlike an undo record
    // with both lists empty, whose file goes away.
    store.saveAlwaysAllowed({});
    // base.read() wants a path relative to the tree, so the root and the slash after it are cut
    // off. With a root of "/tmp/t" (6 characters), "/tmp/t/abc" becomes mid(7), which is "abc".
    EXPECT_EQ(base.read(store.directory().mid(base.root().size() + 1) + QStringLiteral("/permissions.json")), QByteArray("[]"));
    store.saveAlwaysAllowed({PermissionCategory::runCommand, PermissionCategory::writeFile});
    EXPECT_EQ(store.loadAlwaysAllowed(), (QList<PermissionCategory>{PermissionCategory::runCommand, PermissionCategory::writeFile}));

    // A FIFO under a record's name reads as nothing and does not block.
    const QString fifo = store.directory() + QStringLiteral("/sessions.json");
    // mkfifo() fails when the name is taken; it works here because removeSessions() cleared
    // sessions.json above. Opening a FIFO for reading normally waits for a writer, so a store that
    // opened it like a plain file would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(store.loadSessions().has_value());
}

// boundedSessionsText() gets under a byte limit by dropping whole sessions, the largest first, so
// that a saved file never grows past what a later load would accept. The sessions that stay keep
// their order.
TEST_F(LocalStoreTest, theSessionsTextStaysWithinWhatIsReadBackLeavingOutTheLargest)
{
    SessionsFile file;
    // The names make up nearly the whole size. Without the 50000 one, about 5000 characters plus
    // the JSON around them remain, well below the limit of 20000 used further down, so one removal
    // is enough.
    for (const int size : {1000, 50000, 4000}) {
        SavedSession saved;
        saved.session.id = QUuid::createUuid();
        saved.session.name = QString(size, u'x');
        file.sessions.append(saved);
    }
    // The exact length of the full text serves as the limit, which shows that the limit is
    // inclusive: a text of just that many bytes passes with nothing left out.
    const qsizetype whole = sessionsFileText(file)->size();
    // Starting at -1 proves that the call really writes the count, since 0 is the expected answer
    // of the first call.
    qsizetype leftOut = -1;
    EXPECT_EQ(ProjectLocalStore::boundedSessionsText(file, whole, &leftOut), sessionsFileText(file));
    EXPECT_EQ(leftOut, 0);
    const std::optional<QByteArray> bounded = ProjectLocalStore::boundedSessionsText(file, 20000, &leftOut);
    ASSERT_TRUE(bounded.has_value());
    EXPECT_LE(bounded->size(), 20000);
    EXPECT_EQ(leftOut, 1);
    const auto read = readSessionsFile(*bounded);
    ASSERT_TRUE(read.hasValue());
    ASSERT_EQ(read->sessions.size(), 2);
    EXPECT_EQ(read->sessions[0].session.id, file.sessions[0].session.id);
    // Index 1 of the result is index 2 of the input: the gap left by the dropped middle session
    // closes without reordering.
    EXPECT_EQ(read->sessions[1].session.id, file.sessions[2].session.id);
    // Nothing fits: nothing is written.
    EXPECT_FALSE(ProjectLocalStore::boundedSessionsText(file, 10).has_value());
}

// A file can be valid JSON and still hold a part that can't be read. Loading then returns what it
// understood and sets the whole file aside, because a later save would otherwise write back the
// reduced sessions and lose the rest for good.
TEST_F(LocalStoreTest, aSessionsFileReadInPartIsKeptAsideWhole)
{
    const ProjectLocalStore store(QStringLiteral("/p"));
    SessionsFile sessions;
    for (int i = 0; i < 2; ++i) {
        SavedSession saved;
        saved.session.id = QUuid::createUuid();
        // Each session needs a message of its own, so that the text has two "role":"user" entries
        // and the last one belongs to the second session.
        saved.session.messages.append(ChatMessage(ChatMessage::Role::user, QStringLiteral("頼み"), {}, std::nullopt, std::nullopt, false));
        sessions.sessions.append(saved);
    }
    store.saveSessions(sessions);
    const QString path = store.directory() + QStringLiteral("/sessions.json");
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QByteArray bytes = written.readAll();
    written.close();
    // The second session's message of a role this version does not know.
    const qsizetype second = bytes.lastIndexOf(R"("role":"user")");
    // lastIndexOf() returns -1 when the text isn't found, for example after a change of the JSON
    // layout. Stopping here keeps the edit below from working on a bad position.
    ASSERT_GT(second, 0);
    // The 13 characters replaced are the whole of "role":"user" with its quotes: 6 + 1 + 6. The
    // new text is equally long, so the bytes around it stay where they were.
    bytes.replace(second, 13, R"("role":"tool")");
    ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
    written.write(bytes);
    written.close();

    std::optional<QString> aside;
    const std::optional<SessionsFile> read = store.loadSessions(&aside);
    ASSERT_TRUE(read.has_value());
    // The damaged session is still counted; it loses its message but not its place in the list.
    ASSERT_EQ(read->sessions.size(), 2);
    EXPECT_EQ(read->sessions[0], sessions.sessions[0]);
    EXPECT_TRUE(read->sessions[1].session.messages.isEmpty());
    ASSERT_TRUE(aside.has_value());
    EXPECT_TRUE(aside->startsWith(store.directory() + QStringLiteral("/sessions.json.damaged-"))) << aside->toStdString();
    QFile kept(*aside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The copy has to match byte for byte, including the message that the load could not take
    // over.
    EXPECT_EQ(kept.readAll(), bytes);
    // A file that reads whole is left where it is.
    store.saveSessions(sessions);
    // The variable still holds the path from the first load, so without the reset the check below
    // could not tell an old result from a new one.
    aside.reset();
    EXPECT_EQ(store.loadSessions(&aside), sessions);
    EXPECT_FALSE(aside.has_value());
    EXPECT_TRUE(QFileInfo::exists(path));
}

// A sessions.json that is a symbolic link is followed when its target lies in the same project's
// folder. Any other target reads as nothing, so one project's sessions can't appear in another.
TEST_F(LocalStoreTest, aSessionsLinkIsReadOnlyIntoTheSameProjectsFolder)
{
    const ProjectLocalStore store(QStringLiteral("/p"));
    const ProjectLocalStore other(QStringLiteral("/q"));
    SessionsFile own;
    SavedSession saved;
    saved.session.name = QStringLiteral("own");
    own.sessions.append(saved);
    SessionsFile theirs = own;
    // The two files differ in this name alone, so a link wrongly followed would show up as a
    // session called "theirs".
    theirs.sessions[0].session.name = QStringLiteral("theirs");
    other.saveSessions(theirs);
    const QString name = store.directory().mid(base.root().size() + 1);
    const QString text = QString::fromUtf8(*sessionsFileText(theirs));
    base.write(name + QStringLiteral("/kept.json"), sessionsFileText(own).value());
    TempTree away;
    away.write(QStringLiteral("sessions.json"), text.toUtf8());
    // The two accepted cases reach kept.json by a relative and by an absolute target. The refused
    // ones lead to the neighbouring project's folder, written both ways, and to a tree outside the
    // store root altogether. A check for "somewhere under the root" would let the neighbour's file
    // through.
    const struct {
        QString target;
        bool read;
    } cases[] = {
        {QStringLiteral("kept.json"), true},
        {store.directory() + QStringLiteral("/kept.json"), true},
        {other.directory() + QStringLiteral("/sessions.json"), false},
        {QStringLiteral("../") + other.name() + QStringLiteral("/sessions.json"), false},
        {away.path(QStringLiteral("sessions.json")), false},
    };
    for (const auto& c : cases) {
        // The link of the round before has to go first, as a link can't be created over an
        // existing name. remove() deletes the link itself and leaves its target alone, which the
        // checks after the loop rely on.
        QFile::remove(store.directory() + QStringLiteral("/sessions.json"));
        base.link(name + QStringLiteral("/sessions.json"), c.target);
        std::optional<QString> aside;
        const std::optional<SessionsFile> read = store.loadSessions(&aside);
        if (c.read) {
            EXPECT_EQ(read, own) << c.target.toStdString();
        } else {
            EXPECT_FALSE(read.has_value()) << c.target.toStdString();
        }
        // A link refused is neither kept aside nor changed.
        EXPECT_FALSE(aside.has_value()) << c.target.toStdString();
        // isSymLink() looks at the entry itself and not at its target, so it holds for a link that
        // loadSessions() refuses as well.
        EXPECT_TRUE(QFileInfo(store.directory() + QStringLiteral("/sessions.json")).isSymLink()) << c.target.toStdString();
    }
    // After all rounds both refused targets still hold their text: neither was moved aside or
    // rewritten through the link.
    EXPECT_EQ(other.loadSessions(), theirs);
    EXPECT_EQ(away.read(QStringLiteral("sessions.json")), text.toUtf8());
}

// An unreadable file may be the user's sole copy, so saving must not simply write over it.
TEST_F(LocalStoreTest, aDamagedSessionsFileIsMovedAsideBeforeASaveReplacesIt)
{
    const ProjectLocalStore store(QStringLiteral("/p"));
    // No save has run yet, and opening a file for writing doesn't create its folder.
    QDir().mkpath(store.directory());
    QFile damaged(store.directory() + QStringLiteral("/sessions.json"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The text breaks off in the middle of a key, as after an interrupted write, so it doesn't
    // parse as JSON at all.
    damaged.write("{\"format\":1,\"sess");
    damaged.close();
    EXPECT_FALSE(store.loadSessions().has_value());
    store.saveSessions(SessionsFile());
    // A saved SessionsFile without sessions still loads as a value, not as a missing file.
    EXPECT_TRUE(store.loadSessions().has_value());
    const QStringList aside = QDir(store.directory()).entryList({QStringLiteral("sessions.json.damaged-*")});
    // The load and the save both met the damaged file, yet together they may leave one copy.
    ASSERT_EQ(aside.size(), 1);
    QFile kept(store.directory() + u'/' + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{\"format\":1,\"sess"));
}

// Tours are kept per board in one list. Saving under a key that exists replaces its entry, and the
// list is cut to the twenty newest.
TEST_F(LocalStoreTest, toursKeepOneEntryPerKeyNewestFirstAtMostTwenty)
{
    const ProjectLocalStore store(QStringLiteral("/p"));
    EXPECT_FALSE(store.savedTour(QStringLiteral("k"), board).has_value());
    // The 21 tours run from k0, dated 0, to k20, dated 20. The last save makes the list one too
    // long and k0, the oldest, falls out.
    for (int i = 0; i < 21; ++i)
        store.saveTour(JSONObject{{QStringLiteral("n"), JSONValue(i)}}, QStringLiteral("k%1").arg(i), board, Date{double(i)});
    EXPECT_FALSE(store.savedTour(QStringLiteral("k0"), board).has_value()) << "the oldest went";
    // k5 was dated 5 with n = 5; the second save has to replace both the date and the content.
    store.saveTour(JSONObject{{QStringLiteral("n"), JSONValue(99)}}, QStringLiteral("k5"), board, Date{100});
    const std::optional<SavedTour> tour = store.savedTour(QStringLiteral("k5"), board);
    ASSERT_TRUE(tour.has_value());
    EXPECT_EQ(tour->date, Date{100});
    EXPECT_EQ(tour->tour.value(u"n"), JSONValue(99));

    const QString file = store.directory() + QStringLiteral("/tours/") + uuidString(board) + QStringLiteral(".json");
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("not json");
    damaged.close();
    // A list that doesn't parse counts as empty: the save succeeds and starts anew, so "only" is
    // found and k5 is gone.
    store.saveTour(JSONObject(), QStringLiteral("only"), board, Date{1});
    EXPECT_TRUE(store.savedTour(QStringLiteral("only"), board).has_value());
    EXPECT_FALSE(store.savedTour(QStringLiteral("k5"), board).has_value());
}

// Another instance of the app saving a tour of the same board, its file landing right after
// this one's last look: both tours stay.
TEST_F(LocalStoreTest, aTourAnotherInstanceSavesMeanwhileIsKept)
{
    const ProjectLocalStore store(QStringLiteral("/p"));
    store.saveTour(JSONObject{{QStringLiteral("n"), JSONValue(1)}}, QStringLiteral("first"), board, Date{1});
    const QString file = store.directory() + QStringLiteral("/tours/") + uuidString(board) + QStringLiteral(".json");
    int looks = 0;
    // The hook runs just before SafeFile puts a new file in place, the narrowest point at which
    // another writer can slip in. The save must notice that the file changed after it was read,
    // read it again and merge its tour into the new list.
    SafeFile::setBeforeReplaceForTesting([&](const QString& name) {
        // The name is tested first, so looks counts replacements of the tours file alone. The
        // first one lets the rival write happen; a later one returns at once, otherwise the save
        // would find a changed file on each attempt.
        if (name != QFileInfo(file).fileName() || looks++ > 0)
            return;
        QFile current(file);
        ASSERT_TRUE(current.open(QIODevice::ReadOnly));
        QList<SavedTour> there = *readSavedTours(current.readAll());
        there.prepend({QStringLiteral("theirs"), Date{2}, JSONObject{{QStringLiteral("n"), JSONValue(2)}}});
        // The rival list is written under another name and renamed over the file, so a reader sees
        // either the old list or the complete new one.
        QFile other(file + QStringLiteral(".other"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write(*savedToursText(there));
        other.close();
        ASSERT_EQ(::rename(QFile::encodeName(other.fileName()).constData(), QFile::encodeName(file).constData()), 0);
    });
    store.saveTour(JSONObject{{QStringLiteral("n"), JSONValue(3)}}, QStringLiteral("ours"), board, Date{3});
    // The hook is static and its lambda refers to local variables of this test, so it has to be
    // removed before they go out of scope.
    SafeFile::setBeforeReplaceForTesting({});
    // Two looks mean one attempt that was overtaken and one repeat that went through.
    EXPECT_EQ(looks, 2);
    for (const char* key : {"first", "theirs", "ours"})
        EXPECT_TRUE(store.savedTour(QString::fromLatin1(key), board).has_value()) << key;
}

// keepUnreadableCopy() answers whether the bytes are now in the unreadable folder, not whether
// this call wrote them. A caller may rely on true before it gives up the source file.
TEST_F(LocalStoreTest, unreadableCopiesCountAsKeptOnlyWhenTheBytesAreThere)
{
    // The clock is never moved on, so both copies fall into the same second and their names have
    // to be told apart by a number.
    FakeClock clock;
    const SharedClockScope clockScope(clock);
    TempTree project;
    const QString name = uuidString(board) + QStringLiteral(".json");
    project.write(name, "broken one");
    const ProjectLocalStore store(project.root());
    EXPECT_TRUE(store.keepUnreadableCopy(project.path(name)));
    // The bytes are there already, so the answer is true without another copy. Together with
    // "broken two" that makes the two files counted below, not three.
    EXPECT_TRUE(store.keepUnreadableCopy(project.path(name))) << "same bytes under the name";
    project.write(name, "broken two");
    EXPECT_TRUE(store.keepUnreadableCopy(project.path(name)));
    const QStringList copies = QDir(store.directory() + QStringLiteral("/unreadable")).entryList(QDir::Files);
    // Within one second: "<id>-<s>.json" and "<id>-<s>-2.json".
    EXPECT_EQ(copies.size(), 2);
    for (const QString& copy : copies)
        EXPECT_TRUE(copy.startsWith(uuidString(board) + u'-') && copy.endsWith(QStringLiteral(".json"))) << copy.toStdString();
    EXPECT_FALSE(store.keepUnreadableCopy(project.path(QStringLiteral("gone.json"))));
    // A FIFO exists but has no contents to keep, and waiting for a writer would hang, so it is
    // refused like the missing file.
    project.fifo(QStringLiteral("pipe.json"));
    EXPECT_FALSE(store.keepUnreadableCopy(project.path(QStringLiteral("pipe.json"))));
}

// One undo file per board holds both the undo and the redo list. It exists while either has an
// entry, and a ticket taken with a snapshot decides which of two competing writes wins.
TEST_F(LocalStoreTest, undoFilesAreTrimmedRemovedWhenEmptyAndIgnoredWhenDamaged)
{
    const ProjectLocalStore store(QStringLiteral("/p"));
    UndoFile file;
    file.fingerprint.version = 3;
    file.fingerprint.digest = QStringLiteral("abc/def=");
    Activity activity;
    activity.author = Author::human(QStringLiteral("佐藤"));
    activity.date = Date{12.5};
    // The undo list stays empty on purpose: a test for emptiness that looked at undo alone would
    // throw this redo entry away.
    file.redo = {activity};
    store.saveUndo(file, board);
    EXPECT_EQ(store.loadUndo(board), file) << "redo alone keeps the file";
    const QString path = store.directory() + QStringLiteral("/undo/") + uuidString(board) + QStringLiteral(".json");
    EXPECT_EQ(TempTree::mode(path), 0600);
    EXPECT_EQ(TempTree::mode(store.directory() + QStringLiteral("/undo")), 0700);

    // With both lists empty there is nothing to restore, so saving removes the file. Saving the
    // same again, with no file left, must not create one.
    store.saveUndo(UndoFile{1, file.fingerprint, {}, {}}, board);
    EXPECT_FALSE(QFileInfo::exists(path));
    store.saveUndo(UndoFile{1, file.fingerprint, {}, {}}, board);
    EXPECT_FALSE(QFileInfo::exists(path));

    // An older snapshot's write that arrives after a newer one landed is dropped.
    const quint64 older = SafeFile::takeTicket();
    UndoFile newer = file;
    newer.fingerprint.version = 4;
    // This ticket is taken after older, so it counts as the later snapshot although its write runs
    // first. The next call brings version 3 with the earlier ticket and has to be ignored, leaving
    // version 4 in the file.
    store.saveUndo(newer, board, SafeFile::takeTicket());
    store.saveUndo(file, board, older);
    EXPECT_EQ(store.loadUndo(board)->fingerprint.version, 4);

    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // This is valid JSON with a format number but without the other fields, so it passes the
    // parser and fails as a record.
    damaged.write("{\"format\":1}");
    damaged.close();
    EXPECT_FALSE(store.loadUndo(board).has_value());
    store.removeUndo(board);
    store.removeUndo(board);
}

// A name for the damaged copy that went by the second alone would let the second copy replace the
// first.
TEST_F(LocalStoreTest, aSecondDamagedFileWithinTheSameSecondKeepsTheFirstCopy)
{
    FakeClock clock;
    const SharedClockScope clockScope(clock);
    const ProjectLocalStore store(QStringLiteral("/p"));
    QDir().mkpath(store.directory());
    const QString file = store.directory() + QStringLiteral("/sessions.json");
    // Each round plants a damaged file and saves over it. The first save leaves a good
    // sessions.json, which the second round overwrites with other damaged bytes before saving
    // again.
    for (const QByteArray& damaged : {QByteArray("{\"first"), QByteArray("{\"second")}) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(damaged);
        out.close();
        store.saveSessions(SessionsFile());
    }
    QStringList kept;
    for (const QString& name : QDir(store.directory()).entryList({QStringLiteral("sessions.json.damaged-*")}))
        kept.append(QString::fromUtf8(base.read(store.directory().mid(base.root().size() + 1) + u'/' + name)));
    // The folder listing follows the file names, so the texts are sorted to make the comparison
    // independent of how the copies are numbered.
    kept.sort();
    EXPECT_EQ(kept, (QStringList{QStringLiteral("{\"first"), QStringLiteral("{\"second")}));
}

// A record's claimed size must not decide how much memory a load takes. Both files start with good
// content and are then stretched far beyond any real record.
TEST_F(LocalStoreTest, recordsClaimingATerabyteReadAsNothing)
{
    const ProjectLocalStore store(QStringLiteral("/p"));
    store.saveSessions(SessionsFile());
    UndoFile file;
    Activity activity;
    activity.author = Author::human(QStringLiteral("佐藤"));
    file.redo = {activity};
    store.saveUndo(file, board);
    // Both records have to load before they are stretched; otherwise the failures below could have
    // another cause than the size.
    ASSERT_TRUE(store.loadSessions().has_value() && store.loadUndo(board).has_value());
    // 1 << 40 is 1,099,511,627,776 bytes. truncate() extends a file with zero bytes, which common
    // file systems store as a hole, so the disk doesn't fill up. off_t is needed because shifting
    // a plain int that far is undefined.
    for (const QString& relative : {QStringLiteral("/sessions.json"), QStringLiteral("/undo/") + uuidString(board) + QStringLiteral(".json")})
        ASSERT_EQ(::truncate(QFile::encodeName(store.directory() + relative).constData(), off_t(1) << 40), 0);
    EXPECT_FALSE(store.loadSessions().has_value());
    EXPECT_FALSE(store.loadUndo(board).has_value());
    // Kept aside rather than replaced: it is not a file this store wrote.
    store.saveSessions(SessionsFile());
    EXPECT_TRUE(store.loadSessions().has_value());
    EXPECT_EQ(QDir(store.directory()).entryList({QStringLiteral("sessions.json.damaged-*")}).size(), 1);
}

} // namespace

} // namespace project_local_store_tests
