// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one model per open board: the board document, what the person sees of it beyond the
// file (view states, selection, viewport, history, agent presence, panels, notices, caches),
// the host through which it reaches the project model (BoardModelHost.h) and three change
// callbacks. Every content change passes through apply(). Observed fields signal ...Changed
// only when the value really changes; plain fields and callbacks signal nothing. Main
// thread only.

#include "domain/board/Activity.h"
#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "domain/board/BoardError.h"
#include "domain/core/Author.h"
#include "domain/core/Date.h"
#include "domain/core/Expected.h"
#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "domain/project/BoardFingerprint.h"
#include "models/board/AIReview.h"
#include "models/board/CanvasViewport.h"
#include "services/tools/BoardToolHost.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace wexly {

class AgentPresence;
struct BoardModelCaches;
class BoardModelHost;
class CanvasInteraction;
class CommentState;
struct KindIndex;
class NodeState;
class SlidePictures;
class SlideWebRenderer;
struct SlideIndexKey;
class Timer;
class TourPlayer;

class BoardModel final : public QObject, public BoardToolHost {
    Q_OBJECT

public:
    // ---- nested values
    struct FileDropHover {
        Point point;       // the pointer in the window content's coordinates
        Point windowPoint; // the pointer in window coordinates
        QString folder;    // the shown name of the folder under the pointer
        bool armed = false;
        friend bool operator==(const FileDropHover&, const FileDropHover&) = default;
    };
    // The last edit made with a merge key. `at` is a monotonic reading in milliseconds, so
    // that a wall clock set back never joins edits made minutes apart.
    struct LastMerge {
        QString key;
        QUuid activityID;
        qint64 at = 0;
    };
    // How views should move to the values of the change being signalled. The model stores
    // final values at once; this is only a hint, read while the change signals run.
    struct Animation {
        enum class Curve { easeOut, easeInOut, spring };
        Curve curve = Curve::easeOut;
        double duration = 0; // seconds; the response for a spring
        friend bool operator==(const Animation&, const Animation&) = default;
    };

    using StateMap = IdMap<std::shared_ptr<NodeState>>;
    using ChangeCallback = std::function<void(const Board&)>;
    using SelectionCallback = std::function<void(const QList<QUuid>&)>;

    // The distant past, before any real date.
    static constexpr Date distantPast{-63114076800.0};

    BoardModel(Board board, Author humanAuthor, QString projectRoot, QStringList excludedPatterns,
               QObject* parent = nullptr);
    ~BoardModel() override;

    // The view state of a node; null without one.
    NodeState* state(const QUuid& id) const;

    // While the change signals of an animated change run: how views should move to the new values.
    const std::optional<Animation>& animation() const { return m_animation; }

    // ---- the document and the project (observed: board, excludedPatterns)
    const Board& board() const override { return m_board; }
    void setBoard(const Board& value);
    const Author& humanAuthor() const override { return m_humanAuthor; }
    const QString& projectRoot() const override { return m_projectRoot; }
    const QStringList& excludedPatterns() const override { return m_excludedPatterns; }
    void setExcludedPatterns(const QStringList& value);

    // ---- view states and order (observed)
    const StateMap& states() const { return m_states; }
    void setStates(const StateMap& value);
    const QList<QUuid>& orderedIDs() const { return m_orderedIDs; }
    void setOrderedIDs(const QList<QUuid>& value);
    // The ids among these that name nodes, in the drawing order: orderedIDs filtered, without
    // a pass over every id when they are few.
    QList<QUuid> inDrawingOrder(const IdSet& ids) const;
    // The node with the id through the list positions kept with the drawing order (null when
    // no node has it); nothing when those cannot answer (repeated ids, a list not synced).
    std::optional<const BoardNode*> keptNode(const QUuid& id) const;
    const IdMap<Rect>& arrangementPreview() const { return m_arrangementPreview; }
    void setArrangementPreview(const IdMap<Rect>& value);

    // ---- selection (observed)
    const QList<QUuid>& selection() const override { return m_selection; }
    void setSelection(const QList<QUuid>& value);
    const std::optional<QUuid>& selectedEdgeID() const { return m_selectedEdgeID; }
    void setSelectedEdgeID(const std::optional<QUuid>& value);

