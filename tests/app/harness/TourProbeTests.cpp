// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/harness/HarnessRun.h"

#include "domain/board/Activity.h"
#include "domain/tours/Tour.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasViewport.h"
#include "models/board/TourPlayer.h"
#include "models/project/ProjectBoards.h"
#include "models/project/WindowLayout.h"
#include "services/platform/FakeClock.h"
#include "services/speech/FakeSpeechSynth.h"

#include <QtCore/QRegularExpression>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace tour_probe_tests {

using namespace wexly;
using namespace wexly::project_test;
using wexly::harness_test::HarnessRun;
using wexly::harness_test::logLines;

namespace {

// Walks the nodes in board order and returns the first whose title or text equals the given
// string, or null when there is none. The pointer leads into the board's own node list, so it
// holds only as long as that list is neither changed nor destroyed.
const BoardNode* titled(const Board& board, const QString& title)
{
    // Bound by reference on purpose: a loop variable held by value would make the returned address
    // point at a dead copy.
    for (const BoardNode& node : board.nodes) {
        if (node.title() == title || node.text() == title)
            return &node;
    }
    return nullptr;
}

// Keeps the order and any duplicates of the matching lines, so the result can be counted as well
// as indexed. The comparison is case-sensitive, and an empty prefix would match every line.
QStringList linesStarting(const QStringList& lines, const QString& prefix)
{
    QStringList out;
    for (const QString& line : lines) {
        if (line.startsWith(prefix))
            out.append(line);
    }
    return out;
}

} // namespace

// Each test loads a project, runs a tourProbe step through script() and then moves the fake clock
// by hand. The steps put their work off on that clock, so a test can stop one millisecond short of
// an event, see that nothing has happened, and then step onto it. Results are read from the board
// model, the tour player, the preferences or the lines in the log file.
class TourProbe : public HarnessRun {
protected:
    void SetUp() override
    {
        // The tours read aloud through a voice of the test's own, never the system's service.
        SpeechSynth::setFactory([] { return std::make_unique<FakeSpeechSynth>(); });
        // The voice factory is in place before the base sets up, so a synthesizer made from here
        // on is the fake one. The shared clock scope starts only after the base is ready.
        HarnessRun::SetUp();
        scope.emplace(clock);
    }
    void TearDown() override
    {
        // The base is torn down first, while the fake clock and the fake voice are still in force,
        // so whatever it destroys or stops still meets the same clock it ran on. Ending the scope
        // earlier would let that cleanup run against another clock.
        HarnessRun::TearDown();
        scope.reset();
        // The factory is static state shared by the whole process, so it is cleared here, or the
        // next test would inherit it.
        SpeechSynth::setFactory(nullptr);
    }
    // Dereferences the current board model without a check, so the project must be loaded before
    // this is called.
    BoardModel& boardOf(ProjectHandle& model) { return *model.boards().boardModel(); }

    FakeClock clock;
    // Optional so that the scope can begin and end at chosen points of SetUp and TearDown rather
    // than with the fixture itself. It is declared after the clock and so destroyed before it,
    // which keeps the clock alive for as long as the scope may refer to it.
    std::optional<SharedClockScope> scope;
};

