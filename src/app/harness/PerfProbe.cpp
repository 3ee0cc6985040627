// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/harness/PerfProbe.h"

#include "app/harness/DebugSnapshot.h"
#include "app/harness/HarnessTasks.h"

#include "domain/core/NumberText.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelMoves.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/NodeState.h"
#include "models/project/ProjectBoards.h"
#include "services/platform/Clock.h"
#include "ui/canvas/DebugCounters.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>
#include <memory>

namespace wexly::PerfProbe {

namespace {

// Measures how long typical board changes take, once per process. A run seeds notes, fits the
// view, waits for things to settle and then goes through the scenarios in order, repeating each
// one and logging a line with its median and worst time. `step` times one repetition and
// `nextScenario` picks what follows; both continue through HarnessTasks timers, so the event loop
// turns between samples. The timers' closures own the Run, which disappears when no further timer
// is set. This flag is set at the first start and blocks later ones.
bool started = false;

constexpr int settleMs = 1500;
constexpr int betweenMs = 16;

qint64 columns(qint64 count)
{
    // At least one column, even for a count of zero or less, because seedFrame divides by the
    // result. For 10 notes the root 3.16 rounds up to 4 columns.
    qint64 cols = std::max<qint64>(1, qint64(std::ceil(std::sqrt(double(std::max<qint64>(count, 0))))));
    // The square root of a large count may round below the true ceiling.
    while (cols * cols < count)
        ++cols;
    return cols;
}

QString lastComponent(const QString& path)
{
    // Cleaning the path removes a trailing slash, without which "/work/demo/" would give an empty
    // name instead of "demo".
    return QFileInfo(QDir::cleanPath(path)).fileName();
}

// The first visible top-level window titled after the --project folder, as the window's
// content to lay out and paint.
QWidget* projectWindow(const QStringList& arguments)
{
    const std::optional<QString> project = DebugSnapshot::argument(QStringLiteral("--project"), arguments);
    if (!project)
        return nullptr;
    const QString title = lastComponent(*project);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowTitle() == title)
            return window;
    }
    return nullptr;
}

// One change: how many of the target ids it needs, and the change made once per repetition.
struct Scenario {
    QString name;
    // One more than the highest index into `ids` that the body uses; nextScenario checks it, so
    // the bodies index without a check of their own.
    int needs = 0;
    std::function<void()> body;
};

// The state of one run, kept alive by the timers that continue it.
struct Run : std::enable_shared_from_this<Run> {
    QPointer<BoardModel> model; // the board shown when the probe began
    qint64 count = 0;
    std::function<QWidget*()> window;
    QList<QUuid> ids;
    QList<Scenario> scenarios;
    int scenario = 0;
    int repetition = 0;
    QList<double> samples;
    QPointer<QWidget> content;

    BoardModel* board() const { return model; }

    // Clears the offset the drag scenario leaves on a node, and does nothing when the board, the
    // id or its state is missing.
    void resetDrag(int index) const
    {
        if (BoardModel* shown = board(); shown && ids.size() > index) {
            if (NodeState* state = shown->state(ids[index]))
                state->setDragOffset(Size{0, 0});
        }
    }

