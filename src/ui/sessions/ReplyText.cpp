// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sessions/ReplyText.h"

#include "services/platform/BrowserPage.h"
#include "ui/design/Theme.h"

#include <cmath>

#include <QtCore/QUrl>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QClipboard>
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

// Writes an inline text into the area's document, replacing what it held.
void fill(ReplyTextBlock* area, const QString& text, const QFont& font, double lineSpacing, double topMargin)
{
    // Serves both a new area and one whose text grew. The steps build on each other: the default
    // font and the frame's margin are set on the emptied document, then the runs are written, and
    // the line spacing is merged over the finished blocks.
    QTextDocument* document = area->document();
    document->clear();
    document->setDefaultFont(font);
    // The room above a heading is the document's own, so that it is measured and painted.
    QTextFrameFormat room = document->rootFrame()->frameFormat();
    room.setTopMargin(topMargin);
    document->rootFrame()->setFrameFormat(room);
    ReplyText::write(*document, ReplyText::inlineRuns(text), font);
    if (lineSpacing > 0) {
        QTextCursor all(document);
        all.select(QTextCursor::Document);
        QTextBlockFormat block;
        // The value is a distance added between lines, not a line height. Merging leaves the other
        // properties of the blocks as they were.
        block.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
        all.mergeBlockFormat(block);
    }
}

// The text colour is resolved once, when the area is made, and stored in its palette, where
// paintEvent() takes it from.
ReplyTextBlock* inlineArea(QWidget* parent, const QString& text, const QFont& font, double lineSpacing, double topMargin = 0)
{
    auto* area = new ReplyTextBlock(true, parent);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Text, Theme::resolve(Theme::text(), parent));
    area->setPalette(palette);
    fill(area, text, font, lineSpacing, topMargin);
    return area;
}

QFont headingFont(int level) { return Theme::font(level <= 2 ? 13.5 : 12.5, QFont::DemiBold); }

// The label before a list item. Right alignment with a minimum width lines up the full stops of
// short numbers, and plain text format keeps the label from being read as markup.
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

// One opener shared by all blocks, kept inside a function so that it exists at the first use. It
// is empty until setLinkOpener() is called, and links then go to BrowserPage.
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
    // The text is only ever written by the program, so recording undo steps would cost memory and
    // time for nothing.
    m_document->setUndoRedoEnabled(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // to a hand over a link.
    setMouseTracking(true);
    // The document gets its layout when first measured, after its text is written: a layout
    // made before would lay the text out again at every insertion.
    connect(m_document, &QTextDocument::contentsChanged, this, &ReplyTextBlock::contentChanged);
}

// Runs after each change of the document. The heights measured for the old text are wrong now, and
// the holder has to ask for the size again.
void ReplyTextBlock::contentChanged()
{
    m_heights.clear();
    // A selection in a text written again means nothing.
    if (!m_cursor.isNull() && m_cursor.hasSelection())
        m_cursor = QTextCursor();
    updateGeometry();
    update();
}

QString ReplyTextBlock::toPlainText() const { return m_document->toPlainText(); }

QString ReplyTextBlock::selectedText() const
{
    // Paragraph separators as line feeds.
    return m_cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
}

// Brings the document to the given width, or to its natural width (-1, no wrapping) for a code
// block. Whatever measures, hit-tests or paints goes through here first, as the document keeps
// only one width at a time.
void ReplyTextBlock::layOutAt(int width) const
{
    const qreal wanted = m_wraps ? qreal(std::max(1, width)) : -1;
    // Setting a width lays the whole document out again, even the same width.
    if (m_document->textWidth() != wanted) {
        m_document->setTextWidth(wanted);
        ++layoutCount();
    }
}

// Counts the real layouts across all blocks. Returning a reference lets a caller read the count
// and also set it back.
qint64& ReplyTextBlock::layoutCount()
{
    static qint64 count = 0;
    return count;
}

// Measured once for each width and then remembered until the content changes, since layouts ask
// for the same widths repeatedly. Without wrapping the height does not depend on the width.
int ReplyTextBlock::heightForWidth(int width) const
{
    if (!m_wraps)
        return sizeHint().height();
    width = std::max(1, width);
    if (const auto known = m_heights.constFind(width); known != m_heights.cend())
        return *known;
    layOutAt(width);
    // Rounded up, so that a height of 17.2 becomes 18 and the last line is not cut off.
    const int height = int(std::ceil(m_document->size().height()));
    m_heights.insert(width, height);
    return height;
}