    // ---- viewport and canvas geometry (observed)
    const CanvasViewport& viewport() const { return m_viewport; }
    void setViewport(const CanvasViewport& value);
    // The viewport moved with an animation hint for the views.
    void setViewportAnimated(const CanvasViewport& value, const Animation& animation);
    Size canvasSize() const { return m_canvasSize; }
    void setCanvasSize(Size value);
    const Rect& canvasFrameInWindow() const { return m_canvasFrameInWindow; }
    void setCanvasFrameInWindow(const Rect& value);
    const EdgeInsets& contentInsets() const { return m_contentInsets; }
    void setContentInsets(const EdgeInsets& value);
    const QList<QUuid>& focusRequest() const { return m_focusRequest; }
    void setFocusRequest(const QList<QUuid>& value);
    bool originDismissed() const { return m_originDismissed; }
    void setOriginDismissed(bool value);
    bool originForced() const { return m_originForced; }
    void setOriginForced(bool value);
    const std::optional<QString>& notice() const { return m_notice; }
    // Whether the notice reports a failure (it shows a warning, not a check mark).
    bool noticeIsFailure() const { return m_noticeIsFailure; }
    void setNotice(const std::optional<QString>& value);
    bool exporting() const { return m_exporting; }
    void setExporting(bool value);

    // ---- history (observed)
    const QList<Activity>& activities() const { return m_activities; }
    void setActivities(const QList<Activity>& value);
    const QList<Activity>& redoStack() const { return m_redoStack; }
    void setRedoStack(const QList<Activity>& value);

    // ---- catch-up review and visits (observed)
    const AIReview& review() const { return m_review; }
    void setReview(const AIReview& value);
    const std::optional<Date>& lastVisit() const { return m_lastVisit; }
    void setLastVisit(const std::optional<Date>& value);
    Date openedAt() const { return m_openedAt; }
    void setOpenedAt(Date value);
    bool sinceLastVisitShown() const { return m_sinceLastVisitShown; }
    void setSinceLastVisitShown(bool value);
    // What others changed between the last visit and the opening of this model, oldest
    // first; empty without a last visit. Empty activities do not count.
    QList<Activity> updatesSinceLastVisit() const;
    TourPlayer& tour() const { return *m_tour; }

    // ---- agent presence: ripples, agents' cursors, the slide editing lock (AgentPresence.h)
    // Made at construction; lives exactly as long as the model.
    AgentPresence& presence() const { return *m_presence; }

    // ---- comments: the open thread, the draft, hovering, AI answers (CommentState.h)
    // Made at construction; lives exactly as long as the model.
    CommentState& comments() const { return *m_comments; }

    // ---- asks, databases, drops and the interaction (observed)
    const std::optional<QUuid>& openAskID() const { return m_openAskID; }
    void setOpenAskID(const std::optional<QUuid>& value);
    bool databaseFocused() const { return m_databaseFocused; }
    void setDatabaseFocused(bool value);
    const std::optional<FileDropHover>& fileDropHover() const { return m_fileDropHover; }
    void setFileDropHover(const std::optional<FileDropHover>& value);
    // Made at construction; lives exactly as long as the model.
    CanvasInteraction* interaction() const { return m_interaction.get(); }

    // ---- slide pictures: thumbnails, their queue and version (SlidePictures.h)
    // Made at construction; lives exactly as long as the model.
    SlidePictures& slidePictures() const { return *m_slidePictures; }
    // The web renderer of HTML slides: the process's own unless one is set (tests).
    SlideWebRenderer* slideRenderer() const;
    void setSlideRenderer(SlideWebRenderer* renderer);
    // The picture of an HTML slide for this key: the exact one, else any scale of it while the
    // exact one renders (queued by asking); null while there is none.
    QImage slideWebPicture(const SlideRenderKey& key) const;

    // ---- callbacks (plain: assigning one signals nothing)
    const ChangeCallback& onChange() const { return m_onChange; }
    void setOnChange(ChangeCallback value);
    const ChangeCallback& willApplyAgentChange() const { return m_willApplyAgentChange; }
    void setWillApplyAgentChange(ChangeCallback value);
    const SelectionCallback& onSelectionChange() const { return m_onSelectionChange; }
    void setOnSelectionChange(SelectionCallback value);

