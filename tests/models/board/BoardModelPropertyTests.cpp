// SPDX-License-Identifier: GPL-3.0-or-later
// Random runs of edits and history steps on random boards: after every step the model's
// view states and drawing order are what a model built from scratch on its board has, the
// selection names only nodes with a state, and the board reads back from its file.
#include "models/board/BoardModelTestSupport.h"

#include "domain/board/BoardChecks.h"
#include "models/board/NodeState.h"

#include <gtest/gtest.h>

#include <random>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_property_tests {

using namespace wexly;

namespace {

using namespace model_test;

// Drives one model through random steps. The constructor builds a random starting board and step()
// applies one operation to it. Each random choice draws from m_random, so a failing seed can be
// run again. The caller checks the model between steps; nothing in here asserts.
class RandomRun {
public:
    explicit RandomRun(unsigned seed) : m_random(seed)
    {
        Board start = board();
        const int count = pick(0, 12);
        for (int i = 0; i < count; ++i) {
            const bool isFrame = chance(4);
            std::optional<unsigned> parent;
            // Only the notes get a parent here, and a frame enters m_frames after it is made, so a
            // parent already stands on the board ahead of its child. anyFrame() cannot be used yet
            // because it reads the model, which is still null.
            if (!isFrame && !m_frames.isEmpty() && chance(2))
                parent = m_frames.at(pick(0, int(m_frames.size()) - 1));
            BoardNode made = node(m_next, isFrame ? NodeKind::frame : NodeKind::note, parent, randomRect(isFrame));
            if (isFrame && chance(3))
                made.props.insert(QStringLiteral("layout"), QStringLiteral("grid"));
            if (isFrame)
                m_frames.append(m_next);
            start.nodes.append(made);
            ++m_next;
        }
        model = makeModel(start);
        // Keeps m_stored from ever being empty, which the restoring step relies on when it picks
        // an index up to size - 1.
        m_stored.append(start);
    }

    void step()
    {
        // Sixteen equally likely kinds: those with two labels, such as undo, come up 2 times in
        // 16, and the default takes 14 and 15, the database edits.
        const int kind = pick(0, 15);
        switch (kind) {
        case 0:
        case 1:
            person(randomEdits());
            break;
        case 2:
            // Unlike person(), this passes the list on even when it is empty. With two keys and a
            // clock that moves by 0 to 4000, the same key recurs both at the same time and well
            // apart.
            model->act(randomEdits(), QStringLiteral("色を変える"), chance(2) ? "color" : "radius");
            m_clock.advance(pick(0, 4000));
            break;
        case 3: {
            // One call in three names an expected version, which is either the current one or one
            // behind it. The result is dropped because a refused edit is a valid outcome too; the
            // model only has to stay consistent.
            const std::optional<qint64> expected =
                chance(3) ? std::optional(model->board().version - pick(0, 1)) : std::nullopt;
            (void)model->apply(randomEdits(), chance(2) ? agent : otherAgent, std::nullopt, expected, true);
            break;
        }
        case 4:
            // The body makes zero to three edits, and person() skips empty ones, so a group in
            // which nothing happens is covered as well.
            model->groupingUndo(chance(2) ? std::optional(QStringLiteral("まとめる")) : std::nullopt, [&] {
                for (int i = pick(0, 3); i > 0; --i)
                    person(randomEdits());
            });
            break;
        case 5:
        case 6:
            model->undo();
            break;
        case 7:
            model->redo();
            break;
        case 8:
            // Without activities the pick would run from 0 to -1, a range the distribution does
            // not allow.
            if (!model->activities().isEmpty())
                model->revert(model->activities().at(pick(0, int(model->activities().size()) - 1)).id);
            break;
        case 9:
            // The stored board may be much older than the current one, so this can bring back
            // nodes deleted since and drop newer ones.
            model->restoreContent(m_stored.at(pick(0, int(m_stored.size()) - 1)), QStringLiteral("バージョンを戻す"));
            break;
        case 10:
            if (!model->activities().isEmpty())
                model->mergeActivities(model->activities().at(pick(0, int(model->activities().size()) - 1)).id);
            break;
        case 11:
            model->withdrawLastActivity();
            break;
        case 12:
            model->select(randomIDs());
            break;
        case 13:
            m_stored.append(model->board());
            m_clock.advance(pick(0, 5000));
            break;
        default:
            person(databaseEdits());
            break;
        }
    }

