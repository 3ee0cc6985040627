// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/CodeActionMenu.h"

#include "services/localization/UIText.h"
#include "ui/design/Theme.h"
#include "ui/editor/EditorGeometry.h"
#include "ui/editor/KeyablePanel.h"
#include "ui/editor/PanelPlacement.h"
#include "ui/editor/SourceEditorView.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace wexly {

using namespace PanelPlacement;

// Draws a popup list of fix actions at a place in the text and hands the chosen one to a callback.
// The controller builds a panel with this view inside and keeps its own copy of the actions. The
// view turns keys, pointer and wheel into two numbers, the selected row and the first row shown,
// and reports a choice only as an index. The controller looks that index up, closes the panel and
// then runs the callback. Picking, cancelling and the panel closing by itself all end in the
// controller's close().
CodeActionMenuView::CodeActionMenuView(QList<LanguageServers::FixAction> actions, std::function<void(int)> onPick,
                                       std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)), m_onPick(std::move(onPick)), m_onCancel(std::move(onCancel))
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is held, and the selection would
    // not follow the pointer.
    setMouseTracking(true);
    setFixedSize(menuWidth, menuHeight(int(m_actions.size())));
}

// Kinds are matched by prefix, so refactor.extract gets the symbol of refactor. A missing kind
// becomes an empty string and falls through to the last symbol.
QString CodeActionMenuView::symbol(const LanguageServers::FixAction& action)
{
    const QString kind = action.kind.value_or(QString());
    if (kind.startsWith(QLatin1String("quickfix")))
        return QStringLiteral("wand.and.stars");
    if (kind.startsWith(QLatin1String("refactor")))
        return QStringLiteral("arrow.triangle.branch");
    if (kind.startsWith(QLatin1String("source")))
        return QStringLiteral("text.badge.checkmark");
    return QStringLiteral("lightbulb");
}

int CodeActionMenuView::rowsShown() const { return std::min(int(m_actions.size()), menuRowsShown); }

// The row is an index into the whole list, not into the shown part: with m_first at 3, row 5 lies
// two row heights below the top padding.
QRect CodeActionMenuView::rowRect(int row) const
{
    return QRect(menuPadding, menuPadding + (row - m_first) * menuRowHeight, width() - 2 * menuPadding, menuRowHeight);
}

int CodeActionMenuView::rowAt(const QPoint& point) const
{
    // The check above the first row is needed because integer division rounds towards zero: a
    // point just inside the top padding would otherwise count as the first row.
    if (point.x() < menuPadding || point.x() >= width() - menuPadding || point.y() < menuPadding)
        return -1;
    const int shown = (point.y() - menuPadding) / menuRowHeight;
    if (shown >= rowsShown())
        return -1;
    return m_first + shown;
}

void CodeActionMenuView::select(int row)
{
    // std::clamp is undefined when its upper bound is below the lower one, as it would be here
    // with no actions.
    if (m_actions.isEmpty())
        return;
    m_selection = std::clamp(row, 0, int(m_actions.size()) - 1);
    // Scrolls just far enough to show the selection. With eight rows shown from row 0, selecting
    // row 8 makes row 1 the first.
    if (m_selection < m_first)
        m_first = m_selection;
    else if (m_selection >= m_first + menuRowsShown)
        m_first = m_selection - menuRowsShown + 1;
    update();
}

void CodeActionMenuView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on pixel centres and keeps it inside the
    // widget.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(outline, 8, 8);
    painter.fillPath(shape, Theme::resolve(Theme::card(), this));
    painter.setPen(QPen(Theme::resolve(Theme::line(), this), 1));
    painter.drawPath(shape);
    const QColor ink = Theme::resolve(Theme::ink(), this);
    QColor highlight = ink;
    highlight.setAlphaF(0.14);
    const QFont titleFont = Theme::font(12.5);
    const QFont preferredFont = Theme::label();
    const QString preferred = UIText::l(QStringLiteral("推し"));
    for (int row = m_first; row < std::min(int(m_actions.size()), m_first + menuRowsShown); ++row) {
        const LanguageServers::FixAction& action = m_actions[row];
        const QRect box = rowRect(row);
        if (row == m_selection) {
            QPainterPath back;
            back.addRoundedRect(QRectF(box), 5, 5);
            painter.fillPath(back, highlight);
        }
        const QRect content = box.adjusted(10, 0, -10, 0);
        SymbolIcon::paint(painter, QRectF(content.left(), content.top(), 14, content.height()), symbol(action),
                          Theme::resolve(Theme::ai(), this), 11);
        // The right limit of the title. A preferred action's mark takes its width and a gap of 8
        // from it, so the title is cut before the mark.
        int right = content.right();
        if (action.isPreferred.value_or(false)) {
            painter.setFont(preferredFont);
            painter.setPen(Theme::resolve(Theme::text3(), this));
            const int w = QFontMetrics(preferredFont).horizontalAdvance(preferred);
            // QRect::right() is the last column inside the rectangle, hence the + 1: the mark's
            // box then ends on that same column.
            painter.drawText(QRect(right - w + 1, content.top(), w, content.height()), Qt::AlignVCenter | Qt::AlignRight,
                             preferred);
            right -= w + 8;
        }
        painter.setFont(titleFont);
        painter.setPen(Theme::resolve(Theme::text(), this));
        const QRect titleBox(content.left() + 14 + 8, content.top(), std::max(0, right - content.left() - 22), content.height());
        // Titles come from servers: plain text on one line, cut to the row.
        QString title = action.title;
        title.replace(QLatin1Char('\n'), QLatin1Char(' '));
        painter.drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         QFontMetrics(titleFont).elidedText(title.left(1000), Qt::ElideRight, titleBox.width()));
    }
}