    // ---- plain: nothing signals their changes
    // The person's last scroll or zoom.
    Date viewportMovedAt = distantPast;
    // What the canvas tells the model of itself: where it lies in the window's content, its
    // native view (held weakly) and whether it holds the keyboard focus.
    Point canvasOriginInShell() const { return m_canvasOriginInShell; }
    void setCanvasOriginInShell(Point value) { m_canvasOriginInShell = value; }
    QObject* canvasAnchor() const { return m_canvasAnchor.data(); }
    void setCanvasAnchor(QObject* value) { m_canvasAnchor = value; }
    bool canvasHasFocus() const { return m_canvasHasFocus; }
    void setCanvasHasFocus(bool value) { m_canvasHasFocus = value; }
    // The last edit made with a merge key (act).
    const std::optional<LastMerge>& lastMerge() const { return m_lastMerge; }
    // The agents' activities the catch-up review lists, and the items the person has seen.
    const QList<QUuid>& reviewActivityIDs() const { return m_reviewActivityIDs; }
    const IdSet& reviewSeen() const { return m_reviewSeen; }
    // Answers to board queries and the queued size fits (BoardModelCaches.h).
    BoardModelCaches& caches() { return *m_caches; }
    const BoardModelCaches& caches() const { return *m_caches; }

    // ---- the host: whoever shows the board (BoardModelHost.h)
    // The host set last while it lives; otherwise one that does nothing and answers neutral
    // values, as for a board that no window shows.
    BoardModelHost& host() const;
    // Null: no host.
    void setHost(BoardModelHost* host);

    // ---- tool host
    std::optional<QString> unsavedText(const QString& path) const override;
    QHash<QString, QString> allUnsavedTexts() const override;
    // The tool host's reach into the model (BoardModelToolHost.cpp).
    Expected<void, QString> writeProjectFile(const FileChange& change) override;
    bool changeComments(const std::function<bool(Board&)>& edit) override;
    std::optional<PlacedPDF> placePDF(const QString& path, const QString& as, Point at, const Author& author) override;
    const SlideRenderOutputs* slideRenderOutputs() const override;
    void queueSlideRender(const SlideRenderKey& key) override;

    // ---- edit pipeline (BoardModelPipeline.cpp)
    // The one way content changes: refuses agent commands on the slide being edited,
    // applies, records the activity and brings states, selection, review and presence up
    // to date, then reports the board through onChange.
    Expected<Activity, BoardError> apply(const QList<BoardCommand>& commands, const Author& author,
                                         const std::optional<QString>& summary = std::nullopt,
                                         std::optional<qint64> expectedVersion = std::nullopt,
                                         bool animated = false) override;
    // A batch of the person's that is no step of the history (the automatic size fits):
    // applied to the board in place, so that it copies only what it writes and reuses the
    // lookups the last batch kept (and keeps none it built); the states follow and the board
    // is reported. Whether it applied.
    bool applyUnrecorded(const QList<BoardCommand>& commands, const QString& summary);
    // Many such fits are on their way (measured on workers): the lookups of the whole board
    // that their batch needs are made on a worker before they land, when none are kept, so
    // that the batch's turn does not make them too.
    void keepLookupsAhead();
    // The person's edit of a continuous control: joins the previous edit made with the same
    // key less than 3 seconds before, when nothing came in between. Refusals are dropped.
    void act(const QList<BoardCommand>& commands, const QString& summary, const QString& mergeKey);
    void act(const QList<BoardCommand>& commands, const QString& summary, const char* mergeKey)
    {
        act(commands, summary, QString::fromUtf8(mergeKey));
    }
    // The person's edit; the refusal, if any.
    std::optional<BoardError> act(const QList<BoardCommand>& commands, const QString& summary,
                                  bool animated = false);
    // Runs the action and folds the activities it made into one step.
    void groupingUndo(const std::optional<QString>& summary, const std::function<void()>& action);
    // Undoes the newest activity so that neither undo nor redo brings it back.
    void withdrawLastActivity();
    // Whether a command creates a node in the slide, or updates, raises, deletes or pins the
    // slide itself.
    static bool touches(const QList<BoardCommand>& commands, const QUuid& slideID);
    // Folds a later activity into an earlier one: the earliest before value and the latest
    // after value of every item; the earlier one's id, author and summary.
    static void combine(Activity& earlier, const Activity& later);

