// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/CompletionWindow.h"

#include "domain/completion/FuzzyMatch.h"
#include "domain/completion/Graphemes.h"
#include "domain/completion/Markdown.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace wexly {

namespace {

// Paints and runs the floating list of suggestions, with a documentation pane under it. A call to
// show stores the rows, selects one and places the window by the caret. Selection changes from
// show, a direct call or a mouse press all run through select, which scrolls the row into view,
// refreshes the pane and then tells onSelect. Documentation may come later through
// updateDocumentation and is held beside the rows, matched by row id. Painting, clicks and the
// wheel all take the border between list and pane from listHeight, so they agree on where a point
// falls.
QFont sized(QFont font, double size, QFont::Weight weight = QFont::Normal)
{
    font.setPixelSize(std::max(1, int(size + 0.5)));
    font.setWeight(weight);
    return font;
}

// Starts from the system's fixed-width font, not the widget's own, so matched letters and code
// stand apart from the label text.
QFont monospaced(double size, QFont::Weight weight = QFont::Normal)
{
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), size, weight);
}

// The symbol points at a string literal, so the struct can be returned and copied without owning
// the text.
struct KindLook {
    const char* symbol;
    QColor color;
};

// Colours are asked of the theme on each call instead of being kept. A kind without a case of its
// own ends at the plain circle below the switch.
KindLook look(Suggestion::Kind kind)
{
    const QColor pale = QColor::fromRgbF(0.72f, 0.78f, 0.95f);
    const QColor third = Theme::resolve(Theme::text3(), false);
    switch (kind) {
    case Suggestion::Kind::function: return {"function", Theme::noteColor(QStringLiteral("blue"))};
    case Suggestion::Kind::variable: return {"v.square", third};
    case Suggestion::Kind::type: return {"t.square", pale};
    case Suggestion::Kind::keyword: return {"k.square", pale};
    case Suggestion::Kind::value: return {"e.square", Theme::noteColor(QStringLiteral("yellow"))};
    case Suggestion::Kind::tag: return {"chevron.left.forwardslash.chevron.right", Theme::noteColor(QStringLiteral("green"))};
    case Suggestion::Kind::attribute: return {"at", Theme::noteColor(QStringLiteral("yellow"))};
    case Suggestion::Kind::property: return {"p.square", Theme::noteColor(QStringLiteral("yellow"))};
    case Suggestion::Kind::snippet: return {"text.insert", Theme::noteColor(QStringLiteral("green"))};
    case Suggestion::Kind::file: return {"doc", third};
    case Suggestion::Kind::word: return {"textformat.abc", third};
    case Suggestion::Kind::other: break;
    }
    return {"circle", third};
}

} // namespace

QString CompletionWindow::kindSymbol(Suggestion::Kind kind) { return QString::fromLatin1(look(kind).symbol); }

// The window flags and attributes together keep focus in the editor when the list appears. The
// translucent background lets the corners outside the painted rounded panel show through. The size
// set here is only a start, as show replaces it with the result of frame.
CompletionWindow::CompletionWindow(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    resize(width, 120);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &CompletionWindow::applicationStateChanged);
}

void CompletionWindow::applicationStateChanged(Qt::ApplicationState state)
{
    // A floating list must not stay over other applications' windows.
    if (state != Qt::ApplicationActive) {
        if (QWidget::isVisible()) {
            m_hiddenInactive = true;
            hide();
        }
    } else if (std::exchange(m_hiddenInactive, false) && !m_items.isEmpty()) {
        QWidget::show();
    }
}

CompletionWindow::~CompletionWindow() = default;

// Counts at most visibleRows rows plus the padding: 3 rows give 3 * 22 + 8 = 74, and 10 or more
// give 228. With no rows the padding alone would be 8, so the height of one row is used instead.
int CompletionWindow::listHeight(qsizetype rows)
{
    return std::max<int>(rowHeight, int(std::min<qsizetype>(rows, visibleRows)) * rowHeight + listPadding);
}

