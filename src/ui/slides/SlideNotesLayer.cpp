// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/slides/SlideNotesLayer.h"

#include "domain/board/BoardLookup.h"
#include "domain/slides/BoardSlides.h"
#include "domain/slides/Slides.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelSlides.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"

#include <QtCore/QMimeData>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Paints the notes band under each slide and puts a text editor in place of the band being edited.
// Band geometry comes from bands() alone: paint() draws from it and sync() places the editor by
// it. Which slide is edited is kept in CanvasInteraction's editingNotesID; the editor clears it in
// finish(), and the layer listens for the change and asks for another sync(). That sync() deletes
// the editor, whose destructor saves the draft a last time.
QRectF notesQRect(const Rect& r) { return {r.minX(), r.minY(), r.width(), r.height()}; }

QColor notesFaded(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// The pixel size set last is the one that counts, rounded and held at 1 or more because Qt rejects
// a size of zero. At scale 0.5 the 16-unit notes text becomes 8 pixels.
QFont notesFont(double size)
{
    QFont font = Theme::font(std::max(1.0, size));
    font.setPixelSize(std::max(1, int(std::lround(size))));
    return font;
}

} // namespace

// ---- the inline editor

SlideNotesInlineEditor::SlideNotesInlineEditor(BoardModel& board, const QUuid& slide, double fontSize, double padding,
                                               double minHeight, double radius, QWidget* parent)
    : QPlainTextEdit(parent), m_board(&board), m_slide(slide)
{
    setObjectName(QStringLiteral("slide.notesEditor"));
    setAccessibleName(UIText::l(QStringLiteral("カンペ")));
    setPlaceholderText(UIText::l(QStringLiteral("話すことのメモ")));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the widget fills itself, so that the rounded card paintEvent()
    // draws stays visible behind the text.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QPalette colors = palette();
    const bool dark = Appearance::isDark(parent);
    colors.setColor(QPalette::Text, Theme::resolve(Theme::text(), dark));
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::PlaceholderText, Theme::resolve(Theme::text3(), dark));
    setPalette(colors);
    const BoardNode* node = board.board().node(slide);
    setPlainText(node ? notes(*node) : QString());
    moveCursor(QTextCursor::End);
    // save() writes nothing until this is set. The text loaded above cannot count as typing
    // either, since textChanged is connected only further down.
    m_loaded = true;
    m_saveTimer = Clock::shared().makeTimer(saveDelayMs, Clock::TimerKind::singleShot, [this] { save(); });
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loaded)
            m_saveTimer->start();
        fit();
    });
    // An empty rectangle is not valid, so this call sets font, margin and height but no position.
    // sync() calls place() again with the real band right after construction.
    place(QRectF(), fontSize, padding, minHeight, radius);
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

// Catches what was typed within the last 700 ms, when the timer had not yet fired. This is also
// the only save when sync() drops the editor without finish() having run.
SlideNotesInlineEditor::~SlideNotesInlineEditor()
{
    m_saveTimer->stop();
    save();
}

// Writes the whole text each time. m_board turns null when the board is destroyed, and then
// nothing is written.
void SlideNotesInlineEditor::save()
{
    if (m_loaded && m_board)
        setNotes(*m_board, toPlainText(), m_slide);
}

// Escape and the loss of focus both lead here, so m_finishing lets only the first call through. It
// is not reset: one editor finishes once.
void SlideNotesInlineEditor::finish()
{
    if (m_finishing)
        return;
    m_finishing = true;
    m_saveTimer->stop();
    save();
    if (!m_board)
        return;
    // Ends the edit only while it still belongs to this slide. If the edit has already moved on to
    // another slide, a late loss of focus here must not close that one.
    if (CanvasInteraction* interaction = m_board->interaction(); interaction && interaction->editingNotesID() == m_slide)
        interaction->setEditingNotesID(std::nullopt);
}

