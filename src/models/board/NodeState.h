// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the canvas needs to draw and edit one node beyond the document itself: selection
// and hover, in-place editing, drag and resize previews. Each observed property has its
// own change signal, emitted only when the value really changes, so a view that reads one
// property redraws for that property alone.

#include "domain/board/BoardNode.h"
#include "domain/board/NodeList.h"
#include "domain/content/TextFace.h"
#include "domain/core/Geometry.h"
#include "domain/slides/DeckStyle.h"
#include "domain/table/TableMetrics.h"
#include "models/board/NodeStateSignals.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <memory>
#include <optional>

class QKeyEvent;

namespace wexly {

// A rich text editor that can apply a face to its current selection.
class TextSelectionFormatting {
public:
    virtual ~TextSelectionFormatting() = default;
    // Whether the face was applied.
    virtual bool formatSelection(const TextFace& face) = 0;
};

class NodeState : public QObject {
    Q_OBJECT

public:
    explicit NodeState(const BoardNode& node, QObject* parent = nullptr);
    // Shows the node at `at` of a board's chunk, sharing the chunk rather than copying the node.
    NodeState(const NodeList::Chunk& chunk, qsizetype at, QObject* parent = nullptr);
    ~NodeState() override;

    QUuid id() const { return m_id; }

    // Valid until the event loop next turns or the board's states are synced twice more: the
    // chunk a state lets go of is kept until then, so a reader may edit in between.
    const BoardNode& node() const { return m_chunk.at(m_at); }
    void setNode(const BoardNode& value);
    // The same from a board's chunk; a node equal to the shown one is shared without a signal.
    void setNode(const NodeList::Chunk& chunk, qsizetype at);
    // Shares the chunk's node in place of the shown one without comparing them: for a caller
    // that knows the two are equal (the same node moved to another chunk of the board).
    void follow(const NodeList::Chunk& chunk, qsizetype at);
    // Frees the chunks states let go of before the last call; the board model calls it as it
    // syncs its states.
    static void releaseRetiredChunks();
    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool value);
    bool isHovered() const { return m_isHovered; }
    void setIsHovered(bool value);
    bool isEditing() const { return m_isEditing; }
    void setIsEditing(bool value);
    const std::optional<QString>& draft() const { return editing().draft; }
    void setDraft(const std::optional<QString>& value);
    const std::optional<TableMetrics::Cell>& editingCell() const { return editing().editingCell; }
    void setEditingCell(const std::optional<TableMetrics::Cell>& value);
    std::optional<qint64> editingRow() const { return editing().editingRow; }
    void setEditingRow(std::optional<qint64> value);
    bool insertingRow() const { return editing().insertingRow; }
    void setInsertingRow(bool value);
    std::optional<qint64> hoverRow() const { return editing().hoverRow; }
    void setHoverRow(std::optional<qint64> value);
    bool hoverKey() const { return editing().hoverKey; }
    void setHoverKey(bool value);
    bool editingType() const { return editing().editingType; }
    void setEditingType(bool value);
    const QSet<QString>& litColumns() const { return editing().litColumns; }
    void setLitColumns(const QSet<QString>& value);
    const std::optional<QList<double>>& previewWidths() const { return editing().previewWidths; }
    void setPreviewWidths(const std::optional<QList<double>>& value);
    const std::optional<QList<double>>& previewHeights() const { return editing().previewHeights; }
    void setPreviewHeights(const std::optional<QList<double>>& value);
    const std::optional<TableMetrics::CellRange>& cellRange() const { return editing().cellRange; }
    void setCellRange(const std::optional<TableMetrics::CellRange>& value);
    const std::optional<QList<TextRun>>& richDraft() const { return editing().richDraft; }
    void setRichDraft(const std::optional<QList<TextRun>>& value);
    const std::optional<TextFace>& selectionFace() const { return editing().selectionFace; }
    void setSelectionFace(const std::optional<TextFace>& value);
    bool isLive() const { return moving().isLive; }
    void setIsLive(bool value);
    qint64 thumbnailStamp() const { return moving().thumbnailStamp; }
    void setThumbnailStamp(qint64 value);
    Size dragOffset() const { return moving().dragOffset; }
    void setDragOffset(Size value);
    const std::optional<Rect>& previewFrame() const { return moving().previewFrame; }
    void setPreviewFrame(const std::optional<Rect>& value);
    bool isDropTarget() const { return moving().isDropTarget; }
    void setIsDropTarget(bool value);
    bool isLifted() const { return moving().isLifted; }
    void setIsLifted(bool value);
    // The style of the deck the node lies in; none off slides.
    const std::optional<DeckStyle>& paper() const { return m_paper; }
    void setPaper(const std::optional<DeckStyle>& value);

