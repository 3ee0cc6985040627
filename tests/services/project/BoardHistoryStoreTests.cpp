// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectTestSupport.h"

#include "domain/core/Uuid.h"
#include "services/project/BoardHistoryStore.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/SafeFile.h"

#include "domain/board/Board.h"
#include "domain/project/BoardVersion.h"

#include <cstdio>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_history_store_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Saves, lists, prunes and repairs board versions in a real folder. The fixture points the local
// store's root at its own temporary tree before the history store is made, and clears that setting
// afterwards. Boards from the helper share one id, so their versions gather in one history, made
// of an index.json and a JSON file per version. The tests look at the result through the store and
// directly on disk. Times are passed in as dates, so nothing waits for a clock.
class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProjectLocalStore::setRootOverride(base.root());
        history = BoardHistoryStore(QStringLiteral("/p"));
    }
    // The override is static and outlives the fixture. Left in place, it would point the next test
    // at a tree that is deleted with this one.
    void TearDown() override { ProjectLocalStore::setRootOverride(std::nullopt); }

    // Calls differ in version and in fresh node ids, while the board id and contents stay alike.
    // One author appears twice, which shows that authors are listed once.
    Board board(qint64 version) const
    {
        Board b;
        b.id = QUuid::fromString(QStringLiteral("0000000a-0000-4000-8000-00000000000b"));
        b.name = QStringLiteral("b");
        b.version = version;
        for (const char* who : {"佐藤", "鈴木", "佐藤"}) {
            BoardNode node;
            node.id = QUuid::createUuid();
            node.author = Author::human(QString::fromUtf8(who));
            node.updatedAt = Date{100};
            b.nodes.append(node);
        }
        return b;
    }
    QString folder() const { return history.directory() + u'/' + uuidString(board(0).id); }

    // Declared before the store because members are initialised in this order and the store's
    // initialiser uses base.
    TempTree base;
    // Made in SetUp, once the store's base is the test's own folder.
    BoardHistoryStore history{base.root() + QStringLiteral("/unused")};
};

TEST_F(HistoryTest, firstSaveWritesTheBoardAndAOneEntryIndex)
{
    const std::optional<BoardVersion> first = history.save(board(1), BoardVersion::Kind::auto_, std::nullopt, Date{1000});
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->authors, (QStringList{QStringLiteral("佐藤"), QStringLiteral("鈴木")}));
    EXPECT_EQ(first->nodeCount, 3);
    // The returned entry and the one read back from the index must be equal in every compared
    // field.
    EXPECT_EQ(history.list(board(1).id), QList<BoardVersion>{*first});
    EXPECT_EQ(history.load(board(1).id, first->id)->nodes.size(), 3);
    QFile index(folder() + QStringLiteral("/index.json"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    // A version without a name leaves the key out of the index.
    EXPECT_FALSE(index.readAll().contains("\"name\""));
    EXPECT_EQ(TempTree::mode(folder()), 0700);

    // Same board version: only a named save stores.
    for (const auto kind : {BoardVersion::Kind::auto_, BoardVersion::Kind::beforeAgent, BoardVersion::Kind::beforeRestore})
        EXPECT_FALSE(history.save(board(1), kind, std::nullopt, Date{2000}).has_value());
    const auto named = history.save(board(1), BoardVersion::Kind::named, QStringLiteral("名前"), Date{2000});
    ASSERT_TRUE(named.has_value());
    // The nodes are dated 100 and the newest version 1000, so no author has changed anything
    // since.
    EXPECT_TRUE(named->authors.isEmpty()) << "nothing changed after the newest version";
    // The newest version comes first in the list.
    EXPECT_EQ(history.list(board(1).id).first().name, QStringLiteral("名前"));
    EXPECT_FALSE(history.load(board(1).id, QUuid::createUuid()).has_value());
}

TEST_F(HistoryTest, dueCheckWantsAChangedBoardAndHalfAnHour)
{
    // With no history yet a board is due at once, even at time 0.
    EXPECT_TRUE(history.isDue(board(1), Date{0}));
    history.save(board(1), BoardVersion::Kind::auto_, std::nullopt, Date{1000});
    struct Case {
        qint64 version;
        double now;
        bool due;
    };
    // Version 1 is already stored, so no amount of time makes it due. Version 2 is measured from
    // the save at 1000: 2799 is one second short, and 2800 is due, so the limit of 1800 seconds is
    // inclusive.
    for (const Case c : {Case{1, 1e9, false}, Case{2, 1000 + 1799, false}, Case{2, 1000 + 1800, true}})
        EXPECT_EQ(history.isDue(board(c.version), Date{c.now}), c.due) << c.version << " at " << c.now;
}

TEST_F(HistoryTest, pruningDropsOldAndSurplusUnnamedVersionsAfterTheIndexIsWritten)
{
    const double day = 86400;
    const auto old = history.save(board(1), BoardVersion::Kind::auto_, std::nullopt, Date{0});
    const auto kept = history.save(board(2), BoardVersion::Kind::named, QStringLiteral("k"), Date{1});
    ASSERT_TRUE(old && kept);
    history.save(board(3), BoardVersion::Kind::auto_, std::nullopt, Date{90 * day});
    EXPECT_EQ(history.list(board(0).id).size(), 3) << "exactly 90 days old stays";
    // One second more puts the first version past 90 days, so four saves leave three entries.
    history.save(board(4), BoardVersion::Kind::auto_, std::nullopt, Date{90 * day + 1});
    const QList<BoardVersion> after = history.list(board(0).id);
    EXPECT_EQ(after.size(), 3);
    // Its file must go as well as its index entry.
    EXPECT_FALSE(QFileInfo::exists(folder() + u'/' + uuidString(old->id) + QStringLiteral(".json")));
    EXPECT_TRUE(history.load(board(0).id, kept->id).has_value()) << "named versions stay";

    // When the new index cannot be written, nothing is deleted.
    const QString index = folder() + QStringLiteral("/index.json");
    // Read now, because the index is about to be made unreadable.
    const QList<BoardVersion> before = history.list(board(0).id);
    ASSERT_TRUE(QFile::remove(index));
    // A folder in the index's place makes writing the index fail. At day 400 the unnamed versions
    // are old enough to be pruned, so their surviving files show that deletion waits for the
    // index.
    ASSERT_TRUE(QDir().mkdir(index));
    EXPECT_FALSE(history.save(board(5), BoardVersion::Kind::named, QStringLiteral("x"), Date{400 * day}).has_value());
    for (const BoardVersion& v : before)
        EXPECT_TRUE(QFileInfo::exists(folder() + u'/' + uuidString(v.id) + QStringLiteral(".json")));
}

TEST_F(HistoryTest, atMostThreeHundredKeptEntriesBeforeAnUnnamedOne)
{
    // The board version must rise each time, since an unnamed save of an unchanged version stores
    // nothing. The dates span 300 seconds, so age plays no part and the count alone prunes.
    for (int i = 0; i < 301; ++i)
        ASSERT_TRUE(history.save(board(i), BoardVersion::Kind::auto_, std::nullopt, Date{double(i)}).has_value());
    const QList<BoardVersion> list = history.list(board(0).id);
    EXPECT_EQ(list.size(), 300);
    // Versions 0 to 300 were saved. The oldest has 300 entries before it and is dropped, which
    // makes version 1 the last.
    EXPECT_EQ(list.last().boardVersion, 1);
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("*.json")}, QDir::Files).size(), 301) << "300 versions and the index";
}

