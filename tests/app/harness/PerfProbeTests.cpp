// SPDX-License-Identifier: GPL-3.0-or-later
// The performance probe on a fake clock: its seeded grid, its six result lines and what the
// changes leave on the board.
#include "models/project/ProjectModelSupport.h"

#include "app/harness/DebugSnapshot.h"
#include "app/harness/HarnessTasks.h"
#include "app/harness/PerfProbe.h"
#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"
#include "services/platform/FakeClock.h"
#include "services/platform/TraceLog.h"
#include "ui/canvas/DebugCounters.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <cmath>

#include <sys/stat.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace perf_probe_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

// The column count is the square root of the count rounded up, and cells step 200 across and 116
// down. Index 4 of 5 has 3 columns: 4 % 3 = 1 gives x 200 and 4 / 3 = 1 gives y 116. The cases at
// 10001 and 10201 sit just past and exactly on a perfect square, where a rounding slip would
// change the columns.
TEST(PerfProbeSeed, GridOfCeilSqrtColumns)
{
    struct Case {
        qint64 index, count;
        Rect frame;
    };
    const Case cases[] = {
        {99, 100, {1800, 1044, 180, 96}}, // 10 columns
        {9, 100, {1800, 0, 180, 96}},
        {4, 5, {200, 116, 180, 96}},      // 3 columns
        {8, 50, {0, 116, 180, 96}},       // 8 columns
        {0, 1, {0, 0, 180, 96}},
        {10000, 10001, {200, 116 * 99, 180, 96}}, // 101 columns
        {10100, 10201, {0, 116 * 100, 180, 96}},  // 101 columns exactly
    };
    for (const Case& c : cases)
        EXPECT_EQ(PerfProbe::seedFrame(c.index, c.count), c.frame) << c.index << " of " << c.count;
    // Texts are numbered from zero, so the third seed reads 2. A count of zero or below gives an
    // empty list.
    const QList<BoardCommand> seeds = PerfProbe::seedCommands(3, person);
    ASSERT_EQ(seeds.size(), 3);
    // std::get throws if the command is not a Create, so this also checks the kind of command.
    const BoardNode& third = std::get<BoardCommand::Create>(seeds[2].value).node;
    EXPECT_EQ(third.kind, NodeKind::note);
    EXPECT_EQ(third.text(), QStringLiteral("付箋 2"));
    EXPECT_EQ(third.props.size(), 1);
    EXPECT_FALSE(third.parent);
    EXPECT_TRUE(PerfProbe::seedCommands(0, person).isEmpty());
    EXPECT_TRUE(PerfProbe::seedCommands(-3, person).isEmpty());
}

TEST(PerfProbeSeed, ResultLineTakesTheUpperMiddleAndTheWorst)
{
    // The samples run from 10.0 down to 0.5. Sorted, the upper of the two middle values is the
    // eleventh, 5.5; the unsorted list would give 5.0 at that index and an average of the two
    // would give 5.25.
    QList<double> samples;
    for (int i = 20; i >= 1; --i)
        samples.append(i * 0.5);
    EXPECT_EQ(PerfProbe::resultLine(QStringLiteral("パン"), 1.5, samples),
              QStringLiteral("[perf] パン: nodeBodies/回=1.5, 中央値 5.50ms, 最悪 10.00ms\n"));
}

// Runs the probe against a loaded project with a fake clock and a runtime directory of its own, so
// the log read back holds only this test's lines.
class PerfProbeRun : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        runtime = folder.path() + "/run";
        QDir().mkpath(runtime);
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        // The probe starts once per process, so the flag is cleared here and again in TearDown to
        // let each test start it.
        PerfProbe::resetRanForTesting();
        model = &loaded();
        scope.emplace(clock);
        window.setWindowTitle(QFileInfo(root).fileName());
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        // Tasks stop first, while the fake clock and the window they use are still there; only
        // then is the clock scope ended and the environment put back.
        HarnessTasks::stopAll();
        scope.reset();
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
        PerfProbe::resetRanForTesting();
        DebugCounters::setCountingForTesting(false);
        ProjectFixture::TearDown();
    }
    // The window is handed over as a callback, which gives null when withWindow is false. It
    // captures the fixture, so the probe's tasks must not outlive it.
    void start(qint64 count, const QStringList& extra = {}, bool withWindow = true)
    {
        PerfProbe::run(model->boards(), count,
                       QStringList{"wexly", "--project", root, "--perf", QString::number(count)} + extra,
                       [this, withWindow]() -> QWidget* { return withWindow ? &window : nullptr; });
    }
    // Long enough for the settle wait and six changes of twenty repetitions.
    void finish()
    {
        // 400 steps of 16 ms make 6400 ms. The settle wait takes 1500, which leaves about 306
        // steps for the 120 repetitions.
        for (int i = 0; i < 400; ++i)
            clock.advance(16);
    }
    QStringList perfLines() const
    {
        // A log that cannot be opened counts as no lines, so a test may ask before anything is
        // written. Whatever precedes the "[perf] " mark on a line is cut off.
        QFile file(runtime + "/tsry-dev.log");
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
            const qsizetype at = line.indexOf(QStringLiteral("[perf] "));
            if (at >= 0)
                lines.append(line.mid(at));
        }
        return lines;
    }
    BoardModel& board() const { return *shownBoard(*model); }

    ProjectHandle* model = nullptr;
    FakeClock clock;
    // Optional so that SetUp can begin the scope after the project is loaded and TearDown can end
    // it early. It is declared after clock because it refers to it.
    std::optional<SharedClockScope> scope;
    QWidget window;
    QString runtime;
    QByteArray previousRuntime;
};

