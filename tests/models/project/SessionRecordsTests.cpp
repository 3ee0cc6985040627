// SPDX-License-Identifier: GPL-3.0-or-later
// The records kept for agents: the sessions file, saved after a burst and at the quit, and the
// always-allowed categories.
#include "models/project/ProjectModelSupport.h"

#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/SessionRecords.h"
#include "services/platform/BlockingWork.h"
#include "services/platform/FakeClock.h"

#include <QtCore/QThreadPool>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace session_records_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

class SessionRecordsTest : public ProjectFixture {};

// One saved session with one message, under a fixed id.
SessionsFile sessions(const QString& name)
{
    SavedSession saved;
    saved.session.id = QUuid::fromString(QStringLiteral("{5e551011-0000-4000-8000-0000000000aa}"));
    saved.session.name = name;
    saved.session.messages.append(
        ChatMessage(ChatMessage::Role::user, QStringLiteral("やって"), {}, std::nullopt, std::nullopt, false));
    saved.session.messages.last().id = QUuid::fromString(QStringLiteral("{5e551011-0000-4000-8000-0000000000bb}"));
    saved.session.messages.last().date = Date{100};
    saved.session.createdAt = Date{100};
    SessionsFile file;
    file.currentSessionID = saved.session.id;
    file.sessions.append(saved);
    return file;
}

// A change the sessions model reports: the saved session renamed.
void rename(ProjectHandle& model, const QString& name)
{
    SessionsModel& live = model.sessionRecords().sessions();
    if (live.sessions().isEmpty())
        live.restore(sessions(name));
    live.rename(live.sessions().first().id, name);
}

} // namespace

TEST_F(SessionRecordsTest, UnknownPermissionCategoryLeavesNothingAllowed)
{
    const QString directory = ProjectLocalStore(root).directory();
    QDir().mkpath(directory);
    QFile file(directory + QStringLiteral("/permissions.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(["fileEdit","flyToMoon"])");
    file.close();
    EXPECT_TRUE(make().sessionRecords().alwaysAllowed().isEmpty());
}

TEST_F(SessionRecordsTest, SessionsAreSavedOneSecondAfterABurstAndAtQuit)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    const QString file = ProjectLocalStore(root).directory() + QStringLiteral("/sessions.json");
    const auto drain = [] { BlockingWork::pool().waitForDone(); };

    // Before the load nothing is wired: the quit leaves the file alone.
    ProjectHandle& early = make();
    rename(early, QStringLiteral("早い"));
    clock.advance(2000);
    early.boards().flushLocalState();
    drain();
    EXPECT_FALSE(QFile::exists(file));

    ProjectHandle& model = loaded();
    EXPECT_TRUE(model.sessionRecords().sessionsWired());
    for (int n = 1; n <= 10; ++n) {
        rename(model, QString::number(n));
        clock.advance(50);
    }
    clock.advance(SessionRecords::sessionsSaveDelayMs - 51);
    drain();
    EXPECT_FALSE(QFile::exists(file));
    clock.advance(1);
    drain();
    EXPECT_EQ(ProjectLocalStore(root).loadSessions(), sessions(QStringLiteral("10")));

    // The quit writes at once, without waiting for the delay.
    rename(model, QStringLiteral("最後"));
    model.boards().flushLocalState();
    EXPECT_EQ(ProjectLocalStore(root).loadSessions(), sessions(QStringLiteral("最後")));

    // A later opening restores what was saved.
    ProjectHandle& again = loaded();
    EXPECT_EQ(again.sessionRecords().sessionsSnapshot(), sessions(QStringLiteral("最後")));
}