    // The preview frame when there is one, else the node's frame moved by the drag offset.
    Rect displayFrame() const;

    // Where changes of what is shown (node, drag offset, preview frame, paper) are also told.
    void relayTo(NodeStateSignals* hub) { m_relay = hub; }

    // ---- not observed: nothing redraws on these
    // The key press that started editing a table cell, typed into the editor once it exists.
    const QKeyEvent* pendingKey() const { return editing().pendingKey.get(); }
    void setPendingKey(const QKeyEvent* event); // a copy is kept; null clears
    std::unique_ptr<QKeyEvent> takePendingKey();
    // Where the click that started editing landed; the caret goes there.
    const std::optional<Point>& caretPoint() const { return editing().caretPoint; }
    void setCaretPoint(const std::optional<Point>& value);

    // Rich text editors of this node, held weakly: one that is destroyed leaves by itself.
    void addTextFormatter(QObject* formatter);
    void removeTextFormatter(QObject* formatter);
    // The live members, in the order they were added.
    QList<QObject*> textFormatters() const;
    // Asks the live formatters in turn until one applies the face; whether one did.
    bool formatSelection(const TextFace& face);

signals:
    void nodeChanged();
    void isSelectedChanged();
    void isHoveredChanged();
    void isEditingChanged();
    void draftChanged();
    void editingCellChanged();
    void editingRowChanged();
    void insertingRowChanged();
    void hoverRowChanged();
    void hoverKeyChanged();
    void editingTypeChanged();
    void litColumnsChanged();
    void previewWidthsChanged();
    void previewHeightsChanged();
    void cellRangeChanged();
    void richDraftChanged();
    void selectionFaceChanged();
    void isLiveChanged();
    void thumbnailStampChanged();
    void dragOffsetChanged();
    void previewFrameChanged();
    void isDropTargetChanged();
    void isLiftedChanged();
    void paperChanged();

private:
    // The editing fields, held apart: a board's states are many and only a few are ever
    // edited, so a state that never was carries none of them.
    struct Editing {
        std::optional<QString> draft;
        std::optional<TableMetrics::Cell> editingCell;
        std::optional<qint64> editingRow;
        bool insertingRow = false;
        std::optional<qint64> hoverRow;
        bool hoverKey = false;
        bool editingType = false;
        QSet<QString> litColumns;
        std::optional<QList<double>> previewWidths;
        std::optional<QList<double>> previewHeights;
        std::optional<TableMetrics::CellRange> cellRange;
        std::optional<QList<TextRun>> richDraft;
        std::optional<TextFace> selectionFace;
        QList<QPointer<QObject>> textFormatters;
        std::unique_ptr<QKeyEvent> pendingKey;
        std::optional<Point> caretPoint;
    };
    static const Editing& noEditing();
    const Editing& editing() const { return m_editing ? *m_editing : noEditing(); }
    Editing& editingToWrite();

    // The drag, preview and live picture fields, held apart for the same reason: only the
    // nodes in hand or shown live have them.
    struct Moving {
        bool isLive = false;
        qint64 thumbnailStamp = 0;
        Size dragOffset;
        std::optional<Rect> previewFrame;
        bool isDropTarget = false;
        bool isLifted = false;
    };
    static const Moving& noMoving();
    const Moving& moving() const { return m_moving ? *m_moving : noMoving(); }

    // Emits the change signal, and tells the relay when something follows every state.
    void tell(void (NodeState::*changed)());
    // Whether the value changed.
    template <typename T>
    bool assign(T& field, const T& value, void (NodeState::*changed)());
    // The same for a field of a part held apart, the part made only when the value differs
    // from its default.
    template <typename Part, typename T>
    bool assignApart(std::unique_ptr<Part>& part, T Part::*field, const T& value, void (NodeState::*changed)());
    template <typename T>
    bool assignEditing(T Editing::*field, const T& value, void (NodeState::*changed)())
    {
        return assignApart(m_editing, field, value, changed);
    }
    template <typename T>
    bool assignMoving(T Moving::*field, const T& value, void (NodeState::*changed)())
    {
        return assignApart(m_moving, field, value, changed);
    }
    void relayShown();

    const QUuid m_id;
    // The shown node: a board's chunk shared with the board, or a chunk of its own.
    NodeList::Chunk m_chunk;
    qsizetype m_at = 0;
    bool m_isSelected = false;
    bool m_isHovered = false;
    bool m_isEditing = false;
    std::optional<DeckStyle> m_paper;
    std::unique_ptr<Editing> m_editing;
    std::unique_ptr<Moving> m_moving;
    QPointer<NodeStateSignals> m_relay;
};

} // namespace wexly
