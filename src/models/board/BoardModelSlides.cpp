// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelSlides.h"

#include "domain/session/SessionText.h"
#include "domain/slides/BoardSlides.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelCaches.h"
#include "models/board/CanvasInteraction.h"

#include <QtCore/QHashFunctions>

#include <algorithm>

namespace wexly {

namespace {

// Answers questions about slides from caches kept with the model, each stamped with this key of
// board id, version and node count. A reader compares the stamp with the current board and
// rebuilds what no longer matches. slideIndex numbers the slides, slideContents gathers what lies
// inside one, and slideSignature hashes those contents on top of it. The functions at the end
// change slides and decks through the model's act.
SlideIndexKey indexKey(const Board& board) { return {board.id, board.version, board.nodes.size()}; }

// Inside, edges included; a node of no size counts as well.
bool within(const Rect& inner, const Rect& outer)
{
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

} // namespace

// The reference points into the cache and holds only until the index is next rebuilt or dropped.
const SlideIndex& slideIndex(BoardModel& model)
{
    const Board& board = model.board();
    const SlideIndexKey key = indexKey(board);
    std::optional<BoardModelCaches::SlideIndexCache>& cache = model.caches().slideIndexCache;
    if (!cache || !(cache->key == key)) {
        // The build counter goes up with each rebuild and becomes the generation, so an equal
        // generation means the same index.
        BoardModelCaches::SlideIndexCache fresh{key, {}, ++model.caches().slideIndexBuilds};
        SlideIndex& index = fresh.index;
        // Numbers start at 1 in each deck and once more for the loose slides. Decks of three and
        // two slides plus one loose slide give 1 to 3, 1 to 2 and 1, with six presented and two
        // decks with slides.
        for (const BoardNode& deckNode : decks(board)) {
            const QList<BoardNode> inDeck = slides(board, deckNode.id);
            index.counts.insert(deckNode.id, inDeck.size());
            index.presented += inDeck.size();
            index.decksWithSlides += inDeck.isEmpty() ? 0 : 1;
            const bool hides = hidesNotes(deckNode);
            for (qsizetype i = 0; i < inDeck.size(); ++i) {
                index.numbers.insert(inDeck[i].id, i + 1);
                if (hides)
                    index.hiddenNotes.insert(inDeck[i].id);
            }
        }
        const QList<BoardNode> loose = looseSlides(board);
        index.presented += loose.size();
        for (qsizetype i = 0; i < loose.size(); ++i)
            index.numbers.insert(loose[i].id, i + 1);
        // These ids follow the board's node order, not the decks.
        for (const BoardNode& n : board.nodes) {
            if (isSlide(n))
                index.ids.append(n.id);
        }
        cache = std::move(fresh);
    }
    return cache->index;
}

// Spares a rebuild after an edit that touched no frame. It must be called after the edit, with the
// key from before it.
void keepSlideIndexThrough(BoardModel& model, const SlideIndexKey& before,
                           const IdMap<std::optional<BoardNode>>& nodesBefore,
                           const IdMap<std::optional<BoardNode>>& nodesAfter)
{
    std::optional<BoardModelCaches::SlideIndexCache>& cache = model.caches().slideIndexCache;
    // An index that was already out of date is left alone; its key will not match, and the next
    // reader rebuilds it.
    if (!cache || !(cache->key == before))
        return;
    // Both sides are needed: a deleted frame shows only in the befores, a new one only in the
    // afters.
    for (const IdMap<std::optional<BoardNode>>* nodes : {&nodesBefore, &nodesAfter}) {
        for (auto it = nodes->cbegin(); it != nodes->cend(); ++it) {
            if (*it && (*it)->kind == NodeKind::frame) {
                cache.reset();
                return;
            }
        }
    }
    // Only the stamp moves on. If a text edit takes the board from version 7 to 8, the index made
    // for 7 now counts for 8 and keeps its generation.
    cache->key = indexKey(model.board());
}

quint64 slideIndexGeneration(BoardModel& model)
{
    // Makes sure the cache is filled before it is dereferenced.
    slideIndex(model);
    return model.caches().slideIndexCache->generation;
}

QList<QUuid> slideIDs(BoardModel& model) { return slideIndex(model).ids; }

namespace {

// The slide's contents and inner edges, worked out on first ask from the board state's index.
const BoardModelCaches::SlideContentsCache& slideContents(BoardModel& model, const QUuid& slide)
{
    const Board& board = model.board();
    const SlideIndexKey key = indexKey(board);
    std::optional<BoardModelCaches::SlideContentsCache>& cache = model.caches().slideContentsCache;
    // The key counts nodes but not edges, so the edge count is compared separately. A mismatch
    // drops the contents of all slides, as they share one board index.
    if (!cache || !(cache->key == key) || cache->edgeCount != board.edges.size())
        cache = BoardModelCaches::SlideContentsCache{key, board.edges.size(), board.makeIndex(), {}, {}};
    if (cache->contents.contains(slide))
        return *cache;
    const Board::Index& index = cache->index;
    // As Board::descendants: breadth-first, only frames expanded, each node once, never the
    // slide itself.
    QList<QUuid> inside;
    // The slide starts out as seen, so a parent chain that leads back to it cannot list it among
    // its own contents.
    IdSet seen{slide};
    QList<QUuid> work = index.childIDs.value(slide);
    for (qsizetype next = 0; next < work.size(); ++next) {
        const QUuid id = work[next];
        if (seen.contains(id))
            continue;
        seen.insert(id);
        inside.append(id);
        const auto at = index.position.constFind(id);
        // Only frames are opened; children of other nodes are not followed.
        if (at != index.position.cend() && *at < board.nodes.size() && board.nodes[*at].kind == NodeKind::frame) {
            const auto children = index.childIDs.constFind(id);
            if (children != index.childIDs.cend())
                work.append(*children);
        }
    }
    // Taken out before the edges are gathered, so an edge ending at the slide frame itself is not
    // an inner one.
    seen.remove(slide);
    QList<qsizetype> edges;
    for (const QUuid& id : std::as_const(inside)) {
        const auto at = index.edgesAt.constFind(id);
        if (at == index.edgesAt.cend())
            continue;
        for (const qsizetype e : *at) {
            const BoardEdge& edge = board.edges[e];
            // Counted from its starting end only, as the edge is also indexed at its other end;
            // both ends must lie inside the slide.
            if (edge.from == id && seen.contains(edge.to))
                edges.append(e);
        }
    }
    // Board order makes the later hash independent of the walk, and an edge found twice is kept
    // once.
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // Contents and edges are stored together, which is why callers may dereference a look-up in
    // either without a test.
    cache->contents.insert(slide, std::move(inside));
    cache->edges.insert(slide, std::move(edges));
    return *cache;
}

} // namespace

// Copy the list if it must last: asking for another slide's contents may move or rebuild the cache
// behind the reference.
const QList<QUuid>& slideContentIDs(BoardModel& model, const QUuid& slide)
{
    const BoardModelCaches::SlideContentsCache& contents = slideContents(model, slide);
    return *contents.contents.constFind(slide);
}

SlideSignature slideSignature(BoardModel& model, const QUuid& slide)
{
    const Board& board = model.board();
    const SlideIndexKey key = indexKey(board);
    const IdSet& highlighted = model.review().edges;
    std::optional<BoardModelCaches::SlideSignatureCache>& cache = model.caches().slideSignatureCache;
    // The highlighted edges change the signature but are not part of the board's key, so they are
    // compared as well.
    if (!cache || !(cache->key == key) || cache->fresh != highlighted)
        cache = BoardModelCaches::SlideSignatureCache{key, highlighted, {}, {}, {}};
    const auto value = cache->signatures.constFind(slide);
    const auto fits = cache->fits.constFind(slide);
    if (value != cache->signatures.cend() && fits != cache->fits.cend())
        return {*value, *fits};

    size_t seed = 0;
    Rect slideFrame;
    if (const BoardNode* node = board.node(slide)) {
        slideFrame = node->frame.standardized();
        seed = qHash(slideFrame, seed);
        // The leading 1 or 0 keeps a deck whose theme and accent are both 0 apart from having no
        // deck.
        if (const BoardNode* deckNode = deck(board, slide))
            seed = qHashMulti(seed, 1, int(deckTheme(*deckNode)), int(deckAccent(*deckNode)));
        else
            seed = qHashMulti(seed, 0, 0);
    }
    const BoardModelCaches::SlideContentsCache& contents = slideContents(model, slide);
    const QList<QUuid>& inside = *contents.contents.constFind(slide);
    // An empty slide does not count as fitting.
    bool fit = !inside.isEmpty();
    // Grown by 1 on each side, so a slide from 0 to 960 still accepts content reaching from -1 to
    // 961.
    const Rect reach = slideFrame.insetBy(-1, -1);
    // In the board's node order, as the content is drawn.
    QList<qsizetype> positions;
    positions.reserve(inside.size());
    for (const QUuid& id : inside) {
        if (const auto at = contents.index.position.constFind(id);
            at != contents.index.position.cend() && *at < board.nodes.size())
            positions.append(*at);
    }
    // Hashes depend on order, so sorting keeps the signature steady for the same content, while a
    // change in stacking alters it.
    std::sort(positions.begin(), positions.end());
    for (const qsizetype p : std::as_const(positions)) {
        const BoardNode& n = board.nodes[p];
        seed = qHash(n, seed);
        if (!within(n.frame.standardized(), reach))
            fit = false;
    }
    for (const qsizetype p : *contents.edges.constFind(slide)) {
        const BoardEdge& e = board.edges[p];
        seed = qHash(e, seed);
        // The extra value gives a highlighted edge another signature than the same edge without
        // highlight, and the slide is noted for slidesWithFreshEdges.
        if (highlighted.contains(e.id)) {
            seed = qHashMulti(seed, 0x5eed);
            cache->hasFresh.insert(slide);
        }
    }
    const qint64 signature = qint64(seed);
    cache->signatures.insert(slide, signature);
    cache->fits.insert(slide, fit);
    return {signature, fit};
}

// Works nothing out itself: it knows only slides whose signature was asked for in the current
// state, so slideSignature has to run first.
IdSet slidesWithFreshEdges(BoardModel& model)
{
    const std::optional<BoardModelCaches::SlideSignatureCache>& cache = model.caches().slideSignatureCache;
    if (!cache || !(cache->key == indexKey(model.board())) || cache->fresh != model.review().edges)
        return {};
    return cache->hasFresh;
}

IdSet busySlides(const BoardModel& model)
{
    // Gathers the nodes being worked on: selected, being edited, under a drop or moved in an
    // arrangement preview. Each stands for the slide that contains it, and nodes outside slides
    // fall away.
    QList<QUuid> worked = model.selection();
    if (const CanvasInteraction* interaction = model.interaction()) {
        if (interaction->editingID())
            worked.append(*interaction->editingID());
        if (interaction->dropTargetID())
            worked.append(*interaction->dropTargetID());
    }
    for (auto it = model.arrangementPreview().cbegin(); it != model.arrangementPreview().cend(); ++it)
        worked.append(it.key());
    IdSet out;
    for (const QUuid& id : worked) {
        if (const BoardNode* slide = slideContaining(model.board(), id))
            out.insert(slide->id);
    }
    return out;
}

bool commitSlideHTML(BoardModel& model, const QUuid& slide, const QString& original, const QString& updated)
{
    const BoardNode* node = model.board().node(slide);
    const std::optional<QString> current = node ? slideHTML(*node) : std::nullopt;
    // Nothing is written when the slide is gone, has no HTML or already holds the new text.
    if (!current || *current == updated)
        return false;
    // A slide changed in the meantime is overwritten all the same, after a notice;
    // changeSlideElement drops its result in that case.
    if (*current != original)
        model.showNotice(SessionText::localized(
            "直している間にスライドが変わっていたので、直した物で上書きしました。Ctrl+Z で戻せます"));
    // act returns an error on refusal, so true means the edit was accepted.
    return !model.act({BoardCommand::update(slide, JSONObject{{QStringLiteral("html"), updated}}, std::nullopt)},
                      SessionText::localized("スライドを直す"));
}

void setNotes(BoardModel& model, const QString& text, const QUuid& slide)
{
    const BoardNode* node = model.board().node(slide);
    if (!node || !isSlide(*node))
        return;
    const QString trimmed = text.trimmed();
    // Compared without outer blanks, so adding only spaces or line breaks at the ends makes no
    // edit. What is stored below is the text as typed.
    if (trimmed == notes(*node).trimmed())
        return;
    // A blank text is written as null, not as an empty string.
    const JSONValue value = trimmed.isEmpty() ? JSONValue(nullptr) : JSONValue(text);
    model.act({BoardCommand::update(slide, JSONObject{{QStringLiteral("notes"), value}}, std::nullopt)},
              SessionText::localized("カンペを書く"), QStringLiteral("notes:") + slide.toString(QUuid::WithoutBraces));
}

void setNotesHidden(BoardModel& model, bool hidden, const QUuid& deckID)
{
    const BoardNode* node = model.board().node(deckID);
    if (!node || !isDeck(*node) || hidesNotes(*node) == hidden)
        return;
    // Hiding first closes a notes editor open on a slide of this deck; one open in another deck
    // stays.
    if (CanvasInteraction* interaction = model.interaction(); hidden && interaction) {
        if (const std::optional<QUuid>& editing = interaction->editingNotesID()) {
            const BoardNode* own = deck(model.board(), *editing);
            if (own && own->id == deckID)
                interaction->setEditingNotesID(std::nullopt);
        }
    }
    // Shown is written as null, not false.
    const JSONValue value = hidden ? JSONValue(true) : JSONValue(nullptr);
    (void)model.act({BoardCommand::update(deckID, JSONObject{{QStringLiteral("hidesNotes"), value}}, std::nullopt)},
                    SessionText::localized(hidden ? "カンペを隠す" : "カンペを出す"));
}

} // namespace wexly
