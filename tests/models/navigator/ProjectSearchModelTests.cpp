// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/navigator/ProjectSearchModel.h"

#include "services/platform/BlockingWork.h"
#include "services/platform/FakeClock.h"
#include "support/EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>

namespace wexly::project_search_model_tests {

using ProjectSearch::FileMatches;
using ProjectSearch::Match;
using ProjectSearch::Options;
using ProjectSearch::Result;

// One file with one match per query, so that each run's result names its query.
Result resultFor(const QString& query)
{
    // The range runs from 0 to query.size(), counted in UTF-16 code units, so it covers the whole
    // text: "comp" gives {0, 4}.
    Match match{QStringLiteral("a.txt"), 1, 1, query, {0, query.size()}};
    return Result{{FileMatches{match.path, {match}}}, 1, false};
}

class ProjectSearchModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The routine runs on a pool thread while the test thread reads the same members, so the
        // mutex guards what both touch. Its inner block ends before the wait below; a run held
        // there with the lock would also block seen(), settle() and later runs.
        model.setRoutine([this](const QString& query, const Options&, const QString&, const QHash<QString, QString>& unsaved,
                                const ProjectSearch::Cancelled&) {
            {
                std::lock_guard lock(mutex);
                queries.append(query);
                unsavedSeen = unsaved;
            }
            // Set blockingQuery before scheduling, as it is read here without the lock. A promise
            // hands out its future once, so a second run of the blocking query in one test would
            // throw.
            if (query == blockingQuery)
                release.get_future().wait();
            return resultFor(query);
        });
    }
    // Lets the pool's runs start and, unless one is held, their results come back.
    void settle(int runs, bool untilIdle = true)
    {
        // This deadline follows real time, as the fake clock moves only when a test advances it.
        // Both loops share the ten seconds.
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            wexly::test::awaitEvents(5);
            std::lock_guard lock(mutex);
            if (queries.size() >= runs)
                break;
        }
        // A held run may keep the model searching, so a caller that holds one passes false or
        // would sit here until the deadline.
        while (untilIdle && model.isSearching() && !deadline.hasExpired())
            wexly::test::awaitEvents(5);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    QStringList seen()
    {
        std::lock_guard lock(mutex);
        return queries;
    }
    void typeAndSchedule(const QString& query)
    {
        model.setQuery(query);
        model.schedule();
    }

    FakeClock clock;
    // Declared after the clock and before the model, so the model is built with the scope in place
    // and destroyed before the scope and clock go.
    SharedClockScope scope{clock};
    ProjectSearchModel model{QStringLiteral("/nowhere")};
    std::mutex mutex;
    QStringList queries;
    // Holds the texts of the latest run only. It is written under the same lock as queries, so
    // once settle() has counted a run its texts can be read.
    QHash<QString, QString> unsavedSeen;
    QString blockingQuery;
    std::promise<void> release;
};

TEST_F(ProjectSearchModelTest, ShortQueriesClearWithoutSearching)
{
    struct Case {
        const char* query;
        bool regex;
        bool searches;
    };
    // Without regex two characters are needed, with regex one is enough. The emoji is a surrogate
    // pair, so a plain size() of 2 would wrongly let it through.
    const Case cases[] = {
        {"", false, false}, {"a", false, false}, {"a", true, true}, {"ab", false, true},
        // One character as the person sees it, though two code units.
        {"🙂", false, false}, {"🙂", true, true}, {"é", false, false},
    };
    for (const Case& c : cases) {
        // Results from before, which the short branch must clear. Counted before the run
        // starts: on one core it may have run by the time the pause has passed.
        const qsizetype earlier = seen().size();
        // Two characters search under either regex setting, so the options left by the previous
        // case do not matter.
        typeAndSchedule(QStringLiteral("zz"));
        clock.advance(ProjectSearchModel::pauseMs);
        settle(int(earlier) + 1);
        ASSERT_EQ(model.total(), 1);
        const qsizetype before = seen().size();
        model.setOptions(Options{false, false, c.regex});
        model.setQuery(QString::fromUtf8(c.query));
        model.schedule();
        // The model counts as searching from schedule() on, before the pause has passed and a run
        // exists.
        EXPECT_EQ(model.isSearching(), c.searches) << c.query;
        clock.advance(ProjectSearchModel::pauseMs);
        settle(int(before) + (c.searches ? 1 : 0));
        EXPECT_EQ(seen().size() - before, c.searches ? 1 : 0) << c.query;
        EXPECT_FALSE(model.isSearching()) << c.query;
        EXPECT_EQ(model.total(), c.searches ? 1 : 0) << c.query;
        EXPECT_EQ(model.results().isEmpty(), !c.searches) << c.query;
    }
}

