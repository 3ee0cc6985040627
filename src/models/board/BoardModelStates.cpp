// SPDX-License-Identifier: GPL-3.0-or-later
// The view state of every node and the indexes the canvas layers read on each redraw.
#include "models/board/BoardModel.h"

#include "models/board/BoardModelCaches.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"

#include "domain/asks/Asks.h"
#include "domain/board/BoardLookup.h"
#include "domain/board/RenderOrder.h"
#include "domain/layout/BoardRelayout.h"
#include "domain/slides/BoardSlides.h"

#include <algorithm>

namespace wexly {

namespace {

// The state of the node at `position`, sharing the board's chunk that holds it.
std::shared_ptr<NodeState> madeState(const NodeList& nodes, qsizetype position, NodeStateSignals& hub)
{
    auto state = std::make_shared<NodeState>(nodes.chunk(position >> NodeList::chunkShift),
                                             position & NodeList::chunkMask);
    state->relayTo(&hub);
    return state;
}

// Whether two copies of a node are one node unchanged: the props shared, the rest equal. A
// chunk copied for an edit holds its other nodes so; comparing the props trees would cost
// more than the pass saves.
bool sameAuthor(const Author& a, const Author& b)
{
    const QString& x = a.displayName();
    const QString& y = b.displayName();
    // Copies share the name's characters.
    if (a.isAgent() == b.isAgent() && x.constData() == y.constData() && x.size() == y.size())
        return !a.isAgent() || a.asAgent()->sessionID == b.asAgent()->sessionID;
    return a == b;
}

bool sameNode(const BoardNode& a, const BoardNode& b)
{
    return a.props.members().isSharedWith(b.props.members()) && a.id == b.id && a.kind == b.kind
        && a.frame == b.frame && a.parent == b.parent && a.pinned == b.pinned && a.createdAt == b.createdAt
        && a.updatedAt == b.updatedAt && sameAuthor(a.author, b.author) && a.editedBy.has_value() == b.editedBy.has_value()
        && (!a.editedBy || sameAuthor(*a.editedBy, *b.editedBy));
}

void showAt(NodeState& state, const NodeList& nodes, qsizetype position)
{
    state.setNode(nodes.chunk(position >> NodeList::chunkShift), position & NodeList::chunkMask);
}

// A node is drawn in the static layer when its frame grown by this much meets the area.
constexpr double layerMargin = 24;

Rect layerGrown(const NodeState& state) { return state.displayFrame().insetBy(-layerMargin, -layerMargin); }
// Up to this many ids are looked up one by one; more build an index first.
constexpr qsizetype directLookups = 8;

// What of a node decides the deck style of the nodes on a slide.
struct PaperTraits {
    bool slide = false;
    bool deck = false;
    DeckStyle style;
    friend bool operator==(const PaperTraits&, const PaperTraits&) = default;
};

PaperTraits paperTraits(const BoardNode& node)
{
    PaperTraits traits{isSlide(node), isDeck(node), {}};
    if (traits.deck)
        traits.style = {deckTheme(node), deckAccent(node)};
    return traits;
}

} // namespace

NodeStateSignals& stateSignals(BoardModel& model)
{
    return model.caches().stateSignals;
}

void BoardModel::rebuildStates()
{
    NodeState::releaseRetiredChunks();
    StateMap states;
    const NodeList& nodes = m_board.nodes;
    states.reserve(nodes.size());
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const QUuid& id = nodes.at(i).id;
        if (const std::shared_ptr<NodeState> kept = m_states.value(id)) {
            showAt(*kept, nodes, i);
            states.insert(id, kept);
        } else {
            states.insert(id, madeState(nodes, i, m_caches->stateSignals));
        }
    }
    m_states = std::move(states);
    QList<const void*>& seen = m_caches->stateChunks;
    seen.resize(nodes.chunkCount());
    for (qsizetype c = 0; c < seen.size(); ++c)
        seen[c] = nodes.chunk(c).constData();
    m_caches->statesAt.clear();
    ++m_caches->stateSignals.liveGeneration;
    emit statesChanged();
    updateOrder();
    syncPaper();
}

