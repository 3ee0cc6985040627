// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The node layers: the backdrop and front layers draw their nodes into one cached picture
// of a snapped board area at the settled render scale and stretch it to the zoom; a pan
// that moves the area by whole tiles keeps the pixels of the tiles still shown and draws
// only the nodes of those coming into view. The live layer draws its few nodes straight at
// the viewport, in full detail.

#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "ui/canvas/CanvasLayer.h"
#include "ui/canvas/StageLayout.h"
#include "ui/canvas/TilePicture.h"
#include "ui/nodes/RenderContext.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QRectF>
#include <QtCore/QUuid>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace wexly {

class DatabaseCardControls;
class InPlaceEditorHost;
class NodeState;

class NodesLayer final : public CanvasLayer {
public:
    enum class Kind { backdrop, front, live };

    // What a cached picture was drawn from; an equal key keeps the picture.
    struct Key {
        QList<QUuid> ids;
        Rect area;
        double renderScale = 1;
        LevelOfDetail detail;
        friend bool operator==(const Key&, const Key&) = default;
    };

    NodesLayer(const CanvasContext& context, Kind kind);
    ~NodesLayer() override;

    void paint(QPainter& painter) override;

    Kind kind() const { return m_kind; }
    // How often the cached picture was drawn anew.
    int redraws() const { return m_redraws; }
    // The kept picture and what its last update drew.
    const TilePicture& picture() const { return m_picture; }
    // The inputs of the last picture; none before the first.
    const std::optional<Key>& key() const { return m_key; }
    // The inputs of the picture on its way at a new render scale; none without one.
    const std::optional<Key>& nextKey() const { return m_nextKey; }
    // That picture as drawn so far.
    const TilePicture& nextPicture() const { return m_next; }
    // Whether tiles are still to be drawn in later turns: the picture at a new render scale
    // (the kept one shown stretched meanwhile) or the margin of the shown one.
    bool working() const { return m_startOwed || m_nextKey.has_value() || m_picture.hasPending(); }
    // The live layer's in-place editor of the edited node; none for the other layers.
    InPlaceEditorHost* editors() const { return m_editors.get(); }

private:
    void paintLive(QPainter& painter);
    void paintLayer(QPainter& painter);
    // Follows the node states of the drawn ids, whose states and frames `sheet` gives; a
    // change drops the picture. Their changes come through the model's one relay of all
    // states: connections of each drawn state cost a large board more than the states themselves.
    struct Sheet;
    void watch(const QList<QUuid>& ids, const std::function<std::shared_ptr<const Sheet>()>& sheet);
    // The table of followed states, from the watched sheet.
    void buildFollowed();
    void relayed(NodeState* state, int signal);
    void stateChanged();
    // The board areas of the slides in `area` whose shown picture changed since the picture
    // last took them in, grown as far as what they hold may reach; takes the new ones in.
    QList<Rect> picturesMoved(const Rect& area, double pixelScale);
    // Takes in the pictures the slides in `area` show, as the kept picture draws them.
    void keepPictures(const Rect& area, double pixelScale);
    // Whether the ids of `now` differ from those of `was` only by nodes wholly inside `regions`.
    bool differsWithin(const QList<QUuid>& was, const QList<QUuid>& now, const QList<Rect>& regions) const;
    // Whether the picture of `was` may be shifted to `now`: the ids differ only by the nodes
    // of the area left and the area come into view.
    bool movedOnly(const Key& was, const Key& now) const;
    // What the tiles draw, fetched from the states of the drawn ids once for every update
    // that draws the same ids from unchanged states: a fitted board is many tiles over many
    // nodes, and reaching each node's state was much of a frame.
    struct Drawn {
        QUuid id;
        const NodeState* state = nullptr;
        Rect frame;                 // the display frame
        Rect grown;                 // as far out as the node's drawing may reach
        bool finite = false;        // whether `grown` is
        std::optional<QColor> flat; // the fill of a note drawn as a plain rectangle
    };
    // The nodes meeting each tile-sized cell of an area, in their drawing order.
    struct Reaches {
        Rect area;
        bool built = false;
        Size cell;
        qint64 x0 = 0, x1 = 0, y0 = 0, y1 = 0; // the cells the grid covers
        // Where each flat note lands in the area; none when it is cut off.
        QList<std::optional<QRectF>> placed;
        // The nodes of cell i: members[starts[i]] up to members[starts[i + 1]].
        std::vector<qsizetype> starts;
        std::vector<qsizetype> members;
    };
    struct Sheet {
        QList<QUuid> ids;
        bool dark = false;
        bool simple = false;
        QList<Drawn> nodes; // in drawing order
        mutable std::shared_ptr<Reaches> reaches; // of the last area drawn from the sheet
    };
    // The sheet for `ids` drawn with `detail`, fetched anew when the states changed since the
    // kept ones or neither was for these ids. A new sheet takes over what the last one asked
    // for holds of the same ids; `area`, when the ids are the nodes that meet it, tells which
    // of its nodes left.
    std::shared_ptr<const Sheet> sheetFor(const QList<QUuid>& ids, const RenderContext& detail,
                                          const std::optional<Rect>& area = std::nullopt);
    // The same within `nanoseconds` (0: whatever it takes): none when the time is spent first,
    // the next call for the same ids going on where this one stopped.
    std::shared_ptr<const Sheet> sheetWithin(const QList<QUuid>& ids, const RenderContext& detail, qint64 nanoseconds,
                                             const std::optional<Rect>& area = std::nullopt);
    // Draws the tiles of the picture from `sheet`.
    TilePicture::Draw tileDraw(std::shared_ptr<const Sheet> sheet, const Rect& area, const RenderContext& detail) const;
    // Draws the margin the last frame left owed once the event loop is idle.
    void owePending();
    // One turn of the picture at a new render scale; swapped in once what the canvas shows is drawn.
    void nextTurn();
    // Owes the picture of `layout` for `key` in `detail` as the next one: false when it cannot be.
    bool beginNext(const TilePicture::Layout& layout, Key key, const RenderContext& detail);
    // The next turn of that picture, unless one is already asked for.
    void nextTurnLater();
    void dropNext();
    // The render scale of the picture to show at the zoom, with `detailNow` its level of detail.
    double renderScaleAt(const LevelOfDetail& detailNow) const;
    // Whether a zoom's frame shows the kept picture and leaves the picture at `r` over `area`
    // to a later turn's startNext: only a new scale over many nodes, with a picture to show.
    bool startsLater(double r, const Rect& area, const LevelOfDetail& detailNow, double ratio) const;
    void startNext();
    // Whether a later part gives its turn to a frame owed in it: the view moved since the last
    // paint, and the frame comes after the part in the same turn, which input waits behind
    // whole. A part waits for one frame at most, so that a zoom that goes on still gets it drawn.
    bool waitsForFrame();
    RenderContext renderContext(const LevelOfDetail& detailNow, double r, double ratio, const Rect& area);
    // Paints the canvas again at the next turn while tiles meeting `shown` are owed.
    void paintAgainWhileOwing(const Rect& shown);
    // The kept picture, stretched from its render scale to the zoom.
    void paintKept(QPainter& painter) const;
    // Whether a node's drawing may reach into a part of the area.
    static bool meetsPart(const NodeState& state, const Rect& part);
    // How far past its frame a node is taken into an area (as the board model's layer ids).
    static constexpr double layerReach = 24;