TEST_F(ProjectSearchModelTest, TypingWithinThePauseStartsOneRunWithTheUnsavedTextsOfItsStart)
{
    int calls = 0;
    model.unsavedTexts = [&] {
        ++calls;
        return QHash<QString, QString>{{QStringLiteral("/p/a.txt"), QString::number(calls)}};
    };
    typeAndSchedule(QStringLiteral("co"));
    clock.advance(100);
    typeAndSchedule(QStringLiteral("com"));
    clock.advance(100);
    typeAndSchedule(QStringLiteral("comp"));
    EXPECT_TRUE(model.isSearching());
    // By now 200 plus pauseMs - 1 have passed since "co", so an empty list shows that each
    // schedule() restarts the pause. The steps of 100 must stay shorter than pauseMs.
    clock.advance(ProjectSearchModel::pauseMs - 1);
    EXPECT_TRUE(seen().isEmpty());
    clock.advance(1);
    settle(1);
    EXPECT_EQ(seen(), QStringList{QStringLiteral("comp")});
    // One run, yet the third snapshot: the texts are asked for at each of the three schedule()
    // calls, and the run carries those of the last.
    EXPECT_EQ(unsavedSeen.value(QStringLiteral("/p/a.txt")), QStringLiteral("3"));
    EXPECT_FALSE(model.isSearching());
    ASSERT_EQ(model.results().size(), 1);
    EXPECT_EQ(model.results().first().matches.first().text, QStringLiteral("comp"));
}

TEST_F(ProjectSearchModelTest, AStaleRunPublishesNothing)
{
    blockingQuery = QStringLiteral("old");
    typeAndSchedule(QStringLiteral("old"));
    clock.advance(ProjectSearchModel::pauseMs);
    settle(1, false);
    ASSERT_EQ(seen(), QStringList{QStringLiteral("old")});
    typeAndSchedule(QStringLiteral("new"));
    clock.advance(ProjectSearchModel::pauseMs);
    // The count of 2 includes the held run, so the pool needs a second thread for "new". The model
    // must turn idle while "old" is still blocked.
    settle(2);
    ASSERT_EQ(model.results().size(), 1);
    EXPECT_EQ(model.results().first().matches.first().text, QStringLiteral("new"));
    bool changed = false;
    // Connected only after "new" has been published, so just a late publication can set the flag.
    QObject::connect(&model, &ProjectSearchModel::resultsChanged, [&] { changed = true; });
    release.set_value();
    settle(2);
    // settle(2) can return at once, as both runs have already been counted. Waiting for the pool
    // makes sure "old" has finished, and the event passes after it deliver anything it posted.
    BlockingWork::pool().waitForDone();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(changed);
    EXPECT_EQ(model.results().first().matches.first().text, QStringLiteral("new"));
    EXPECT_FALSE(model.isSearching());
}

TEST_F(ProjectSearchModelTest, SelectedOutlivesRunsAndEqualValuesNotifyNobody)
{
    int notices = 0;
    for (auto signal : {&ProjectSearchModel::queryChanged, &ProjectSearchModel::optionsChanged,
                        &ProjectSearchModel::replacementChanged, &ProjectSearchModel::showsReplaceChanged,
                        &ProjectSearchModel::selectedChanged})
        QObject::connect(&model, signal, [&] { ++notices; });
    const Match match = resultFor(QStringLiteral("keep")).files.first().matches.first();
    model.setSelected(match);
    model.setQuery(QStringLiteral("q"));
    model.setOptions(Options{true, false, false});
    model.setReplacement(QStringLiteral("r"));
    model.setShowsReplace(true);
    // One notice for each setter, which holds only while every value set above differs from the
    // model's initial one.
    EXPECT_EQ(notices, 5);
    model.setSelected(match);
    model.setQuery(QStringLiteral("q"));
    model.setOptions(Options{true, false, false});
    model.setReplacement(QStringLiteral("r"));
    model.setShowsReplace(true);
    EXPECT_EQ(notices, 5);
    // A single character without regex takes the branch that clears the results, and the selection
    // must survive that too.
    typeAndSchedule(QStringLiteral("x"));
    EXPECT_EQ(model.selected(), match);
}

// The real routine over a real folder, through the real pool.
TEST(ProjectSearchModelRun, FindsTheFilesOfTheRootWithTheUnsavedText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Resolves symbolic links in the temporary path, so the root and the unsaved text's key share
    // one spelling.
    const QString root = QDir(dir.path()).canonicalPath();
    for (const auto& [name, text] : {std::pair{"a.txt", "let total = compute(1)\n"}, std::pair{"b.txt", "nothing\n"}}) {
        QFile file(root + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    FakeClock clock;
    SharedClockScope scope(clock);
    ProjectSearchModel model(root);
    // The copy of b.txt on disk has no "compute", so a match there can come only from this text.
    model.unsavedTexts = [&] { return QHash<QString, QString>{{root + "/b.txt", QStringLiteral("compute here")}}; };
    model.setQuery(QStringLiteral("compute"));
    model.schedule();
    clock.advance(ProjectSearchModel::pauseMs);
    const QDeadlineTimer deadline(10000);
    // Searching is already true after schedule(), so the loop cannot end before the run has
    // started.
    while (model.isSearching() && !deadline.hasExpired())
        wexly::test::awaitEvents(10);
    ASSERT_EQ(model.results().size(), 2);
    EXPECT_EQ(model.total(), 2);
    // Line and column count from 1: "let total = " takes 12 characters, so "compute" starts at
    // column 13. The path is relative to the root, unlike the keys of the unsaved texts.
    EXPECT_EQ(model.results()[0].matches.first().id(), QStringLiteral("a.txt:1:13"));
    EXPECT_EQ(model.results()[1].matches.first().id(), QStringLiteral("b.txt:1:1"));
}

} // namespace wexly::project_search_model_tests
