// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/git/GitStatus.h"
#include "models/git/SourceControlModel.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "models/project/ProjectSeams.h"
#include "services/git/GitTestSupport.h"

namespace wexly::ProjectSeamsGitTests {

using namespace gittest;

// Checks that the project's seams and its source control model report the same git state, against
// a repository built in the fixture's folder. Each test starts a refresh and then polls with
// waitFor until the result has arrived through the event loop; the assertions that depend on it
// come after that wait.
class ProjectSeamsGitTest : public project_test::ProjectFixture {};

// Polls the condition about every 10 ms and gives up after 1000 rounds, so one that never holds
// fails after some ten seconds instead of hanging. The nested loop lets timers and queued signals
// run between polls. The condition is called again for the result, so it must be repeatable.
bool waitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 1000 && !done(); ++i) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

TEST_F(ProjectSeamsGitTest, TheSeamsAnswerFromTheProjectsGitState)
{
    GitHome home;
    git(root, {"init", "-q"});
    write(root + QStringLiteral("/a.txt"), "a\n");
    git(root, {"add", "a.txt"});
    git(root, {"commit", "-q", "-m", "a"});
    // One tracked file now differs from its commit and src/new.c was never added, which gives the
    // two paths expected below.
    write(root + QStringLiteral("/a.txt"), "changed\n");
    QDir().mkpath(root + QStringLiteral("/src"));
    write(root + QStringLiteral("/src/new.c"), "n\n");

    project_test::ProjectHandle& handle = make();
    ProjectSeams& seams = handle.seams();
    int changes = 0;
    // Connected before the refresh, so that no signal is missed.
    QObject::connect(&seams, &ProjectSeams::gitChanged, [&] { ++changes; });
    seams.refreshGit();
    ASSERT_TRUE(waitFor([&] { return !seams.gitChangedPaths().isEmpty(); }));
    EXPECT_TRUE(seams.isGitRepository());
    EXPECT_EQ(seams.gitChangedPaths(), (QStringList{"a.txt", "src/new.c"}));
    EXPECT_EQ(seams.gitFiles().value(QStringLiteral("src/new.c")), GitFileState::untracked);
    EXPECT_GE(changes, 2);
    ProjectModel& model = handle.root();
    // This model gets its own wait, because filled paths in the seams do not prove that its status
    // has arrived.
    ASSERT_TRUE(waitFor([&] { return model.sourceControl().status().has_value(); }));
    EXPECT_EQ(model.sourceControl().items().size(), 2);

    // A scheduled refresh after a commit clears the marks.
    git(root, {"add", "-A"});
    git(root, {"commit", "-q", "-m", "b"});
    seams.scheduleGitRefresh(10);
    EXPECT_TRUE(waitFor([&] { return seams.gitChangedPaths().isEmpty(); }));

    // Without a configured provider, the notice of the settings.
    EXPECT_EQ(seams.suggestProvider().has_value(), settings->makeProvider() != nullptr);
    EXPECT_EQ(model.sourceControl().missingProviderNotice(), settings->missingProviderNotice(QStringLiteral("Wexly AI")));
    // What agents may not read never reaches the commit message model.
    EXPECT_TRUE(model.sourceControl().excludedFromAI(QStringLiteral(".env")));
    EXPECT_TRUE(model.sourceControl().excludedFromAI(QStringLiteral("keys/id_rsa")));
    EXPECT_FALSE(model.sourceControl().excludedFromAI(QStringLiteral("a.txt")));
}

TEST_F(ProjectSeamsGitTest, OutsideARepositoryNothingIsMarked)
{
    GitHome home;
    project_test::ProjectHandle& handle = make();
    ProjectSeams& seams = handle.seams();
    bool refreshed = false;
    handle.root().gitStatus().refresh([&] { refreshed = true; });
    ASSERT_TRUE(waitFor([&] { return refreshed; }));
    EXPECT_FALSE(seams.isGitRepository());
    EXPECT_TRUE(seams.gitChangedPaths().isEmpty());
    EXPECT_FALSE(handle.root().sourceControl().repository().has_value());
}

} // namespace wexly::ProjectSeamsGitTests