TEST_F(HistoryTest, aDamagedIndexReadsEmptyAndIsKeptAsideWhenReplaced)
{
    history.save(board(1), BoardVersion::Kind::auto_, std::nullopt, Date{0});
    const QString index = folder() + QStringLiteral("/index.json");
    QFile file(index);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    // The text stays valid JSON. An unknown kind is enough for the index to count as damaged.
    text.replace("\"auto\"", "\"weekly\"");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    EXPECT_TRUE(history.list(board(1).id).isEmpty());
    EXPECT_TRUE(history.isDue(board(1), Date{0}));
    // Version 1 was stored before, so this unnamed save succeeds because the damaged index reads
    // as empty.
    ASSERT_TRUE(history.save(board(1), BoardVersion::Kind::auto_, std::nullopt, Date{5}).has_value());
    EXPECT_EQ(history.list(board(1).id).size(), 1);
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("index.json.damaged-*")}).size(), 1);

    history.removeAll(board(1).id);
    EXPECT_FALSE(QFileInfo::exists(folder()));
    // Removing a history that is already gone must do no harm.
    history.removeAll(board(1).id);
}

// Another instance of the app stores a version of the same board while this one writes the
// index, its index landing right after this one's last look: both entries stay.
TEST_F(HistoryTest, aVersionAnotherInstanceStoresMeanwhileIsKept)
{
    const std::optional<BoardVersion> first = history.save(board(1), BoardVersion::Kind::auto_, std::nullopt, Date{0});
    ASSERT_TRUE(first.has_value());
    // Dated 50, between our saves at 0 and 100, so the merged order shows where it was placed.
    const BoardVersion theirs{QUuid::createUuid(), Date{50}, BoardVersion::Kind::named,
                              QStringLiteral("ほかのウィンドウ"), {}, 3, 0, 2};
    const QString index = folder() + QStringLiteral("/index.json");
    int looks = 0;
    SafeFile::setBeforeReplaceForTesting([&](const QString& name) {
        // The name is tested first, so looks counts index writes alone. The other index is planted
        // on the first of them, and the second goes through undisturbed.
        if (name != u"index.json" || looks++ > 0)
            return;
        QList<BoardVersion> there = history.list(board(1).id);
        there.prepend(theirs);
        QFile other(folder() + QStringLiteral("/other-instance.tmp"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write(*versionIndexText(there));
        other.close();
        // A rename swaps in the finished file in one step, as a second instance would, so no
        // half-written index is ever seen.
        ASSERT_EQ(::rename(QFile::encodeName(other.fileName()).constData(), QFile::encodeName(index).constData()), 0);
    });
    const std::optional<BoardVersion> ours = history.save(board(2), BoardVersion::Kind::auto_, std::nullopt, Date{100});
    // The hook refers to local variables, so it is cleared before they go, and ahead of the
    // assertion, which may leave the test early.
    SafeFile::setBeforeReplaceForTesting({});
    ASSERT_TRUE(ours.has_value());
    // The first write met the other index and had to be done again with both entries; that is the
    // second look.
    EXPECT_EQ(looks, 2) << "the index was not written again over the other instance's";
    QList<QUuid> ids;
    for (const BoardVersion& version : history.list(board(1).id))
        ids.append(version.id);
    EXPECT_EQ(ids, (QList<QUuid>{ours->id, theirs.id, first->id}));
    EXPECT_EQ(history.load(board(1).id, ours->id)->version, 2);
}

} // namespace

} // namespace board_history_store_tests
