// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/Hover.h"

#include "domain/core/EnumNames.h"
#include "services/localization/UIText.h"
#include "services/lsp/TextPositions.h"
#include "services/platform/Clock.h"
#include "ui/design/Theme.h"
#include "ui/editor/EditorGeometry.h"
#include "ui/editor/EditorLanguageSupport.h"
#include "ui/editor/EditorOffsets.h"
#include "ui/editor/PanelPlacement.h"
#include "ui/editor/SourceEditorView.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace wexly {

// Shows a bubble about the character the pointer rests on. The controller watches application
// events, turns the pointer's place into a text offset and starts a timer. When that fires it asks
// the provider, and the answer opens the bubble only if its ask number is still current. A click,
// key or wheel turn in the view's window, or leaving the text, drops the ask and closes the
// bubble. hoverText puts the problems at the offset first and the server's answer after them.
QStringList HoverText::diagnosticParts(const QString& text, qsizetype offset, const QList<LSPDiagnostic>& diagnostics,
                                       bool offersFixes)
{
    QStringList parts;
    const TextPositions positions(text);
    const qsizetype at = std::clamp<qsizetype>(offset, 0, text.size());
    for (const LSPDiagnostic& diagnostic : diagnostics) {
        const TextRange range = positions.range(diagnostic.range);
        // The end is exclusive: location 4 with length 3 covers offsets 4 to 6. An empty range
        // would cover nothing by that test, so it matches its own offset.
        const bool covers = range.length == 0 ? range.location == at : range.location <= at && at < range.end();
        if (!covers)
            continue;
        const QString label = diagnostic.severity == 1   ? UIText::l(QStringLiteral("エラー"))
                              : diagnostic.severity == 2 ? UIText::l(QStringLiteral("警告"))
                                                         : localizedText("hover.severity.information", "情報");
        parts.append(label + QStringLiteral("\uff1a") + diagnostic.message);
    }
    if (!parts.isEmpty() && offersFixes)
        parts.append(UIText::shownKeys(UIText::l(QStringLiteral("⌘. で直し方を出す"))));
    return parts;
}

std::optional<QString> HoverText::joined(QStringList parts, const std::optional<QString>& serverText)
{
    if (serverText)
        parts.append(*serverText);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral("\n\n"));
}

// Each line starting with a fence ends the current block and switches between prose and code; the
// fence line itself is dropped. The flush has to come before the switch, as it stores the kind of
// the finished block. Blank blocks are left out, and an unclosed fence makes the rest code.
QList<HoverBubble::Block> HoverBubble::split(const QString& text)
{
    QList<Block> blocks;
    QStringList buffer;
    bool code = false;
    const auto flush = [&] {
        const QString joined = buffer.join(QLatin1Char('\n')).trimmed();
        if (!joined.isEmpty())
            blocks.append({joined, code});
        buffer.clear();
    };
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("```"))) {
            flush();
            code = !code;
        } else {
            buffer.append(line);
        }
    }
    flush();
    return blocks;
}

HoverBubble::HoverBubble(const QString& text, QWidget* parent)
    : QWidget(parent), m_blocks(split(text.left(textLimit)))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(12, 10, 12, 10);
    stack->setSpacing(8);
    int widest = 0;
    // The 20 is the stack's margins above and below, 10 each; every block then adds its height and
    // the spacing of 8. The 24 taken from or added to widths is 12 on either side.
    int tall = 20;
    for (const Block& block : std::as_const(m_blocks)) {
        auto* label = new QLabel(block.text, content);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setFont(block.code ? Theme::font(12, QFont::Normal, Theme::FontDesign::monospaced) : Theme::font(12.5));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Theme::resolve(block.code ? Theme::text() : Theme::text2(), this));
        label->setPalette(palette);
        const QFontMetrics metrics(label->font());
        const QRect natural = metrics.boundingRect(QRect(0, 0, maxWidth - 24, 100000), Qt::TextWordWrap, block.text);
        for (const QStringView line : QStringView(block.text).split(u'\n'))
            widest = std::max(widest, metrics.horizontalAdvance(line.left(2000).toString()) + 24);
        tall += natural.height() + 8;
        stack->addWidget(label);
    }
    stack->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // Text taller than maxHeight scrolls inside the fixed size.
    setFixedSize(std::clamp(widest + 2, minWidth, maxWidth), std::min(tall, maxHeight));
}

void HoverBubble::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(shape, Theme::resolve(Theme::card(), this));
    painter.setPen(QPen(Theme::resolve(Theme::pillLine(), this), 1));
    painter.drawPath(shape);
}

HoverController::HoverController() = default;

HoverController::~HoverController() { detach(); }

void HoverController::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled) {
        cancel();
        hide();
    }
}

void HoverController::attach(SourceEditorView& view)
{
    detach();
    m_view = &view;
    // The pointer's moves reach the viewport only while it tracks the mouse.
    view.viewport()->setMouseTracking(true);
    // Filters the whole application, since a key, click or wheel turn on another widget of the
    // window must close the bubble too.
    qApp->installEventFilter(this);
    m_installed = true;
}

