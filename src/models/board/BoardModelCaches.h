// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/board/Board.h"
#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "models/board/KindIndex.h"
#include "models/board/LayerKey.h"
#include "models/board/BoardModelSlides.h"
#include "models/board/NodeStateSignals.h"
#include "models/board/SlideIndexKey.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

#include <optional>
#include <vector>

namespace wexly {

class NodeState;

// What a board model keeps beside what it shows: answers to board queries, each valid while
// its key holds, and the size fits waiting for the next event-loop turn. Nothing here is
// observed; the model's own files read it, and no view includes this.
struct BoardModelCaches {
    struct KindIndexCache {
        SlideIndexKey key;
        KindIndex index;
        quint64 generation = 0;
    };
    // The static layer's last query and its answer.
    struct LayerCache {
        LayerKey key;
        QList<QUuid> ids;
        // When the area met every node it was asked about: the union of their grown frames.
        std::optional<Rect> reach;
    };
    struct SlideIndexCache {
        SlideIndexKey key;
        SlideIndex index;
        quint64 generation = 0;
    };

    // Where every node state of the model also tells of shown changes.
    NodeStateSignals stateSignals;
    // The data of each board chunk the states were last pointed at: a chunk whose data
    // differs has been copied or shifted, and its states let go of the old one.
    QList<const void*> stateChunks;
    // The state each board position showed at the last such pass, so that the pass finds a
    // chunk's states without looking up every id; checked against the node's id before use,
    // and emptied whenever a state leaves the model.
    QList<NodeState*> statesAt;
    std::optional<KindIndexCache> kindIndexCache;
    quint64 kindIndexBuilds = 0;
    // The waiting questions among the kind index's waiting asks, for the index they were read from.
    struct WaitingQuestionsCache {
        quint64 kinds = 0;
        QList<QUuid> ids;
    };
    std::optional<WaitingQuestionsCache> waitingQuestionsCache;
    std::optional<LayerCache> layerCache;
    // Every node's grown display frame in drawing order at a board version and a generation
    // of what the states show, outside gestures.
    struct LayerFrames {
        qint64 version = 0;
        qsizetype count = 0;
        quint64 shown = 0;
        // The drawing order read, shared with the model's while it stays: an edit that keeps
        // the order and the states patches the entries of the nodes it touched.
        QList<QUuid> order;
        std::vector<QUuid> ids;
        std::vector<Rect> grown;
        std::vector<bool> frames; // whether each is a frame
    };
    std::optional<LayerFrames> layerFrames;
    std::optional<SlideIndexCache> slideIndexCache;
    quint64 slideIndexBuilds = 0;
    // Slide signatures, computed one slide at a time while the board and the review's
    // highlighted edges stay.
    struct SlideSignatureCache {
        SlideIndexKey key;
        IdSet fresh;
        IdMap<qint64> signatures;
        IdMap<bool> fits;
        IdSet hasFresh;
    };
    std::optional<SlideSignatureCache> slideSignatureCache;
    // What each slide holds, found through one index of the board state.
    struct SlideContentsCache {
        SlideIndexKey key;
        qsizetype edgeCount = 0; // the positions below are valid only while it holds
        Board::Index index;
        IdMap<QList<QUuid>> contents;
        IdMap<QList<qsizetype>> edges; // positions of the edges with both ends inside, ascending
    };
    std::optional<SlideContentsCache> slideContentsCache;
    // The board's content bounds, which every pan step reads.
    struct ContentBoundsCache {
        SlideIndexKey key;
        std::optional<Rect> bounds;
    };
    std::optional<ContentBoundsCache> contentBoundsCache;
    // The live ids, with what they were read from.
    struct LiveCache {
        SlideIndexKey key;
        quint64 generation = 0;
        std::optional<QUuid> editing;
        IdSet live;
    };
    std::optional<LiveCache> liveCache;
    // The sizes node contents asked for, applied together once per turn (BoardModelPlacement.h).
    IdMap<Size> pendingFits;
    // The flushes of fits so far; the first is the opened view's.
    qint64 fitFlushes = 0;
    // The whole board's lookups are to be made in a turn of their own.
    bool lookupsAwaited = false;
};

} // namespace wexly