QSize ReplyTextBlock::sizeHint() const
{
    if (!m_wraps) {
        layOutAt(0);
        return {int(std::ceil(m_document->idealWidth())), int(std::ceil(m_document->size().height()))};
    }
    return {placedWidth(), heightForWidth(placedWidth())};
}

// The best guess at the width this block will have: its own if it was ever sized, else the one the
// document was last laid out at, else that of the nearest sized ancestor, else 320. A good guess
// saves a second layout.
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
    // The height is the holder's to give, from the height for the width.
    if (!m_wraps)
        setScroll(m_scroll);
}

// Turns a point in the widget into one in the document: at a scroll of 40, x = 10 in the widget is
// x = 50 in the text.
QPointF ReplyTextBlock::documentPoint(const QPointF& widgetPoint) const { return widgetPoint + QPointF(m_scroll, 0); }

// The character position nearest to the point. hitTest() can return -1, which is raised to 0
// because a cursor needs a valid position.
int ReplyTextBlock::positionAt(const QPointF& widgetPoint) const
{
    // heightForWidth() may have left the document at some other width that was only being tried,
    // and hits would then be found in the wrong lines.
    layOutAt(width());
    return std::max(0, m_document->documentLayout()->hitTest(documentPoint(widgetPoint), Qt::FuzzyHit));
}

QString ReplyTextBlock::linkAt(const QPointF& widgetPoint) const
{
    layOutAt(width());
    return m_document->documentLayout()->anchorAt(documentPoint(widgetPoint));
}

// Keeps the offset between 0 and what does not fit. Text 500 wide in a block of 300 scrolls up to
// 200; if the block grows to 400, the resize brings an offset of 200 back to 100. A wrapped text
// stays at 0.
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
    // The background is drawn before the painter is shifted, so it stays in place while the lines
    // move sideways over it.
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
    // The exposed area in the document's coordinates, which the shifted painter uses as well: at a
    // scroll of 40, the strip 0 to 100 becomes 40 to 140.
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

// Starts a possible selection and remembers the link under the pointer. Whether this becomes a
// click or a drag is settled by the move and release handlers.
void ReplyTextBlock::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressedLink = linkAt(event->position());
    m_dragged = false;
    // A new cursor on this document, which drops any former selection and puts the anchor of the
    // next one at the pressed position.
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
    // Marks the gesture as a selection, so that the release following the double click opens no
    // link.
    m_dragged = true;
    update();
}

void ReplyTextBlock::mouseMoveEvent(QMouseEvent* event)
{
    // With no left button held or no press recorded, this is mere hovering, and only the cursor's
    // shape is adjusted.
    if (!(event->buttons() & Qt::LeftButton) || m_cursor.isNull()) {
        setCursor(linkAt(event->position()).isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
        return;
    }
    const int position = positionAt(event->position());
    // Only a move to another character counts as a drag. A hand that shakes a little within one
    // character still clicks the link.
    if (position == m_cursor.position())
        return;
    // Moves the free end and leaves the anchor where the press put it, so the selection can run in
    // either direction.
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
    // The release must be over the same link as the press. Pressing on one link and letting go on
    // another, or beside it, opens nothing.
    if (m_dragged || link.isEmpty() || linkAt(event->position()) != link)
        return;
    const QUrl url(link);
    // The address comes from the reply's text, so its scheme is checked before anything is opened.
    if (!ReplyText::opensLink(url))
        return;
    if (linkOpener())
        linkOpener()(url);
    else
        BrowserPage::open(url);
}

void ReplyTextBlock::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        // Without a selection the clipboard is left as it is, though the shortcut still ends here.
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
    // A touchpad gives exact pixels, which are used directly. A plain wheel reports no pixels; a
    // quarter of its angle is taken then, so a step of 120 moves the lines by 30.
    if (!m_wraps && event->angleDelta().x() != 0)
        setScroll(m_scroll - event->pixelDelta().x() - (event->pixelDelta().isNull() ? event->angleDelta().x() / 4 : 0));
    // At either end the offset no longer changes, and the ignored event goes on to the parent.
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
        // Only a click elsewhere gets here. Losing focus for another reason, such as switching
        // windows, keeps the selection.
        m_cursor.clearSelection();
        update();
    }
}

