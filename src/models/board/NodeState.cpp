// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/NodeState.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaMethod>
#include <QtCore/QThread>
#include <QtGui/QKeyEvent>

#include <utility>

namespace wexly {

namespace {

// Chunks let go of by states, kept one sync or one turn of the event loop longer so that a
// reference from node() outlives the edit its reader makes.
struct RetiredChunks {
    QList<NodeList::Chunk> older;
    // New chunks go in here; a rotation moves the whole list to `older` and frees what was there.
    QList<NodeList::Chunk> recent;
    bool clearPosted = false;
};

RetiredChunks& retiredChunks()
{
    static RetiredChunks retired;
    return retired;
}

// Bounds what a loop of edits that never returns to the event loop can hold.
constexpr qsizetype retiredLimit = 4096;

void retire(NodeList::Chunk&& chunk)
{
    // The list has no lock and is emptied by the application's event loop, so it takes chunks only
    // on that thread. On an early return the chunk has not been moved from, and the caller's local
    // variable releases it.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    RetiredChunks& retired = retiredChunks();
    // Following a copied chunk moves up to its whole length of states off the same old one.
    if (!retired.recent.isEmpty() && retired.recent.constLast().constData() == chunk.constData())
        return;
    // Each list holds at most 4096 chunks, so no more than 8192 are kept between turns of the
    // event loop.
    if (retired.recent.size() >= retiredLimit)
        retired.older = std::exchange(retired.recent, {});
    retired.recent.append(std::move(chunk));
    // One queued call serves all chunks retired before it runs; it resets the flag so that the
    // next retirement posts again.
    if (!retired.clearPosted) {
        retired.clearPosted = true;
        // The call has to be queued: on this same thread an automatic connection would run it at
        // once and free the chunk while a reader may still hold a reference into it.
        QMetaObject::invokeMethod(
            app,
            [] {
                RetiredChunks& r = retiredChunks();
                r.older.clear();
                r.recent.clear();
                r.clearPosted = false;
            },
            Qt::QueuedConnection);
    }
}

} // namespace

// Must run on the application's thread, as it touches the list without a check. A chunk retired
// before one call moves to `older` in that call and is let go in the next.
void NodeState::releaseRetiredChunks()
{
    RetiredChunks& retired = retiredChunks();
    retired.older = std::exchange(retired.recent, {});
}

// The state gets a chunk of its own with this single node, so `m_at` stays 0.
NodeState::NodeState(const BoardNode& node, QObject* parent) : QObject(parent), m_id(node.id), m_chunk{node} {}

// `at` must be a valid index into the chunk. The id is taken once here and does not follow later
// calls of `setNode` or `follow`.
NodeState::NodeState(const NodeList::Chunk& chunk, qsizetype at, QObject* parent)
    : QObject(parent), m_id(chunk.at(at).id), m_chunk(chunk), m_at(at)
{
}

// Defined here because the header only declares `QKeyEvent`, and destroying the pending key needs
// the full type.
NodeState::~NodeState() = default;

void NodeState::tell(void (NodeState::*changed)())
{
    (this->*changed)();
    // The state's own signal goes out first, and the relay is looked up only afterwards, since a
    // slot may have destroyed it. The method index tells listeners which property changed.
    if (m_relay && m_relay->stateFollowed())
        emit m_relay->stateChanged(this, QMetaMethod::fromSignal(changed).methodIndex());
}

template <typename T>
bool NodeState::assign(T& field, const T& value, void (NodeState::*changed)())
{
    if (field == value)
        return false;
    // Stored before the signal, so that a slot reading the property gets the new value.
    field = value;
    tell(changed);
    return true;
}

// One default instance serves the reads of all states without editing fields, so reading never
// allocates.
const NodeState::Editing& NodeState::noEditing()
{
    static const Editing none;
    return none;
}

NodeState::Editing& NodeState::editingToWrite()
{
    if (!m_editing)
        m_editing = std::make_unique<Editing>();
    return *m_editing;
}

const NodeState::Moving& NodeState::noMoving()
{
    static const Moving none;
    return none;
}

// A missing part is compared as if it held its defaults: `setHoverKey(false)` on a state never
// edited returns false and allocates nothing. Once made, the part stays for the life of the state,
// even when its fields go back to their defaults.
template <typename Part, typename T>
bool NodeState::assignApart(std::unique_ptr<Part>& part, T Part::*field, const T& value, void (NodeState::*changed)())
{
    static const Part none;
    if ((part ? *part : none).*field == value)
        return false;
    if (!part)
        part = std::make_unique<Part>();
    (*part).*field = value;
    tell(changed);
    return true;
}

void NodeState::relayShown()
{
    if (m_relay) {
        // Counted up before the signal, so that slots already see the new generation.
        ++m_relay->shownGeneration;
        emit m_relay->shownChanged();
    }
}

void NodeState::setNode(const BoardNode& value)
{
    if (node() == value)
        return;
    NodeList::Chunk old = std::exchange(m_chunk, NodeList::Chunk{value});
    retire(std::move(old));
    // Must come before the signal: the new chunk has one element, and slots call `node()`, which
    // reads at `m_at`.
    m_at = 0;
    tell(&NodeState::nodeChanged);
    relayShown();
}

void NodeState::setNode(const NodeList::Chunk& chunk, qsizetype at)
{
    // The same data at the same index is the same node, which saves the field by field comparison.
    if (m_at == at && m_chunk.constData() == chunk.constData())
        return;
    // Compared before `follow`, after which `node()` would already read the new chunk. The chunk
    // is taken over even when the nodes are equal, so the state doesn't hold on to the old one.
    const bool same = node() == chunk.at(at);
    follow(chunk, at);
    if (same)
        return;
    tell(&NodeState::nodeChanged);
    relayShown();
}

void NodeState::follow(const NodeList::Chunk& chunk, qsizetype at)
{
    // A move within the same chunk changes only the index and retires nothing.
    if (m_chunk.constData() != chunk.constData()) {
        NodeList::Chunk old = std::exchange(m_chunk, chunk);
        retire(std::move(old));
    }
    m_at = at;
}
void NodeState::setIsSelected(bool value) { assign(m_isSelected, value, &NodeState::isSelectedChanged); }
void NodeState::setIsHovered(bool value) { assign(m_isHovered, value, &NodeState::isHoveredChanged); }
void NodeState::setIsEditing(bool value) { assign(m_isEditing, value, &NodeState::isEditingChanged); }
void NodeState::setDraft(const std::optional<QString>& value) { assignEditing(&Editing::draft, value, &NodeState::draftChanged); }
void NodeState::setEditingCell(const std::optional<TableMetrics::Cell>& value)
{
    assignEditing(&Editing::editingCell, value, &NodeState::editingCellChanged);
}
void NodeState::setEditingRow(std::optional<qint64> value)
{
    assignEditing(&Editing::editingRow, value, &NodeState::editingRowChanged);
}
void NodeState::setInsertingRow(bool value) { assignEditing(&Editing::insertingRow, value, &NodeState::insertingRowChanged); }
void NodeState::setHoverRow(std::optional<qint64> value) { assignEditing(&Editing::hoverRow, value, &NodeState::hoverRowChanged); }
void NodeState::setHoverKey(bool value) { assignEditing(&Editing::hoverKey, value, &NodeState::hoverKeyChanged); }
void NodeState::setEditingType(bool value) { assignEditing(&Editing::editingType, value, &NodeState::editingTypeChanged); }
void NodeState::setLitColumns(const QSet<QString>& value)
{
    assignEditing(&Editing::litColumns, value, &NodeState::litColumnsChanged);
}
void NodeState::setPreviewWidths(const std::optional<QList<double>>& value)
{
    assignEditing(&Editing::previewWidths, value, &NodeState::previewWidthsChanged);
}
void NodeState::setPreviewHeights(const std::optional<QList<double>>& value)
{
    assignEditing(&Editing::previewHeights, value, &NodeState::previewHeightsChanged);
}
void NodeState::setCellRange(const std::optional<TableMetrics::CellRange>& value)
{
    assignEditing(&Editing::cellRange, value, &NodeState::cellRangeChanged);
}
void NodeState::setRichDraft(const std::optional<QList<TextRun>>& value)
{
    assignEditing(&Editing::richDraft, value, &NodeState::richDraftChanged);
}
void NodeState::setSelectionFace(const std::optional<TextFace>& value)
{
    assignEditing(&Editing::selectionFace, value, &NodeState::selectionFaceChanged);
}
void NodeState::setIsLive(bool value)
{
    // The count rises after the change signals have gone out, so a slot on `isLiveChanged` still
    // reads the earlier generation.
    if (assignMoving(&Moving::isLive, value, &NodeState::isLiveChanged) && m_relay)
        ++m_relay->liveGeneration;
}
void NodeState::setThumbnailStamp(qint64 value)
{
    assignMoving(&Moving::thumbnailStamp, value, &NodeState::thumbnailStampChanged);
}
void NodeState::setDragOffset(Size value)
{
    if (assignMoving(&Moving::dragOffset, value, &NodeState::dragOffsetChanged))
        relayShown();
}
void NodeState::setPreviewFrame(const std::optional<Rect>& value)
{
    if (assignMoving(&Moving::previewFrame, value, &NodeState::previewFrameChanged))
        relayShown();
}
void NodeState::setIsDropTarget(bool value) { assignMoving(&Moving::isDropTarget, value, &NodeState::isDropTargetChanged); }
void NodeState::setIsLifted(bool value) { assignMoving(&Moving::isLifted, value, &NodeState::isLiftedChanged); }
void NodeState::setPaper(const std::optional<DeckStyle>& value)
{
    if (assign(m_paper, value, &NodeState::paperChanged))
        relayShown();
}

// A node at x = 100 with a drag offset 30 wide is shown at 130 with its size unchanged. A preview
// frame is taken as it is, without adding the offset.
Rect NodeState::displayFrame() const
{
    const Moving& m = moving();
    if (m.previewFrame)
        return *m.previewFrame;
    Rect frame = node().frame;
    frame.origin.x += m.dragOffset.width;
    frame.origin.y += m.dragOffset.height;
    return frame;
}

void NodeState::setPendingKey(const QKeyEvent* event)
{
    // Clearing a key that can't be there must not create the editing part.
    if (!event && !m_editing)
        return;
    // The clone is made before `reset` deletes the previous key, and the state owns it.
    editingToWrite().pendingKey.reset(event ? event->clone() : nullptr);
}

std::unique_ptr<QKeyEvent> NodeState::takePendingKey()
{
    // Ownership passes to the caller, so a second call returns null until another key is set.
    return m_editing ? std::move(m_editing->pendingKey) : nullptr;
}

void NodeState::setCaretPoint(const std::optional<Point>& value)
{
    if (!value && !m_editing)
        return;
    editingToWrite().caretPoint = value;
}

void NodeState::addTextFormatter(QObject* formatter)
{
    if (!formatter || textFormatters().contains(formatter))
        return;
    QList<QPointer<QObject>>& formatters = editingToWrite().textFormatters;
    // Destroyed editors are only skipped by `textFormatters`; their empty entries are dropped here
    // and in `removeTextFormatter`.
    formatters.removeIf([](const QPointer<QObject>& member) { return member.isNull(); });
    formatters.append(formatter);
}

void NodeState::removeTextFormatter(QObject* formatter)
{
    if (!m_editing)
        return;
    m_editing->textFormatters.removeIf(
        [formatter](const QPointer<QObject>& member) { return member.isNull() || member.data() == formatter; });
}

QList<QObject*> NodeState::textFormatters() const
{
    QList<QObject*> live;
    for (const QPointer<QObject>& member : editing().textFormatters) {
        if (member)
            live.append(member.data());
    }
    return live;
}

bool NodeState::formatSelection(const TextFace& face)
{
    // A copy of the guarded pointers: an editor asked first may take another one down.
    const QList<QPointer<QObject>> members = editing().textFormatters;
    for (const QPointer<QObject>& member : members) {
        // Formatters are held as plain `QObject`s, so the interface is looked up at run time. The
        // cast gives null for an object without it and for one destroyed earlier in this loop, and
        // both are passed over.
        auto* formatter = dynamic_cast<TextSelectionFormatting*>(member.data());
        if (formatter && formatter->formatSelection(face))
            return true;
    }
    return false;
}

} // namespace wexly
