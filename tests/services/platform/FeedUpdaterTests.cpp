// SPDX-License-Identifier: GPL-3.0-or-later
// The update controller's launch record and restart rules, and the feed updater against a
// loopback feed: a newer item downloaded, verified, unpacked and installed by switching the
// prefix's "current" link; digests, signatures and paths that must stop it.
#include "services/platform/AppUpdater.h"
#include "services/platform/FeedUpdater.h"
#include "services/platform/Preferences.h"
#include "support/FakeUpdateFeed.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>

#include <unistd.h>

namespace feed_updater_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Runs the updater with its feed backend against a fake feed, temporary install prefixes and
// temporary download folders. A typical test installs a FeedUpdater as the shared updater's
// backend, starts a check, runs the event loop until the check settles, then looks at the state,
// the pending update, the requests and the disk. The spin helper gives up after ms milliseconds
// and returns the condition's last value, so a timeout comes back as false. The launch record, the
// restart warning and the feed reader are tested without any download.
template <typename Predicate>
bool spinUntil(Predicate done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        wexly::test::awaitEvents(20);
    // Asked once more, so a condition met during the last wait still counts when the time has run
    // out.
    return done();
}

// The shared controller, left as each test found it.
class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override { Preferences::setStandard(&preferences); }
    void TearDown() override
    {
        AppUpdater& u = AppUpdater::shared();
        u.setBackend(nullptr);
        // The tests' callbacks capture locals of the test body by reference. Those are gone by
        // now, so each callback has to be emptied before another test uses the shared updater.
        u.installNow = {};
        u.openWork = {};
        u.askRestart = {};
        u.mayQuit = {};
        u.offerDownload = {};
        u.setCannotInstallReason(std::nullopt);
        u.setPending(std::nullopt);
        u.setJustUpdated(std::nullopt);
        u.setCheckState(AppUpdater::CheckState::idle);
        Preferences::setStandard(nullptr);
    }
    // A pending ready update would stay ready: start from none.
    void clearPending()
    {
        // This drops only the backend, and with it the link to the last row's feed and folders.
        // The loops below empty the pending update themselves with setPending.
        AppUpdater::shared().setBackend(nullptr);
    }
    MemoryPreferences preferences;
};

// An install prefix as a user's own copy has it: versions/0.2 with current pointing there.
struct Prefix {
    // Declared before path, whose initializer uses it. The whole prefix is removed when this goes
    // out of scope.
    QTemporaryDir root;
    QString path = root.filePath(QStringLiteral("wexly"));
    Prefix()
    {
        QDir().mkpath(path + QStringLiteral("/versions/0.2/bin"));
        QFile program(path + QStringLiteral("/versions/0.2/bin/wexly"));
        program.open(QIODevice::WriteOnly);
        // The content tells the versions apart: the install test reads the program back and
        // expects "new".
        program.write("old");
        program.close();
        // The link's text is relative, so it resolves from the folder that holds the link,
        // wherever the temporary folder lies.
        QFile::link(QStringLiteral("versions/0.2"), path + QStringLiteral("/current"));
    }
    // The path goes through current, so the same text names the new program once the link is
    // switched.
    QString executable() const { return path + QStringLiteral("/current/bin/wexly"); }
    // symLinkTarget answers with an absolute path although the link is relative, so callers
    // compare it with a full path.
    QString current() const { return QFileInfo(path + QStringLiteral("/current")).symLinkTarget(); }
};

} // namespace