// Checks the seeded content first, since it is there as soon as script() returns, and only then
// moves the clock to the tour: the start comes at 1000 ms and the step to the second stop at 1300
// ms.
TEST_F(TourProbe, SeedsThePlanAsThePersonsEditAndPlaysTheExplanationAtItsSecondStop)
{
    ProjectHandle& model = loadedWith({});
    BoardModel& board = boardOf(model);
    board.setCanvasSize(Size{1200, 800});
    script(model, "tourProbe");

    const Board& seeded = board.board();
    const BoardNode* plan = titled(seeded, "計画（来月まで）");
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->frame, Rect(120, 760, 520, 240));
    EXPECT_EQ(plan->author, Author::human("Vey"));
    const QList<BoardNode> notes = seeded.children(plan->id);
    ASSERT_EQ(notes.size(), 3);
    EXPECT_EQ(notes[2].text(), QStringLiteral("決済の業者を選ぶ"));
    // Note and plan are measured in the same coordinates. The note runs from 470 to 610 across,
    // inside the plan's 120 to 640, and starts at 810, which is 50 below the plan's top edge at
    // 760.
    EXPECT_EQ(notes[2].frame.origin, (Point{470, 810}));
    EXPECT_EQ(notes[2].frame.width(), 140);
    // Both tables must exist, because the checks on the second stop dereference these lookups
    // without testing them again.
    ASSERT_TRUE(titled(seeded, "users") && titled(seeded, "posts"));
    // Calling last() on an empty list is not allowed, so this has to stop the test before the next
    // two lines.
    ASSERT_FALSE(board.activities().isEmpty());
    EXPECT_EQ(board.activities().last().summary, QStringLiteral("置く"));
    EXPECT_EQ(board.activities().last().author, board.humanAuthor());

    // Nothing plays before the second is up; the step has returned at once.
    clock.advance(999);
    EXPECT_FALSE(board.tour().isActive());
    // 999 + 1 makes exactly 1000 ms, the moment at which the tour starts.
    clock.advance(1);
    ASSERT_TRUE(board.tour().tour());
    const Tour& tour = *board.tour().tour();
    EXPECT_EQ(tour.kind, Tour::Kind::explain);
    EXPECT_EQ(tour.subject, QStringLiteral("予約の計画はどうなっている？"));
    // Ends the test on a wrong count, so that indexing the first stop below stays in range.
    ASSERT_EQ(tour.stops.size(), 4);
    EXPECT_EQ(tour.stops[0].targets, QList<QUuid>{plan->id});
    EXPECT_EQ(tour.stops[0].point, notes[2].id);
    EXPECT_EQ(board.tour().index(), 0);
    // The tour opens on its first stop and moves on by itself; 300 ms after the start it stands at
    // index 1.
    clock.advance(300);
    EXPECT_EQ(board.tour().index(), 1);
    const std::optional<TourStop> second = board.tour().current();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->column, QStringLiteral("author_id"));
    // The extra parentheses keep the comma between the two ids from splitting the macro's
    // arguments. The order matters too: users comes before posts, and the stop points at the
    // second of them.
    EXPECT_EQ(second->targets, (QList<QUuid>{titled(seeded, "users")->id, titled(seeded, "posts")->id}));
    EXPECT_EQ(second->point, titled(seeded, "posts")->id);
    EXPECT_EQ(second->files, QStringList{"Sources/Domain/MapSession"});
    EXPECT_EQ(second->points.size(), 3);
}

// All five steps play the same tour, as the shared subject shows, and differ only in the stop they
// reach.
TEST_F(TourProbe, VariantsThatNameNothingPlayTheExplanationAndNarrationGoesToItsThirdStop)
{
    struct Case {
        QString step;
        qsizetype index;
        TourStop::Kind kind;
    };
    // The first four show how strictly a variant is matched: an empty name, a capital letter, an
    // extra part after a known name and an unknown word are all treated as no variant. They land
    // on index 1, a place, while narration lands on index 2.
    const Case cases[] = {
        {"tourProbe:", 1, TourStop::Kind::place},          {"tourProbe:Wide", 1, TourStop::Kind::place},
        {"tourProbe:zoom:x", 1, TourStop::Kind::place},    {"tourProbe:place", 1, TourStop::Kind::place},
        {"tourProbe:narration", 2, TourStop::Kind::narration},
    };
    ProjectHandle& model = loadedWith({});
    BoardModel& board = boardOf(model);
    board.setCanvasSize(Size{1200, 800});
    for (const Case& c : cases) {
        // The cases share one board, so the tour of the previous case is ended first; otherwise it
        // could answer the checks meant for the new one. On the first pass there is no tour to
        // end.
        board.tour().end(false);
        script(model, c.step);
        // Covers the 1000 ms wait and the 300 ms until the tour leaves its first stop in a single
        // step.
        clock.advance(1300);
        ASSERT_TRUE(board.tour().tour()) << c.step.toStdString();
        EXPECT_EQ(board.tour().tour()->subject, QStringLiteral("予約の計画はどうなっている？")) << c.step.toStdString();
        EXPECT_EQ(board.tour().index(), c.index) << c.step.toStdString();
        ASSERT_TRUE(board.tour().current());
        EXPECT_EQ(board.tour().current()->kind, c.kind) << c.step.toStdString();
        // Each run targets the plan frame it seeded itself.
        const BoardNode& lastPlan = *std::find_if(board.board().nodes.rbegin(), board.board().nodes.rend(),
                                                  [](const BoardNode& n) { return n.title() == u"計画（来月まで）"; });
        // Plans with the same title pile up on the shared board as the cases run. The search above
        // therefore starts from the end; titled() would return the oldest plan, whose id differs.
        EXPECT_EQ(board.tour().tour()->stops[0].targets, QList<QUuid>{lastPlan.id}) << c.step.toStdString();
    }
}

