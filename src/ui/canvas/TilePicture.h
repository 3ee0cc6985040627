// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A kept picture of a board area at a render scale, laid out in tiles of whole device pixels.
// When the area moves by whole tiles at the same scale, the kept pixels are shifted by those
// tiles and only the tiles coming into view are drawn; anything else draws the whole area.
// Each tile is drawn onto a device of its own size over the picture's pixels, so that what a
// tile shows depends on the tile alone: the kept pixels are those a whole redraw makes.

#include "domain/core/Geometry.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtGui/QImage>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QObject;
class QPainter;

namespace wexly {

class BoardModel;

class TilePicture {
public:
    // How far one turn of a tile's drawing goes: a drawing of items in a fixed order draws from
    // `from` on and, once `spent()` after an item, stops and says where it stopped.
    struct Turn {
        qsizetype from = 0;        // the first item to draw: those before it are on the tile
        qint64 until = 0;          // the clock's nanoseconds past which to stop; 0 for never
        const QElapsedTimer* clock = nullptr;
        qsizetype stopped = -1;    // set by the drawing: the first item left undrawn
        bool spent() const { return until > 0 && clock && clock->nsecsElapsed() >= until; }
    };
    // Draws what meets `part` (board coordinates): one tile, whose pixels the painter covers,
    // cleared, or the whole area when tiles are not whole pixels. The painter maps board
    // points onto them. A drawing made `inSteps` may also stop between its items and go on
    // at a later turn, over the same pixels.
    class Draw {
    public:
        using Whole = std::function<void(QPainter& painter, const Rect& part)>;
        using Steps = std::function<void(QPainter& painter, const Rect& part, Turn& turn)>;
        Draw() = default;
        template <typename F>
            requires(!std::same_as<std::decay_t<F>, Draw> && std::invocable<const F&, QPainter&, const Rect&>)
        Draw(F whole) : m_whole(std::move(whole))
        {
        }
        static Draw inSteps(Steps steps)
        {
            Draw out;
            out.m_steps = std::move(steps);
            return out;
        }
        // Whether the drawing can stop between its items.
        bool stops() const { return bool(m_steps); }
        void operator()(QPainter& painter, const Rect& part) const
        {
            if (m_steps) {
                Turn all;
                m_steps(painter, part, all);
            } else if (m_whole) {
                m_whole(painter, part);
            }
        }
        void operator()(QPainter& painter, const Rect& part, Turn& turn) const
        {
            if (m_steps)
                m_steps(painter, part, turn);
            else if (m_whole)
                m_whole(painter, part);
        }

    private:
        Whole m_whole;
        Steps m_steps;
    };

    // How the picture is laid out: the board area, its tile size in board units, the render
    // scale and the device pixels per point.
    struct Layout {
        Rect area;
        Size tile;
        double renderScale = 1;
        double pixelRatio = 1;
    };

    // Brings the picture to `layout`. With `fresh`, or when the kept pixels cannot be shifted
    // into it, the whole area is drawn; otherwise only the tiles that came into view. Each
    // tile is drawn on its own. With `shown`, only the tiles meeting it are drawn now and the
    // others are left cleared and owed, for drawPending: what is on screen comes first. With a
    // budget of nanoseconds, shown tiles too are owed once it is spent (owed first), a drawing
    // in steps stopping within its tile; with `oweAll`, every tile is owed, the shown ones first.
    static constexpr qint64 oweAll = -1;
    void update(const Layout& layout, bool fresh, const Draw& draw, const std::optional<Rect>& shown = std::nullopt,
                qint64 budget = 0);
    // Draws the owed tiles, those meeting `shown` only when given; whether any were drawn.
    // With a budget of nanoseconds, a drawing in steps stops once they are spent (after one
    // item at least) and the owed tiles meeting `shown` come first in later turns.
    bool drawPending(const Draw& draw, const std::optional<Rect>& shown = std::nullopt, qint64 budget = 0);
    bool hasPending() const { return !m_pending.isEmpty(); }
    // Draws again the kept tiles meeting any of `regions`, those meeting `shown` now when
    // given and the others owed; false, drawing nothing, when the picture has no whole tiles
    // to draw on their own. With a budget of nanoseconds, the shown tiles past it are owed
    // too, but keep their pixels until drawn whole; with `oweAll`, every shown tile is.
    bool redraw(const QList<Rect>& regions, const Draw& draw, const std::optional<Rect>& shown = std::nullopt,
                qint64 budget = 0);
    // Draws the owed tiles once the frame is shown, a few at each turn of the event loop so
    // that input between them is not kept waiting, with the draw `current` gives then (nothing
    // when the picture will be redrawn anyway). `owner` holds the picture; asked again before
    // then, it waits for the same turn. After a turn that put tiles in place, `placed` is given
    // their board areas, for the owner to show those on screen.
    using Placed = std::function<void(const QList<Rect>& areas)>;
    void drawPendingLater(QObject& owner, std::function<std::optional<Draw>()> current, Placed placed = {});
    // Starts a picture of `layout` with every tile cleared and owed, those meeting `first`
    // first, for drawPendingFor to draw over later turns while another picture is shown; false,
    // keeping nothing, when its tiles are not whole pixels.
    bool owe(const Layout& layout, const std::optional<Rect>& first);
    // Draws owed tiles in their order until `nanoseconds` are spent: at least one whole, or
    // with a drawing in steps at least one item, a tile stopped in its drawing taken up where
    // it stopped at the next call. A tile is put in place only once drawn whole.
    void drawPendingFor(qint64 nanoseconds, const Draw& draw);
    // Whether an owed tile meets `part`.
    bool owes(const Rect& part) const;
    void clear();
    // Takes the pixels, layout and owed tiles of `other`; a turn already asked of this one
    // by drawPendingLater draws the owed tiles taken.
    void replaceWith(TilePicture&& other);