// Places the window under the caret and flips it above when its bottom would pass the available
// area. For a caret at x 100, y 200, height 16 and 3 rows without a pane, the result is left 74,
// top 218, height 74. If the area ends at y 280, 218 + 74 is too far, and top becomes 200 - 2 - 74
// = 124.
QRect CompletionWindow::frame(qsizetype rows, bool pane, const QRect& caret, const QRect& available)
{
    const int height = listHeight(rows) + (pane ? paneHeight : 0);
    int left = caret.x() - caretInset;
    int top = caret.y() + caret.height() + gap;
    if (top + height > available.y() + available.height())
        top = caret.y() - gap - height;
    left = std::max(left, available.x() + screenMargin);
    // The right edge is applied last, so it wins over the left margin when the area is too narrow
    // for both.
    left = std::min(left, available.x() + available.width() - width - screenMargin);
    return {left, top, width, height};
}

void CompletionWindow::show(const QList<Suggestion>& items, const QString& query, qsizetype selection, const QRect& caret)
{
    m_items = items;
    m_query = query;
    m_late.reset();
    // Cleared before select, so that any valid row counts as a change and the pane starts at its
    // top. A selection out of range leaves it at -1, with no row marked.
    m_selection = -1;
    m_firstRow = 0;
    m_hiddenInactive = false;
    select(selection);
    QScreen* screen = QGuiApplication::screenAt(caret.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    // Read after select, because onSelect runs inside it and may already have brought
    // documentation in. The geometry set next must include the pane in that case.
    m_paneOpen = shownDocumentation().has_value();
    setGeometry(frame(m_items.size(), m_paneOpen, caret, available));
    if (!QWidget::isVisible())
        QWidget::show();
    update();
}

// Ignores a row outside the list, without calling onSelect. The order matters: updatePane reads
// the new m_selection, and onSelect comes last so that the callback meets a finished state. It is
// called even when the row was already selected.
void CompletionWindow::select(qsizetype row)
{
    if (row < 0 || row >= m_items.size())
        return;
    if (row != m_selection)
        m_paneScroll = 0;
    m_selection = row;
    scrollTo(row);
    updatePane();
    update();
    if (onSelect)
        onSelect(row);
}

void CompletionWindow::close()
{
    // Being hidden is not enough to return early: a list hidden while the application is inactive
    // still holds its rows, and they must be dropped here or the list would come back on
    // activation.
    if (!QWidget::isVisible() && m_items.isEmpty())
        return;
    hide();
    m_items.clear();
    m_selection = -1;
    m_late.reset();
    m_hiddenInactive = false;
}

bool CompletionWindow::isVisible() const
{
    return QWidget::isVisible();
}

// Late documentation wins over the row's own, but only while its id is that of the selected row.
// Moving to another row therefore needs no clearing of m_late, and moving back finds it again.
std::optional<Suggestion::Documentation> CompletionWindow::shownDocumentation() const
{
    if (m_selection < 0 || m_selection >= m_items.size())
        return std::nullopt;
    const Suggestion& row = m_items[m_selection];
    if (m_late && m_late->first == row.id)
        return m_late->second;
    return row.documentation;
}

void CompletionWindow::updateDocumentation(qint64 id, const Suggestion::Documentation& documentation)
{
    // A reply can arrive after the selection has moved or the list has closed. Comparing ids, not
    // row numbers, keeps it from being shown under another suggestion.
    if (m_selection < 0 || m_selection >= m_items.size() || m_items[m_selection].id != id)
        return;
    m_late = std::pair(id, documentation);
    // The new text may be shorter than the old one, so an earlier scroll offset cannot be kept.
    m_paneScroll = 0;
    updatePane();
}

// Brings the pane in line with the selected row. When documentation goes away only the flag drops
// and the geometry is left as it is, so moving between rows with and without documentation does
// not resize the window each time.
void CompletionWindow::updatePane()
{
    const bool open = shownDocumentation().has_value();
    if (open && !m_paneOpen) {
        // Opens downwards: the top edge stays.
        m_paneOpen = true;
        QRect grown = geometry();
        grown.setHeight(listHeight(m_items.size()) + paneHeight);
        setGeometry(grown);
    } else if (!open) {
        m_paneOpen = false;
    }
    update();
}

// Moves the first row by the least that shows the given one. With the first row at 0, row 12 gives
// 12 - 10 + 1 = 3, so rows 3 to 12 show; a row already in view changes nothing.
void CompletionWindow::scrollTo(qsizetype row)
{
    if (row < m_firstRow)
        m_firstRow = int(row);
    else if (row >= m_firstRow + visibleRows)
        m_firstRow = int(row) - visibleRows + 1;
}

void CompletionWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel border wholly inside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor border = Theme::resolve(Theme::ink(), this);
    border.setAlphaF(0.12f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Theme::resolve(Theme::panelSolid(), this));
    painter.drawRoundedRect(bounds, 8, 8);

    const QFont labelFont = sized(font(), 11.5);
    const QFont detailFont = sized(font(), 10.5);
    const QFont matchFont = monospaced(11.5, QFont::Bold);
    const QColor labelColor = Theme::resolve(Theme::text(), this);
    const QColor thirdColor = Theme::resolve(Theme::text3(), this);
    const QColor aiColor = Theme::resolve(Theme::ai(), this);
    QColor selected = Theme::resolve(Theme::ink(), this);
    selected.setAlphaF(0.14f);
    const int listBottom = listHeight(m_items.size());
    // The saved state is restored after the rows, since the list's clip would otherwise cut off
    // the pane.
    painter.save();
    painter.setClipRect(QRect(0, 4, width, listBottom - 4));
    // Goes one row past visibleRows: ten rows end at 4 + 220 = 224 while the list ends at 228, so
    // the top of the next row shows in that strip as a hint of more.
    for (int row = m_firstRow; row < m_items.size() && row < m_firstRow + visibleRows + 1; ++row) {
        const Suggestion& item = m_items[row];
        const QRectF box(0, 4 + (row - m_firstRow) * rowHeight, width, rowHeight);
        if (row == m_selection) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(selected);
            painter.drawRoundedRect(box.adjusted(4, 1, -4, -1), 5, 5);
        }
        const KindLook kind = look(item.kind);
        SymbolIcon::paint(painter, QRectF(box.x() + 10, box.y() + 3, 16, 16), QString::fromLatin1(kind.symbol), kind.color, 11);
        // The label, its matched characters bold in the accent colour.
        const std::optional<FuzzyMatch::Match> match = FuzzyMatch::score(m_query, item.label);
        QTextLayout layout(item.label, labelFont);
        QList<QTextLayout::FormatRange> formats;
        QTextCharFormat base;
        base.setForeground(item.deprecated ? thirdColor : labelColor);
        base.setFontStrikeOut(item.deprecated);
        formats.append({0, int(item.label.size()), base});
        if (match) {
            const QList<qsizetype> starts = CompletionText::characterStarts(item.label);
            for (const int position : match->matched) {
                // Matched positions count characters, while text formats need offsets into the
                // string. The next character's start gives the length, so a position without one
                // is passed over.
                if (position + 1 >= starts.size())
                    continue;
                // Copied from base, so a deprecated label keeps its strike-out under the matched
                // letters.
                QTextCharFormat bold = base;
                bold.setFont(matchFont);
                bold.setForeground(aiColor);
                formats.append({int(starts[position]), int(starts[position + 1] - starts[position]), bold});
            }
        }
        layout.setFormats(formats);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        const qreal labelX = box.x() + 32;
        layout.draw(&painter, QPointF(labelX, box.y() + (rowHeight - line.height()) / 2));
        if (item.detail && !item.detail->isEmpty()) {
            painter.setFont(detailFont);
            painter.setPen(thirdColor);
            // The space left beside the label, with 12 pixels between them and 12 at the right
            // edge. A label 100 wide leaves 408 - (32 + 100 + 12) = 264. A long label can make
            // this negative, hence the floor of 0 below.
            const qreal room = box.right() - 12 - (labelX + line.naturalTextWidth() + 12);
            const QString detail = painter.fontMetrics().elidedText(*item.detail, Qt::ElideRight, int(std::max<qreal>(0, room)));
            painter.drawText(QRectF(labelX, box.y(), box.width() - labelX - 12, rowHeight), Qt::AlignRight | Qt::AlignVCenter, detail);
        }
    }
    painter.restore();

    if (!m_paneOpen)
        return;
    const std::optional<Suggestion::Documentation> documentation = shownDocumentation();
    if (!documentation)
        return;
    painter.setPen(QPen(border, 1));
    painter.drawLine(QPointF(8, listBottom), QPointF(width - 8, listBottom));
    QTextLayout layout;
    layoutDocumentation(layout, *documentation, m_paneScroll + paneHeight);
    painter.setClipRect(QRect(0, listBottom + 1, width, paneHeight - 2));
    layout.draw(&painter, QPointF(paneInsetX, listBottom + paneInsetY - m_paneScroll));
}

