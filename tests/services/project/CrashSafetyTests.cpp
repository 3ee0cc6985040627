// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectTestSupport.h"

#include "domain/board/BoardFile.h"
#include "domain/content/TextMeasurer.h"
#include "domain/core/Uuid.h"
#include "services/project/BoardHistoryStore.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/ProjectStore.h"
#include "services/project/SafeFile.h"
#include "support/BuildPaths.h"

#include <csignal>

#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QThread>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace crash_safety_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Each round kills a child that is busy saving a board, its undo file and a version. 1000
// rounds take minutes on a busy two-core machine, so CI runs 150; the newest versions are
// checked every round, the whole history every tenth round and at the end.
constexpr int rounds = 150;

TEST(CrashSafety, aSaverKilledMidSaveLeavesEveryFileWhole)
{
    ScopedTextMeasurer measurer{std::make_shared<FixedTextMeasurer>()};
    TempTree project;
    TempTree local;
    const QUuid id = QUuid::fromString(QStringLiteral("0000000c-0000-4000-8000-000000000000"));
    const QString boardPath = project.path(QStringLiteral(".tessary/boards/") + uuidString(id) + QStringLiteral(".json"));
    qint64 lastVersion = -1;
    qint64 next = 0;
    for (int round = 0; round < rounds; ++round) {
        QProcess child;
        child.start(wexly::build::program("project_crash_child"), {project.root(), local.root(), QString::number(next)});
        ASSERT_TRUE(child.waitForStarted(10000));
        ASSERT_TRUE(child.waitForReadyRead(10000)) << child.readAllStandardError().toStdString();
        QThread::usleep(QRandomGenerator::global()->bounded(20000));
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished(10000);

        const std::optional<QByteArray> bytes = SafeFile::readRegular(boardPath);
        ASSERT_TRUE(bytes.has_value());
        const auto board = readBoard(QByteArrayView(*bytes));
        ASSERT_TRUE(board.hasValue()) << "round " << round;
        EXPECT_GE(board->version, lastVersion);
        lastVersion = board->version;
        next = board->version + 1;

        ProjectLocalStore::setRootOverride(local.root());
        EXPECT_TRUE(ProjectLocalStore(project.root()).loadUndo(id).has_value()) << "round " << round;
        const BoardHistoryStore history(project.root());
        const QList<BoardVersion> versions = history.list(id);
        const bool everything = round % 10 == 0 || round == rounds - 1;
        for (qsizetype i = 0; i < versions.size() && (everything || i < 3); ++i)
            EXPECT_TRUE(history.load(id, versions[i].id).has_value()) << "round " << round;
        ProjectStore store(Project{project.root()});
        const auto loaded = store.loadBoards();
        ASSERT_TRUE(loaded.hasValue());
        EXPECT_EQ(loaded->boards.size(), 1);
        EXPECT_TRUE(loaded->unreadable.isEmpty()) << "round " << round;
        ProjectLocalStore::setRootOverride(std::nullopt);
    }
}

} // namespace

} // namespace crash_safety_tests
