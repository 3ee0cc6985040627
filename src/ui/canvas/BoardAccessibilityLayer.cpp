// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/BoardAccessibilityLayer.h"

#include "domain/export/BoardExport.h"
#include "models/board/BoardModel.h"
#include "ui/canvas/BoardCanvasView.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QAccessibleInterface>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace wexly {

namespace {

// The canvas's own interface, with the layer's container after its widget children.
class CanvasAccessible final : public QAccessibleWidget {
public:
    explicit CanvasAccessible(BoardCanvasView* view) : QAccessibleWidget(view, QAccessible::Client) {}

    int childCount() const override { return QAccessibleWidget::childCount() + (container() ? 1 : 0); }
    QAccessibleInterface* child(int index) const override
    {
        const int own = QAccessibleWidget::childCount();
        if (index < own)
            return QAccessibleWidget::child(index);
        return index == own ? container() : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        QAccessibleInterface* layer = container();
        if (layer && child == layer)
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (QAccessibleInterface* layer = container(); layer && layer->rect().contains(x, y)) {
            if (QAccessibleInterface* inside = layer->childAt(x, y))
                return inside;
        }
        return QAccessibleWidget::childAt(x, y);
    }

private:
    QAccessibleInterface* container() const
    {
        auto* view = static_cast<BoardCanvasView*>(widget());
        auto* layer = dynamic_cast<BoardAccessibilityLayer*>(view->layer(BoardCanvasView::Slot::accessibility));
        return layer ? layer->container() : nullptr;
    }
};

QAccessibleInterface* canvasFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(BoardCanvasView::staticMetaObject.className()) && object && object->isWidgetType())
        return new CanvasAccessible(static_cast<BoardCanvasView*>(object));
    return nullptr;
}

void installCanvasFactory()
{
    QAccessible::installFactory(canvasFactory);
}
// Before any interface of a canvas can be made, whoever asks first.
Q_CONSTRUCTOR_FUNCTION(installCanvasFactory)

QRect globalRect(const BoardAccessibilityLayer& layer, const QRectF& canvasRect)
{
    const QRect local = canvasRect.toAlignedRect();
    return QRect(layer.view().mapToGlobal(local.topLeft()), local.size());
}

// The container: a list named after the board, its elements the nodes.
class ContainerAccessible final : public QAccessibleInterface {
public:
    explicit ContainerAccessible(BoardAccessibilityLayer* layer) : m_layer(layer) {}

    bool isValid() const override { return !m_layer.isNull(); }
    QObject* object() const override { return m_layer; }
    QWindow* window() const override
    {
        return m_layer ? m_layer->view().window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!m_layer)
            return nullptr;
        const QList<QUuid>& ids = m_layer->elementIDs();
        // Later nodes lie on top.
        for (qsizetype i = ids.size() - 1; i >= 0; --i) {
            if (globalRect(*m_layer, m_layer->elementRect(ids[i])).contains(x, y))
                return m_layer->element(ids[i]);
        }
        return nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return m_layer ? QAccessible::queryAccessibleInterface(&m_layer->view()) : nullptr;
    }
    QAccessibleInterface* child(int index) const override
    {
        if (!m_layer || index < 0 || index >= m_layer->elementIDs().size())
            return nullptr;
        return m_layer->element(m_layer->elementIDs()[index]);
    }
    int childCount() const override { return m_layer ? int(m_layer->elementIDs().size()) : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!m_layer || !child)
            return -1;
        const QList<QUuid>& ids = m_layer->elementIDs();
        for (qsizetype i = 0; i < ids.size(); ++i) {
            if (m_layer->element(ids[i]) == child)
                return int(i);
        }
        return -1;
    }
    QString text(QAccessible::Text t) const override
    {
        return m_layer && t == QAccessible::Name ? m_layer->board().board().name : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        return m_layer ? globalRect(*m_layer, QRectF(m_layer->view().rect())) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::List; }
    QAccessible::State state() const override { return {}; }

private:
    QPointer<BoardAccessibilityLayer> m_layer;
};

// One node: its spoken name, its selected state and "Press" to select it alone.
class ElementAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ElementAccessible(BoardAccessibilityLayer* layer, const QUuid& id) : m_layer(layer), m_id(id) {}

    bool isValid() const override { return !m_layer.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        return m_layer ? m_layer->view().window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return m_layer ? m_layer->container() : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return m_layer && t == QAccessible::Name ? m_layer->elementName(m_id) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return m_layer ? globalRect(*m_layer, m_layer->elementRect(m_id)) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.selectable = true;
        s.selected = m_layer && m_layer->elementSelected(m_id);
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (m_layer && name == pressAction())
            m_layer->press(m_id);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<BoardAccessibilityLayer> m_layer;
    QUuid m_id;
};

// Whether a node's stored frame meets the canvas; a frame without width or height counts
// when it lies on the canvas.
bool meets(const Rect& frame, const Rect& canvas)
{
    if (!frame.isFinite())
        return false;
    const double x0 = std::max(frame.minX(), canvas.minX()), x1 = std::min(frame.maxX(), canvas.maxX());
    const double y0 = std::max(frame.minY(), canvas.minY()), y1 = std::min(frame.maxY(), canvas.maxY());
    const bool across = x0 < x1 || (x0 == x1 && frame.width() == 0);
    const bool down = y0 < y1 || (y0 == y1 && frame.height() == 0);
    return across && down;
}

} // namespace