    void makeScenarios()
    {
        // The closures are stored in this Run's own `scenarios`, so a strong pointer would keep
        // the Run alive forever. A shared_ptr must already own the Run when this is called, or the
        // weak pointer is empty and every body does nothing to the board.
        std::weak_ptr<Run> weak = weak_from_this();
        const auto shown = [weak]() -> BoardModel* {
            const std::shared_ptr<Run> self = weak.lock();
            return self ? self->board() : nullptr;
        };
        const QStringList& names = scenarioNames();
        // State that changes between repetitions lives behind a shared pointer, since the closures
        // are not mutable. The flag flips first, so the selection starts with ids[0] and then
        // alternates, making each repetition a real change.
        auto flag = std::make_shared<bool>(false);
        scenarios.append({names[0], 2, [this, shown, flag] {
                              *flag = !*flag;
                              if (BoardModel* b = shown())
                                  b->select(QList<QUuid>{*flag ? ids[0] : ids[1]});
                          }});
        auto texts = std::make_shared<int>(0);
        scenarios.append({names[1], 2, [this, shown, texts] {
                              // The growing number gives every repetition a text different from
                              // the last.
                              ++*texts;
                              if (BoardModel* b = shown())
                                  setText(*b, ids[1], QStringLiteral("変更 ") + QString::number(*texts));
                          }});
        auto drags = std::make_shared<int>(0);
        scenarios.append({names[2], 3, [this, shown, drags] {
                              ++*drags;
                              if (BoardModel* b = shown()) {
                                  if (NodeState* state = b->state(ids[2]))
                                      state->setDragOffset(Size{double(*drags % 40) * 3, 0});
                              }
                          }});
        auto sign = std::make_shared<double>(1);
        // Flipped before use, so the moves asked for are -20, +20, -20 and so on, and the node
        // does not wander off.
        scenarios.append({names[3], 4, [this, shown, sign] {
                              *sign = -*sign;
                              if (BoardModel* b = shown()) {
                                  IdSet moved;
                                  moved.insert(ids[3]);
                                  commitMove(*b, moved, Size{*sign * 20, 0});
                              }
                          }});
        scenarios.append({names[4], 0, [shown] {
                              if (BoardModel* b = shown()) {
                                  CanvasViewport v = b->viewport();
                                  v.offset.width += 8;
                                  b->setViewport(v);
                              }
                          }});
        auto factor = std::make_shared<double>(1.02);
        // Zooming out by 0.98 and in by 1.02 alternate, so the scale stays close to where it began
        // (0.98 × 1.02 = 0.9996) instead of running to a limit.
        scenarios.append({names[5], 0, [shown, factor] {
                              *factor = *factor > 1 ? 0.98 : 1.02;
                              if (BoardModel* b = shown()) {
                                  CanvasViewport v = b->viewport();
                                  v.zoomBy(*factor, Point{400, 300});
                                  b->setViewport(v);
                              }
                          }});
    }

    // Starts the scenario at `scenario`, or ends the run after the last.
    void nextScenario()
    {
        if (!model) // the window went away: nothing left to measure
            return;
        // The drag scenario at index 2 has just ended or been skipped; its leftover offset must
        // not be on screen while committed moves are measured.
        if (scenario == 3)
            resetDrag(2);
        if (scenario >= scenarios.size()) {
            DebugSnapshot::log(QStringLiteral("[perf] done count=") + QString::number(count) + QStringLiteral(" visible≈")
                               + QString::number(ids.size()) + u'\n');
            return;
        }
        const Scenario& current = scenarios[scenario];
        // Looked up again for each scenario. Without a window the scenario is passed over with no
        // log line, and the run still reaches its "done" line.
        content = window ? window() : nullptr;
        if (!content) {
            ++scenario;
            nextScenario();
            return;
        }
        if (ids.size() < current.needs) {
            // Too few nodes for this change; the others still run.
            DebugSnapshot::log(QStringLiteral("[perf] ") + current.name + QStringLiteral(": skipped, the board has ")
                               + QString::number(ids.size()) + QStringLiteral(" of the ")
                               + QString::number(current.needs) + QStringLiteral(" nodes it changes\n"));
            ++scenario;
            nextScenario();
            return;
        }
        // Zeroed per scenario, so the average logged at the end counts only this scenario's
        // bodies.
        DebugCounters::setNodeBodies(0);
        samples.clear();
        repetition = 0;
        step();
    }

    void step()
    {
        if (!model)
            return;
        QElapsedTimer timer;
        timer.start();
        scenarios[scenario].body();
        // The window may have closed since the scenario began; the sample then covers the model
        // change alone.
        if (content) {
            // Lay out and paint now, so the sample holds the whole cost of the change.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // repaint() paints before it returns, whereas update() would only queue the painting
            // and leave it outside the timed span.
            content->repaint();
        }
        samples.append(double(timer.nsecsElapsed()) / 1e6);
        if (++repetition < repetitions) {
            // The closure's strong pointer is what keeps the Run alive until the timer fires.
            std::shared_ptr<Run> self = shared_from_this();
            HarnessTasks::after(betweenMs, [self] { self->step(); });
            return;
        }
        DebugSnapshot::log(resultLine(scenarios[scenario].name, double(DebugCounters::nodeBodies()) / repetitions, samples));
        ++scenario;
        std::shared_ptr<Run> self = shared_from_this();
        HarnessTasks::after(betweenMs, [self] { self->nextScenario(); });
    }
};

} // namespace