TEST_F(TourProbe, WideAndZoomTraceSixLinesAndZoomMovesTheCameraBetweenTheFirstTwo)
{
    ProjectHandle& model = loadedWith({});
    BoardModel& board = boardOf(model);
    board.setCanvasSize(Size{1200, 800});
    // Anchored at both ends, so a missing or additional field fails the match. A value that may be
    // absent is written either as nil or wrapped in Optional(...). For example, "[wide] i=0
    // visible=(0.0, 0.0, 1200.0, 800.0) scale=1.0 hole=nil spot=nil folded=nil" matches.
    const QRegularExpression form(QStringLiteral(
        R"(^\[wide\] i=\d+ visible=\([-0-9.e]+, [-0-9.e]+, [-0-9.e]+, [-0-9.e]+\) scale=[-0-9.e]+ )"
        R"(hole=(nil|Optional\(\([-0-9.e]+, [-0-9.e]+, [-0-9.e]+, [-0-9.e]+\)\)) )"
        R"(spot=(nil|Optional\(\([-0-9.e]+, [-0-9.e]+\)\)) folded=(nil|Optional\((true|false)\))$)"));
    for (const QString& variant : {QStringLiteral("wide"), QStringLiteral("zoom")}) {
        board.tour().end(false);
        // The log is appended to across passes, and the counts below start from nothing. Without
        // this the zoom pass would find the six lines of the wide pass.
        QFile::remove(logPath());
        script(model, "tourProbe:" + variant);
        clock.advance(1000);
        ASSERT_TRUE(board.tour().tour());
        EXPECT_EQ(board.tour().tour()->subject, QStringLiteral("リリースの流れ"));
        // Both passes seed a frame with this title on the same board, so the newest one is looked
        // for from the end.
        const auto last = std::find_if(board.board().nodes.rbegin(), board.board().nodes.rend(),
                                       [](const BoardNode& n) { return n.title() == u"リリースまでの流れ"; });
        // Must stop the test when nothing was found, because the next line dereferences the
        // iterator.
        ASSERT_NE(last, board.board().nodes.rend());
        const BoardNode* flow = &*last;
        EXPECT_EQ(board.board().children(flow->id).size(), 7);
        EXPECT_EQ(board.tour().tour()->stops[0].targets, QList<QUuid>{flow->id});
        // Counted from the start of the tour, the first trace line comes at 800 ms: none at 799,
        // one a millisecond later.
        clock.advance(799);
        EXPECT_TRUE(linesStarting(logLines(logPath()), "[wide]").isEmpty());
        clock.advance(1);
        EXPECT_EQ(linesStarting(logLines(logPath()), "[wide]").size(), 1);
        clock.advance(699);
        // A copy, not a reference. A reference would follow the camera, and both comparisons below
        // would then compare the viewport with itself.
        const CanvasViewport before = board.viewport();
        // This is 1500 ms after the start of the tour, when zoom changes the camera and wide
        // leaves it alone. A scale of 1.0 would become 1.8.
        clock.advance(1);
        if (variant == u"zoom") {
            EXPECT_DOUBLE_EQ(board.viewport().scale, before.scale * 1.8);
            EXPECT_GE(board.viewportMovedAt.secondsSince2001, clock.now().secondsSince2001);
        } else {
            EXPECT_EQ(board.viewport(), before);
        }
        // Long enough for the remaining five lines, and the exact count then shows that no seventh
        // was written in that time.
        clock.advance(5000);
        const QStringList lines = linesStarting(logLines(logPath()), "[wide]");
        ASSERT_EQ(lines.size(), 6) << variant.toStdString();
        for (const QString& line : lines)
            EXPECT_TRUE(form.match(line).hasMatch()) << line.toStdString();
    }
}