    // ---- history (BoardModelHistory.cpp)
    void undo();
    void redo();
    void revert(const QUuid& activityID);
    std::optional<Activity> activity(const QUuid& id) const;
    void mergeActivities(const QUuid& after);
    void restoreContent(const Board& from, const QString& summary);
    UndoFile undoSnapshot() const;
    bool restoreUndo(const UndoFile& file);
    // For the harness's checks only: the board put in place with no history behind it; the open
    // ask, the arrangement preview, the redo stack and the selection go too. Reports nothing.
    void replaceForCheck(const Board& board);

    // ---- node view states and board indexes (BoardModelStates.cpp)
    // Builds every view state, the drawing order and the deck styles from the board.
    void rebuildStates();
    // Brings the view states of exactly these node ids up to date, then the drawing order and
    // the deck styles. Callers pass every id their change can have created, changed or removed.
    void syncStates(const IdSet& touched);
    // Points the states of nodes in board chunks that changed since the last pass at the
    // board's chunks, so that no state keeps an old chunk alive.
    void followChunks();
    // Brings the static layer's kept frames to the touched states after an edit that kept the
    // drawing order and every other state.
    void patchLayerFrames(const IdSet& touched);
    // Drops from the selection, the selected edge and the open ask what no longer exists.
    void pruneSelection();
    // The board by node kind, kept until the board's id, version or node count changes.
    const KindIndex& kindIndex();
    // After a batch from the board as `before` keys it to the board: the kept index still
    // holds when no node the batch touched is, or was, of a kind it lists.
    void keepKindIndexThrough(const SlideIndexKey& before, const IdMap<std::optional<BoardNode>>& nodesBefore,
                              const IdMap<std::optional<BoardNode>>& nodesAfter);
    QList<QUuid> frameIDs(); // in drawing order
    // Changes whenever the kind index is made again: while it stays, no edit touched a frame,
    // database, question or action, and the drawing order of frames held.
    quint64 kindsGeneration();
    QList<QUuid> bandIDs();
    QList<QUuid> modeFrameIDs();
    QList<QUuid> commentAskIDs();
    QList<QUuid> waitingAskIDs();
    bool isBackdrop(const QUuid& id);
    // A question is being answered in place.
    bool hasLiveInput();
    // Nodes drawn live with their own views: databases, questions answered in place, and the
    // node in the in-place editor unless it is a frame.
    IdSet liveIDs();
    // The nodes of the static layer within a board area, in drawing order.
    QList<QUuid> layerIDs(const Rect& area);
    // Gives every node on a slide the style of the slide's deck.
    void syncPaper();
    // The nodes whose states show a deck style (the slides and what they hold).
    const IdSet& paperIDs() const { return m_paperIDs; }
    // Lays the slides showing this HTML out again in their measured slots; records no activity.
    void refreshSlideSlots(const QString& html);

    // ---- viewport, visible area, origin panel and notices (BoardModelViewport.cpp)
    // The part of the canvas no panel covers, in screen and in board coordinates.
    Rect visibleScreenRect() const override;
    Rect visibleBoardRect() const override;
    // The whole canvas in board coordinates.
    Rect canvasBoardRect() const;
    Point visibleCenter() const override;
    // Glides the view to show these nodes; nothing when none exists. Not stored in the board.
    void focus(const QList<QUuid>& ids) override;
    // The same glide without the focus request, which the canvas answers by selecting.
    void glideTo(const QList<QUuid>& ids);
    // Fits all content into the visible area at once.
    void fitAll();
    // ---- zoom steps about the middle of the visible area (BoardModelZoom.cpp)
    // The middle of the visible area, in screen points.
    Point canvasCenter() const;
    // The scale × 1.25, × 0.8, or 1, kept within the zoom range.
    void zoomIn();
    void zoomOut();
    void resetZoom();
    // Writes the view into the board, without an activity, and reports the board.
    void persistViewport();
    // Pulls the view back when its centre is more than half a canvas beyond the content.
    void keepContentInReach();
    // Over the content of a database node, where pointer and wheel go to the database.
    bool databaseContentContains(Point point) const;
    void showOrigin();
    void dismissOrigin();
    // Shows a short notice for 3.2 seconds; `failure` for one that reports what went wrong.
    void showNotice(const QString& text, bool failure = false);
    // The person scrolled or zoomed: records when, and keeps content within reach.
    void noteViewportMoved();

