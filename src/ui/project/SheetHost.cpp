// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/SheetHost.h"

#include "ui/design/FocusRing.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace wexly {

// Owns one content widget and derives its place from two inputs, the host's size and the presence
// set from outside. Resizing and setPresence() both go through placeContent(), and painting reads
// the same presence for the dimming. Showing the host puts the focus on the first Tab stop in the
// content, and Tab then cycles through that same list.
SheetHost::SheetHost(QWidget* content, std::function<void()> cancel, QWidget* parent)
    : QWidget(parent), m_content(content), m_cancel(std::move(cancel))
{
    setObjectName(QStringLiteral("sheetHost"));
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::opensLikeAWindow(this);
    m_content->setParent(this);
    m_content->show();
}

void SheetHost::setPresence(double presence)
{
    if (m_presence == presence)
        return;
    m_presence = presence;
    placeContent();
    update();
}

QRect SheetHost::contentFrame() const
{
    QSize size = m_content->sizeHint();
    if (!size.isValid())
        size = QSize(520, 400);
    size = size.expandedTo(m_content->minimumSize()).boundedTo(m_content->maximumSize());
    // The width is settled first because the height may depend on it. With no valid hint, no size
    // limits and no height for width, an 800 by 300 host gives 520 by 300 at x = 140.
    const int w = std::min(size.width(), width());
    const int hForW = m_content->hasHeightForWidth() ? m_content->heightForWidth(w) : -1;
    const int h = std::min(hForW > 0 ? hForW : size.height(), height());
    return QRect((width() - w) / 2, 0, w, h);
}

void SheetHost::placeContent()
{
    // A 400-high content sits at y = -300 when the presence is 0.25.
    QRect frame = contentFrame();
    // Slides down from above the window's top edge.
    frame.translate(0, int(std::round(-(1 - m_presence) * frame.height())));
    if (m_content->geometry() != frame)
        m_content->setGeometry(frame);
}

void SheetHost::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The clamp keeps the alpha in range if the presence leaves 0 to 1; at full presence it is 64
    // of 255.
    painter.fillRect(rect(), QColor(0, 0, 0, int(std::round(255 * dimming * std::clamp(m_presence, 0.0, 1.0)))));
}

void SheetHost::resizeEvent(QResizeEvent*) { placeContent(); }

void SheetHost::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    const QList<QWidget*> chain = focusChain();
    if (!chain.isEmpty())
        chain.first()->setFocus(Qt::ActiveWindowFocusReason);
    else
        setFocus(Qt::ActiveWindowFocusReason);
}

void SheetHost::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_cancel)
            m_cancel();
        return;
    }
    // Keys the content left alone go no further: the window behind is not in use.
    event->accept();
}

// Clicks and scrolling that miss the content stop here.
void SheetHost::mousePressEvent(QMouseEvent* event) { event->accept(); }
void SheetHost::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void SheetHost::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void SheetHost::wheelEvent(QWheelEvent* event) { event->accept(); }

QList<QWidget*> SheetHost::focusChain() const
{
    QList<QWidget*> chain;
    // The focus chain is a ring that also runs through widgets outside the content, so those are
    // skipped and the walk ends on returning to the content.
    for (QWidget* w = m_content->nextInFocusChain(); w && w != m_content; w = w->nextInFocusChain()) {
        if (!m_content->isAncestorOf(w))
            continue;
        // Visibility is judged relative to the content, so the list does not depend on the host
        // being on screen.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(m_content))
            chain.append(w);
        if (chain.size() > 10000)
            break;
    }
    return chain;
}

bool SheetHost::focusNextPrevChild(bool next)
{
    const QList<QWidget*> chain = focusChain();
    // Returning true here keeps Tab from moving on to the window behind.
    if (chain.isEmpty())
        return true;
    const qsizetype at = chain.indexOf(focusWidget());
    qsizetype to = 0;
    if (at < 0)
        to = next ? 0 : chain.size() - 1;
    else
        to = (at + (next ? 1 : chain.size() - 1)) % chain.size();
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace wexly