    // A tile by its global column and row.
    struct Tile {
        qint64 x = 0, y = 0;
        friend bool operator==(const Tile&, const Tile&) = default;
    };
    // The board area of a tile.
    static Rect tileRect(const Layout& layout, const Tile& tile);
    // The tiles cleared but not drawn yet.
    const QList<Tile>& pending() const { return m_pending; }
    const std::optional<Layout>& layout() const { return m_layout; }
    // One tile of `layout` drawn on a device of its own (the pixels a picture's own drawing of
    // it puts in place), anywhere, also on another thread; a null image when tiles are not
    // whole pixels.
    static QImage drawnTile(const Layout& layout, qint64 x, qint64 y, const Draw& draw);
    // Puts in place the pixels of an owed tile drawn for `layout`: false, changing nothing, when
    // the tile is no longer owed or the picture's tiles are no longer of that size and scale.
    bool paste(const Layout& layout, const Tile& tile, const QImage& pixels);

    // The board area a layer's picture of `layout` draws first: what the canvas shows, and
    // a pixel past its edge where the picture is drawn smoothly at fractional places or
    // stretched (a picture landing pixel for pixel reads nothing past the edge); none while
    // exporting, which draws everything at once.
    static std::optional<Rect> firstArea(const BoardModel& board, const Layout& layout);

    const QImage& image() const { return m_image; }
    // How many parts the last update drew, and whether it drew the whole area.
    qsizetype partsDrawn() const { return m_partsDrawn; }
    // How many tiles the last update left owed.
    qsizetype partsOwed() const { return m_partsOwed; }
    bool wasWhole() const { return m_whole; }

    // The picture's size in device pixels for a layout: whole tiles when they are whole
    // pixels, the area rounded up otherwise.
    static QSize pixels(const Layout& layout);
    // A tile's size in device pixels, when it is a whole number of them.
    static std::optional<QSize> tilePixels(const Layout& layout);

private:
    // The tiles of `parts` into `image`, or with no whole tiles the whole area through `whole`.
    void drawParts(QPainter* plain, QImage& image, const Layout& layout, const QList<Rect>& parts, const Draw& draw,
                   const std::optional<Rect>& shown, qint64 budget);
    // Puts the owed tiles meeting `shown` first, the one stopped in its drawing before them.
    void wantFirst(const std::optional<Rect>& shown);
    void drawTile(QImage& image, const Layout& layout, qint64 x, qint64 y, const Draw& draw);
    // Copies a tile's pixels into its place in `image`.
    static void place(QImage& image, const Layout& layout, qint64 x, qint64 y, const QImage& pixels);
    // One turn of drawPendingLater: owed tiles until the turn's time is spent, at least one.
    void drawPendingTurn(QObject& owner, const std::function<std::optional<Draw>()>& current, const Placed& placed);
    // Draws owed tile `t` until the clock reads `until` (0: whole): a drawing in steps onto
    // pixels of the tile's own, taken up where it stopped by the next call for the same tile
    // and put in place once whole. Whether the tile is drawn whole.
    bool drawWithin(const Tile& t, const Draw& draw, const QElapsedTimer& clock, qint64 until);

    QImage m_image;
    std::optional<Layout> m_layout;
    QList<Tile> m_pending; // tiles cleared but not drawn yet, by global index
    qsizetype m_partsDrawn = 0;
    qsizetype m_partsOwed = 0;
    bool m_whole = false;
    bool m_owing = false;
    // A tile whose drawing in steps stopped: its pixels so far and the first item left. Any
    // other drawing of the picture drops it, so that a tile never shows two states at once.
    struct Partial {
        Tile tile;
        QImage pixels;
        qsizetype next = 0;
    };
    std::optional<Partial> m_partial;
    // The pages of m_image when it has pages of its own (a large picture), so that a picture
    // growing by a tile moves them instead of copying its pixels into fresh ones.
    struct Pages;
    std::shared_ptr<Pages> m_pages;
    // Takes a picture of `size` at the new size in place, its pixels where they were in the
    // old one's rows; false, changing nothing, when the pixels are not its own alone.
    bool growInPlace(const QSize& size);
    // A transparent picture of `size`; a large one on pages of its own, kept in `pages`.
    static QImage blank(const QSize& size, std::shared_ptr<Pages>& pages);
};

} // namespace wexly