void BoardModel::syncStates(const IdSet& touched)
{
    NodeState::releaseRetiredChunks();
    const NodeList& nodes = m_board.nodes;
    const qsizetype known = m_orderPositions.size();

    // Nodes appended after a list whose other touched nodes all kept their places (a paste,
    // a placement): the kept positions still hold for the old part, the new ids are found in
    // the tail and the drawing order is extended rather than computed again.
    IdMap<qsizetype> appendedAt;
    bool appendOnly = m_orderPositionsUnique && known < nodes.size() && nodes.size() - known <= touched.size();
    for (auto key = touched.cbegin(); appendOnly && key != touched.cend(); ++key) {
        const qsizetype p = m_orderPositions.value(*key, -1);
        if (p >= 0 && (p >= nodes.size() || nodes.at(p).id != QUuid(*key)))
            appendOnly = false;
    }
    for (qsizetype i = known; appendOnly && i < nodes.size(); ++i) {
        const QUuid& id = nodes.at(i).id;
        if (!touched.contains(id) || m_orderPositions.contains(id) || appendedAt.contains(id))
            appendOnly = false;
        else
            appendedAt.insert(id, i);
    }
    if (!appendOnly)
        appendedAt.clear();

    // Ids are found through the positions of the last full ordering while the list still
    // matches them; an id not where they say is looked up directly when few are touched, else
    // through the first index of each id, built once.
    IdMap<qsizetype> firstIndex;
    bool indexed = false;
    const bool positionsHold = m_orderPositionsUnique && known == nodes.size();
    // The position of the id's node, or -1.
    const auto positionOf = [&](const QUuid& id) -> qsizetype {
        if (appendOnly) {
            // Every touched id is in its kept place, in the tail, or gone.
            if (const qsizetype p = m_orderPositions.value(id, -1); p >= 0)
                return p;
            return appendedAt.value(id, -1);
        }
        if (positionsHold && !indexed) {
            const qsizetype p = m_orderPositions.value(id, -1);
            if (p >= 0 && nodes.at(p).id == id)
                return p;
        }
        if (touched.size() <= directLookups)
            return m_board.index(id).value_or(-1);
        if (!indexed) {
            indexed = true;
            // While the positions hold, only the touched ids they miss (new or removed nodes)
            // need finding: one pass over the list looking into that small set, not a table of
            // every id.
            IdSet missing;
            if (positionsHold) {
                for (const IdKey& key : touched) {
                    const qsizetype p = m_orderPositions.value(key, -1);
                    if (p < 0 || nodes.at(p).id != QUuid(key))
                        missing.insert(key);
                }
            }
            if (positionsHold && missing.size() * 4 < nodes.size()) {
                for (qsizetype i = 0; i < nodes.size() && !missing.isEmpty(); ++i) {
                    if (missing.remove(nodes.at(i).id))
                        firstIndex.insert(nodes.at(i).id, i);
                }
                // Every other touched id is where the positions say.
                for (const IdKey& key : touched) {
                    const qsizetype p = m_orderPositions.value(key, -1);
                    if (p >= 0 && nodes.at(p).id == QUuid(key))
                        firstIndex.insert(key, p);
                }
            } else {
                firstIndex.reserve(nodes.size());
                for (qsizetype i = 0; i < nodes.size(); ++i) {
                    if (!firstIndex.contains(nodes.at(i).id))
                        firstIndex.insert(nodes.at(i).id, i);
                }
            }
        }
        return firstIndex.value(id, -1);
    };

    // The drawing order and the deck styles follow from kinds, parents, list positions and
    // slide and deck props; a change that keeps all of those for every touched node keeps them.
    // Repeated ids void the shortcut: a later copy may differ from the one a state shows.
    bool orderHolds = positionsHold || appendOnly;
    bool paperHolds = positionsHold || appendOnly;
    bool mapChanged = false;
    // The static layer's frames as read: still what every state shows while no state told of a
    // shown change since and the drawing order is the one they were read in.
    std::optional<BoardModelCaches::LayerFrames>& layerFrames = m_caches->layerFrames;
    const bool framesHeld = layerFrames && layerFrames->shown == m_caches->stateSignals.shownGeneration
        && layerFrames->count == m_orderedIDs.size() && layerFrames->order == m_orderedIDs;
    for (const IdKey& key : touched) {
        const QUuid& id = key;
        const qsizetype position = positionOf(id);
        const BoardNode* node = position < 0 ? nullptr : &nodes.at(position);
        const auto found = m_states.constFind(id);
        if (!node) {
            if (found != m_states.cend()) {
                m_caches->statesAt.clear();
                m_states.remove(id);
                paperHolds = false;
            }
            mapChanged = true;
            if (m_orderPositions.contains(id))
                orderHolds = false;
            continue;
        }
        if (found == m_states.cend()) {
            m_states.insert(id, madeState(nodes, position, m_caches->stateSignals));
            mapChanged = true;
            if (!appendedAt.contains(id)) {
                orderHolds = paperHolds = false;
                continue;
            }
            // An appended node moves no other node in the order unless a frame's chain named
            // its id before it existed; deck styles change only when it is a slide, a deck
            // (slides may name it already) or a child of what shows a style.
            if (m_frameChainMissing.contains(id))
                orderHolds = false;
            if (isSlide(*node) || isDeck(*node) || (node->parent && m_paperIDs.contains(*node->parent)))
                paperHolds = false;
            continue;
        }
        NodeState& state = **found;
        const BoardNode& old = state.node();
        if (old.kind != node->kind) {
            orderHolds = paperHolds = false;
        } else {
            if (old.parent != node->parent) {
                // The order reads parents only along frames' chains, and deck styles reach only
                // from slides down through the frames they hold: a node outside both may move.
                if (node->kind == NodeKind::frame || m_frameChainIDs.contains(id))
                    orderHolds = false;
                if (m_paperIDs.contains(id) || (node->parent && m_paperIDs.contains(*node->parent)))
                    paperHolds = false;
            }
            if (orderHolds && m_orderPositions.value(id, -1) != position)
                orderHolds = false;
            if (paperHolds && paperTraits(old) != paperTraits(*node))
                paperHolds = false;
        }
        showAt(state, nodes, position);
    }
    if (mapChanged) {
        ++m_caches->stateSignals.liveGeneration;
        emit statesChanged();
    }
    if (!orderHolds)
        updateOrder();
    else if (!appendedAt.isEmpty())
        extendOrder(known);
    followChunks();
    if (framesHeld && !mapChanged && orderHolds && appendedAt.isEmpty())
        patchLayerFrames(touched);
    if (!paperHolds)
        syncPaper();
}