    // ---- selection (BoardModelSelection.cpp)
    // Every change of the node selection: flags, the selected edge, the review, the callback.
    void select(const QList<QUuid>& ids);
    // The selection a focus request makes: the nodes were brought into view for the person,
    // who has not looked at them yet, so the review keeps them.
    void selectShown(const QList<QUuid>& ids);
    // A click: the node alone, or with `extend` added to or taken out of the selection.
    void select(const QUuid& id, bool extend);
    void clearSelection();
    bool isSelected(const QUuid& id) const;
    // The top-level nodes; nested ones come with their frames.
    void selectAll();
    // What a marquee over the board rectangle takes, in drawing order; selects nothing.
    QList<QUuid> brushHits(const Rect& rect) const;
    // Jumps to the nearest node in a direction; whether one was selected.
    bool selectNeighbor(Point direction);
    void selectEdge(const std::optional<QUuid>& id);
    // Moves the selection by a few points as one activity.
    void nudge(double dx, double dy);
    std::optional<Rect> selectionBounds() const;
    QList<QUuid> selectedTextBearing() const;
    bool selectionIsPinned() const;
    QList<BoardNode> selectedPlainTexts() const;
    bool selectionHasStructuralFrame() const;
    // Whether a node reads as carrying an emphasis or a decoration ("italic", "underline",
    // "strike"), by its own prop or through its style (BoardModelTextLooks.cpp).
    static bool emphasisOn(TextEmphasis emphasis, const BoardNode& node);
    static bool decorationOn(const QString& key, const BoardNode& node);

    // ---- catch-up review (BoardModelReview.cpp)
    // Lists an agent's edit that touched something.
    void noteAgentActivity(const Activity& activity);
    // Rebuilds the review from the listed activities still in the history.
    void refreshReview();
    // Selected items count as seen, with what is nested in them.
    void markReviewed(const QList<QUuid>& ids);
    // Glides to the listed items; marks nothing as seen.
    void showReview();
    // Forgets every listed change.
    void acknowledgeReview();
    // Who placed a node, for the badge of the context bar; none for the person's nodes.
    std::optional<AIReview::Provenance> provenance(const QUuid& id) const;
    // Whether every listed change can be taken back: nothing it wrote was touched since.
    bool canRevertReview() const;
    // Takes every listed change back at once, or none of them.
    void revertReview();
    // The listed activities to take back, newest first; none when any item they wrote was
    // changed since, or when none of them is still in the history.
    std::optional<QList<QUuid>> revertPlan(const QList<QUuid>& ids) const;

signals:
    void boardChanged();
    void excludedPatternsChanged();
    void statesChanged();
    void orderedIDsChanged();
    void arrangementPreviewChanged();
    void selectionChanged();
    void selectedEdgeIDChanged();
    void viewportChanged();
    void canvasSizeChanged();
    void canvasFrameInWindowChanged();
    void contentInsetsChanged();
    void focusRequestChanged();
    void originDismissedChanged();
    void originForcedChanged();
    void noticeChanged();
    void exportingChanged();
    void activitiesChanged();
    void redoStackChanged();
    void reviewChanged();
    void lastVisitChanged();
    void openedAtChanged();
    void sinceLastVisitShownChanged();
    void openAskIDChanged();
    void databaseFocusedChanged();
    void fileDropHoverChanged();

private:
    void select(const QList<QUuid>& ids, bool seen);
    // Sets the animation hint for the agents' cursors and expires traces through after().
    friend class AgentPresence;

    template <typename T>
    void assign(T& field, const T& value, void (BoardModel::*changed)());

    // Sets the animation hint for the length of a scope.
    class AnimationScope {
    public:
        AnimationScope(BoardModel& model, std::optional<Animation> animation);
        ~AnimationScope();
        AnimationScope(const AnimationScope&) = delete;
        AnimationScope& operator=(const AnimationScope&) = delete;

    private:
        BoardModel& m_model;
        std::optional<Animation> m_previous;
    };

    // Runs `action` once after `ms`, unless the model is gone by then.
    void after(int ms, std::function<void()> action);