// Shared by painting and the wheel: the first passes the depth it needs, the second passes no
// limit because it needs the height of the whole text to know how far to scroll.
qreal CompletionWindow::layoutDocumentation(QTextLayout& layout, const Suggestion::Documentation& documentation,
                                            qreal limit) const
{
    const QFont labelFont = sized(font(), 11.5);
    const QColor labelColor = Theme::resolve(Theme::text(), this);
    const Markdown::Styled styled = Markdown::attributed(documentation);
    // A text layout breaks lines only at line separators; the spans keep their offsets.
    QString text = styled.text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(text);
    layout.setFont(labelFont);
    QList<QTextLayout::FormatRange> formats;
    QTextCharFormat plain;
    plain.setForeground(labelColor);
    formats.append({0, int(styled.text.size()), plain});
    for (const Markdown::Span& span : styled.spans) {
        // Each span starts from the plain format, so bold and inline code keep the label colour
        // and only a code block changes it.
        QTextCharFormat format = plain;
        switch (span.style) {
        case Markdown::Span::Style::bold: format.setFont(sized(font(), 11.5, QFont::Bold)); break;
        case Markdown::Span::Style::code: format.setFont(monospaced(11)); break;
        case Markdown::Span::Style::codeBlock:
            format.setFont(monospaced(11));
            format.setForeground(Theme::noteColor(QStringLiteral("yellow")));
            break;
        }
        formats.append({int(span.start), int(span.length), format});
    }
    layout.setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid() || y > limit)
            break;
        line.setLineWidth(width - 2 * paneInsetX);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