void BoardModel::patchLayerFrames(const IdSet& touched)
{
    // Only the touched states showed anything new: their entries are read again, the others
    // stay, rather than reading every state after each edit.
    BoardModelCaches::LayerFrames& frames = *m_caches->layerFrames;
    qsizetype left = touched.size();
    for (size_t i = 0; i < frames.ids.size() && left > 0; ++i) {
        if (!touched.contains(frames.ids[i]))
            continue;
        --left;
        const NodeState* s = state(frames.ids[i]);
        if (!s) {
            m_caches->layerFrames.reset();
            return;
        }
        frames.grown[i] = layerGrown(*s);
        frames.frames[i] = s->node().kind == NodeKind::frame;
    }
    frames.version = m_board.version;
    frames.shown = m_caches->stateSignals.shownGeneration;
}

void BoardModel::followChunks()
{
    // The touched nodes' states are up to date; the others in a chunk the edit copied or
    // shifted still share the chunk before it, which only they may keep alive. Each moves to
    // its node's place in the board when that is the same node unchanged.
    const NodeList& nodes = m_board.nodes;
    QList<const void*>& seen = m_caches->stateChunks;
    const qsizetype count = nodes.chunkCount();
    seen.resize(count);
    QList<NodeState*>& at = m_caches->statesAt;
    at.resize(nodes.size());
    for (qsizetype c = 0; c < count; ++c) {
        const NodeList::Chunk& chunk = nodes.chunk(c);
        if (seen[c] == chunk.constData())
            continue;
        seen[c] = chunk.constData();
        for (qsizetype k = 0; k < chunk.size(); ++k) {
            const BoardNode& node = chunk.at(k);
            const qsizetype p = (c << NodeList::chunkShift) + k;
            NodeState* state = at.value(p);
            if (!state || state->id() != node.id) {
                const auto found = m_states.constFind(node.id);
                state = found == m_states.cend() ? nullptr : found->get();
                at[p] = state;
            }
            if (state && &state->node() != &node && sameNode(state->node(), node))
                state->follow(chunk, k);
        }
    }
}