// ---- the stack

namespace {

constexpr int blockSpacing = 6;
// A long paragraph is cut at the first line break from this many characters on, else at the
// first space from twice as many, else at three times as many.
constexpr qsizetype pieceLength = 4096;

} // namespace

// Applies to every block at once, including existing ones, as the opener is looked up at the
// moment of the click. An empty function brings back the default.
void ReplyText::setLinkOpener(std::function<void(const QUrl&)> open) { linkOpener() = std::move(open); }

ReplyText::ReplyText(const QString& text, QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setText(text);
}

ReplyText::~ReplyText() = default;

// Cuts a long text into pieces that get a view each, so that growth at the end lays out the last
// piece and not the whole paragraph. A text of up to 4096 characters comes back as one piece, an
// empty one as one empty piece.
QStringList ReplyText::pieces(const QString& text)
{
    QStringList out;
    qsizetype at = 0;
    // Each cut is decided by the text before it, so a growing text keeps its earlier pieces.
    while (text.size() - at > pieceLength) {
        qsizetype cut = -1;
        qsizetype next = -1;
        // The first line break from 4096 on, accepted below 8192. With one at 5000 the piece is
        // characters 0 to 4999 and the next starts at 5001; the break itself is dropped, as the
        // step to a new view replaces it.
        const qsizetype lineBreak = text.indexOf(u'\n', at + pieceLength);
        if (lineBreak >= 0 && lineBreak < at + 2 * pieceLength) {
            cut = lineBreak;
            next = lineBreak + 1;
        } else if (text.size() - at > 2 * pieceLength) {
            // Tried only once more than 8192 characters are there. Before that, a line break could
            // still arrive in the accepted range and would change the decision.
            const qsizetype space = text.indexOf(u' ', at + 2 * pieceLength);
            if (space >= 0 && space < at + 3 * pieceLength) {
                // The space stays at the end of the earlier piece, so no character is lost.
                cut = space + 1;
                next = space + 1;
            } else if (text.size() - at > 3 * pieceLength) {
                // Neither a break nor a space came in time, so the text is cut at 12288
                // characters, or one earlier when that would split a surrogate pair.
                cut = at + 3 * pieceLength;
                if (text[cut - 1].isHighSurrogate())
                    --cut;
                next = cut;
            }
        }
        // The text so far does not settle where to cut, so the rest stays in one piece until more
        // arrives.
        if (cut < 0)
            break;
        out.append(text.mid(at, cut - at));
        at = next;
    }
    out.append(text.mid(at));
    return out;
}

// Just web and mail addresses are opened. A relative link has an empty scheme and is refused, as
// is a file address.
bool ReplyText::opensLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"mailto");
}

// Appends the runs at the end of the document, each with its own format built from the base font.
// What the document already holds is kept; fill() clears it beforehand.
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
            // Looked up once and shared by all later code runs, as this code runs again for each
            // update of a growing text.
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
            // This is the string that linkAt() finds again under the pointer.
            format.setAnchorHref(*run.link);
            format.setFontUnderline(true);
        }
        cursor.insertText(run.text, format);
    }
    cursor.endEditBlock();
}

// A unit is what gets one view. Paragraphs and headings may become several units; a list or a code
// block is always one. The view pointer stays null until apply() creates or takes over a view.
QList<ReplyText::Unit> ReplyText::unitsOf(const ReplyMarkdown::Block& block)
{
    using Kind = ReplyMarkdown::Block::Kind;
    if (block.kind != Kind::paragraph && block.kind != Kind::heading)
        return {Unit{block, false, nullptr}};
    QList<Unit> units;
    const QStringList texts = pieces(block.text);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        ReplyMarkdown::Block piece = block;
        piece.text = texts[i];
        // Pieces after the first are marked as continued, so that a heading cut in two has no
        // extra room above its second part.
        units.append(Unit{std::move(piece), i > 0, nullptr});
    }
    return units;
}

