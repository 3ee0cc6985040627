// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The on-canvas aids of diagram frames, over the nodes: the hint of where dragged items will
// land, the label of a hovered plus port, and the quick-add buttons of band frames and empty
// diagrams. It keeps no state of its own: every redraw derives what it shows from the board
// model and its interaction, and every button calls one board model step. Buttons are made
// only for the hovered cell or time point and the engaged frames.

#include "domain/board/BoardMode.h"
#include "domain/board/BoardNode.h"
#include "domain/diagrams/DiagramDrops.h"
#include "domain/diagrams/DiagramQueries.h"
#include "ui/canvas/CanvasLayer.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include <optional>

namespace wexly {

class Button;
class EdgeLabelEditor;
class EntityTypeChips;
class HeaderEditor;

// A text label of the overlay, pinned by its top-left corner (view points).
struct OverlayPill {
    QString text;
    bool strong = true;
    QPointF at;

    friend bool operator==(const OverlayPill&, const OverlayPill&) = default;
};

// The board marker of a drop: a ring around the new parent, or a plus dot on a flow line.
struct OverlayMarker {
    enum class Kind { ring, plus };
    Kind kind = Kind::ring;
    QRectF rect; // view points

    friend bool operator==(const OverlayMarker&, const OverlayMarker&) = default;
};

struct DropHint {
    OverlayPill pill;
    std::optional<OverlayMarker> marker;

    friend bool operator==(const DropHint&, const DropHint&) = default;
};

// One quick-add button: round plus buttons and the first-item capsule are centred on `at`,
// chips pinned by their top-left corner there (view points).
struct QuickAdd {
    enum class Kind { cell, point, firstItem, chip };
    Kind kind = Kind::cell;
    QString identity;
    QString text; // the capsule's and the chip's caption
    QString hoverName;
    QPointF at;
    double opacity = 1;
    QUuid frame;
    LaneCell cell;  // a cell button's cell
    QString label;  // a point button's time point
    QString band;   // a chip's "lanes", "steps" or "points"

    friend bool operator==(const QuickAdd&, const QuickAdd&) = default;
};

class ModeAffordances final : public CanvasLayer {
public:
    explicit ModeAffordances(const CanvasContext& context);
    ~ModeAffordances() override;

    void paint(QPainter& painter) override;
    void sync() override;

    // The frame lists of one redraw.
    static QList<BoardNode> modeFrames(BoardModel& board);
    static QList<BoardNode> swimlanesToShow(BoardModel& board);
    static QList<BoardNode> timelinesToShow(BoardModel& board);
    static QList<BoardNode> emptyModes(BoardModel& board);
    static QList<BoardNode> touchedAxisModes(BoardModel& board);
    // Selected, within the pointer's reach, or holding a selected child.
    static bool engaged(const BoardModel& board, const BoardNode& frame);

    // The drop hint of a pending drop; none when its target is gone.
    static std::optional<DropHint> dropHint(const BoardModel& board, const ModeDrop& drop);
    // The label of the hovered plus port of a diagram item.
    static std::optional<OverlayPill> quickAddLabel(const BoardModel& board);
    // Whether the quick-add group shows: an idle interaction, no header edited, zoom ≥ 0.35.
    static bool showsQuickAdds(const BoardModel& board);
    static QList<QuickAdd> cellButtons(const BoardModel& board, const BoardNode& frame);
    static QList<QuickAdd> pointButtons(const BoardModel& board, const BoardNode& frame);
    static QList<QuickAdd> firstItemButton(const BoardModel& board, const BoardNode& frame);
    static QList<QuickAdd> headerAddButtons(const BoardModel& board, const BoardNode& frame);
    // Every button of the quick-add group, in the group's order.
    static QList<QuickAdd> quickAdds(BoardModel& board);
    // Carries out a button's step.
    static void activate(BoardModel& board, const QuickAdd& button);

    // The keyboard hint of a mode: short for a selected item, long for one edited in place.
    static QString hintText(BoardMode mode, bool editing);
    // The entity whose row's type is being typed, which shows the type chips.
    static std::optional<QUuid> typeChipsFor(const BoardModel& board);
    // The hint pill under the item edited in place, unless the type chips take its place.
    static std::optional<OverlayPill> keyboardHint(const BoardModel& board);

    // A cell's identity: its lane and step names joined by the unit separator.
    static QString cellKey(const LaneCell& cell);
    static QSizeF pillSize(const QString& text);
    static void paintPill(QPainter& painter, const OverlayPill& pill, bool dark);
    // A drop's ring or plus dot; a ring is kept within the view's rectangle.
    static void paintMarker(QPainter& painter, const OverlayMarker& marker, const QRectF& view, bool dark);

    // The buttons shown now, by identity.
    QList<Button*> buttons() const;
    Button* button(const QString& identity) const;
    // The in-place editors shown now.
    HeaderEditor* headerEditor() const;
    EdgeLabelEditor* edgeLabelEditor() const;
    EntityTypeChips* typeChips() const;

private:
    void place();
    void syncEditors();

    QPointer<HeaderEditor> m_header;
    QPointer<EdgeLabelEditor> m_edgeLabel;
    QPointer<EntityTypeChips> m_typeChips;
    // The node edited in place: its draft and row decide the chips and the hint.
    QList<QMetaObject::Connection> m_editedWatch;
    void watchEdited();

    QHash<QString, QPointer<Button>> m_buttons;
    QList<QuickAdd> m_shown;
};

} // namespace wexly