int BoardModel::frameDepth(const BoardNode& frame, IdSet* chain, IdSet* missing) const
{
    // Counted as renderOrderPositions counts it.
    int depth = 0;
    std::optional<QUuid> parent = frame.parent;
    while (parent && depth < Board::maximumDepth) {
        ++depth;
        const auto p = m_orderPositions.constFind(*parent);
        if (p == m_orderPositions.cend()) {
            if (missing)
                missing->insert(*parent);
            break;
        }
        if (chain)
            chain->insert(*parent);
        parent = m_board.nodes.at(*p).parent;
    }
    return depth;
}

std::optional<const BoardNode*> BoardModel::keptNode(const QUuid& id) const
{
    if (!m_orderPositionsUnique || m_orderPositions.size() != m_board.nodes.size())
        return std::nullopt;
    const qsizetype p = m_orderPositions.value(id, -1);
    if (p < 0)
        return nullptr;
    if (m_board.nodes.at(p).id != id)
        return std::nullopt;
    return &m_board.nodes.at(p);
}

QList<QUuid> BoardModel::inDrawingOrder(const IdSet& ids) const
{
    const auto filtered = [&] {
        QList<QUuid> out;
        for (const QUuid& id : m_orderedIDs)
            if (ids.contains(id))
                out.append(id);
        return out;
    };
    if (ids.size() * 8 > m_orderedIDs.size() || m_orderedIDs.size() != m_board.nodes.size())
        return filtered();
    // Frames first by depth, then every other node, each group in list order.
    struct Entry {
        int group;
        qsizetype position;
        QUuid id;
    };
    QList<Entry> entries;
    entries.reserve(ids.size());
    for (const IdKey& key : ids) {
        const std::optional<const BoardNode*> node = keptNode(key);
        if (!node)
            return filtered();
        if (!*node)
            continue;
        // A kept node is where the kept positions say.
        const int group = (*node)->kind == NodeKind::frame ? frameDepth(**node) : Board::maximumDepth + 1;
        entries.append({group, m_orderPositions.value(key), key});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.group != b.group ? a.group < b.group : a.position < b.position;
    });
    QList<QUuid> out;
    out.reserve(entries.size());
    for (const Entry& entry : std::as_const(entries))
        out.append(entry.id);
    return out;
}

void BoardModel::updateOrder()
{
    const NodeList& nodes = m_board.nodes;
    m_orderPositions.clear();
    m_orderPositions.reserve(nodes.size());
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (!m_orderPositions.contains(nodes.at(i).id))
            m_orderPositions.insert(nodes.at(i).id, i);
    }
    m_orderPositionsUnique = m_orderPositions.size() == nodes.size();

    const QList<qsizetype> order = renderOrderPositions(m_board, m_orderPositions);
    QList<QUuid> ids;
    ids.reserve(nodes.size());
    for (const qsizetype p : order)
        ids.append(nodes.at(p).id);
    setOrderedIDs(ids);

    // Every node whose parent a frame's depth reads, walked as renderOrderPositions walks,
    // and the frames' depths in drawing order (frames come first, shallower first).
    m_frameChainIDs.clear();
    m_frameChainMissing.clear();
    m_frameDepths.clear();
    if (!m_orderPositionsUnique)
        return;
    for (const qsizetype p : order) {
        if (nodes.at(p).kind != NodeKind::frame)
            break;
        m_frameDepths.append(frameDepth(nodes.at(p), &m_frameChainIDs, &m_frameChainMissing));
    }
}