BoardAccessibilityLayer::BoardAccessibilityLayer(const CanvasContext& context) : CanvasLayer(context)
{
    m_containerID = QAccessible::registerAccessibleInterface(new ContainerAccessible(this));
    BoardModel& shown = m_context.board;
    connect(&shown, &BoardModel::boardChanged, this, &BoardAccessibilityLayer::invalidate);
    connect(&shown, &BoardModel::viewportChanged, this, &BoardAccessibilityLayer::invalidate);
    connect(&shown, &BoardModel::canvasSizeChanged, this, &BoardAccessibilityLayer::invalidate);
    connect(&shown, &BoardModel::selectionChanged, this, &BoardAccessibilityLayer::selectionMoved);
    m_lastSelection = shown.selection();
    m_context.view.installEventFilter(this);
}

BoardAccessibilityLayer::~BoardAccessibilityLayer()
{
    for (auto it = m_elements.cbegin(); it != m_elements.cend(); ++it)
        QAccessible::deleteAccessibleInterface(it.value());
    if (m_containerID)
        QAccessible::deleteAccessibleInterface(m_containerID);
}

void BoardAccessibilityLayer::paint(QPainter&) {}

bool BoardAccessibilityLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_context.view && event->type() == QEvent::Resize)
        invalidate();
    return false;
}

bool BoardAccessibilityLayer::wanted(const BoardModel& board)
{
    return QAccessible::isActive() && !board.exporting();
}

QAccessibleInterface* BoardAccessibilityLayer::container() const
{
    return QAccessible::accessibleInterface(m_containerID);
}

const QList<QUuid>& BoardAccessibilityLayer::elementIDs() const
{
    refresh();
    return m_ids;
}

QAccessibleInterface* BoardAccessibilityLayer::element(const QUuid& id) const
{
    refresh();
    const auto it = m_elements.constFind(id);
    return it == m_elements.cend() ? nullptr : QAccessible::accessibleInterface(it.value());
}

QRectF BoardAccessibilityLayer::elementRect(const QUuid& id) const
{
    const BoardNode* node = m_context.board.board().node(id);
    if (!node)
        return {};
    const CanvasViewport& viewport = m_context.board.viewport();
    const Point origin = viewport.toScreen(node->frame.origin);
    const QRectF r(origin.x, origin.y, node->frame.size.width * viewport.scale, node->frame.size.height * viewport.scale);
    const QPointF centre = r.center();
    const double w = std::max(std::abs(r.width()), 1.0), h = std::max(std::abs(r.height()), 1.0);
    return {centre.x() - w / 2, centre.y() - h / 2, w, h};
}

QString BoardAccessibilityLayer::elementName(const QUuid& id) const
{
    const Board& document = m_context.board.board();
    const BoardNode* node = document.node(id);
    return node ? BoardExport::spokenName(*node, document) : QString();
}

bool BoardAccessibilityLayer::elementSelected(const QUuid& id) const
{
    return m_context.board.selection().contains(id);
}

void BoardAccessibilityLayer::press(const QUuid& id)
{
    if (m_context.board.board().node(id))
        m_context.board.select(QList<QUuid>{id});
}

void BoardAccessibilityLayer::invalidate()
{
    if (m_dirty)
        return;
    m_dirty = true;
    if (QAccessibleInterface* box = container(); box && QAccessible::isActive()) {
        QAccessibleEvent event(box, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

void BoardAccessibilityLayer::refresh() const
{
    if (!m_dirty)
        return;
    m_dirty = false;
    const Board& document = m_context.board.board();
    // The whole canvas in board coordinates, from the widget itself, which is the canvas.
    const CanvasViewport& viewport = m_context.board.viewport();
    const QSize size = m_context.view.size();
    const Rect canvas(-viewport.offset.width / viewport.scale, -viewport.offset.height / viewport.scale,
                      size.width() / viewport.scale, size.height() / viewport.scale);
    QList<QUuid> ids;
    for (const BoardNode& node : document.nodes) {
        if (ids.size() >= maximumElements)
            break;
        if (node.isPresetPart() || node.isGroup() || !meets(node.frame, canvas))
            continue;
        ids.append(node.id);
    }
    IdMap<QAccessible::Id> kept;
    for (const QUuid& id : ids) {
        const auto it = m_elements.constFind(id);
        if (it != m_elements.cend()) {
            kept.insert(id, it.value());
            m_elements.erase(it);
        } else {
            auto* self = const_cast<BoardAccessibilityLayer*>(this);
            kept.insert(id, QAccessible::registerAccessibleInterface(new ElementAccessible(self, id)));
        }
    }
    for (auto it = m_elements.cbegin(); it != m_elements.cend(); ++it)
        QAccessible::deleteAccessibleInterface(it.value());
    m_elements = std::move(kept);
    m_ids = std::move(ids);
}

void BoardAccessibilityLayer::selectionMoved()
{
    const QList<QUuid> now = m_context.board.selection();
    const QList<QUuid> before = std::exchange(m_lastSelection, now);
    if (!QAccessible::isActive() || m_dirty)
        return;
    for (const QList<QUuid>* side : {&before, &now}) {
        for (const QUuid& id : *side) {
            if (before.contains(id) && now.contains(id))
                continue;
            if (QAccessibleInterface* changed = element(id)) {
                QAccessible::State flags;
                flags.selected = true;
                QAccessibleStateChangeEvent event(changed, flags);
                QAccessible::updateAccessibility(&event);
            }
        }
    }
}

AccessibilityActivation::AccessibilityActivation(QObject* parent) : QObject(parent)
{
    QAccessible::installActivationObserver(this);
}

AccessibilityActivation::~AccessibilityActivation()
{
    QAccessible::removeActivationObserver(this);
}

void AccessibilityActivation::accessibilityActiveChanged(bool active)
{
    emit activeChanged(active);
}

} // namespace wexly