TEST_F(UpdaterTest, LaunchesRecordTheirBuild)
{
    AppUpdater& updater = AppUpdater::shared();
    struct Row {
        const char* name;
        std::optional<JSONValue> stored;
        QString build;
        bool justUpdated;
        // The build expected in the store afterwards. Rows whose build has a dot or is empty are
        // compared with stored instead.
        std::optional<qint64> after;
    };
    // An update is reported only when a stored number is lower than the new build: 41 then 42
    // counts, 42 then 41 does not. The first launch has nothing to compare with, and the text "41"
    // is not taken as a number. "+42" reads as 42.
    const QList<Row> rows{
        {"first launch", std::nullopt, u"41"_qs, false, 41},
        {"41 to 42", JSONValue(41), u"42"_qs, true, 42},
        {"downgrade", JSONValue(42), u"41"_qs, false, 41},
        {"a dot", JSONValue(41), u"41.1"_qs, false, 41},
        {"a sign", JSONValue(41), u"+42"_qs, true, 42},
        {"stored as text", JSONValue(u"41"_qs), u"42"_qs, false, 42},
        {"empty", JSONValue(41), QString(), false, 41},
    };
    for (const Row& row : rows) {
        updater.setJustUpdated(std::nullopt);
        // The store is shared by the rows, so the record of the row before has to go, or the first
        // launch would not be one.
        preferences.removeObject(u"update.lastLaunchedBuild"_qs);
        if (row.stored)
            preferences.setObject(u"update.lastLaunchedBuild"_qs, *row.stored);
        updater.recordLaunch(row.build, u"0.4.2"_qs);
        EXPECT_EQ(updater.justUpdated().has_value(), row.justUpdated) << row.name;
        const std::optional<JSONValue> stored = preferences.object(u"update.lastLaunchedBuild"_qs);
        if (row.after == 41 && !row.stored) {
            EXPECT_EQ(stored, JSONValue(41)) << row.name;
        } else if (QStringView(row.build).contains(u'.') || row.build.isEmpty()) {
            // "41.1" is no whole number and an empty build has none, so the 41 put in before the
            // launch must still be there.
            EXPECT_EQ(stored, row.stored) << row.name << " stores nothing";
        } else {
            EXPECT_EQ(stored, JSONValue(qint64(*row.after))) << row.name;
        }
    }
}

TEST_F(UpdaterTest, RestartsAskWhenWorkWouldEnd)
{
    EXPECT_EQ(AppUpdater::restartWarning(0, false), std::nullopt);
    // A count of -1 is treated as no terminals, so only the sentence about the AI is left.
    EXPECT_EQ(AppUpdater::restartWarning(-1, true), std::optional<QString>(u"作業中の Wexly AI は止まります。"_qs));
    EXPECT_EQ(AppUpdater::restartWarning(2, false), std::optional<QString>(u"開いているターミナルは終了します。"_qs));
    EXPECT_EQ(AppUpdater::restartWarning(1, true), std::optional<QString>(u"開いているターミナルは終了し、作業中の Wexly AI は止まります。"_qs));

    AppUpdater& updater = AppUpdater::shared();
    int asked = 0;
    int quitAsked = 0;
    bool answer = false;
    AppUpdater::OpenWork work;
    // work is captured by reference, so setting work.terminals below changes the answer to the
    // next call.
    updater.openWork = [&] { return work; };
    updater.askRestart = [&](const QString& version, const QString& warning) {
        ++asked;
        EXPECT_EQ(version, u"0.3.0"_qs);
        // With nothing to warn of the question is skipped altogether, so a call here must bring a
        // text.
        EXPECT_FALSE(warning.isEmpty());
        return answer;
    };
    updater.mayQuit = [&] {
        ++quitAsked;
        return true;
    };
    // Nothing open: no alert, but unsaved texts are still asked about.
    EXPECT_TRUE(updater.confirmRestartAsking(u"0.3.0"_qs));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(quitAsked, 1);
    // One terminal is enough for a warning. answer is still false, so the restart ends at the
    // alert and mayQuit keeps its count of 1.
    work.terminals = 1;
    EXPECT_FALSE(updater.confirmRestartAsking(u"0.3.0"_qs));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(quitAsked, 1) << "a cancelled alert asks nothing more";
    answer = true;
    EXPECT_TRUE(updater.confirmRestartAsking(u"0.3.0"_qs));
    // The alert still says yes here, so the refusal can come only from this second question.
    updater.mayQuit = [] { return false; };
    EXPECT_FALSE(updater.confirmRestartAsking(u"0.3.0"_qs)) << "unsaved texts the person keeps stop the restart";
}