void BoardModel::extendOrder(qsizetype from)
{
    // The nodes from `from` on are new and follow every old one: other nodes go last in list
    // order, a frame after every frame as shallow as it or shallower.
    const NodeList& nodes = m_board.nodes;
    if (m_orderedIDs.size() != from) { // an order set from outside
        updateOrder();
        return;
    }
    for (qsizetype i = from; i < nodes.size(); ++i)
        m_orderPositions.insert(nodes.at(i).id, i);
    QList<QUuid> ids = m_orderedIDs;
    ids.reserve(nodes.size());
    for (qsizetype i = from; i < nodes.size(); ++i) {
        const BoardNode& node = nodes.at(i);
        if (node.kind != NodeKind::frame) {
            ids.append(node.id);
            continue;
        }
        const int depth = frameDepth(node, &m_frameChainIDs, &m_frameChainMissing);
        const auto at = std::upper_bound(m_frameDepths.begin(), m_frameDepths.end(), depth);
        const qsizetype index = at - m_frameDepths.begin();
        m_frameDepths.insert(index, depth);
        ids.insert(index, node.id);
    }
    setOrderedIDs(ids);
}

void BoardModel::pruneSelection()
{
    if (m_openAskID) {
        const NodeState* ask = state(*m_openAskID);
        if (!ask || !Asks::isComment(ask->node().props))
            setOpenAskID(std::nullopt);
    }
    if (m_selectedEdgeID) {
        const bool exists = std::any_of(m_board.edges.cbegin(), m_board.edges.cend(),
                                        [&](const BoardEdge& edge) { return edge.id == *m_selectedEdgeID; });
        if (!exists)
            setSelectedEdgeID(std::nullopt);
    }
    QList<QUuid> kept;
    kept.reserve(m_selection.size());
    for (const QUuid& id : std::as_const(m_selection)) {
        if (m_states.contains(id))
            kept.append(id);
    }
    if (kept.size() != m_selection.size())
        select(kept);
}

const KindIndex& BoardModel::kindIndex()
{
    const SlideIndexKey key{m_board.id, m_board.version, m_board.nodes.size()};
    std::optional<BoardModelCaches::KindIndexCache>& cache = m_caches->kindIndexCache;
    if (!cache || !(cache->key == key))
        cache = BoardModelCaches::KindIndexCache{key, KindIndex::build(m_board, m_orderedIDs),
                                                 ++m_caches->kindIndexBuilds};
    return cache->index;
}

quint64 BoardModel::kindsGeneration()
{
    kindIndex();
    return m_caches->kindIndexCache->generation;
}

void BoardModel::keepKindIndexThrough(const SlideIndexKey& before, const IdMap<std::optional<BoardNode>>& nodesBefore,
                                      const IdMap<std::optional<BoardNode>>& nodesAfter)
{
    std::optional<BoardModelCaches::KindIndexCache>& cache = m_caches->kindIndexCache;
    if (!cache || !(cache->key == before))
        return;
    const auto listed = [](const IdMap<std::optional<BoardNode>>& nodes) {
        for (auto it = nodes.cbegin(); it != nodes.cend(); ++it) {
            if (!*it)
                continue;
            switch ((*it)->kind) {
            case NodeKind::frame:
            case NodeKind::database:
            case NodeKind::entity:
            case NodeKind::question:
            case NodeKind::action:
                return true;
            default:
                break;
            }
        }
        return false;
    };
    // Other nodes keep their relative order whatever the batch added, removed or moved, and
    // the drawing order of frames depends on frames alone.
    if (listed(nodesBefore) || listed(nodesAfter)) {
        cache.reset();
        return;
    }
    cache->key = SlideIndexKey{m_board.id, m_board.version, m_board.nodes.size()};
}