    std::unique_ptr<BoardModel> model;

private:
    // Both ends are included and low must not exceed high, so callers rule out empty lists before
    // passing size - 1.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(int oneIn) { return pick(1, oneIn) == 1; }

    Rect randomRect(bool isFrame)
    {
        return Rect(pick(-400, 1600), pick(-400, 1200), isFrame ? pick(200, 800) : pick(40, 240),
                    isFrame ? pick(160, 600) : pick(30, 160));
    }

    // Ids of the board's nodes, now and then one that is not on it.
    QList<QUuid> randomIDs()
    {
        // The list may be empty or name one node twice, and on an empty board it holds only ids
        // that no node has. Selecting such ids is what gives the selection check in
        // expectConsistent() something to catch.
        QList<QUuid> ids;
        const QList<BoardNode>& nodes = model->board().nodes;
        for (int i = pick(0, 3); i > 0; --i) {
            if (nodes.isEmpty() || chance(8))
                ids.append(id(9000 + unsigned(pick(0, 5))));
            else
                ids.append(nodes.at(pick(0, int(nodes.size()) - 1)).id);
        }
        return ids;
    }

    std::optional<QUuid> anyNode()
    {
        const QList<BoardNode>& nodes = model->board().nodes;
        if (nodes.isEmpty())
            return std::nullopt;
        return nodes.at(pick(0, int(nodes.size()) - 1)).id;
    }

    std::optional<QUuid> anyFrame()
    {
        // Reads the current board instead of m_frames, which knows only the starting frames and
        // may name some that were deleted since.
        QList<QUuid> frames;
        for (const BoardNode& n : model->board().nodes) {
            if (n.kind == NodeKind::frame)
                frames.append(n.id);
        }
        if (frames.isEmpty())
            return std::nullopt;
        return frames.at(pick(0, int(frames.size()) - 1));
    }

    QList<BoardCommand> randomEdits()
    {
        QList<BoardCommand> commands;
        // All commands are chosen from the board as it is before any of them runs, so a later one
        // may name a node that an earlier one deletes. Choices without a target add nothing, so
        // the list can come back empty.
        for (int i = pick(1, 3); i > 0; --i) {
            const std::optional<QUuid> target = anyNode();
            switch (pick(0, 7)) {
            case 0: {
                const bool isFrame = chance(4);
                BoardNode made = node(m_next++, isFrame ? NodeKind::frame : NodeKind::note, {}, randomRect(isFrame));
                if (chance(2))
                    made.parent = anyFrame();
                if (isFrame && chance(2))
                    made.props.insert(QStringLiteral("layout"), chance(2) ? QStringLiteral("grid") : QStringLiteral("column"));
                commands.append(C::create(made));
                break;
            }
            case 1:
                if (target)
                    commands.append(C::update(*target, std::nullopt, randomRect(false)));
                break;
            case 2:
                if (target)
                    commands.append(C::update(*target, JSONObject{{"color", chance(2) ? "red" : "blue"}}));
                break;
            case 3:
                if (target)
                    commands.append(C::delete_({*target}));
                break;
            case 4: {
                const std::optional<QUuid> other = anyNode();
                // Two draws of the same node give no edge. An existing edge between the pair is
                // not looked for, so parallel edges can be proposed.
                if (target && other && *target != *other) {
                    BoardEdge line;
                    line.id = id(50000 + m_next++);
                    line.from = *target;
                    line.to = *other;
                    // Qualified because inside this class the plain name finds the person()
                    // method.
                    line.author = edit_test::person;
                    commands.append(C::connect(line));
                }
                break;
            }
            case 5:
                if (!model->board().edges.isEmpty())
                    commands.append(C::disconnect(
                        {model->board().edges.at(pick(0, int(model->board().edges.size()) - 1)).id}));
                break;
            case 6:
                // The outer optional is always filled, and an empty inner one means no parent.
                // anyFrame() may return the target itself or a frame inside it, so impossible
                // nestings are proposed as well.
                if (target)
                    commands.append(C::update(*target, std::nullopt, std::nullopt,
                                              chance(2) ? std::optional<std::optional<QUuid>>(anyFrame())
                                                        : std::optional<std::optional<QUuid>>(std::optional<QUuid>())));
                break;
            default:
                if (target)
                    commands.append(C::bringToFront(*target));
                break;
            }
        }
        return commands;
    }

