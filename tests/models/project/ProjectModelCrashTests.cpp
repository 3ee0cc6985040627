// SPDX-License-Identifier: GPL-3.0-or-later
// A project model killed with SIGKILL at random moments while it edits, creates, switches
// and deletes boards: what it leaves always opens.
#include "models/project/ProjectModelSupport.h"

#include "domain/project/BoardFingerprint.h"
#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "services/project/BoardHistoryStore.h"
#include "support/BuildPaths.h"

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRandomGenerator>

#include <csignal>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_model_crash_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

// 1000 rounds take minutes; the test command runs a few, WEXLY_CRASH_ROUNDS asks for more.
int rounds()
{
    const int asked = qEnvironmentVariableIntValue("WEXLY_CRASH_ROUNDS");
    return asked > 0 ? asked : 12;
}

class ProjectModelCrashTest : public ProjectFixture {};

} // namespace

TEST_F(ProjectModelCrashTest, KilledModelLeavesEveryBoardReadable)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        environment.insert(QString::fromLatin1(name), home.path() + QLatin1Char('/') + QString::fromLatin1(name));
    QDir().mkpath(home.path() + QStringLiteral("/run"));
    QFile::setPermissions(home.path() + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/run"));
    const QString localRoot = *ProjectLocalStore::rootOverride();

    for (int round = 0; round < rounds(); ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(wexly::build::program("project_model_crash_child"),
                    {root, localRoot, QString::number(QRandomGenerator::global()->generate())});
        ASSERT_TRUE(child.waitForStarted(10000));
        ASSERT_TRUE(child.waitForReadyRead(20000)) << child.readAllStandardError().toStdString();
        QThread::usleep(QRandomGenerator::global()->bounded(400000));
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished(10000);
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the child stopped on its own";

        ProjectHandle& model = loaded();
        ASSERT_EQ(model.boards().loadState(), ProjectBoards::LoadState::loaded);
        EXPECT_TRUE(model.boards().unreadableBoards().isEmpty());
        ASSERT_FALSE(model.boards().list().isEmpty());
        const BoardHistoryStore history(root);
        for (const Board& b : model.boards().list()) {
            // Every node is one the child made.
            for (const BoardNode& n : b.nodes)
                EXPECT_TRUE(n.text().startsWith(QStringLiteral("step "))) << n.text().toStdString();
            // An undo file restores exactly when it belongs to this state of the board.
            if (const auto undo = ProjectLocalStore(root).loadUndo(b.id)) {
                BoardModel fresh(b, person, root, {});
                const bool matches = undo->fingerprint == BoardFingerprint(b) &&
                                     (!undo->activities.isEmpty() || !undo->redo.isEmpty());
                EXPECT_EQ(fresh.restoreUndo(*undo), matches);
            }
            const QList<BoardVersion> versions = history.list(b.id);
            for (qsizetype i = 0; i < versions.size() && i < 4; ++i)
                EXPECT_TRUE(history.load(b.id, versions[i].id)) << "version " << i;
        }
        models.clear();
    }
}

} // namespace project_model_crash_tests