QList<QUuid> BoardModel::frameIDs() { return kindIndex().orderedFrames; }
QList<QUuid> BoardModel::bandIDs() { return kindIndex().bands; }
QList<QUuid> BoardModel::modeFrameIDs() { return kindIndex().modes; }
QList<QUuid> BoardModel::commentAskIDs() { return kindIndex().commentAsks; }
QList<QUuid> BoardModel::waitingAskIDs() { return kindIndex().waiting; }
bool BoardModel::isBackdrop(const QUuid& id) { return kindIndex().backdrops.contains(id); }

bool BoardModel::hasLiveInput()
{
    for (const QUuid& id : kindIndex().asks) {
        if (const NodeState* s = state(id); s && s->isLive())
            return true;
    }
    return false;
}

IdSet BoardModel::liveIDs()
{
    const KindIndex& index = kindIndex();
    // Asked several times a frame; kept while the board, the states' liveness and the edited
    // id hold.
    const std::optional<QUuid> editingID = m_interaction ? m_interaction->editingID() : std::nullopt;
    const SlideIndexKey boardKey{m_board.id, m_board.version, m_board.nodes.size()};
    std::optional<BoardModelCaches::LiveCache>& cache = m_caches->liveCache;
    if (cache && cache->key == boardKey && cache->generation == m_caches->stateSignals.liveGeneration &&
        cache->editing == editingID)
        return cache->live;
    IdSet live;
    for (const QUuid& id : index.databases)
        live.insert(id);
    for (const QUuid& id : index.asks) {
        if (const NodeState* s = state(id); s && s->isLive())
            live.insert(id);
    }
    if (const std::optional<QUuid> editing = m_interaction ? m_interaction->editingID() : std::nullopt) {
        const NodeState* s = state(*editing);
        if (!s || s->node().kind != NodeKind::frame)
            live.insert(*editing);
    }
    cache = BoardModelCaches::LiveCache{boardKey, m_caches->stateSignals.liveGeneration, editingID, live};
    return live;
}

namespace {

// Whether a gesture may move nodes or their previews as it goes: a pan or a marquee moves
// none, and a hand drag over a large board must not walk every node each frame.
bool movesNodes(const Phase& phase)
{
    return !phase.isIdle() && !phase.as<Phase::Panning>() && !phase.as<Phase::Brushing>();
}

} // namespace