TEST_F(SessionRecordsTest, SessionsLeftOutOfASaveAreToldOnTheMainThread)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    const auto drain = [] {
        BlockingWork::pool().waitForDone();
        QCoreApplication::processEvents();
    };
    ProjectHandle& model = loaded();
    SessionRecords& records = model.sessionRecords();
    SessionsModel& live = records.sessions();
    SessionsFile file = sessions(QStringLiteral("小"));
    SavedSession large = file.sessions.first();
    large.session.id = QUuid::createUuid();
    large.session.name = QString(4000, u'x');
    file.sessions.append(large);
    live.restore(file);
    const qsizetype small = sessionsFileText(sessions(QStringLiteral("小")))->size();

    // Within the bound: everything is written and nothing is said.
    records.setSessionsBound(1 << 20);
    live.rename(file.sessions.first().session.id, QStringLiteral("中"));
    clock.advance(SessionRecords::sessionsSaveDelayMs);
    drain();
    EXPECT_EQ(live.notice(), std::nullopt);
    EXPECT_EQ(ProjectLocalStore(root).loadSessions()->sessions.size(), 2);

    // Past it the largest is left out, and the panel says so once the save is back.
    records.setSessionsBound(small + 200);
    live.rename(file.sessions.first().session.id, QStringLiteral("小"));
    clock.advance(SessionRecords::sessionsSaveDelayMs);
    BlockingWork::pool().waitForDone();
    EXPECT_EQ(live.notice(), std::nullopt) << "told before the main thread ran";
    QCoreApplication::processEvents();
    ASSERT_TRUE(live.notice().has_value());
    EXPECT_EQ(*live.notice(), QStringLiteral("記録が大きくなりすぎたので、大きいセッション 1 件を保存しませんでした"));
    const std::optional<SessionsFile> saved = ProjectLocalStore(root).loadSessions();
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->sessions.size(), 1);
    EXPECT_EQ(saved->sessions.first().session.id, file.sessions.first().session.id);

    // Nothing fits at all: nothing is written over the last file, and the quit says so too.
    live.setNotice(std::nullopt);
    records.setSessionsBound(10);
    model.boards().flushLocalState();
    ASSERT_TRUE(live.notice().has_value());
    EXPECT_EQ(*live.notice(), QStringLiteral("記録が大きくなりすぎたので、セッションを保存できませんでした"));
    EXPECT_EQ(ProjectLocalStore(root).loadSessions(), saved);
}

TEST_F(SessionRecordsTest, AlwaysAllowedMovesToTheEndAndAFailedWriteKeepsTheChangeWithANotice)
{
    using P = PermissionCategory;
    struct Case {
        QList<P> stored;
        P category;
        bool allowed;
        QList<P> expected;
    };
    const QList<Case> cases{
        {{P::runCommand, P::writeFile}, P::writeFile, true, {P::runCommand, P::writeFile}},
        {{P::writeFile, P::runCommand}, P::writeFile, true, {P::runCommand, P::writeFile}},
        {{P::runCommand, P::writeFile, P::runCommand}, P::runCommand, false, {P::writeFile}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ProjectLocalStore(root).saveAlwaysAllowed(c.stored));
        ProjectHandle& model = make();
        model.sessionRecords().setAlwaysAllowed(c.category, c.allowed);
        EXPECT_EQ(model.sessionRecords().alwaysAllowed(), c.expected);
        EXPECT_EQ(ProjectLocalStore(root).loadAlwaysAllowed(), c.expected);
    }

    // A link in the record's place is read only when it leads to a file of the same private
    // folder; one leading anywhere else reads as no list at all.
    const QString directory = ProjectLocalStore(root).directory();
    const QString away = folder.path() + QStringLiteral("/away.json");
    QFile::remove(directory + QStringLiteral("/permissions.json"));
    {
        QFile kept(away);
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write(R"(["writeFile"])");
    }
    ASSERT_TRUE(QFile::link(away, directory + QStringLiteral("/permissions.json")));
    EXPECT_EQ(ProjectLocalStore(root).loadAlwaysAllowed(), QList<P>{});
    QFile::remove(directory + QStringLiteral("/permissions.json"));

    // The stored list behind a link, which the writer refuses: the switch holds in memory and
    // the person is told.
    const QString elsewhere = directory + QStringLiteral("/kept.json");
    {
        QFile kept(elsewhere);
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write(R"(["writeFile"])");
    }
    ASSERT_TRUE(QFile::link(elsewhere, directory + QStringLiteral("/permissions.json")));
    ProjectHandle& model = make();
    ASSERT_EQ(model.sessionRecords().alwaysAllowed(), QList<P>{P::writeFile});
    model.sessionRecords().setAlwaysAllowed(P::writeFile, false);
    EXPECT_EQ(model.sessionRecords().alwaysAllowed(), QList<P>{});
    ASSERT_TRUE(model.boards().boardModel()->notice());
    EXPECT_TRUE(model.boards().boardModel()->notice()->contains(QStringLiteral("保存できませんでした")));
    EXPECT_EQ(ProjectLocalStore(root).loadAlwaysAllowed(), QList<P>{P::writeFile});
}

} // namespace session_records_tests