TEST_F(PerfProbeRun, HundredNotesSixLinesInOrderThenDone)
{
    // With counting off, the result lines must show exactly 0.0 node bodies.
    DebugCounters::setCountingForTesting(false);
    start(100);
    ASSERT_EQ(board().board().nodes.size(), 100);
    EXPECT_TRUE(std::any_of(board().activities().cbegin(), board().activities().cend(),
                            [](const Activity& a) { return a.summary == QStringLiteral("計測用"); }));
    // Nothing is measured before the window has settled for 1.5 s.
    clock.advance(1499);
    EXPECT_TRUE(perfLines().isEmpty());
    // Taken before the changes run, as the reference for the checks at the end.
    const QList<QUuid> ids = board().orderedIDs();
    const Rect moved = board().board().node(ids[3])->frame;
    const double scale = board().viewport().scale;
    finish();

    const QStringList lines = perfLines();
    ASSERT_EQ(lines.size(), 7) << lines.join('\n').toStdString();
    // Only the form of the times is checked, two decimals each, not their values.
    const QRegularExpression result(QStringLiteral(R"(^\[perf\] (.+): nodeBodies/回=0\.0, 中央値 \d+\.\d\dms, 最悪 \d+\.\d\dms$)"));
    for (int i = 0; i < 6; ++i) {
        const QRegularExpressionMatch match = result.match(lines[i]);
        ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
        EXPECT_EQ(match.captured(1), PerfProbe::scenarioNames()[i]);
    }
    EXPECT_EQ(lines[6], QStringLiteral("[perf] done count=100 visible≈100"));

    // What the changes leave: the last flip selects id1, the texts end at 20, the drag is
    // undone, twenty moves cancel out, and ten pairs of 0.98 and 1.02 leave 0.9996^10 of the scale.
    EXPECT_EQ(board().selection(), QList<QUuid>{ids[1]});
    EXPECT_EQ(board().board().node(ids[1])->text(), QStringLiteral("変更 20"));
    EXPECT_EQ(board().state(ids[2])->dragOffset(), (Size{0, 0}));
    EXPECT_EQ(board().board().node(ids[3])->frame, moved);
    EXPECT_NEAR(board().viewport().scale, scale * std::pow(0.98 * 1.02, 10), 1e-9);
    // A second start in the same process does nothing.
    start(100);
    EXPECT_EQ(board().board().nodes.size(), 100);
}

// A change needs the node at its own index, so two nodes are too few for the ones using the third
// and fourth. A skipped change still writes a line, which keeps the total at seven.
TEST_F(PerfProbeRun, FewNodesSkipTheChangesWithoutTheirNode)
{
    start(2);
    finish();
    const QStringList lines = perfLines();
    const QStringList& names = PerfProbe::scenarioNames();
    ASSERT_EQ(lines.size(), 7) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("[perf] " + names[0] + ": nodeBodies"));
    EXPECT_TRUE(lines[1].startsWith("[perf] " + names[1] + ": nodeBodies"));
    EXPECT_EQ(lines[2], "[perf] " + names[2] + ": skipped, the board has 2 of the 3 nodes it changes");
    EXPECT_EQ(lines[3], "[perf] " + names[3] + ": skipped, the board has 2 of the 4 nodes it changes");
    EXPECT_TRUE(lines[4].startsWith("[perf] " + names[4] + ": nodeBodies"));
    EXPECT_EQ(lines[6], QStringLiteral("[perf] done count=2 visible≈2"));
}

// A negative count seeds nothing and is repeated unchanged in the done line.
TEST_F(PerfProbeRun, WithoutTheWindowOnlyTheDoneLine)
{
    start(-4, {}, false);
    finish();
    EXPECT_TRUE(board().board().nodes.isEmpty());
    EXPECT_EQ(perfLines(), QStringList{"[perf] done count=-4 visible≈0"});
}

TEST_F(PerfProbeRun, PerfZoomIsClampedAndNonNumbersIgnored)
{
    start(4, {"--perf-zoom", "0.01"});
    EXPECT_EQ(board().viewport().scale, 0.05);
    // Without this reset the second start would return at once and the last check would pass
    // without reading the argument.
    PerfProbe::resetRanForTesting();
    HarnessTasks::stopAll();
    // Moves the scale off the clamped value first. If "near" were read as zero and clamped, the
    // scale would go back to 0.05.
    board().fitAll();
    const double fitted = board().viewport().scale;
    start(0, {"--perf-zoom", "near"});
    EXPECT_EQ(board().viewport().scale, fitted);
}

TEST_F(PerfProbeRun, CountsNodeBodiesOnlyWithCount)
{
    // Set before the start; TearDown switches it off again.
    DebugCounters::setCountingForTesting(true);
    // A stand-in for the node views: every repaint of the window builds two node bodies.
    struct Counting : QWidget {
        void paintEvent(QPaintEvent*) override
        {
            DebugCounters::countNodeBody();
            DebugCounters::countNodeBody();
        }
    } counting;
    // As a child of the window it is repainted along with it. It is a local, so it is destroyed
    // first and takes itself out of the window.
    counting.setParent(&window);
    counting.resize(100, 100);
    counting.show();
    start(4);
    finish();
    const QStringList lines = perfLines();
    ASSERT_EQ(lines.size(), 7);
    // Two bodies per paint and an average of 2.0 mean one repaint for each repetition of this
    // change.
    EXPECT_TRUE(lines[4].contains(QStringLiteral("nodeBodies/回=2.0"))) << lines[4].toStdString();
}

} // namespace

} // namespace perf_probe_tests
