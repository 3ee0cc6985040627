// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sessions/ReplyText.h"

#include "ui/design/Theme.h"

#include <cmath>

#include <QtCore/QUrl>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtGui/QWheelEvent>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace wexly {

namespace {

ReplyTextBlock* inlineArea(QWidget* parent, const QString& text, const QFont& font, double lineSpacing)
{
    auto* area = new ReplyTextBlock(true, parent);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Text, Theme::resolve(Theme::text(), parent));
    area->setPalette(palette);
    area->document()->setDefaultFont(font);
    ReplyText::write(*area->document(), ReplyText::inlineRuns(text), font);
    if (lineSpacing > 0) {
        QTextCursor all(area->document());
        all.select(QTextCursor::Document);
        QTextBlockFormat block;
        block.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
        all.mergeBlockFormat(block);
    }
    return area;
}

QLabel* marker(QWidget* parent, const QString& text, int minimumWidth)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(12.5));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(Theme::text3(), parent));
    label->setPalette(palette);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    label->setMinimumWidth(minimumWidth);
    return label;
}

} // namespace

namespace {

std::function<void(const QUrl&)>& linkOpener()
{
    static std::function<void(const QUrl&)> open;
    return open;
}

} // namespace

// ---- one block

ReplyTextBlock::ReplyTextBlock(bool wraps, QWidget* parent) : QWidget(parent), m_document(new QTextDocument(this)), m_wraps(wraps)
{
    m_document->setDocumentMargin(0);
    m_document->setUndoRedoEnabled(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    setMouseTracking(true);
    // The document gets its layout when first measured, after its text is written: a layout
    // made before would lay the text out again at every insertion.
}

QString ReplyTextBlock::toPlainText() const { return m_document->toPlainText(); }

QString ReplyTextBlock::selectedText() const
{
    // Paragraph separators as line feeds.
    return m_cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
}

void ReplyTextBlock::layOutAt(int width) const
{
    const qreal wanted = m_wraps ? qreal(std::max(1, width)) : -1;
    // Setting a width lays the whole document out again, even the same width.
    if (m_document->textWidth() != wanted)
        m_document->setTextWidth(wanted);
}

int ReplyTextBlock::heightForWidth(int width) const
{
    if (!m_wraps)
        return sizeHint().height();
    layOutAt(width);
    return int(std::ceil(m_document->size().height()));
}

QSize ReplyTextBlock::sizeHint() const
{
    if (!m_wraps) {
        layOutAt(0);
        return {int(std::ceil(m_document->idealWidth())), int(std::ceil(m_document->size().height()))};
    }
    return {placedWidth(), heightForWidth(placedWidth())};
}

int ReplyTextBlock::placedWidth() const
{
    if (testAttribute(Qt::WA_Resized))
        return width();
    if (m_document->textWidth() > 0)
        return int(m_document->textWidth());
    // Not placed yet (a child starts 100 wide): the width of the nearest placed holder, which a
    // text in a column takes, so that the layout made now is the one kept.
    for (const QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (up->testAttribute(Qt::WA_Resized))
            return std::max(1, up->contentsRect().width());
    return 320;
}

QSize ReplyTextBlock::minimumSizeHint() const
{
    // A code block gives way sideways (its lines scroll); a wrapped text to any width.
    return {0, m_wraps ? 0 : sizeHint().height()};
}

void ReplyTextBlock::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_wraps) {
        setFixedHeight(heightForWidth(width()));
    } else {
        setMinimumHeight(sizeHint().height());
        setScroll(m_scroll);
    }
}

QPointF ReplyTextBlock::documentPoint(const QPointF& widgetPoint) const { return widgetPoint + QPointF(m_scroll, 0); }

int ReplyTextBlock::positionAt(const QPointF& widgetPoint) const
{
    layOutAt(width());
    return std::max(0, m_document->documentLayout()->hitTest(documentPoint(widgetPoint), Qt::FuzzyHit));
}

QString ReplyTextBlock::linkAt(const QPointF& widgetPoint) const
{
    layOutAt(width());
    return m_document->documentLayout()->anchorAt(documentPoint(widgetPoint));
}

void ReplyTextBlock::setScroll(int scroll)
{
    const int widest = m_wraps ? 0 : std::max(0, int(std::ceil(m_document->idealWidth())) - width());
    scroll = std::clamp(scroll, 0, widest);
    if (scroll == m_scroll)
        return;
    m_scroll = scroll;
    update();
}

void ReplyTextBlock::paintEvent(QPaintEvent* event)
{
    layOutAt(width());
    QPainter painter(this);
    if (m_well.alpha() > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_well);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    painter.translate(-m_scroll, 0);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.clip = QRectF(event->rect()).translated(m_scroll, 0);
    if (m_cursor.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = m_cursor;
        selection.format.setBackground(palette().brush(QPalette::Highlight));
        selection.format.setForeground(palette().brush(QPalette::HighlightedText));
        context.selections.append(selection);
    }
    painter.setClipRect(context.clip);
    m_document->documentLayout()->draw(&painter, context);
}

void ReplyTextBlock::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressedLink = linkAt(event->position());
    m_dragged = false;
    m_cursor = QTextCursor(m_document);
    m_cursor.setPosition(positionAt(event->position()));
    update();
}

void ReplyTextBlock::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_cursor = QTextCursor(m_document);
    m_cursor.setPosition(positionAt(event->position()));
    m_cursor.select(QTextCursor::WordUnderCursor);
    m_pressedLink.clear();
    m_dragged = true;
    update();
}