QList<QUuid> BoardModel::layerIDs(const Rect& area)
{
    const CanvasInteraction* interaction = m_interaction.get();
    LayerKey key{area,
                 m_board.version,
                 m_orderedIDs.size(),
                 interaction ? interaction->editingID() : std::nullopt,
                 liveIDs(),
                 interaction && movesNodes(interaction->phase())};
    std::optional<BoardModelCaches::LayerCache>& cache = m_caches->layerCache;
    // While a gesture runs, drag offsets and previews change under an unchanged key.
    if (!key.moving && cache && cache->key == key)
        return cache->ids;
    // Zooming about a fitted board: another area that also holds every node's grown frame
    // gives the same answer, without a pass over all nodes.
    if (!key.moving && cache && cache->reach && !cache->key.moving && key.area.contains(*cache->reach)) {
        LayerKey other = cache->key;
        other.area = key.area;
        if (other == key) {
            cache->key = std::move(key);
            return cache->ids;
        }
    }

    QList<QUuid> ids;
    std::optional<Rect> reach;
    bool all = true;
    const auto take = [&](const QUuid& id, const Rect& grown, bool frame) {
        if (key.editing == id) {
            // An edited frame stays in the layer wherever it is; other edited nodes are live.
            if (frame)
                ids.append(id);
            return;
        }
        if (!key.live.isEmpty() && key.live.contains(id))
            return;
        if (area.intersects(grown)) {
            ids.append(id);
            if (all)
                reach = reach ? reach->united(grown) : grown;
        } else {
            all = false;
        }
    };
    if (key.moving) {
        for (const QUuid& id : std::as_const(m_orderedIDs)) {
            if (const NodeState* s = state(id))
                take(id, layerGrown(*s), s->node().kind == NodeKind::frame);
        }
    } else {
        // The grown frames in drawing order, read from the states once while the board and what
        // the states show stay:
        // a zoom or a pan asks again with another area, and reaching every state was most of it.
        std::optional<BoardModelCaches::LayerFrames>& frames = m_caches->layerFrames;
        const quint64 shown = m_caches->stateSignals.shownGeneration;
        if (!frames || frames->version != key.version || frames->count != key.count || frames->shown != shown
            || frames->order != m_orderedIDs) {
            BoardModelCaches::LayerFrames read{key.version, key.count, shown, m_orderedIDs, {}, {}, {}};
            read.ids.reserve(size_t(m_orderedIDs.size()));
            read.grown.reserve(size_t(m_orderedIDs.size()));
            read.frames.reserve(size_t(m_orderedIDs.size()));
            for (const QUuid& id : std::as_const(m_orderedIDs)) {
                if (const NodeState* s = state(id)) {
                    read.ids.push_back(id);
                    read.grown.push_back(layerGrown(*s));
                    read.frames.push_back(s->node().kind == NodeKind::frame);
                }
            }
            frames = std::move(read);
        }
        for (size_t i = 0; i < frames->ids.size(); ++i)
            take(frames->ids[i], frames->grown[i], frames->frames[i]);
    }
    if (!all || !(reach && reach->isFinite() && area.contains(*reach)))
        reach.reset();
    cache = BoardModelCaches::LayerCache{std::move(key), ids, reach};
    return ids;
}

void BoardModel::syncPaper()
{
    IdMap<DeckStyle> styles;
    std::optional<BoardLookup> lookup;
    for (const BoardNode& node : std::as_const(m_board.nodes)) {
        if (!isSlide(node))
            continue;
        if (!lookup)
            lookup.emplace(m_board);
        DeckStyle style;
        if (const BoardNode* deck = lookup->parent(node); deck && isDeck(*deck))
            style = {deckTheme(*deck), deckAccent(*deck)};
        styles.insert(node.id, style);
        for (const BoardNode* nested : lookup->descendants(node.id, true))
            styles.insert(nested->id, style);
    }
    for (const IdKey& id : std::as_const(m_paperIDs)) {
        if (styles.contains(id))
            continue;
        if (const auto found = m_states.constFind(id); found != m_states.cend())
            (*found)->setPaper(std::nullopt);
    }
    m_paperIDs.clear();
    for (auto it = styles.cbegin(); it != styles.cend(); ++it) {
        if (const auto found = m_states.constFind(it.key()); found != m_states.cend()) {
            (*found)->setPaper(*it);
            m_paperIDs.insert(it.key());
        }
    }
}

void BoardModel::refreshSlideSlots(const QString& html)
{
    IdSet laidOut;
    IdSet touched;
    for (qsizetype i = 0; i < m_board.nodes.size(); ++i) {
        const BoardNode& slide = m_board.nodes.at(i);
        if (slideHTML(slide) != html || laidOut.contains(slide.id))
            continue;
        const QUuid id = slide.id;
        const bool slotted = std::any_of(m_board.nodes.cbegin(), m_board.nodes.cend(), [&](const BoardNode& node) {
            return node.parent == id && node.props.contains(u"slot");
        });
        if (!slotted)
            continue;
        laidOut.insert(id);
        for (const QUuid& moved : relayout(m_board, id, m_board.makeIndex(), false, false))
            touched.insert(moved);
    }
    if (touched.isEmpty())
        return;
    emit boardChanged();
    // Frames moved without a new board version, which the layer key would not notice.
    m_caches->layerCache.reset();
    m_caches->layerFrames.reset();
    syncStates(touched);
    reportChange();
}

} // namespace wexly