TEST(FeedReadingTest, FeedsThatAreNotOursAreRefused)
{
    const QUrl feed(u"https://updates.example/feed.json"_qs);
    // The digest and signature have only the right shape: 64 hex digits and 64 bytes in Base64.
    // The reader accepts them, as no package is at hand to compare them with.
    const QString digest(64, u'a');
    const QString signature = QString::fromLatin1(QByteArray(64, 'x').toBase64());
    // build and version go into the JSON as they are given, so a case can pass a bare number, a
    // quoted string or an escape sequence.
    const auto item = [&](const QString& url, const QString& build = u"42"_qs, const QString& version = u"\"0.3\""_qs) {
        return (u"{\"version\":"_qs + version + u",\"build\":"_qs + build + u",\"url\":\""_qs + url + u"\",\"sha256\":\""_qs + digest +
                u"\",\"signature\":\""_qs + signature + u"\"}"_qs)
            .toUtf8();
    };
    EXPECT_TRUE(FeedUpdater::readFeed(item(u"pkg.tar.gz"_qs), feed, false));
    // The first three have a wrong address: plain http, a local file, another host. The next four
    // keep the address "p", which the reader accepts further down, so only the build can be at
    // fault: negative, too large for an integer, fractional, or text. The last two are not JSON
    // and one byte over the size limit.
    for (const QByteArray& bad : {item(u"http://updates.example/p"_qs), item(u"file:///etc/passwd"_qs),
                                  item(u"https://other.example/p"_qs), item(u"p"_qs, u"-1"_qs), item(u"p"_qs, u"1e30"_qs),
                                  item(u"p"_qs, u"41.1"_qs), item(u"p"_qs, u"\"42\""_qs), QByteArray("not json"),
                                  QByteArray(FeedUpdater::feedLimit + 1, ' ')})
        EXPECT_FALSE(FeedUpdater::readFeed(bad, feed, false)) << bad.left(80).constData();
    // The JSON escape decodes to a control character, so the version is 1 + 1 + 100 = 102
    // characters long. The item is still accepted, but its version loses the control character and
    // is cut to 40.
    const auto odd = FeedUpdater::readFeed(item(u"p"_qs, u"42"_qs, u"\"v\\u0007"_qs + QString(100, u'9') + u"\""_qs), feed, false);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->version.size(), 40);
    EXPECT_FALSE(odd->version.contains(QChar(7)));
}

