// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/NodeState.h"

#include <QtGui/QKeyEvent>

namespace wexly {

NodeState::NodeState(const BoardNode& node, QObject* parent) : QObject(parent), m_id(node.id), m_node(node) {}

NodeState::~NodeState() = default;

template <typename T>
bool NodeState::assign(T& field, const T& value, void (NodeState::*changed)())
{
    if (field == value)
        return false;
    field = value;
    (this->*changed)();
    return true;
}

void NodeState::relayShown()
{
    if (m_relay)
        emit m_relay->shownChanged();
}

void NodeState::setNode(const BoardNode& value)
{
    if (assign(m_node, value, &NodeState::nodeChanged))
        relayShown();
}
void NodeState::setIsSelected(bool value) { assign(m_isSelected, value, &NodeState::isSelectedChanged); }
void NodeState::setIsHovered(bool value) { assign(m_isHovered, value, &NodeState::isHoveredChanged); }
void NodeState::setIsEditing(bool value) { assign(m_isEditing, value, &NodeState::isEditingChanged); }
void NodeState::setDraft(const std::optional<QString>& value) { assign(m_draft, value, &NodeState::draftChanged); }
void NodeState::setEditingCell(const std::optional<TableMetrics::Cell>& value)
{
    assign(m_editingCell, value, &NodeState::editingCellChanged);
}
void NodeState::setEditingRow(std::optional<qint64> value)
{
    assign(m_editingRow, value, &NodeState::editingRowChanged);
}
void NodeState::setInsertingRow(bool value) { assign(m_insertingRow, value, &NodeState::insertingRowChanged); }
void NodeState::setHoverRow(std::optional<qint64> value) { assign(m_hoverRow, value, &NodeState::hoverRowChanged); }
void NodeState::setHoverKey(bool value) { assign(m_hoverKey, value, &NodeState::hoverKeyChanged); }
void NodeState::setEditingType(bool value) { assign(m_editingType, value, &NodeState::editingTypeChanged); }
void NodeState::setLitColumns(const QSet<QString>& value)
{
    assign(m_litColumns, value, &NodeState::litColumnsChanged);
}
void NodeState::setPreviewWidths(const std::optional<QList<double>>& value)
{
    assign(m_previewWidths, value, &NodeState::previewWidthsChanged);
}
void NodeState::setPreviewHeights(const std::optional<QList<double>>& value)
{
    assign(m_previewHeights, value, &NodeState::previewHeightsChanged);
}
void NodeState::setCellRange(const std::optional<TableMetrics::CellRange>& value)
{
    assign(m_cellRange, value, &NodeState::cellRangeChanged);
}
void NodeState::setRichDraft(const std::optional<QList<TextRun>>& value)
{
    assign(m_richDraft, value, &NodeState::richDraftChanged);
}
void NodeState::setSelectionFace(const std::optional<TextFace>& value)
{
    assign(m_selectionFace, value, &NodeState::selectionFaceChanged);
}
void NodeState::setIsLive(bool value) { assign(m_isLive, value, &NodeState::isLiveChanged); }
void NodeState::setThumbnailStamp(qint64 value)
{
    assign(m_thumbnailStamp, value, &NodeState::thumbnailStampChanged);
}
void NodeState::setDragOffset(Size value)
{
    if (assign(m_dragOffset, value, &NodeState::dragOffsetChanged))
        relayShown();
}
void NodeState::setPreviewFrame(const std::optional<Rect>& value)
{
    if (assign(m_previewFrame, value, &NodeState::previewFrameChanged))
        relayShown();
}
void NodeState::setIsDropTarget(bool value) { assign(m_isDropTarget, value, &NodeState::isDropTargetChanged); }
void NodeState::setIsLifted(bool value) { assign(m_isLifted, value, &NodeState::isLiftedChanged); }
void NodeState::setPaper(const std::optional<DeckStyle>& value)
{
    if (assign(m_paper, value, &NodeState::paperChanged))
        relayShown();
}

Rect NodeState::displayFrame() const
{
    if (m_previewFrame)
        return *m_previewFrame;
    Rect frame = m_node.frame;
    frame.origin.x += m_dragOffset.width;
    frame.origin.y += m_dragOffset.height;
    return frame;
}

void NodeState::setPendingKey(const QKeyEvent* event)
{
    m_pendingKey.reset(event ? event->clone() : nullptr);
}

std::unique_ptr<QKeyEvent> NodeState::takePendingKey() { return std::move(m_pendingKey); }

void NodeState::addTextFormatter(QObject* formatter)
{
    if (!formatter || textFormatters().contains(formatter))
        return;
    m_textFormatters.removeIf([](const QPointer<QObject>& member) { return member.isNull(); });
    m_textFormatters.append(formatter);
}

void NodeState::removeTextFormatter(QObject* formatter)
{
    m_textFormatters.removeIf(
        [formatter](const QPointer<QObject>& member) { return member.isNull() || member.data() == formatter; });
}

QList<QObject*> NodeState::textFormatters() const
{
    QList<QObject*> live;
    for (const QPointer<QObject>& member : m_textFormatters) {
        if (member)
            live.append(member.data());
    }
    return live;
}

bool NodeState::formatSelection(const TextFace& face)
{
    // A copy of the guarded pointers: an editor asked first may take another one down.
    const QList<QPointer<QObject>> members = m_textFormatters;
    for (const QPointer<QObject>& member : members) {
        auto* formatter = dynamic_cast<TextSelectionFormatting*>(member.data());
        if (formatter && formatter->formatSelection(face))
            return true;
    }
    return false;
}

} // namespace wexly