    // A database with a node showing it, or the removal of such a node.
    QList<BoardCommand> databaseEdits()
    {
        // Each database node has an even chance of being the one removed, so with two of them a
        // removal happens 3 times in 4. Otherwise a new database is added.
        for (const BoardNode& n : model->board().nodes) {
            if (n.kind == NodeKind::database && chance(2))
                return {C::delete_({n.id})};
        }
        BoardDatabase db;
        db.id = id(70000 + m_next++);
        db.name = QStringLiteral("顧客");
        db.author = edit_test::person;
        BoardNode shown = node(m_next++, NodeKind::database, {}, {0, 0, 760, 420},
                               JSONObject{{"database_id", db.id.toString(QUuid::WithoutBraces).toUpper()}});
        return {C::createDatabase(db), C::create(shown)};
    }

    void person(const QList<BoardCommand>& commands)
    {
        if (!commands.isEmpty())
            (void)model->act(commands, QStringLiteral("編集"), chance(3));
    }

    std::mt19937 m_random;
    FakeClock m_clock;
    // Must stay below m_clock, from which it is constructed: members are built in declaration
    // order and destroyed in reverse.
    SharedClockScope m_scope{m_clock};
    // Only grows, even over undo and restore, so a new id never meets one from an older board. A
    // step uses at most 9 numbers, so 120 steps and 12 starting nodes stay below 1100, clear of
    // the absent ids from 9000 and the offsets for edges and databases.
    unsigned m_next = 1;
    QList<unsigned> m_frames;
    QList<Board> m_stored;
};

void expectConsistent(const BoardModel& model, const QString& where)
{
    const BoardModel fresh(model.board(), person, QStringLiteral("/tmp/project"), {});
    ASSERT_EQ(model.orderedIDs(), fresh.orderedIDs()) << qPrintable(where);
    // Equal sizes, together with finding each fresh key in the model below, prove that both hold
    // the same set of nodes.
    ASSERT_EQ(model.states().size(), fresh.states().size()) << qPrintable(where);
    for (auto it = fresh.states().cbegin(); it != fresh.states().cend(); ++it) {
        const NodeState* state = model.state(it.key());
        ASSERT_NE(state, nullptr) << qPrintable(where);
        ASSERT_EQ(state->node(), it.value()->node()) << qPrintable(where);
        ASSERT_EQ(state->paper(), it.value()->paper()) << qPrintable(where);
    }
    for (const QUuid& selected : model.selection())
        ASSERT_NE(model.state(selected), nullptr) << qPrintable(where);
    // The error is read only when the assertion fails, since the streamed part is not evaluated
    // otherwise.
    const auto readable = checkFileReadable(model.board());
    ASSERT_TRUE(readable) << qPrintable(where) << " " << qPrintable(readable.error().message());
}

TEST(BoardModelProperty, StatesOrderSelectionAndFileFollowEveryStep)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        RandomRun run(seed);
        for (int i = 0; i < 120; ++i) {
            run.step();
            expectConsistent(*run.model, QStringLiteral("seed %1 step %2").arg(seed).arg(i));
            // A fatal assertion leaves only expectConsistent(), so the test has to stop by itself;
            // going on would bury the first bad step under later ones.
            if (HasFatalFailure())
                return;
        }
    }
}

} // namespace

} // namespace board_model_property_tests
