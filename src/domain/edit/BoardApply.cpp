// SPDX-License-Identifier: GPL-3.0-or-later
// The one edit path: a batch runs in place, its frames are laid out, and the activity that
// undoes it is collected; a refusal anywhere takes the whole batch back.
#include "domain/board/Activity.h"
#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "domain/board/BoardCommentPoints.h"
#include "domain/board/BoardError.h"
#include "domain/board/BoardFile.h"
#include "domain/core/Expected.h"
#include "domain/core/IdHash.h"
#include "domain/edit/EditLayoutPasses.h"
#include "domain/edit/EditSession.h"

#include <QtCore/QSet>

#include <algorithm>
#include <limits>

namespace wexly {

namespace {

const QString databaseReferenceMissing = QStringLiteral("DBの参照先が見つかりません");

// Refusals the closed set of board errors has no case for; they travel as messages.
const QString versionExhausted = QStringLiteral("ボードの版をこれ以上上げられません");
const QString nonFiniteFrame = QStringLiteral("位置または大きさが有限の数ではありません");
const QString propsTooDeep = QStringLiteral("プロパティの入れ子が深すぎて保存できません");

} // namespace

using edit::EditSession;
using edit::Refusal;

namespace {

// The edit path itself; without `record` the board changes alike and the activity stays
// empty (repairs drop it, so its copies of every touched node are not made), and the nodes
// it touched that remain join `touched` with their places, when given. `local`, when given,
// stands in for the whole board's lookups while none are kept.
Expected<Activity, BoardError> applyBatch(Board& board, const QList<BoardCommand>& commands, const Author& author,
                                          const std::optional<QString>& summary,
                                          std::optional<qint64> expectedVersion, bool record,
                                          std::optional<Date> givenStamp = std::nullopt,
                                          std::optional<edit::LocalLookups>* local = nullptr,
                                          IdTable<qsizetype>* touched = nullptr)
{
    NodeList& nodes = board.nodes;
    QList<BoardEdge>& edges = board.edges;
    qint64& version = board.version;
    if (expectedVersion && *expectedVersion != version)
        return unexpected(BoardError::staleVersion(*expectedVersion, version));
    if (version == std::numeric_limits<qint64>::max())
        return unexpected(BoardError::database(versionExhausted));

    EditSession session(board);
    if (local && *local) {
        session.lookup.useLocal(std::move(**local));
        local->reset();
    }
    const auto refuse = [&](BoardError error) -> Expected<Activity, BoardError> {
        session.rollback();
        return unexpected(std::move(error));
    };

    for (const BoardCommand& command : commands) {
        if (Refusal refusal = session.run(command, author))
            return refuse(std::move(*refusal));
    }

    // Props nested past what the board file reads back would make the saved board unreadable.
    for (const BoardCommand& command : commands) {
        std::optional<QUuid> changed;
        if (const auto* create = std::get_if<BoardCommand::Create>(&command.value))
            changed = create->node.id;
        else if (const auto* update = std::get_if<BoardCommand::Update>(&command.value); update && update->props)
            changed = update->id;
        if (!changed)
            continue;
        const std::optional<qsizetype> at = session.findNode(*changed);
        if (at && !propsFitBoardFile(nodes.at(*at).props))
            return refuse(BoardError::database(propsTooDeep));
    }

    // Every database node must show a database that exists, in settings that fit it.
    const auto checkView = [&](const BoardNode& node) -> Refusal {
        const std::optional<QUuid> databaseID = node.databaseID();
        const BoardDatabase* shown = databaseID ? board.database(*databaseID) : nullptr;
        if (!shown)
            return BoardError::database(databaseReferenceMissing);
        if (const auto valid = shown->validateView(node.props); !valid)
            return BoardError::database(valid.error());
        if (session.touchedDatabases.contains(shown->id))
            session.touchedNodes.insert(node.id);
        return std::nullopt;
    };
    if (const std::optional<QList<QUuid>> shown = session.lookup.databaseNodes()) {
        for (const QUuid& id : *shown) {
            if (const std::optional<qsizetype> at = session.findNode(id)) {
                if (Refusal refusal = checkView(nodes.at(*at)))
                    return refuse(std::move(*refusal));
            }
        }
    } else {
        for (const BoardNode& node : std::as_const(nodes)) {
            if (node.kind != NodeKind::database)
                continue;
            if (Refusal refusal = checkView(node))
                return refuse(std::move(*refusal));
        }
    }

    // A person's edit of an agent's node marks the person as its editor.
    if (!author.isAgent()) {
        for (const BoardCommand& command : commands) {
            const auto* update = std::get_if<BoardCommand::Update>(&command.value);
            if (!update || !update->props)
                continue;
            const std::optional<qsizetype> at = session.findNode(update->id);
            if (at && nodes.at(*at).author.isAgent())
                session.nodes.edit(*at).editedBy = author;
        }
    }

    IdTable<qsizetype> positions;
    const auto locateTouched = [&] {
        positions.clear();
        positions.reserve(session.touchedNodes.size());
        for (const QUuid& id : std::as_const(session.touchedNodes)) {
            if (const std::optional<qsizetype> at = session.findNode(id))
                positions.insert(id, *at);
        }
    };
    locateTouched();
    if (edit::needsLayout(board, session, positions)) {
        edit::layOutFrames(board, session, session.lookup.index());
        // Layouts move nodes but neither add, remove nor reorder them: only the nodes they
        // touched are located.
        for (const QUuid& id : std::as_const(session.touchedNodes)) {
            if (!positions.contains(id)) {
                if (const std::optional<qsizetype> at = session.findNode(id))
                    positions.insert(id, *at);
            }
        }
    }
    for (const qsizetype at : std::as_const(positions)) {
        if (!nodes.at(at).frame.isFinite())
            return refuse(BoardError::database(nonFiniteFrame));
    }

    IdMap<std::optional<BoardNode>> nodesBefore;
    if (record) {
        nodesBefore.reserve(session.touchedNodes.size());
        for (const QUuid& id : std::as_const(session.touchedNodes)) {
            const auto at = positions.constFind(id);
            nodesBefore.insert(id, session.nodes.before(id, at == positions.cend() ? nullptr : &nodes.at(*at)));
        }
    }

    ++version;
    if (!board.comments.isEmpty()) {
        if (const Board::Index* index = session.lookup.currentUniqueIndex(); index && session.lookup.pinsSettled())
            wexly::settleCommentPoints(board, index->position, session.touchedNodes);
        else if (index)
            wexly::settleCommentPoints(board, index->position);
        else
            wexly::settleCommentPoints(board);
    }

    const Date stamp = givenStamp ? *givenStamp : Date::now();
    for (const qsizetype at : std::as_const(positions))
        nodes[at].updatedAt = stamp;

    if (!record) {
        session.lookup.keep();
        if (touched) {
            for (auto it = positions.cbegin(); it != positions.cend(); ++it)
                touched->insert(it.key(), *it);
        }
        return Activity();
    }

    Activity activity;
    activity.author = author;
    if (summary) {
        activity.summary = *summary;
    } else {
        QStringList parts;
        parts.reserve(commands.size());
        for (const BoardCommand& command : commands)
            parts.append(command.summary());
        activity.summary = parts.join(u'、');
    }
    activity.date = Date::now();
    activity.version = version;
    activity.nodesBefore = std::move(nodesBefore);
    for (const QUuid& id : std::as_const(session.touchedNodes)) {
        const auto at = positions.constFind(id);
        const BoardNode* now = at == positions.cend() ? nullptr : &nodes.at(*at);
        activity.nodesAfter.insert(id, now ? std::optional<BoardNode>(*now) : std::nullopt);
    }
    for (const QUuid& id : std::as_const(session.touchedEdges)) {
        const std::optional<qsizetype> at = session.findEdge(id);
        const BoardEdge* now = at ? &edges.at(*at) : nullptr;
        activity.edgesBefore.insert(id, session.edges.before(id, now));
        activity.edgesAfter.insert(id, now ? std::optional<BoardEdge>(*now) : std::nullopt);
    }
    for (const QUuid& id : std::as_const(session.touchedDatabases)) {
        const BoardDatabase* now = board.database(id);
        activity.databasesBefore.insert(id, session.databases.before(id, now));
        activity.databasesAfter.insert(id, now ? std::optional<BoardDatabase>(*now) : std::nullopt);
    }
    session.lookup.keep();
    return activity;
}

} // namespace

Expected<Activity, BoardError> Board::apply(const QList<BoardCommand>& commands, const Author& author,
                                            const std::optional<QString>& summary,
                                            std::optional<qint64> expectedVersion)
{
    return applyBatch(*this, commands, author, summary, expectedVersion, true);
}

namespace {

// Batches of up to this many commands look for the part they reach, and a part of up to
// this many nodes, or a sixteenth of the board, is indexed on its own: past that, the passes
// that find it and its tables cost about what an index of the whole board does.
constexpr qsizetype localCommands = 256;
constexpr qsizetype localLimit = 1024;

// An update that keeps the parent of a node in no frame, itself no frame, reaches no layout
// and no other node. Such updates are written in place, without a journal copy of each node,
// and the rest of the batch goes through the edit session, which checks the board, raises
// the version and stamps with the same moment. Whether the batch applied; none when it does
// not split so (repeated ids, nothing to write in place, or a write the session would refuse).
// Without kept lookups, `local` (when there are) finds the nodes, and the rest of the batch
// takes it on.
std::optional<bool> applySplit(Board& board, const QList<BoardCommand>& commands, const Author& author,
                               std::optional<edit::LocalLookups>& local, IdTable<qsizetype>* touched)
{
    if (!edit::onlyUpdatesInPlace(commands))
        return std::nullopt;
    const Board::Index* index = edit::keptNodeIndex(board);
    if (!index && local) {
        index = &local->index;
    } else if (!index) {
        Board::Index built = board.makeIndex();
        if (built.position.size() != board.nodes.size())
            return std::nullopt;
        // Handed on either way: the session below, or the whole batch, looks nodes up through it.
        edit::keepNodeIndex(board, std::move(built));
        index = &board.editMemo.cache->index;
    }
    QList<std::pair<qsizetype, const BoardCommand::Update*>> inPlace;
    QList<BoardCommand> rest;
    for (const BoardCommand& command : commands) {
        const auto& update = std::get<BoardCommand::Update>(command.value);
        const auto at = index->position.constFind(update.id);
        const BoardNode* node = at == index->position.cend() ? nullptr : &board.nodes.at(*at);
        if (node && node->kind != NodeKind::frame && !node->parent)
            inPlace.append({*at, &update});
        else
            rest.append(command);
    }
    if (inPlace.isEmpty())
        return std::nullopt;

    struct Saved {
        qsizetype at;
        Rect frame;
        JSONObject props;
        std::optional<Author> editedBy;
        Date updatedAt;
    };
    QList<Saved> saved;
    saved.reserve(inPlace.size());
    const auto restore = [&] {
        for (qsizetype i = saved.size() - 1; i >= 0; --i) {
            BoardNode& node = board.nodes[saved[i].at];
            node.frame = saved[i].frame;
            node.props = std::move(saved[i].props);
            node.editedBy = std::move(saved[i].editedBy);
            node.updatedAt = saved[i].updatedAt;
        }
    };
    const Date stamp = Date::now();
    const auto fitsFile = [&](const BoardNode& node, const BoardCommand::Update& update) {
        return node.frame.isFinite() && (!update.props || propsFitBoardFile(node.props));
    };
    bool fits = true;
    {
        const edit::KeptNodesLetGo letGo(board); // frames and props are no part of the index
        // Each node is checked right after its write, while its props are at hand. A node
        // written twice may still change after its first check, so then every check is made
        // again on the nodes as they finally stand.
        QSet<qsizetype> places;
        places.reserve(inPlace.size());
        bool repeated = false;
        for (const auto& [at, update] : std::as_const(inPlace)) {
            BoardNode& node = board.nodes[at];
            saved.append({at, node.frame, node.props, node.editedBy, node.updatedAt});
            edit::updateContent(node, *update);
            // As the edit path: a person's change of an agent's props marks the person.
            if (update->props && !author.isAgent() && node.author.isAgent())
                node.editedBy = author;
            node.updatedAt = stamp;
            repeated = repeated || places.contains(at);
            places.insert(at);
            fits = fits && fitsFile(node, *update);
        }
        if (repeated) {
            fits = true;
            for (const auto& [at, update] : std::as_const(inPlace))
                fits = fits && fitsFile(board.nodes.at(at), *update);
        }
        if (!fits)
            restore(); // the whole batch refuses it alike
    }
    if (!fits)
        return std::nullopt;
    // The rest of the batch does not know these nodes moved: it settles every pin.
    if (board.editMemo.cache)
        board.editMemo.cache->pinsSettled = false;
    if (!applyBatch(board, rest, author, std::nullopt, std::nullopt, false, stamp, &local, touched)) {
        restore();
        return false;
    }
    if (touched) {
        for (const auto& [at, update] : std::as_const(inPlace))
            touched->insert(update->id, at);
    }
    return true;
}

} // namespace

bool edit::onlyUpdatesInPlace(const QList<BoardCommand>& commands)
{
    return std::all_of(commands.cbegin(), commands.cend(), [](const BoardCommand& command) {
        const auto* update = std::get_if<BoardCommand::Update>(&command.value);
        return update && !update->parent;
    });
}

bool edit::applyUnrecorded(Board& board, const QList<BoardCommand>& commands, const Author& author,
                           IdTable<qsizetype>* touched)
{
    // A few updates on a board with no lookups kept (a fit of the texts in view) find their
    // nodes through lookups of the part they reach; more, and the whole board is indexed and
    // kept, which serves the batches after as well.
    std::optional<edit::LocalLookups> local;
    if (commands.size() <= localCommands && !edit::keptNodeIndex(board) && edit::onlyUpdatesInPlace(commands)) {
        QList<QUuid> ids;
        ids.reserve(commands.size());
        for (const BoardCommand& command : commands)
            ids.append(std::get<BoardCommand::Update>(command.value).id);
        local = edit::localLookups(board, ids, std::max(localLimit, board.nodes.size() / 16));
    }
    if (const std::optional<bool> applied = applySplit(board, commands, author, local, touched))
        return *applied;
    return applyBatch(board, commands, author, std::nullopt, std::nullopt, false, std::nullopt, &local, touched)
        .hasValue();
}

} // namespace wexly