TEST_F(UpdaterTest, ANewerItemIsFetchedVerifiedUnpackedAndInstalled)
{
    struct Row {
        const char* name;
        FakeUpdateFeed::Mode mode;
        bool ready;
        // A finished download ends in idle, not in downloaded: from then on the pending update
        // carries the news.
        AppUpdater::CheckState state;
        // Maps a link's path in the package to its target, which counts from the folder holding
        // the link.
        QMap<QString, QString> links = {};
        // A substitution on entry names: the one below turns bin/extra into ../x, a name that
        // climbs out of the package.
        QString transform = {};
    };
    // Links are followed, not judged by their text. In "out through a link", a/b/c/s goes up three
    // folders to the package's root, so a/b/c/t, which is s/.., lands one above it, although its
    // text alone reads like a/b/c. In "link inside", lib/tool leads to bin/extra and stays within.
    const QList<Row> rows{
        {"newer", FakeUpdateFeed::Mode::newer, true, AppUpdater::CheckState::idle},
        {"equal", FakeUpdateFeed::Mode::equal, false, AppUpdater::CheckState::upToDate},
        {"older", FakeUpdateFeed::Mode::older, false, AppUpdater::CheckState::upToDate},
        {"500", FakeUpdateFeed::Mode::status500, false, AppUpdater::CheckState::failed},
        {"wrong digest", FakeUpdateFeed::Mode::wrongDigest, false, AppUpdater::CheckState::failed},
        {"bad signature", FakeUpdateFeed::Mode::badSignature, false, AppUpdater::CheckState::failed},
        {"dot dot", FakeUpdateFeed::Mode::newer, false, AppUpdater::CheckState::failed, {}, u"s,^bin/extra,../x,"_qs},
        {"link out", FakeUpdateFeed::Mode::newer, false, AppUpdater::CheckState::failed, {{u"bin/out"_qs, u"../../../etc"_qs}}},
        // A link whose own name holds the listing's arrow, and links out through another link
        // or to nowhere: each is judged where it lies.
        {"arrow in the name", FakeUpdateFeed::Mode::newer, false, AppUpdater::CheckState::failed,
         {{u"d/e/a -> b"_qs, u"../../../../beside-version"_qs}}},
        {"out through a link", FakeUpdateFeed::Mode::newer, false, AppUpdater::CheckState::failed,
         {{u"a/b/c/s"_qs, u"../../.."_qs}, {u"a/b/c/t"_qs, u"s/.."_qs}}},
        {"nowhere", FakeUpdateFeed::Mode::newer, false, AppUpdater::CheckState::failed, {{u"bin/gone"_qs, u"missing"_qs}}},
        {"link inside", FakeUpdateFeed::Mode::newer, true, AppUpdater::CheckState::idle,
         {{u"lib/tool"_qs, u"../bin/extra"_qs}, {u"here"_qs, u"bin"_qs}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clearPending();
        AppUpdater& updater = AppUpdater::shared();
        // A ready update kept from the row before would make a row that must fail look ready.
        updater.setPending(std::nullopt);
        updater.installNow = {};
        // New for each row, since a row that installs switches this prefix's current link.
        Prefix prefix;
        QTemporaryDir downloads;
        FakeUpdateFeed feed;
        feed.mode = row.mode;
        ASSERT_TRUE(feed.setPackage({{u"bin/wexly"_qs, "new"}, {u"bin/extra"_qs, "x"}}, row.links, row.transform));
        FeedUpdater::Settings settings{feed.feedURL(), feed.publicKey(), feed.currentBuild, prefix.executable(),
                                       downloads.filePath(u"updates"_qs), true};
        auto backend = std::make_unique<FeedUpdater>(updater, settings);
        // Taken before the move, because setBackend takes ownership. It stays valid only while
        // this backend is installed.
        FeedUpdater* updates = backend.get();
        QString relaunched;
        // Records the program's path instead of starting a process.
        updates->relaunch = [&](const QString& program) { relaunched = program; };
        updater.setBackend(std::move(backend));
        ASSERT_TRUE(updater.canCheck());
        updater.checkForUpdates();
        // Nothing more is asked of the updater after the check, so available and downloading are
        // only steps on the way: a copy that can install goes on to the download by itself.
        ASSERT_TRUE(spinUntil([&] {
            return updater.checkState() != AppUpdater::CheckState::checking && updater.checkState() != AppUpdater::CheckState::downloading &&
                   updater.checkState() != AppUpdater::CheckState::available;
        }));
        EXPECT_EQ(updater.checkState(), row.state);
        // The first half guards the second, as most failing rows have no pending update to look
        // into.
        EXPECT_EQ(updater.pending() && updater.pending()->isReady(), row.ready);
        EXPECT_FALSE(QFileInfo::exists(prefix.path + u"/x"_qs)) << "nothing outside the prefix";
        EXPECT_FALSE(QFileInfo::exists(downloads.filePath(u"updates/package.tar.gz"_qs))) << "no package left behind";
        if (!row.ready) {
            EXPECT_FALSE(QFileInfo::exists(prefix.path + u"/versions/0.3.0"_qs)) << "nothing unpacked";
            continue;
        }
        EXPECT_EQ(updater.pending()->version, u"0.3.0"_qs);
        EXPECT_EQ(*updater.statusText(), u"0.3.0 をインストールできます。再起動すると更新されます"_qs);
        // Answers the question about unsaved texts with yes. openWork is not set in this test, so
        // no terminals or AI work are reported.
        updater.mayQuit = [] { return true; };
        updater.restartToUpdate();
        EXPECT_EQ(prefix.current(), prefix.path + u"/versions/0.3.0"_qs);
        // The relaunch uses the path through current, so it needs no version number and starts
        // whatever the link names by then. The link must therefore be switched first.
        EXPECT_EQ(relaunched, prefix.executable());
        QFile installed(prefix.executable());
        ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
        EXPECT_EQ(installed.readAll(), "new");
    }
}

TEST_F(UpdaterTest, ACopyTheSystemInstalledIsNeverWritten)
{
    clearPending();
    AppUpdater& updater = AppUpdater::shared();
    FakeUpdateFeed feed;
    ASSERT_TRUE(feed.setPackage({{u"bin/wexly"_qs, "new"}}));
    QTemporaryDir downloads;
    FeedUpdater::Settings settings{feed.feedURL(), feed.publicKey(), feed.currentBuild, u"/usr/bin/wexly"_qs,
                                   downloads.filePath(u"updates"_qs), true};
    updater.setBackend(std::make_unique<FeedUpdater>(updater, settings));
    EXPECT_FALSE(updater.canDownloadAutomatically());
    updater.checkForUpdates();
    // For this copy available is where the check ends, unlike in the test above, where the
    // download follows.
    ASSERT_TRUE(spinUntil([&] { return updater.checkState() == AppUpdater::CheckState::available; }));
    EXPECT_EQ(updater.pending(), std::optional(AppUpdater::Pending::available(u"0.3.0"_qs)));
    // The package is not even requested, so the refusal comes before the download and not at the
    // installation.
    EXPECT_TRUE(feed.packageRequests().isEmpty());
}

// A found update on a copy that cannot install it: the band's button offers the download page
// with the reason, and fetches nothing again; a copy of one's own still checks.
TEST_F(UpdaterTest, ACopyThatCannotInstallOffersTheDownloadPageAndSaysWhy)
{
    // Used twice: as the copy that can install itself, and at the end as the same copy made
    // read-only.
    Prefix own;
    QTemporaryDir buildTree;
    // This path has neither a versions folder nor a current link above it, which sets it apart
    // from an installed prefix.
    const QString built = buildTree.filePath(u"src/app/wexly"_qs);
    ASSERT_TRUE(QDir().mkpath(buildTree.filePath(u"src/app"_qs)));
    QFile program(built);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    const struct {
        const char* name;
        QString executable;
        const char* reason; // empty: it installs itself
    } rows[] = {
        {"own prefix", own.executable(), ""},
        {"build tree", built, "この Wexly はインストールしたものではなく、ビルドしたフォルダなどから動いているため、自分では更新できません。"},
        {"system package", u"/usr/bin/wexly"_qs, "この Wexly はシステムのパッケージとして入っている（/usr/bin）ため、自分では更新できません。"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        clearPending();
        AppUpdater& updater = AppUpdater::shared();
        updater.setPending(std::nullopt);
        FakeUpdateFeed feed;
        ASSERT_TRUE(feed.setPackage({{u"bin/wexly"_qs, "new"}}));
        QTemporaryDir downloads;
        updater.setBackend(std::make_unique<FeedUpdater>(
            updater, FeedUpdater::Settings{feed.feedURL(), feed.publicKey(), feed.currentBuild, row.executable,
                                           downloads.filePath(u"updates"_qs), true}));
        QStringList offered;
        updater.offerDownload = [&](const QString& reason) { offered.append(reason); };
        // The reason is there as soon as the backend is installed, before any check.
        EXPECT_EQ(updater.cannotInstallReason().value_or(QString()), QString::fromUtf8(row.reason));
        // An empty text starts with the terminating zero, so the row for the user's own prefix
        // ends here.
        if (!*row.reason)
            continue;
        // A check finds it; the band shows "アップデート".
        updater.checkForUpdates();
        ASSERT_TRUE(spinUntil([&] { return updater.pending().has_value(); }));
        // Counted before the button is pressed, so that a second check would show as a higher
        // number.
        const qsizetype feedRequests = feed.feedRequests().size();
        updater.primaryAction();
        EXPECT_EQ(offered, QStringList{QString::fromUtf8(row.reason)});
        QCoreApplication::processEvents();
        EXPECT_EQ(updater.checkState(), AppUpdater::CheckState::available) << "no second check";
        EXPECT_EQ(feed.feedRequests().size(), feedRequests);
        EXPECT_TRUE(feed.packageRequests().isEmpty());
    }
    // Root may write whatever the permission bits say, so the read-only case means nothing for
    // that user.
    if (::geteuid() != 0) {
        // A prefix of one's own made read-only.
        QFile::setPermissions(own.path, QFile::ReadOwner | QFile::ExeOwner);
        // Gives the write permission back however the block ends, so that the temporary folder can
        // be removed.
        const auto writable = qScopeGuard([&] { QFile::setPermissions(own.path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        EXPECT_EQ(FeedUpdater::cannotInstallReason(own.executable()).value_or(QString()),
                  u"この Wexly は書き込めないフォルダ（"_qs + own.path + u"）にあるため、自分では更新できません。"_qs);
    }
}

TEST_F(UpdaterTest, WithoutAFeedOrAKeyNothingCanBeChecked)
{
    AppUpdater& updater = AppUpdater::shared();
    updater.setBackend(std::make_unique<FeedUpdater>(updater, FeedUpdater::Settings{}));
    EXPECT_FALSE(updater.canCheck());
    // This time a feed address and a build are given, and the answer still has to be no.
    updater.setBackend(std::make_unique<FeedUpdater>(
        updater, FeedUpdater::Settings{QUrl(u"https://updates.example/feed.json"_qs), QByteArray(), 41, QString(), QString(), false}));
    EXPECT_FALSE(updater.canCheck());
}

} // namespace feed_updater_tests