void CompletionWindow::mousePressEvent(QMouseEvent* event)
{
    const int y = int(event->position().y()) - 4;
    // Points in the pane are turned away here, so a click on documentation never applies a row.
    if (y < 0 || event->position().y() >= listHeight(m_items.size()))
        return;
    const qsizetype row = m_firstRow + y / rowHeight;
    if (row < 0 || row >= m_items.size())
        return;
    // Selecting first lets onSelect report the row before onApply acts on it. Nothing is read from
    // the list after onApply, which may close it.
    select(row);
    if (onApply)
        onApply(row);
}

void CompletionWindow::wheelEvent(QWheelEvent* event)
{
    const int listBottom = listHeight(m_items.size());
    if (m_paneOpen && event->position().y() >= listBottom) {
        // The pane's text scrolls under the wheel, no further than its last line.
        const std::optional<Suggestion::Documentation> documentation = shownDocumentation();
        if (!documentation)
            return;
        QTextLayout layout;
        const qreal content = layoutDocumentation(layout, *documentation);
        // The text's height plus both insets, less the pane: 200 pixels of text give 200 + 18 - 96
        // = 122. Text that fits gives 0 and does not scroll.
        const int last = std::max(0, int(std::ceil(content)) + 2 * paneInsetY - paneHeight);
        const QPoint pixels = event->pixelDelta();
        // Exact pixels are used when the device sends them. Otherwise one wheel notch of 120 moves
        // three row heights, 120 * 22 * 3 / 120 = 66 pixels.
        const int delta = !pixels.isNull() ? pixels.y() : event->angleDelta().y() * rowHeight * 3 / 120;
        m_paneScroll = std::clamp(m_paneScroll - delta, 0, last);
        update();
        return;
    }
    const int steps = event->angleDelta().y() / 120;
    const int last = std::max(0, int(m_items.size()) - visibleRows);
    // Only the view moves, and the selection may leave it; the next select scrolls back to its
    // row. The clamp keeps the last page full, so 25 rows stop at first row 15.
    m_firstRow = std::clamp(m_firstRow - steps, 0, last);
    update();
}

} // namespace wexly