// Parses the text and hands apply() the blocks that may differ: `from` is the index of the first
// one, `before` their former state. With five blocks and the last still open, only block 4 is
// parsed and compared again.
void ReplyText::setText(const QString& text)
{
    ReplyMarkdown::Resume resume;
    qsizetype from = 0;
    QList<ReplyMarkdown::Block> before;
    // A text that grew at its end is parsed on from its last open block; the blocks before it
    // are kept as they are.
    if (!m_firstUnit.isEmpty() && m_resume.offset <= text.size() &&
        QStringView(text).first(m_resume.offset) == QStringView(m_text).first(m_resume.offset)) {
        // Block number and offset belong together: the blocks before `from` come from the text
        // before that offset, just found to be unchanged.
        from = m_resume.blocks;
        // Copied before parseOn() replaces these blocks in m_blocks, because apply() needs the old
        // ones to compare with.
        before = m_blocks.sliced(from);
        ReplyMarkdown::parseOn(m_blocks, m_resume, QStringView(text), resume);
    } else {
        before = std::exchange(m_blocks, ReplyMarkdown::blocks(QStringView(text), resume));
    }
    // Text and resume point are stored together, after both were used above; the next call
    // compares its text against this pair.
    m_text = text;
    m_resume = resume;
    apply(from, before);
}

// Carries the difference between the old and new blocks over to the units and views. Views with
// the same content stay, changed ones are updated in place if possible, and the rest are replaced,
// added or removed.
void ReplyText::apply(qsizetype from, const QList<ReplyMarkdown::Block>& before)
{
    // `before` were the blocks from `from` on.
    const QList<ReplyMarkdown::Block>& next = m_blocks;
    qsizetype same = 0;
    while (from + same < next.size() && same < before.size() && next[from + same] == before[same])
        ++same;
    from += same;
    // m_firstUnit holds the index of each block's first unit. Blocks of 1, 3 and 1 units give 0,
    // 1, 4, so a change in block 2 starts at unit 4. Past the last known block, new units go at
    // the end.
    const qsizetype firstUnit = from < m_firstUnit.size() ? m_firstUnit[from] : m_units.size();
    QList<Unit> fresh;
    m_firstUnit.resize(std::min(from, m_firstUnit.size()));
    for (qsizetype i = from; i < next.size(); ++i) {
        m_firstUnit.append(firstUnit + fresh.size());
        fresh += unitsOf(next[i]);
    }
    // The first unit whose height may differ, or -1 if there is none. Everything above it keeps
    // its place in changedFrom().
    qsizetype changed = -1;
    for (qsizetype k = 0; k < fresh.size(); ++k) {
        const qsizetype index = firstUnit + k;
        if (index < m_units.size()) {
            Unit& shown = m_units[index];
            if (sameContent(shown, fresh[k]))
                continue;
            if (changed < 0)
                changed = index;
            if (update(shown, fresh[k]))
                continue;
            // update() refused, so the view is of the wrong sort for the new content and a new one
            // takes its index.
            delete shown.view;
            shown = fresh[k];
            shown.view = makeView(shown);
        } else {
            if (changed < 0)
                changed = index;
            Unit unit = fresh[k];
            unit.view = makeView(unit);
            m_units.append(unit);
        }
    }
    // The number of units after this change; views from here on belong to blocks or pieces that no
    // longer exist.
    const qsizetype kept = firstUnit + fresh.size();
    if (kept < m_units.size() && changed < 0)
        changed = kept;
    for (qsizetype i = kept; i < m_units.size(); ++i)
        delete m_units[i].view;
    m_units.resize(kept);
    if (changed >= 0)
        changedFrom(changed);
}