// The order matters: fit() at the end measures with the padding, minimum height, font and margin
// set before it, and with the line wraps that follow from the band's width. The height passed to
// setGeometry() is just the present one.
void SlideNotesInlineEditor::place(const QRectF& band, double fontSize, double padding, double minHeight, double radius)
{
    m_minHeight = minHeight;
    m_radius = radius;
    m_padding = padding;
    const QFont font = notesFont(fontSize);
    if (this->font() != font)
        setFont(font);
    document()->setDocumentMargin(padding);
    if (band.isValid())
        setGeometry(QRect(band.topLeft().toPoint(), QSize(int(std::lround(band.width())), height())));
    fit();
}

// Grows downward with its text, never below the band.
void SlideNotesInlineEditor::fit()
{
    const QFontMetricsF metrics(font());
    // Counts wrapped lines too, not only paragraphs. With a line spacing of 20 and a padding of
    // 12, three lines need 60 + 24 + 2 = 86, so a minimum of 100 wins; five lines need 126 and the
    // editor grows.
    const double lines = std::max<double>(1, document()->lineCount());
    const double text = lines * metrics.lineSpacing() + 2 * m_padding + 2;
    const int wanted = int(std::ceil(std::max(m_minHeight, text)));
    if (wanted != height())
        resize(width(), wanted);
}

void SlideNotesInlineEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Accepted and not handed to the base class, so the key ends the edit without also
        // reaching the canvas.
        event->accept();
        finish();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void SlideNotesInlineEditor::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // A menu or another window taking the keys for a moment is not leaving the field.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        finish();
}

void SlideNotesInlineEditor::paintEvent(QPaintEvent* event)
{
    {
        // The inner block destroys this painter before the base class opens its own on the
        // viewport, as a widget takes only one active painter at a time.
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = Appearance::isDark(this);
        painter.setPen(QPen(Theme::resolve(Theme::selection(), dark), 1.5));
        painter.setBrush(Theme::resolve(Theme::card(), dark));
        // Half of the 1.5 pen width, so that the whole stroke falls inside the viewport.
        painter.drawRoundedRect(QRectF(viewport()->rect()).adjusted(0.75, 0.75, -0.75, -0.75), m_radius, m_radius);
    }
    QPlainTextEdit::paintEvent(event);
}

// Paste and drop both pass through here. Only plain text is taken, and content without text is
// ignored.
void SlideNotesInlineEditor::insertFromMimeData(const QMimeData* source)
{
    if (source && source->hasText())
        insertPlainText(source->text());
}

// ---- the layer

SlideNotesLayer::SlideNotesLayer(const CanvasContext& context) : CanvasLayer(context)
{
    BoardModel& board = context.board;
    // Each of these can move, add or remove bands, so the drawing and the editor's place are both
    // renewed.
    for (auto signal : {&BoardModel::boardChanged, &BoardModel::statesChanged, &BoardModel::viewportChanged,
                        &BoardModel::canvasSizeChanged})
        connect(&board, signal, this, [this] {
            changed();
            syncLater();
        });
    if (CanvasInteraction* interaction = board.interaction())
        connect(interaction, &CanvasInteraction::editingNotesIDChanged, this, [this] {
            changed();
            syncLater();
        });
    // Picks up a notes edit that began before this layer existed, which no later signal would
    // announce.
    sync();
}

// The editor is a child of the canvas view and would outlive the layer. If the view has deleted it
// already, the QPointer is null and the delete does nothing.
SlideNotesLayer::~SlideNotesLayer() { delete m_editor.data(); }

// Shrinks with the board but stops growing at 8: scale 0.5 gives 4, scale 2 still gives 8.
double SlideNotesLayer::radius(double scale) { return std::min(8 * scale, 8.0); }