void CodeActionMenuView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up: select(m_selection - 1); break;
    case Qt::Key_Down: select(m_selection + 1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With no actions the selection is still 0; the controller's pick() refuses that index.
        if (m_onPick)
            m_onPick(m_selection);
        break;
    case Qt::Key_Escape:
        if (m_onCancel)
            m_onCancel();
        break;
    default: QWidget::keyPressEvent(event); return;
    }
    // The view still exists after a pick or cancel, because the controller deletes the panel with
    // deleteLater().
    event->accept();
}

void CodeActionMenuView::mouseMoveEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    // The row under the pointer is already shown, so the selection is set directly, without the
    // scrolling in select().
    if (row >= 0 && row != m_selection) {
        m_selection = row;
        update();
    }
}

void CodeActionMenuView::mousePressEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    if (row >= 0 && event->button() == Qt::LeftButton && m_onPick)
        m_onPick(row);
}

void CodeActionMenuView::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120 units and moves the list by one row. The selection stays where it is,
    // even out of sight; the next arrow key scrolls back to it through select().
    const int steps = event->angleDelta().y() / 120;
    const int last = std::max(0, int(m_actions.size()) - menuRowsShown);
    m_first = std::clamp(m_first - steps, 0, last);
    update();
}

CodeActionMenuController::CodeActionMenuController(QObject* parent) : QObject(parent) {}

// The panel is a child of the editor view, not of the controller, so it would stay open without
// this.
CodeActionMenuController::~CodeActionMenuController() { close(); }

void CodeActionMenuController::show(const QList<LanguageServers::FixAction>& actions, SourceEditorView& view, int offset,
                                    std::function<void(const LanguageServers::FixAction&)> onPick)
{
    // Closing comes before the checks, so a call that opens nothing still removes the earlier
    // menu.
    close();
    if (!view.isVisible())
        return;
    const std::optional<QRect> text = EditorGeometry::characterRect(view, offset);
    if (!text)
        return;
    m_actions = actions;
    m_onPick = std::move(onPick);
    const QRect frame = fixMenu(*text, int(actions.size()), EditorGeometry::screenArea(text->center()));
    auto* panel = new KeyablePanel(&view);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // The panel is deleted later than close(), so its callbacks can outlast the controller; the
    // guarded pointer turns them into no-ops then.
    QPointer<CodeActionMenuController> self(this);
    auto* list = new CodeActionMenuView(
        actions, [self](int index) { if (self) self->pick(index); }, [self] { if (self) self->close(); }, panel);
    layout->addWidget(list);
    panel->setGeometry(frame);
    connect(panel, &KeyablePanel::closed, this, [self, panel] {
        // A late signal from an earlier panel must not close the menu that has replaced it.
        if (self && self->m_panel == panel)
            self->close();
    });
    m_panel = panel;
    m_list = list;
    panel->show();
    panel->activateWindow();
    list->setFocus(Qt::PopupFocusReason);
}

void CodeActionMenuController::pick(int index)
{
    if (index < 0 || index >= m_actions.size())
        return;
    // Both are copied because close() clears the members. The callback runs last, so it may open a
    // new menu without having it closed here.
    const LanguageServers::FixAction action = m_actions[index];
    const auto callback = m_onPick;
    close();
    if (callback)
        callback(action);
}

void CodeActionMenuController::close()
{
    KeyablePanel* panel = m_panel;
    if (!panel)
        return;
    // Cleared first, so the hide below cannot close again.
    m_panel = nullptr;
    m_list = nullptr;
    m_actions.clear();
    m_onPick = {};
    panel->hide();
    // close() can run inside a key or mouse handler of the list in this panel, so the panel may
    // not be deleted on the spot.
    panel->deleteLater();
}

} // namespace wexly