// Lays notes out row by row, 180 by 96 each with a gap of 20 both ways. For index 5 of 10 there
// are 4 columns, so it lands in column 1, row 1, at (200, 116).
Rect seedFrame(qint64 index, qint64 count)
{
    const qint64 cols = columns(count);
    return {double(index % cols) * 200, double(index / cols) * 116, 180, 96};
}

QList<BoardCommand> seedCommands(qint64 count, const Author& author)
{
    QList<BoardCommand> commands;
    const qint64 n = std::clamp<qint64>(count, 0, maximumCount);
    commands.reserve(n);
    // Read once, so all seeded notes share the same creation and update time.
    const Date now = Clock::shared().now();
    for (qint64 i = 0; i < n; ++i) {
        BoardNode node;
        node.id = QUuid::createUuid();
        node.kind = NodeKind::note;
        node.frame = seedFrame(i, count);
        node.props.insert(QStringLiteral("text"), JSONValue(QStringLiteral("付箋 ") + QString::number(i)));
        node.author = author;
        node.createdAt = node.updatedAt = now;
        commands.append(BoardCommand::create(std::move(node)));
    }
    return commands;
}

// The order is part of the contract: makeScenarios picks names by index, and nextScenario relies
// on the committed move being at index 3.
const QStringList& scenarioNames()
{
    static const QStringList names{
        QStringLiteral("選択を切り替える"), QStringLiteral("1 枚の文字を変える"),
        QStringLiteral("1 枚をドラッグ中（1 ステップ）"), QStringLiteral("移動を確定する"),
        QStringLiteral("パン"), QStringLiteral("ズーム"),
    };
    return names;
}

// Takes the samples by value because it sorts them. The median is the element at size / 2, the
// upper of the two middle ones for an even number: 1, 2, 3, 9 gives 3. No samples gives zeros.
QString resultLine(const QString& name, double bodiesPerRepetition, QList<double> samplesMs)
{
    std::sort(samplesMs.begin(), samplesMs.end());
    const double median = samplesMs.isEmpty() ? 0 : samplesMs[samplesMs.size() / 2];
    const double worst = samplesMs.isEmpty() ? 0 : samplesMs.last();
    return QStringLiteral("[perf] %1: nodeBodies/回=%2, 中央値 %3ms, 最悪 %4ms\n")
        .arg(name, QString::number(bodiesPerRepetition, 'f', 1), QString::number(median, 'f', 2),
             QString::number(worst, 'f', 2));
}

void run(ProjectBoards& boards, qint64 count, const QStringList& arguments)
{
    // The arguments are copied into the closure because it is called from timers, long after this
    // function has returned.
    run(boards, count, arguments, [arguments] { return projectWindow(arguments); });
}

void run(ProjectBoards& boards, qint64 count, const QStringList& arguments, std::function<QWidget*()> window)
{
    if (started)
        return;
    // Set before the board is looked up, so a call that finds no board also uses up the one run.
    started = true;
    BoardModel* board = boards.boardModel();
    if (!board)
        return;
    // A refused seed is ignored: the changes then work on whatever the board holds.
    if (const QList<BoardCommand> seeds = seedCommands(count, board->humanAuthor()); !seeds.isEmpty())
        (void)board->apply(seeds, board->humanAuthor(), QStringLiteral("計測用"));
    // Must precede the --perf-zoom step, which starts from the fitted viewport and would otherwise
    // be overwritten.
    board->fitAll();
    if (const std::optional<QString> zoom = DebugSnapshot::argument(QStringLiteral("--perf-zoom"), arguments)) {
        if (const std::optional<double> z = doubleFromText(*zoom); z && std::isfinite(*z)) {
            CanvasViewport v = board->viewport();
            v.zoomTo(*z, Point{300, 200});
            board->setViewport(v);
        }
    }
    auto probe = std::make_shared<Run>();
    probe->model = board;
    probe->count = count;
    probe->window = std::move(window);
    probe->makeScenarios();
    HarnessTasks::after(settleMs, [probe] {
        // Read only after the settling time, and from the board itself, so nodes that were there
        // before the seeding are included. If the board is gone by now, nextScenario ends the run.
        if (BoardModel* shown = probe->board())
            probe->ids = shown->orderedIDs();
        probe->nextScenario();
    });
}

bool ran()
{
    // True from the first call to `run`, whether or not the measuring has finished.
    return started;
}

void resetRanForTesting()
{
    started = false;
}

} // namespace wexly::PerfProbe