void HoverController::detach()
{
    if (m_installed && qApp)
        qApp->removeEventFilter(this);
    m_installed = false;
    cancel();
    hide();
}

// Only watches: the result is false on every path, so events still reach their targets.
bool HoverController::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::KeyPress && type != QEvent::Wheel)
        return false;
    SourceEditorView* view = m_view;
    auto* widget = qobject_cast<QWidget*>(watched);
    // The bubble's panel is a window of its own, so events on it fail this test. That is what lets
    // the person scroll and select text in it without closing it.
    if (!m_enabled || !view || !widget || widget->window() != view->window())
        return false;
    if (type != QEvent::MouseMove) {
        cancel();
        hide();
        return false;
    }
    const auto* move = static_cast<QMouseEvent*>(event);
    const QPoint global = move->globalPosition().toPoint();
    pointerMoved(view->viewport()->mapFromGlobal(global), global);
    return false;
}

void HoverController::pointerMoved(const QPoint& point, const QPoint& global)
{
    SourceEditorView* view = m_view;
    if (!view->viewport()->rect().contains(point)) {
        hide();
        cancel();
        return;
    }
    // The 6 pixels around the panel let the pointer cross onto the bubble without losing it.
    if (m_panel && m_panel->geometry().adjusted(-6, -6, 6, 6).contains(global))
        return;
    const long position = view->SendScintilla(QsciScintillaBase::SCI_CHARPOSITIONFROMPOINTCLOSE,
                                              static_cast<unsigned long>(point.x()), long(point.y()));
    if (position < 0) {
        hide();
        cancel();
        return;
    }
    const int offset = EditorOffsets::toUtf16(*view, int(position));
    // Moving within the character already explained keeps its bubble. While none is shown, each
    // move over text starts the wait again, so only a resting pointer asks.
    if (m_panel && m_shownOffset == offset)
        return;
    hide();
    cancel();
    // Numbers start at 1, and 0 in m_ask means nothing is awaited. Both callbacks compare their
    // captured number with m_ask: after a move from ask 1 to ask 2, a late answer to 1 is ignored.
    const quint64 ask = ++m_asks;
    m_ask = ask;
    QPointer<HoverController> self(this);
    m_rest = Clock::shared().startSingleShot(restMs, [self, ask, offset] {
        if (!self || self->m_ask != ask || !self->provider)
            return;
        self->provider(offset, [self, ask, offset](std::optional<QString> text) {
            if (!self || self->m_ask != ask)
                return;
            // Cleared before showing, so a second answer to the same ask is ignored.
            self->m_ask = 0;
            if (text && !text->isEmpty())
                self->show(*text, offset);
        });
    });
}

void HoverController::cancel()
{
    m_ask = 0;
    m_rest.reset();
}

// Deletion waits for the event loop, as this can run while events are being handled; the pointer
// and offset are cleared at once.
void HoverController::hide()
{
    if (QWidget* panel = m_panel) {
        panel->hide();
        panel->deleteLater();
    }
    m_panel = nullptr;
    m_shownOffset.reset();
}

void HoverController::show(const QString& text, int offset)
{
    SourceEditorView* view = m_view;
    // The answer may come late, when the view is hidden or the character has no rectangle; then
    // nothing is shown.
    if (!view || !view->isVisible())
        return;
    const std::optional<QRect> character = EditorGeometry::characterRect(*view, offset);
    if (!character)
        return;
    hide();
    // Parented to the view, which owns it, yet a window of its own; showing it without activation
    // leaves the keys with the editor.
    auto* panel = new QWidget(view, Qt::ToolTip | Qt::FramelessWindowHint);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setObjectName(QStringLiteral("editor.hover"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bubble = new HoverBubble(text, panel);
    layout->addWidget(bubble);
    const QRect visible(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size());
    panel->setGeometry(PanelPlacement::hover(*character, bubble->size(), visible, EditorGeometry::screenArea(character->center())));
    panel->show();
    m_panel = panel;
    m_shownOffset = offset;
}

void EditorLanguageSupport::hoverText(int offset, std::function<void(std::optional<QString>)> done)
{
    if (!m_controller) {
        done(std::nullopt);
        return;
    }
    const QString current = text();
    const LSPPosition position = TextPositions(current).position(std::clamp<qsizetype>(offset, 0, current.size()));
    // Collected before the server is asked and captured by value, so the problems belong to the
    // text as it was at the ask. Without a hover hook they are delivered at once, and with none of
    // them the result is nullopt.
    const QStringList parts = HoverText::diagnosticParts(
        current, offset, serverHooks.diagnostics ? serverHooks.diagnostics() : QList<LSPDiagnostic>{},
        serverHooks.supportsCodeActions && serverHooks.supportsCodeActions());
    if (!serverHooks.hover) {
        done(HoverText::joined(parts, std::nullopt));
        return;
    }
    serverHooks.hover(position, [parts, done](std::optional<QString> answer) { done(HoverText::joined(parts, answer)); });
}

} // namespace wexly