    // ---- history helpers (BoardModelHistory.cpp)
    // Writes one side of an activity back; the reader's refusal, also shown as the notice,
    // when the result would not read back from the board file, the board untouched then.
    // Only write-backs that remove a database or bring back a node naming one are checked,
    // unless `alwaysCheck`.
    std::optional<BoardError> writeBack(const IdMap<std::optional<BoardNode>>& nodes,
                                        const IdMap<std::optional<BoardEdge>>& edges,
                                        const IdMap<std::optional<BoardDatabase>>& databases,
                                        bool alwaysCheck);
    void finishHistoryStep(const IdMap<std::optional<BoardNode>>& touched, bool refreshesReview);
    void reportChange();

    // ---- node view states and board indexes (BoardModelStates.cpp)
    void updateOrder();
    // The order and the tables below extended by the nodes from list position `from` on,
    // which are new and follow every kept one.
    void extendOrder(qsizetype from);
    // A frame's depth in the drawing order; with the tables given, the nodes on its chain and
    // the missing id it stops at are noted in them.
    int frameDepth(const BoardNode& frame, IdSet* chain = nullptr, IdSet* missing = nullptr) const;
    // Where each node id sat in the board's list when the drawing order was last computed in
    // full; a sync whose nodes all kept their places and kinds, and changed parents only off
    // frames' parent chains, keeps the order.
    IdMap<qsizetype> m_orderPositions;
    bool m_orderPositionsUnique = false;
    // The nodes whose parent some frame's depth reads, as of the last full ordering.
    IdSet m_frameChainIDs;
    // Ids those chains name that no node has: a node appended with one may deepen a frame.
    IdSet m_frameChainMissing;
    // The depth of each frame at the head of the drawing order, in that order.
    QList<int> m_frameDepths;
    // The nodes whose state shows a deck style (slides and what they hold); every other state
    // shows none, so a paper sync visits only these and the new ones.
    IdSet m_paperIDs;

    Board m_board;
    const Author m_humanAuthor;
    const QString m_projectRoot;
    QStringList m_excludedPatterns;
    StateMap m_states;
    QList<QUuid> m_orderedIDs;
    IdMap<Rect> m_arrangementPreview;
    QList<QUuid> m_selection;
    std::optional<QUuid> m_selectedEdgeID;
    CanvasViewport m_viewport;
    Size m_canvasSize;
    Rect m_canvasFrameInWindow;
    EdgeInsets m_contentInsets;
    QList<QUuid> m_focusRequest;
    bool m_originDismissed = false;
    bool m_originForced = false;
    std::optional<QString> m_notice;
    bool m_noticeIsFailure = false;
    bool m_exporting = false;
    QList<Activity> m_activities;
    QList<Activity> m_redoStack;
    AIReview m_review;
    std::optional<Date> m_lastVisit;
    Date m_openedAt;
    bool m_sinceLastVisitShown = false;
    std::unique_ptr<TourPlayer> m_tour;
    std::unique_ptr<AgentPresence> m_presence;
    std::unique_ptr<CommentState> m_comments;
    std::optional<QUuid> m_openAskID;
    bool m_databaseFocused = false;
    std::optional<FileDropHover> m_fileDropHover;
    std::unique_ptr<CanvasInteraction> m_interaction;
    std::unique_ptr<SlidePictures> m_slidePictures;
    SlideWebRenderer* m_slideRenderer = nullptr;
    ChangeCallback m_onChange;
    ChangeCallback m_willApplyAgentChange;
    SelectionCallback m_onSelectionChange;

    Point m_canvasOriginInShell;
    QPointer<QObject> m_canvasAnchor;
    bool m_canvasHasFocus = false;
    std::optional<LastMerge> m_lastMerge;
    QList<QUuid> m_reviewActivityIDs;
    IdSet m_reviewSeen;
    std::unique_ptr<BoardModelCaches> m_caches;
    QMetaObject::Connection m_slotObserver;
    BoardModelHost* m_host = nullptr;
    std::weak_ptr<const int> m_hostLifetime;

    std::optional<Animation> m_animation;
    // The activities each running groupingUndo has seen the pipeline append, innermost last.
    QList<QList<QUuid>*> m_grouping;
    // Delayed work (notices, ripple and cursor expiry); destroyed with the model, so it never
    // runs after it.
    QList<std::shared_ptr<Timer>> m_pending;
};

} // namespace wexly