QList<SlideNotesLayer::Band> SlideNotesLayer::bands() const
{
    BoardModel& board = m_context.board;
    const double s = board.viewport().scale;
    // 16 is the text size at scale 1. Scale 0.25 gives exactly 4 and keeps the bands; 0.2 gives
    // 3.2 and returns none, which also makes sync() remove an open editor.
    if (16 * s < 4)
        return {};
    const Rect visible = board.canvasBoardRect().insetBy(-40, -40);
    // Bands hang below their slides, so a slide outside the view can still have its band in it.
    // One whose bottom edge lies 300 above the view is kept for that reason; paint() then skips
    // bands that miss the view.
    const Rect reach{visible.minX(), visible.minY() - 400, visible.width(), visible.height() + 800};
    const SlideIndex& index = slideIndex(board);
    const CanvasInteraction& interaction = *board.interaction();
    QList<Band> out;
    for (const QUuid& id : index.ids) {
        const NodeState* state = board.state(id);
        if (!state || !isSlide(state->node()) || index.hiddenNotes.contains(id))
            continue;
        const Rect display = state->displayFrame();
        if (!display.intersects(reach))
            continue;
        const BoardNode& node = state->node();
        // The gap of 12 is taken out of the reserved height, so the band ends where the reserve
        // ends. With the slide's bottom at 540 and a reserve of 160, the band runs from 552 to
        // 700.
        const Rect band{display.minX(), display.maxY() + 12, display.width(), Slides::notesBand(node) - 12};
        out.append(Band{id, notesQRect(interaction.screenRect(band)), notes(node)});
    }
    return out;
}

void SlideNotesLayer::paint(QPainter& painter)
{
    BoardModel& board = m_context.board;
    const double s = board.viewport().scale;
    const std::optional<QUuid>& editing = board.interaction()->editingNotesID();
    const bool dark = Appearance::isDark(&m_context.view);
    const QColor ink = Theme::resolve(Theme::ink(), dark);
    const QFont font = notesFont(16 * s);
    const double pad = 12 * s;
    const double r = radius(s);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    const QRectF clip = QRectF(m_context.view.rect());
    for (const Band& band : bands()) {
        // The edited band is left out only once its editor exists. Until sync() has made it, the
        // band is still painted and no hole shows.
        if ((editing == band.slide && m_editor) || !band.rect.intersects(clip))
            continue;
        painter.setPen(QPen(notesFaded(ink, 0.10), 1));
        painter.setBrush(notesFaded(ink, 0.04));
        painter.drawRoundedRect(band.rect.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
        const bool empty = band.notes.isEmpty();
        painter.setPen(Theme::resolve(empty ? Theme::text3() : Theme::text2(), dark));
        const QRectF text = band.rect.adjusted(pad, pad, -pad, -pad);
        painter.save();
        // Long notes are cut at the band's edge, and at most 20000 characters are laid out, which
        // bounds the cost of a repaint.
        painter.setClipRect(band.rect);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         empty ? UIText::l(QStringLiteral("カンペ（押して書く）")) : band.notes.left(20000));
        painter.restore();
    }
    painter.restore();
}

void SlideNotesLayer::sync()
{
    syncDone();
    BoardModel& board = m_context.board;
    const std::optional<QUuid>& editing = board.interaction()->editingNotesID();
    const double s = board.viewport().scale;
    std::optional<Band> shown;
    if (editing) {
        // An edited slide that is far out of view or zoomed too small has no band here, so its
        // editor goes. The editing id stays set, and a later sync() builds the editor again from
        // the saved notes.
        for (const Band& band : bands())
            if (band.slide == *editing)
                shown = band;
    }
    // Deleting saves the old slide's draft and nulls the QPointer, which lets the check below
    // create an editor for the new slide.
    if (m_editor && (!shown || m_editor->slideID() != shown->slide))
        delete m_editor.data();
    if (!shown)
        return;
    if (!m_editor)
        m_editor = new SlideNotesInlineEditor(board, shown->slide, 16 * s, 12 * s, shown->rect.height(), radius(s),
                                              &m_context.view);
    m_editor->place(shown->rect, 16 * s, 12 * s, shown->rect.height(), radius(s));
}

} // namespace wexly