void ReplyTextBlock::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_cursor.isNull()) {
        setCursor(linkAt(event->position()).isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
        return;
    }
    const int position = positionAt(event->position());
    if (position == m_cursor.position())
        return;
    m_cursor.setPosition(position, QTextCursor::KeepAnchor);
    m_dragged = true;
    update();
}

void ReplyTextBlock::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A link opens on a click on it, never at the end of a selection.
    const QString link = m_pressedLink;
    m_pressedLink.clear();
    if (m_dragged || link.isEmpty() || linkAt(event->position()) != link)
        return;
    const QUrl url(link);
    if (!ReplyText::opensLink(url))
        return;
    if (linkOpener())
        linkOpener()(url);
    else
        QDesktopServices::openUrl(url);
}

void ReplyTextBlock::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        if (m_cursor.hasSelection())
            QGuiApplication::clipboard()->setText(selectedText());
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        m_cursor = QTextCursor(m_document);
        m_cursor.select(QTextCursor::Document);
        update();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ReplyTextBlock::wheelEvent(QWheelEvent* event)
{
    // Only a code block's wide lines scroll, sideways; the rest is the transcript's.
    const int before = m_scroll;
    if (!m_wraps && event->angleDelta().x() != 0)
        setScroll(m_scroll - event->pixelDelta().x() - (event->pixelDelta().isNull() ? event->angleDelta().x() / 4 : 0));
    if (m_scroll != before)
        event->accept();
    else
        event->ignore();
}

void ReplyTextBlock::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // A selection elsewhere takes over from this one.
    if (m_cursor.hasSelection() && event->reason() == Qt::MouseFocusReason) {
        m_cursor.clearSelection();
        update();
    }
}

// ---- the stack

void ReplyText::setLinkOpener(std::function<void(const QUrl&)> open) { linkOpener() = std::move(open); }

ReplyText::ReplyText(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    build();
}

void ReplyText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    build();
}

bool ReplyText::opensLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"mailto");
}

void ReplyText::write(QTextDocument& document, const QList<ReplyMarkdown::Run>& runs, const QFont& base)
{
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    // One change for the layout, not one a run.
    cursor.beginEditBlock();
    for (const ReplyMarkdown::Run& run : runs) {
        QTextCharFormat format;
        QFont font = base;
        if (run.code) {
            static const QString mono = Theme::font(12, QFont::Normal, Theme::FontDesign::monospaced).family();
            font.setFamily(mono);
            font.setFixedPitch(true);
        }
        if (run.strong)
            font.setWeight(QFont::DemiBold);
        font.setItalic(run.emphasis);
        font.setStrikeOut(run.strikethrough);
        format.setFont(font);
        if (run.code) {
            QColor well = Theme::resolve(Theme::ink(), false);
            well.setAlphaF(0.06);
            format.setBackground(well);
        }
        if (run.link) {
            format.setAnchor(true);
            format.setAnchorHref(*run.link);
            format.setFontUnderline(true);
        }
        cursor.insertText(run.text, format);
    }
    cursor.endEditBlock();
}

void ReplyText::build()
{
    const QList<ReplyMarkdown::Block> next = blocks(m_text);
    QLayout* stack = layout();
    qsizetype same = 0;
    while (same < next.size() && same < m_blocks.size() && next[same] == m_blocks[same])
        ++same;
    while (stack->count() > same) {
        QLayoutItem* item = stack->takeAt(stack->count() - 1);
        delete item->widget();
        delete item;
    }
    for (qsizetype i = same; i < next.size(); ++i)
        stack->addWidget(blockView(next[i]));
    m_blocks = next;
}

QWidget* ReplyText::blockView(const ReplyMarkdown::Block& block)
{
    switch (block.kind) {
    case ReplyMarkdown::Block::Kind::heading: {
        ReplyTextBlock* area = inlineArea(this, block.text, Theme::font(block.level <= 2 ? 13.5 : 12.5, QFont::DemiBold), 0);
        // The room above a heading is the document's own, so that it is measured and painted.
        QTextFrameFormat room = area->document()->rootFrame()->frameFormat();
        room.setTopMargin(4);
        area->document()->rootFrame()->setFrameFormat(room);
        return area;
    }
    case ReplyMarkdown::Block::Kind::paragraph:
        return inlineArea(this, block.text, Theme::font(12.5), 3);
    case ReplyMarkdown::Block::Kind::bullet:
    case ReplyMarkdown::Block::Kind::numbered: {
        auto* list = new QWidget(this);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(3);
        for (qsizetype i = 0; i < block.items.size(); ++i) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            const bool numbered = block.kind == ReplyMarkdown::Block::Kind::numbered;
            row->addWidget(marker(list, numbered ? QString::number(i + 1) + u'.' : QStringLiteral("•"), numbered ? 16 : 0),
                           0, Qt::AlignTop);
            row->addWidget(inlineArea(list, block.items[i], Theme::font(12.5), 3), 1);
            rows->addLayout(row);
        }
        return list;
    }
    case ReplyMarkdown::Block::Kind::code:
        break;
    }
    auto* area = new ReplyTextBlock(false, this);
    const QFont mono = Theme::font(11.5, QFont::Normal, Theme::FontDesign::monospaced);
    area->document()->setDefaultFont(mono);
    area->document()->setDocumentMargin(8);
    area->document()->setPlainText(block.text);
    QColor well = Theme::resolve(Theme::ink(), this);
    well.setAlphaF(0.05);
    area->setWell(well);
    return area;
}

} // namespace wexly