// The lines are counted from the start of the tour at 1000 ms. The fourth is due 4000 ms later, so
// three are there at 3999.
TEST_F(TourProbe, RecentWritesFourLinesAMomentApart)
{
    ProjectHandle& model = loadedWith({});
    BoardModel& board = boardOf(model);
    board.setCanvasSize(Size{1200, 800});
    script(model, "tourProbe:recent");
    clock.advance(1000);
    EXPECT_TRUE(board.tour().isActive());
    clock.advance(3999);
    EXPECT_EQ(linesStarting(logLines(logPath()), "[recent]").size(), 3);
    clock.advance(1);
    const QStringList lines = linesStarting(logLines(logPath()), "[recent]");
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("[recent] canvas=(1200.0, 800.0) visible=(")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(" vp=CanvasViewport(offset: (")) << lines[0].toStdString();
    // The hole is the target through the viewport.
    const std::optional<Rect> target = board.tour().targetRect(*board.tour().current());
    ASSERT_TRUE(target);
    const CanvasViewport& v = board.viewport();
    // A board point maps to the canvas as offset + scale × point, while lengths are only scaled.
    // With an offset of 100 and a scale of 2, a left edge at 50 lands at 200 and a width of 30
    // becomes 60.
    const Rect hole(v.offset.width + v.scale * target->minX(), v.offset.height + v.scale * target->minY(),
                    v.scale * target->width(), v.scale * target->height());
    // Writes a number the way the log does: the shortest digits that read back to the same value,
    // with .0 added when there is neither a point nor an exponent. So 200 becomes "200.0", while
    // 12.5 stays as it is. Without the suffix, whole numbers would not match.
    const auto number = [](double value) {
        QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
        return text.contains(u'.') || text.contains(u'e') ? text : text + ".0";
    };
    // Compares only the last line, because it was written at the clock's present moment and so
    // belongs to the viewport read just above.
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(" hole=Optional((%1, %2, %3, %4))")
                                      .arg(number(hole.minX()), number(hole.minY()), number(hole.width()),
                                           number(hole.height()))))
        << lines[3].toStdString();
    // Another five seconds add nothing, so the tracing ends by itself after the fourth line.
    clock.advance(5000);
    EXPECT_EQ(linesStarting(logLines(logPath()), "[recent]").size(), 4);
}

TEST_F(TourProbe, WelcomeShowsTheAgentsNoteSinceTheLastVisitOnly)
{
    ProjectHandle& model = loadedWith({});
    BoardModel& board = boardOf(model);
    script(model, "tourProbe:welcome");
    clock.advance(1000);
    EXPECT_TRUE(board.sinceLastVisitShown());
    const QList<Activity> updates = board.updatesSinceLastVisit();
    // The count is exact: a second entry in the list, whoever made it, would fail the test as much
    // as a missing one.
    ASSERT_EQ(updates.size(), 1);
    // Guards the asAgent() dereference on the next line, which needs an agent as the author.
    ASSERT_TRUE(updates[0].author.isAgent());
    EXPECT_EQ(updates[0].author.asAgent()->name, QStringLiteral("Claude Code"));
    ASSERT_TRUE(titled(board.board(), "担当を決める"));
    EXPECT_EQ(titled(board.board(), "担当を決める")->frame.origin, (Point{700, 820}));
}

// Four steps run one after another on the same project, so what one leaves behind is reset before
// the next. Otherwise a state could pass its check because of an earlier step.
TEST_F(TourProbe, LauncherWritingAndStreamingLeaveTheirStates)
{
    ProjectHandle& model = loadedWith({});
    BoardModel& board = boardOf(model);
    board.setCanvasSize(Size{1200, 800});

    script(model, "tourProbe:launcher");
    clock.advance(999);
    EXPECT_FALSE(model.layout().tourLauncherOpen());
    clock.advance(1);
    EXPECT_TRUE(model.layout().tourLauncherOpen());
    // Has to be checked before launcherVoice runs, since that step stores an engine and the value
    // would no longer be absent.
    EXPECT_EQ(preferences.stringValue("tour.voiceEngine"), std::nullopt);

    // Closing the launcher and turning the voice off make sure that the true values below come
    // from the launcherVoice step itself.
    model.layout().setTourLauncherOpen(false);
    board.tour().setVoiceOn(false);
    script(model, "tourProbe:launcherVoice");
    clock.advance(1000);
    EXPECT_TRUE(model.layout().tourLauncherOpen());
    EXPECT_TRUE(preferences.boolValue("tour.voice"));
    EXPECT_EQ(preferences.stringValue("tour.voiceEngine"), QStringLiteral("premium"));
    board.tour().setVoiceOn(false);

    script(model, "tourProbe:writing");
    clock.advance(1000);
    EXPECT_EQ(board.tour().phase(), TourPlayer::Phase::writing);

    // Ends the writing state left by the previous step, so that the playing phase below belongs to
    // the streaming step.
    board.tour().end(false);
    script(model, "tourProbe:streaming");
    clock.advance(1000);
    EXPECT_EQ(board.tour().phase(), TourPlayer::Phase::playing);
    EXPECT_TRUE(board.tour().stillWriting());
    // Streaming already plays while the rest is being written: there is one stop so far, and
    // stillWriting() is true at the same time.
    ASSERT_EQ(board.tour().count(), 1);
    EXPECT_EQ(board.tour().current()->title, QStringLiteral("計画は 3 つ、担当はまだ無い"));
}

} // namespace tour_probe_tests