    Kind m_kind;
    std::optional<Key> m_key;
    TilePicture m_picture;
    bool m_stale = true;
    // A slide picture came or went since the kept picture was drawn: the tiles of the slides
    // whose picture changed are drawn again, not the whole area.
    bool m_picturesStale = false;
    // The picture each slide in the kept area showed as it was drawn (its cache key, 0 for none).
    IdMap<qint64> m_shownPictures;
    // The sheets last asked for, the latest first; a frame asks for two.
    std::array<std::shared_ptr<const Sheet>, 2> m_sheets;
    bool m_sheetStale = true; // a state changed since the sheets were fetched
    std::shared_ptr<Sheet> m_filling; // a sheet being fetched over turns, up to m_fillingAt
    qsizetype m_fillingAt = 0;
    // The kept sheet the one being fetched takes its nodes from, walked up to m_baseAt.
    std::shared_ptr<const Sheet> m_fillingBase;
    qsizetype m_baseAt = 0;
    RenderContext m_detail; // what the kept picture was drawn with
    bool m_dark = false;
    double m_pixelRatio = 0;
    int m_redraws = 0;
    // The picture at the render scale the zoom settled at, drawn a part a turn on a board of
    // many nodes while the kept one is shown stretched.
    TilePicture m_next;
    std::optional<Key> m_nextKey;
    RenderContext m_nextDetail;
    std::optional<TilePicture::Draw> m_nextDraw;
    bool m_nextOwing = false;
    bool m_paintAgain = false;
    bool m_startOwed = false; // a zoom's frame left the next picture's start to a later turn
    bool m_bounded = false; // whether a frame draws its tiles within a budget
    bool m_frameOwed = false; // the view moved since the layer last painted
    bool m_waitedForFrame = false; // the last later part gave its turn to a frame
    QList<QUuid> m_watched;
    std::shared_ptr<const Sheet> m_watchedSheet;
    // Per followed state (its address, compared only): the display frame it was drawn at,
    // whether it is drawn, and whether it is followed for a chart that draws it.
    struct Followed {
        Rect frame;
        bool drawn = false;
        bool forChart = false;
    };
    bool m_followedBuilt = false;
    // Where the states changed since the picture was drawn (old and new places, grown as far
    // as their drawing reaches): only the tiles meeting them are drawn again. `m_changedAll`
    // when a change has no place of its own, or too many came.
    QList<Rect> m_changed;
    bool m_changedAll = true;
    QHash<const NodeState*, Followed> m_followed;
    std::unique_ptr<InPlaceEditorHost> m_editors;
    std::unique_ptr<DatabaseCardControls> m_databaseControls;
};

} // namespace wexly