// Makes the widget for a unit as a direct child. It joins no layout: placeFrom() positions the
// views by hand.
QWidget* ReplyText::makeView(const Unit& unit)
{
    const ReplyMarkdown::Block& block = unit.block;
    QWidget* view = nullptr;
    switch (block.kind) {
    case ReplyMarkdown::Block::Kind::heading:
        view = inlineArea(this, block.text, headingFont(block.level), 0, unit.continued ? 0 : 4);
        break;
    case ReplyMarkdown::Block::Kind::paragraph:
        view = inlineArea(this, block.text, Theme::font(12.5), 3);
        break;
    case ReplyMarkdown::Block::Kind::bullet:
    case ReplyMarkdown::Block::Kind::numbered: {
        auto* list = new QWidget(this);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(3);
        const bool numbered = block.kind == ReplyMarkdown::Block::Kind::numbered;
        for (qsizetype i = 0; i < block.items.size(); ++i) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            row->addWidget(marker(list, numbered ? QString::number(i + 1) + u'.' : QStringLiteral("•"), numbered ? 16 : 0), 0,
                           Qt::AlignTop);
            // The text must be the second entry of its row and the rows must follow the items'
            // order, as update() finds an item's area by these positions.
            row->addWidget(inlineArea(list, block.items[i], Theme::font(12.5), 3), 1);
            rows->addLayout(row);
        }
        view = list;
        break;
    }
    case ReplyMarkdown::Block::Kind::code: {
        auto* area = new ReplyTextBlock(false, this);
        const QFont mono = Theme::font(11.5, QFont::Normal, Theme::FontDesign::monospaced);
        area->document()->setDefaultFont(mono);
        // Inside the document, the margin counts towards the measured size and keeps the text off
        // the edge of the background.
        area->document()->setDocumentMargin(8);
        area->document()->setPlainText(block.text);
        QColor well = Theme::resolve(Theme::ink(), this);
        well.setAlphaF(0.05);
        area->setWell(well);
        view = area;
        break;
    }
    }
    // A child created under a visible parent stays hidden until it is shown. Before that, showing
    // the parent will show it too.
    if (isVisible())
        view->show();
    return view;
}

// Changes a view to show new content and returns true, or returns false for apply() to replace it.
// A different kind, heading level or continued mark is always refused.
bool ReplyText::update(Unit& shown, const Unit& next)
{
    using Kind = ReplyMarkdown::Block::Kind;
    const ReplyMarkdown::Block& was = shown.block;
    const ReplyMarkdown::Block& now = next.block;
    if (was.kind != now.kind || was.level != now.level || shown.continued != next.continued)
        return false;
    switch (now.kind) {
    case Kind::heading:
        fill(static_cast<ReplyTextBlock*>(shown.view), now.text, headingFont(now.level), 0, next.continued ? 0 : 4);
        break;
    case Kind::paragraph:
        fill(static_cast<ReplyTextBlock*>(shown.view), now.text, Theme::font(12.5), 3, 0);
        break;
    case Kind::code: {
        QTextDocument* document = static_cast<ReplyTextBlock*>(shown.view)->document();
        // Streaming usually adds to the end: from "ab" to "abcd" just "cd" is inserted. Any other
        // change writes the whole text again.
        if (now.text.startsWith(was.text)) {
            // Only the new end is laid out.
            QTextCursor end(document);
            end.movePosition(QTextCursor::End);
            end.insertText(now.text.sliced(was.text.size()));
        } else {
            document->setPlainText(now.text);
        }
        break;
    }
    case Kind::bullet:
    case Kind::numbered: {
        // A growing list: its items but the last stay, the last is written again, new ones added.
        const qsizetype same = was.items.size() - 1;
        // A list that lost items, or in which one before the last changed, is built anew. From [a,
        // b] to [a, bc, d], a stays, b is rewritten as bc, and d gets a new row.
        if (now.items.size() < was.items.size() || !std::equal(was.items.cbegin(), was.items.cbegin() + same, now.items.cbegin()))
            return false;
        auto* rows = static_cast<QVBoxLayout*>(shown.view->layout());
        const auto itemArea = [rows](qsizetype i) {
            return static_cast<ReplyTextBlock*>(static_cast<QHBoxLayout*>(rows->itemAt(int(i)))->itemAt(1)->widget());
        };
        if (was.items.last() != now.items[same])
            fill(itemArea(same), now.items[same], Theme::font(12.5), 3, 0);
        const bool numbered = now.kind == Kind::numbered;
        for (qsizetype i = was.items.size(); i < now.items.size(); ++i) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            QLabel* mark = marker(shown.view, numbered ? QString::number(i + 1) + u'.' : QStringLiteral("•"), numbered ? 16 : 0);
            ReplyTextBlock* area = inlineArea(shown.view, now.items[i], Theme::font(12.5), 3);
            row->addWidget(mark, 0, Qt::AlignTop);
            row->addWidget(area, 1);
            rows->addLayout(row);
            if (shown.view->isVisible()) {
                mark->show();
                area->show();
            }
        }
        // The height is asked for right after this, in changedFrom(), so the layout has to take in
        // the new rows now and not at the next event.
        rows->activate();
        break;
    }
    }
    // Must come last: `was` refers to this very block and is read throughout the function.
    shown.block = now;
    return true;
}

