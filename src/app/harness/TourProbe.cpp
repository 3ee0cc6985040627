// SPDX-License-Identifier: GPL-3.0-or-later
// The tour probe: a small booking-plan board in front of the tour player, then one state of
// the player a second later (writing, launcher, a playing tour, the since-last-visit card…),
// with the camera's and the card's positions traced for the recent-changes and wide tours.
#include "app/harness/VisualProbe.h"

#include "app/harness/DebugSnapshot.h"
#include "app/harness/HarnessTasks.h"

#include "domain/tours/Tour.h"
#include "domain/tours/TourPlan.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelTours.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/CanvasViewport.h"
#include "models/board/TourPlayer.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "services/platform/Clock.h"
#include "services/tools/BoardTools.h"

#include <QtCore/QLocale>
#include <QtCore/QPointer>

namespace wexly::VisualProbe {

namespace {

// The subject shared by the writing, streaming and explanation variants; the release flow tour
// brings its own.
const QString tourSubject = QStringLiteral("予約の計画はどうなっている？");

// What the step seeded and hands to its variant task.
struct TourSeed {
    // Never empty, since tourProbe puts "place" in for an empty name. A name that runVariant does
    // not list is not refused: it plays the explanation tour.
    QString variant;
    // Guarded pointers, because the seed waits a second in a timer task and the board or project
    // may be destroyed meanwhile. They then read as null, so each use checks them first.
    QPointer<BoardModel> board;
    QPointer<ProjectModel> project;
    // A copy taken when the node was built; the tours use just its id to point at the node on the
    // board.
    BoardNode planFrame;
    Author vey;
    QList<BoardNode> planNotes;
};

// Written as the person's own edit, while the nodes keep the author they were built with.
void applyAsPerson(BoardModel& board, const QList<BoardNode>& nodes)
{
    // One create command per node, in list order and applied in a single call. Callers put a frame
    // ahead of the notes that name it as their parent.
    QList<BoardCommand> commands;
    for (const BoardNode& node : nodes)
        commands.append(BoardCommand::create(node));
    (void)board.apply(commands, board.humanAuthor(), QStringLiteral("置く"), std::nullopt, false);
}

TourStop tourStop(TourStop::Kind kind, QList<QUuid> targets, const char* title, const char* body)
{
    // Point, column, files and points keep their defaults here; a caller that needs them fills
    // them in on the returned stop.
    TourStop stop;
    stop.id = QUuid::createUuid();
    stop.kind = kind;
    stop.targets = std::move(targets);
    stop.title = QString::fromUtf8(title);
    stop.body = QString::fromUtf8(body);
    return stop;
}

Tour explainTour(const BoardModel& board, const QString& subject, QList<TourStop> stops)
{
    // The version is read from the board at this moment, so nodes that a tour shows must be
    // applied before the tour is built, as releaseFlowTour does.
    Tour tour;
    tour.id = QUuid::createUuid();
    tour.kind = Tour::Kind::explain;
    tour.subject = subject;
    tour.stops = std::move(stops);
    tour.boardVersion = board.board().version;
    return tour;
}

// The first exact match in list order, or null. The pointer leads into the board's own node list,
// so use it at once and don't keep it across a change to the board.
const BoardNode* firstTitled(const Board& board, QStringView title)
{
    for (const BoardNode& node : board.nodes) {
        if (node.title() == title)
            return &node;
    }
    return nullptr;
}

Tour explanationTour(const BoardModel& board, const TourSeed& seed)
{
    // The order of the four stops matters: runVariant jumps by position, to 1 for the relation
    // stop and to 2 for the narration. A stop inserted ahead of those shifts both jumps.
    TourStop plan = tourStop(TourStop::Kind::place, {seed.planFrame.id}, "計画は「計画（来月まで）」にあります",
                             "三枚の付箋が、来月までに決めることです。担当と期日は書かれていません。");
    // The third note, about choosing the payment provider. With fewer notes, value() yields a
    // default node instead of reading past the end.
    plan.point = seed.planNotes.value(2).id;
    // Without the entity seed the stop keeps whichever of the two entities there is.
    const BoardNode* users = firstTitled(board.board(), u"users");
    const BoardNode* posts = firstTitled(board.board(), u"posts");
    QList<QUuid> entities;
    for (const BoardNode* node : {users, posts}) {
        if (node)
            entities.append(node->id);
    }
    TourStop relation = tourStop(TourStop::Kind::place, entities, "投稿は書いた人に結びついている",
                                 "posts の author_id が users の id を指しています。一人が多くの投稿を持てますが、"
                                 "投稿には必ず書いた人がいます。編集した人（editor_id）は空でもよい作りです。");
    // Without the posts entity the stop keeps its default point, while the column, files and
    // points below are set regardless.
    if (posts)
        relation.point = posts->id;
    relation.column = QStringLiteral("author_id");
    relation.files = {QStringLiteral("Sources/Domain/MapSession")};
    relation.points = {QStringLiteral("author_id は必須（空を許さない）"), QStringLiteral("editor_id は任意"),
                       QStringLiteral("users を消すと投稿の扱いは決まっていない")};
    return explainTour(
        board, tourSubject,
        {plan, relation,
         tourStop(TourStop::Kind::narration, {}, "進み具合を表す物は、ボードにありません",
                  "どの計画が終わったか、誰が持っているかは書かれていません。付箋に担当と状態を足すと追いやすくなります。"),
         tourStop(TourStop::Kind::summary, {}, "次に意識すること", "決済の業者を先に決めると、キャンセル規定が書けます。")});
}

// The release flow: one frame far wider than the canvas, and a frame with one decision.
Tour releaseFlowTour(BoardModel& board, const Author& vey)
{
    // Changes the board as well as building the tour: the frames and notes are added first, then
    // the stops refer to them by id.
    const BoardNode flow = probeNode(NodeKind::frame, Rect(120, 1120, 2600, 260), std::nullopt,
                                     textProps({{"title", "リリースまでの流れ"}}), vey);
    QList<BoardNode> nodes{flow};
    const char* const stages[] = {"要件", "設計", "実装", "確認", "公開の準備", "ベータ", "公開"};
    // The bound must match the number of stages. The last note, at i = 6, starts at x 160 + 2160 =
    // 2320 and ends at 2480, inside the frame's right edge at 2720.
    for (int i = 0; i < 7; ++i)
        nodes.append(probeNode(NodeKind::note, Rect(160 + 360 * i, 1180, 160, 100), flow.id,
                               textProps({{"text", stages[i]}}), vey));
    const BoardNode decision =
        probeNode(NodeKind::frame, Rect(120, 1460, 900, 240), std::nullopt, textProps({{"title", "決めること"}}), vey);
    nodes.append(decision);
    nodes.append(probeNode(NodeKind::note, Rect(160, 1520, 160, 100), decision.id, textProps({{"text", "ベータの人数"}}),
                           vey));
    applyAsPerson(board, nodes);
    return explainTour(board, QStringLiteral("リリースの流れ"),
                       {tourStop(TourStop::Kind::place, {flow.id}, "公開までは七つの段",
                                 "要件から公開まで、左から右へ七つの段があります。ベータの後に公開です。"),
                        tourStop(TourStop::Kind::place, {decision.id}, "決めることは一つ",
                                 "ベータの人数がまだ決まっていません。")});
}

// A number as a floating-point value prints: the shortest exact form, always with a fraction.
QString tourNumber(double value)
{
    // 3 prints as "3" and becomes "3.0", while 0.5 stays as it is. The letters looked for are
    // those of an exponent, "nan" and "inf", which must not get a ".0" added.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

QString tourRectText(const Rect& r)
{
    // Corner and then size, not two corners: the plan frame reads (120.0, 760.0, 520.0, 240.0).
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(tourNumber(r.minX()), tourNumber(r.minY()), tourNumber(r.width()), tourNumber(r.height()));
}

QString optionalRectText(const std::optional<Rect>& r)
{
    return r ? QStringLiteral("Optional(") + tourRectText(*r) + u')' : QStringLiteral("nil");
}

std::optional<Rect> currentTarget(const BoardModel& board)
{
    // Empty when the player has no current stop, so the trace lines print nil for target and hole.
    const std::optional<TourStop> stop = board.tour().current();
    return stop ? board.tour().targetRect(*stop) : std::nullopt;
}

// The target in the coordinates of the canvas the interaction draws.
std::optional<Rect> holeOf(const BoardModel& board, const std::optional<Rect>& target)
{
    if (!target)
        return std::nullopt;
    // An interaction may hold a board of its own with another viewport; without an interaction the
    // given board's viewport is used.
    const BoardModel& drawn = board.interaction() ? board.interaction()->board() : board;
    const CanvasViewport& viewport = drawn.viewport();
    const Point origin = viewport.toScreen(target->origin);
    // Only the corner goes through the whole transform; lengths are scaled but not shifted. At
    // scale 1.8 a frame of 520 by 240 becomes 936 by 432.
    return Rect(origin.x, origin.y, viewport.scale * target->width(), viewport.scale * target->height());
}

QString recentLine(const BoardModel& board)
{
    const Size canvas = board.canvasSize();
    const CanvasViewport& viewport = board.viewport();
    const std::optional<Rect> target = currentTarget(board);
    return QStringLiteral("[recent] canvas=(%1, %2) visible=%3 vp=CanvasViewport(offset: (%4, %5), scale: %6) "
                          "target=%7 hole=%8\n")
        .arg(tourNumber(canvas.width), tourNumber(canvas.height), tourRectText(board.visibleScreenRect()),
             tourNumber(viewport.offset.width), tourNumber(viewport.offset.height), tourNumber(viewport.scale),
             optionalRectText(target), optionalRectText(holeOf(board, target)));
}

QString wideLine(const BoardModel& board)
{
    const TourPlayer& player = board.tour();
    // Both values are optional and nil is printed apart from a real value, so folded has three
    // outcomes: nil, true and false.
    const std::optional<Point>& spot = player.cardSpot();
    const std::optional<bool>& folded = player.cardFolded();
    return QStringLiteral("[wide] i=%1 visible=%2 scale=%3 hole=%4 spot=%5 folded=%6\n")
        .arg(QString::number(player.index()), tourRectText(board.visibleScreenRect()),
             tourNumber(board.viewport().scale), optionalRectText(holeOf(board, currentTarget(board))),
             spot ? QStringLiteral("Optional((%1, %2))").arg(tourNumber(spot->x), tourNumber(spot->y))
                  : QStringLiteral("nil"),
             folded ? (*folded ? QStringLiteral("Optional(true)") : QStringLiteral("Optional(false)"))
                    : QStringLiteral("nil"));
}

void traceLines(const QPointer<BoardModel>& board, int count, int intervalMs, QString (*line)(const BoardModel&))
{
    // The guard is tested on every tick, so once the board is gone the remaining ticks write
    // nothing. Each line is made at its tick and shows the state of that moment.
    HarnessTasks::repeat(count, intervalMs, intervalMs, [board, line](int) {
        if (board)
            DebugSnapshot::log(line(*board));
    });
}

// Zooms by 1.8 about the visible area's centre, as the person's own camera move.
void zoomAboutCentre(BoardModel& board)
{
    // The board point under the centre is found with the old viewport, then the offset is chosen
    // so that it lands there again. From scale 1 and no offset, with the centre at (500, 400), the
    // new offset is (-400, -320): 1.8 × 500 - 400 = 500.
    const CanvasViewport viewport = board.viewport();
    const Rect visible = board.visibleScreenRect();
    const Point centre{visible.midX(), visible.midY()};
    const Point under = viewport.toBoard(centre);
    const double scale = viewport.scale * 1.8;
    board.setViewport(
        CanvasViewport(Size{centre.x - scale * under.x, centre.y - scale * under.y}, scale));
    // Stamped from the shared clock, unlike the visit times of the welcome variant, which come
    // from the wall clock.
    board.viewportMovedAt = Clock::shared().now();
}

void agentNote(BoardModel& board)
{
    // Goes through the board tools with an agent as author, where applyAsPerson would record the
    // edit as the person's. At x 700 the note lies clear of the plan frame, which ends at 640.
    const JSONObject item{{QStringLiteral("kind"), JSONValue(QStringLiteral("note"))},
                          {QStringLiteral("x"), JSONValue(700.0)},
                          {QStringLiteral("y"), JSONValue(820.0)},
                          {QStringLiteral("props"), JSONObject{{QStringLiteral("text"), JSONValue(QStringLiteral("担当を決める"))}}}};
    (void)BoardTools::execute(QStringLiteral("create_nodes"), JSONObject{{QStringLiteral("items"), JSONArray{item}}},
                              board, Author::agent(QUuid::createUuid(), QStringLiteral("Claude Code")));
}

void runVariant(const TourSeed& seed)
{
    if (!seed.board)
        return;
    BoardModel& board = *seed.board;
    TourPlayer& player = board.tour();
    const QString& variant = seed.variant;
    if (variant == u"writing") {
        player.beginWriting(tourSubject, TourPlan::Scope::board());
    } else if (variant == u"launcher") {
        if (seed.project)
            seed.project->layout().setTourLauncherOpen(true);
    } else if (variant == u"recent") {
        // Started before the tracing, so the four lines follow the camera while this tour is up.
        startRecentChangesTour(board);
        traceLines(seed.board, 4, 1000, recentLine);
    } else if (variant == u"launcherVoice") {
        // The voice settings belong to the board's player and are made even if the project is
        // gone; only opening the launcher needs the project.
        player.setVoiceOn(true);
        player.setVoiceEngine(TourVoice::Engine::premium);
        if (seed.project)
            seed.project->layout().setTourLauncherOpen(true);
    } else if (variant == u"welcome") {
        // Against the wall clock, which dates the board's activities.
        board.setLastVisit(Date{Date::now().secondsSince2001 - 3600});
        // The order counts: the last visit is set an hour back, the note is written now, and the
        // opening time is taken afterwards, so the note falls between the two.
        agentNote(board);
        board.setOpenedAt(Date::now());
        board.setSinceLastVisitShown(true);
    } else if (variant == u"streaming") {
        // The one variant that passes true as the second argument of play, with a tour of a single
        // stop.
        player.play(explainTour(board, tourSubject,
                                {tourStop(TourStop::Kind::place, {seed.planFrame.id}, "計画は 3 つ、担当はまだ無い",
                                          "三枚の付箋が、来月までに決めることです。")}),
                    true, std::nullopt);
    } else if (variant == u"wide" || variant == u"zoom") {
        player.play(releaseFlowTour(board, seed.vey), false, std::nullopt);
        traceLines(seed.board, 6, 800, wideLine);
        if (variant == u"zoom") {
            // The lines are 800 ms apart, so a zoom at 1500 ms leaves some to show the view after
            // it. The task holds its own guarded copy, since the seed may be gone by then.
            HarnessTasks::after(1500, [guard = seed.board] {
                if (guard)
                    zoomAboutCentre(*guard);
            });
        }
    } else {
        // Reached by "place", "narration" and unlisted names alike.
        player.play(explanationTour(board, seed), false, std::nullopt);
        // The stop is chosen now and kept in the task; the jump comes 300 ms after play, and is
        // skipped if the board is gone.
        HarnessTasks::after(300, [guard = seed.board, stop = variant == u"narration" ? 2 : 1] {
            if (guard)
                guard->tour().go(stop);
        });
    }
}

} // namespace

void tourProbe(ProjectModel& model, const QString& variant)
{
    BoardModel* board = model.boards().boardModel();
    if (!board)
        return;
    // Seeded first, because the explanation tour later looks on this board for entities titled
    // users and posts.
    erProbe(*board, QStringLiteral("sql"));
    const Author vey = Author::human(QStringLiteral("Vey"));
    const BoardNode frame = probeNode(NodeKind::frame, Rect(120, 760, 520, 240), std::nullopt,
                                      textProps({{"title", "計画（来月まで）"}}), vey);
    QList<BoardNode> notes;
    const char* const texts[] = {"通知の文面を決める", "キャンセル規定", "決済の業者を選ぶ"};
    // Spaced to stay within the frame: the third note starts at x 150 + 320 = 470 and ends at 610,
    // short of the frame's edge at 640.
    for (int i = 0; i < 3; ++i)
        notes.append(probeNode(NodeKind::note, Rect(150 + 160 * i, 810, 140, 90), frame.id,
                               textProps({{"text", texts[i]}}), vey));
    applyAsPerson(*board, QList<BoardNode>{frame} + notes);
    // Filled by position, so the values must follow the order of the fields in TourSeed.
    TourSeed seed{variant.isEmpty() ? QStringLiteral("place") : variant, board, &model, frame, vey, notes};
    // The task owns the seed, as everything local here is gone when it runs a second later.
    HarnessTasks::after(1000, [seed = std::move(seed)] { runVariant(seed); });
}

} // namespace wexly::VisualProbe