// Wrapped texts and lists depend on the width; a view that does not is asked for its plain size
// hint.
int ReplyText::unitHeight(const Unit& unit, int width) const
{
    QWidget* view = unit.view;
    if (view->hasHeightForWidth())
        return std::max(0, view->heightForWidth(width));
    return view->sizeHint().height();
}

int ReplyText::heightForWidth(int width) const
{
    if (m_units.isEmpty())
        return 0;
    width = std::max(1, width);
    // The tops of the units at this width, taken once until a unit above changes.
    QList<int>& tops = m_prefix[width];
    // Entry i is the top of unit i. Heights of 20, 40 and 30 with a spacing of 6 give tops 0, 26
    // and 72, and a total of 72 + 30 = 102.
    if (tops.isEmpty())
        tops.append(0);
    const qsizetype last = m_units.size() - 1;
    // Leaves no tops for units that are gone, so the last entry belongs to the last unit.
    if (tops.size() > last + 1)
        tops.resize(last + 1);
    while (tops.size() <= last)
        tops.append(tops.last() + unitHeight(m_units[tops.size() - 1], width) + blockSpacing);
    // The last unit, the one a growing reply changes, is measured on its own, and no spacing is
    // added below it.
    return tops[last] + unitHeight(m_units[last], width);
}

// Uses the width already given, else that of the nearest ancestor that was sized, else 320, so
// that the height suggested now is likely to fit the later width.
QSize ReplyText::sizeHint() const
{
    int width = 320;
    if (testAttribute(Qt::WA_Resized))
        width = this->width();
    else
        for (const QWidget* up = parentWidget(); up; up = up->parentWidget())
            if (up->testAttribute(Qt::WA_Resized)) {
                width = std::max(1, up->contentsRect().width());
                break;
            }
    return {width, heightForWidth(width)};
}

// The top of the changed unit itself stays valid, as it depends only on the units above. With unit
// 2 changed, entries 0 to 2 are kept for each width.
void ReplyText::changedFrom(qsizetype unit)
{
    // The tops below the changed unit are taken again.
    for (QList<int>& tops : m_prefix)
        if (tops.size() > unit + 1)
            tops.resize(unit + 1);
    m_placedUpTo = std::min(m_placedUpTo, unit);
    updateGeometry();
    // Before the first sizing there is no width to place for; resizeEvent() does it then.
    if (testAttribute(Qt::WA_Resized))
        placeFrom(m_placedUpTo);
}

// Positions the views from a unit on, one below the other. Growth at the end of a long reply
// therefore moves only the last views.
void ReplyText::placeFrom(qsizetype unit)
{
    const int w = std::max(1, width());
    // Another width changes the heights of wrapped text, so no earlier top can be trusted and
    // placing starts at the first unit.
    if (w != m_placedWidth) {
        m_placedWidth = w;
        unit = 0;
    }
    // Units from m_placedUpTo on have no valid top yet, so placing may not begin beyond it.
    unit = std::min(unit, m_placedUpTo);
    // One entry more than there are units: the extra one is where the next unit will start when
    // the reply grows.
    m_tops.resize(m_units.size() + 1);
    if (unit == 0)
        m_tops[0] = 0;
    for (qsizetype i = unit; i < m_units.size(); ++i) {
        const int h = unitHeight(m_units[i], w);
        const QRect place(0, m_tops[i], w, h);
        // Setting an equal geometry is skipped, so views that did not move cost nothing.
        if (m_units[i].view->geometry() != place)
            m_units[i].view->setGeometry(place);
        m_tops[i + 1] = m_tops[i] + h + blockSpacing;
    }
    m_placedUpTo = m_units.size();
}

void ReplyText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // If only the height changed, every unit is already placed and the loop has nothing to do; a
    // new width makes placeFrom() start over.
    placeFrom(m_placedUpTo);
}

} // namespace wexly
