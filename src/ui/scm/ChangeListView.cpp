// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/scm/ChangeListView.h"

#include "services/localization/UIText.h"
#include "ui/design/FileIcon.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/scm/ScmTexts.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>

#include <algorithm>
#include <cmath>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>

namespace wexly {

namespace {

// Paints sections, changes, commits, stashes and notes as one scrolling list and turns clicks,
// keys and tooltips back into rows and buttons. Rows holds the order and the heights and makes the
// rows of a counted run only when they are asked for; painting, hit testing and scrolling go
// through its topOf and indexAt. setRows swaps the rows, keeps the keys' row near its change and
// then sets the scroll range. Painting and hit testing share boxRect and buttonRect, so a button
// is hit where it is drawn. Actions leave through onClick and onMenu, which may be unset.
constexpr int changeHeight = 26;
constexpr int sectionHeight = 30;
constexpr int emptyHeight = 96;
// Blank room that relayout adds below the last row; it belongs to no row, so indexAt finds nothing
// there.
constexpr int bottomSpace = 120;
constexpr int commitHeight = 40;
constexpr int commitFileHeight = 20;

QString symbolOf(ChangeListView::Button button)
{
    using B = ChangeListView::Button;
    switch (button) {
    case B::discardAll:
    case B::discard: return QStringLiteral("arrow.uturn.backward");
    case B::stageAll:
    case B::stage: return QStringLiteral("plus");
    case B::unstageAll:
    case B::unstage: return QStringLiteral("minus");
    case B::popStash: return QStringLiteral("arrow.uturn.up");
    case B::dropStash: return QStringLiteral("trash");
    // The include buttons are boxes drawn by paintBox from the row's inclusion, so they have no
    // symbol.
    case B::includeAll:
    case B::include: break;
    }
    return {};
}

QString helpOf(ChangeListView::Button button)
{
    using B = ChangeListView::Button;
    switch (button) {
    case B::discardAll: return UIText::l(QStringLiteral("すべての変更を破棄"));
    case B::discard: return UIText::l(QStringLiteral("変更を破棄"));
    case B::stageAll: return UIText::l(QStringLiteral("すべてステージ"));
    case B::stage: return UIText::l(QStringLiteral("ステージする"));
    case B::unstageAll: return UIText::l(QStringLiteral("すべて外す"));
    case B::unstage: return UIText::l(QStringLiteral("ステージから外す"));
    case B::popStash: return UIText::l(QStringLiteral("戻す（pop）"));
    case B::dropStash: return UIText::l(QStringLiteral("捨てる"));
    // Their help depends on the inclusion, so helpAt answers for them before it comes here.
    case B::includeAll:
    case B::include: break;
    }
    return {};
}

// Fixed words that placeOnScreen reports as a row's state. They do not go through UIText, so they
// are the same in each language.
QString inclusionName(ChangeListView::Inclusion inclusion)
{
    switch (inclusion) {
    case ChangeListView::Inclusion::included: return QStringLiteral("included");
    case ChangeListView::Inclusion::partly: return QStringLiteral("partly");
    case ChangeListView::Inclusion::excluded: break;
    }
    return QStringLiteral("excluded");
}

// Draws a 13 point box in the middle of the larger cell that takes the click. Included and partly
// share the filled box and differ by the mark, a check or a minus; excluded is an empty outline.
void paintBox(QPainter& painter, const QRect& cell, ChangeListView::Inclusion inclusion, const QWidget* widget)
{
    const QRectF box(cell.center().x() - 6.5, cell.center().y() - 6.5, 13, 13);
    const bool on = inclusion != ChangeListView::Inclusion::excluded;
    const QColor fill = Theme::resolve(Theme::aiFill(), widget);
    painter.setPen(QPen(on ? fill : Theme::resolve(Theme::text3(), widget), 1.5));
    painter.setBrush(on ? QBrush(fill) : Qt::NoBrush);
    painter.drawRoundedRect(box, 4, 4);
    if (!on)
        return;
    const QString mark = inclusion == ChangeListView::Inclusion::included ? QStringLiteral("checkmark") : QStringLiteral("minus");
    SymbolIcon::icon(mark, Theme::resolve(Theme::onAI(), widget), 8.5).paint(&painter, box.toAlignedRect().adjusted(2, 2, -2, -2));
}

} // namespace

ChangeListView::ChangeListView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("scm.list"));
    setFrameShape(QFrame::NoFrame);
    // Rows are as wide as the viewport and their texts are elided to fit, so there is nothing to
    // scroll to sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without tracking, moves arrive only while a button is held, and the row under the pointer
    // would not show its buttons.
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(changeHeight);
    // A reader hears the list by what it lists.
    setAccessibleName(UIText::l(QStringLiteral("変更")));
    AccessibleRows::install();
}

// Names that end in a dot are prefixes: placeOnScreen adds the row's key, so "scm.stage." and the
// path src/a.cpp give "scm.stage.src/a.cpp". The names of the section buttons are complete as they
// stand.
QString ChangeListView::buttonName(Button button)
{
    switch (button) {
    case Button::includeAll: return QStringLiteral("scm.includeAll");
    case Button::discardAll: return QStringLiteral("scm.discardAll");
    case Button::stageAll: return QStringLiteral("scm.stageAll");
    case Button::unstageAll: return QStringLiteral("scm.unstageAll");
    case Button::include: return QStringLiteral("scm.include.");
    case Button::discard: return QStringLiteral("scm.discard.");
    case Button::stage: return QStringLiteral("scm.stage.");
    case Button::unstage: return QStringLiteral("scm.unstage.");
    case Button::popStash: return QStringLiteral("scm.stashPop.");
    case Button::dropStash: return QStringLiteral("scm.stashDrop.");
    }
    return {};
}

// Adds one finished row. Rows added one after another share a piece, and a new piece starts when
// the last one is a counted run, which has no place for stored rows.
void ChangeListView::Rows::append(Row row)
{
    if (m_pieces.isEmpty() || m_pieces.last().make) {
        Piece piece;
        piece.start = m_size;
        piece.top = m_height;
        m_pieces.append(std::move(piece));
    }
    Piece& piece = m_pieces.last();
    // Tops are measured from the piece's own top and noted before the height grows: a section and
    // then a change give tops 0 and 30 and a height of 56. The row is moved away only after its
    // height was read.
    piece.tops.append(m_height - piece.top);
    m_height += heightOf(row);
    piece.rows.append(std::move(row));
    ++m_size;
    ++m_built;
}

// Adds a run of count rows without making them. Each must be of a kind that heightOf gives
// changeHeight, because places in the run are computed from that height alone: 1000 rows add 26000
// at once. make must be set, since an unset one marks a piece of stored rows.
void ChangeListView::Rows::append(qsizetype count, std::function<Row(qsizetype)> make)
{
    // No empty piece is kept, so the searches by start and by top land on a piece that has rows.
    if (count <= 0)
        return;
    Piece piece;
    piece.start = m_size;
    piece.top = m_height;
    piece.count = count;
    piece.make = std::move(make);
    m_pieces.append(std::move(piece));
    m_size += count;
    m_height += int(count) * changeHeight;
}

// Finds the piece that holds the index: the search gives the first piece starting after it, and
// the one before is the answer. With starts 0, 3 and 103, index 50 lands in the second. The index
// must be from 0 to below the size; the first piece starts at 0, so there is one before.
const ChangeListView::Rows::Piece& ChangeListView::Rows::pieceOf(qsizetype index) const
{
    const auto after = std::upper_bound(m_pieces.cbegin(), m_pieces.cend(), index,
                                        [](qsizetype i, const Piece& piece) { return i < piece.start; });
    return *(after - 1);
}

ChangeListView::Row ChangeListView::Rows::at(qsizetype index) const
{
    const Piece& piece = pieceOf(index);
    if (!piece.make)
        return piece.rows[index - piece.start];
    // The row made last is kept, because painting or hit testing one row asks for it several times
    // through boxRect, buttonRect and buttonsShown. Going to another index replaces it, which is
    // why rows are returned by value.
    if (!m_last || m_last->first != index) {
        m_last.emplace(index, piece.make(index - piece.start));
        ++m_built;
    }
    return m_last->second;
}

int ChangeListView::Rows::topOf(qsizetype index) const
{
    // The end has a top too, so the height of the last row comes out as topOf(index + 1) -
    // topOf(index) like that of the others.
    if (index >= m_size)
        return m_height;
    const Piece& piece = pieceOf(index);
    const qsizetype within = index - piece.start;
    return piece.top + (piece.make ? int(within) * changeHeight : piece.tops[within]);
}

// Gives the row at a distance from the top of the content, scrolling not counted. Above the first
// row and below the last there is none.
std::optional<qsizetype> ChangeListView::Rows::indexAt(int y) const
{
    if (y < 0 || y >= m_height)
        return std::nullopt;
    const auto after =
        std::upper_bound(m_pieces.cbegin(), m_pieces.cend(), y, [](int at, const Piece& piece) { return at < piece.top; });
    const Piece& piece = *(after - 1);
    const int within = y - piece.top;
    if (piece.make)
        return piece.start + std::min(piece.count - 1, qsizetype(within / changeHeight));
    // Finds the first top beyond the point and goes one back: with tops 0, 30 and 56, a point at
    // 40 stops at 56 and gives the second row.
    const auto row = std::upper_bound(piece.tops.cbegin(), piece.tops.cend(), within);
    return piece.start + qsizetype(row - piece.tops.cbegin()) - 1;
}

void ChangeListView::setRows(Rows rows)
{
    m_rows = std::move(rows);
    // An index past the new end would be asked for by the next look at the hovered row, so it is
    // dropped.
    if (m_hovered && *m_hovered >= m_rows.size())
        m_hovered.reset();
    // The keys' row stays on its change when rows came or went near it (a stage moves a row
    // between sections); only the rows around it are made to look.
    const int was = m_current;
    const QString wasName = m_currentName;
    if (m_current >= 0) {
        const int size = rowCount();
        int found = -1;
        // Looks at the same place first and then one row further each way, so the nearest match
        // wins: a change that went from row 9 to row 4 is found at distance 5. At most 129 rows
        // are made for this, however long the list is.
        for (int d = 0; d <= 64 && found < 0; ++d)
            for (const int i : {m_current - d, m_current + d})
                if (found < 0 && i >= 0 && i < size && m_rows.at(i).name == m_currentName)
                    found = i;
        // When the change is gone, the place is kept instead, pulled back to the last row. An
        // empty list gives -1, no row.
        m_current = found >= 0 ? found : std::min(m_current, size - 1);
        // Read again, so the next setRows looks for the row that is current now.
        m_currentName = m_current >= 0 ? m_rows.at(m_current).name : QString();
    }
    relayout();
    // A reader hears the row again only when the keys' row is another one.
    if (hasFocus() && (m_current != was || m_currentName != wasName))
        AccessibleRows::currentRowChanged(this);
}

// The rows the arrow keys stop on. Notes and the empty notice are passed over; headings, stashes
// and the files of a commit count, even where Return does nothing.
bool ChangeListView::isStop(const Row& row) { return row.kind != Row::Kind::text && row.kind != Row::Kind::noChanges; }

// Moves the keys' row and scrolls just far enough to show it. In a viewport 300 high, a 26 point
// row at 290 has its bottom at 315, so the bar moves by 16 and the row ends at the lower edge.
void ChangeListView::setCurrent(int index)
{
    // The key handler passes -1 or the row count when it finds no stop, and nothing moves then.
    if (index < 0 || index >= rowCount())
        return;
    m_current = index;
    m_currentName = m_rows.at(index).name;
    const QRect r = rowRect(index);
    QScrollBar* bar = verticalScrollBar();
    if (r.top() < 0)
        bar->setValue(bar->value() + r.top());
    else if (r.bottom() > viewport()->height())
        bar->setValue(bar->value() + r.bottom() - viewport()->height() + 1);
    viewport()->update();
    AccessibleRows::currentRowChanged(this);
}

void ChangeListView::activate(int index)
{
    if (index < 0 || index >= rowCount() || !onClick)
        return;
    const Row row = m_rows.at(index);
    // The same kinds answer to a click beside their buttons; no button in the call means the row
    // itself.
    if (row.kind == Row::Kind::change || row.kind == Row::Kind::commit || (row.kind == Row::Kind::section && row.collapsible))
        onClick(row, std::nullopt);
}

bool ChangeListView::event(QEvent* event)
{
    // The list's own keys come before the menus' shortcuts while it has the focus.
    if (event->type() == QEvent::ShortcutOverride && hasFocus()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Arrow keys can carry the keypad modifier, which must not make them look like a shortcut
        // with a modifier.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        static const QList<int> own{Qt::Key_Up,       Qt::Key_Down,   Qt::Key_Home,  Qt::Key_End, Qt::Key_PageUp,
                                    Qt::Key_PageDown, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Menu};
        if ((key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) || (mods == Qt::NoModifier && own.contains(key->key()))) {
            // Accepting the override makes Qt send the key on as a normal press, which
            // keyPressEvent then handles.
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void ChangeListView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int size = rowCount();
    const int current = currentRow();
    // The next stop from `from` going `way`, at most `steps` stops on; `from` when there is none.
    const auto stepped = [&](int from, int way, int steps) {
        // Keeps the last stop reached, so a page step with only four stops left ends on the fourth
        // instead of not moving.
        int at = from;
        for (int i = from + way; i >= 0 && i < size && steps > 0; i += way) {
            if (isStop(m_rows.at(i))) {
                at = i;
                --steps;
            }
        }
        return at;
    };
    if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
        if (current >= 0 && onMenu) {
            const Row row = m_rows.at(current);
            const QRect r = rowRect(current);
            // Only changes and commits have a menu. It opens at the row's lower edge, since the
            // keys give no pointer position.
            if (row.kind == Row::Kind::change || row.kind == Row::Kind::commit)
                onMenu(row, viewport()->mapToGlobal(QPoint(r.left() + 24, r.bottom())));
        }
        // The menu key ends here even when the row has no menu.
        return;
    }
    if (mods != Qt::NoModifier || size == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // One row less than fits, so a row of the old page stays in sight: a height of 300 holds 11
    // rows and moves by 10 stops. A very low list still moves by one.
    const int page = std::max(1, viewport()->height() / changeHeight - 1);
    switch (event->key()) {
    // With no row chosen yet, the search starts just outside the list, at -1 or at the row count,
    // so that the first or last stop itself can be reached.
    case Qt::Key_Down: setCurrent(current < 0 ? stepped(-1, 1, 1) : stepped(current, 1, 1)); return;
    case Qt::Key_Up: setCurrent(current < 0 ? stepped(size, -1, 1) : stepped(current, -1, 1)); return;
    case Qt::Key_Home: setCurrent(stepped(-1, 1, 1)); return;
    case Qt::Key_End: setCurrent(stepped(size, -1, 1)); return;
    case Qt::Key_PageDown: setCurrent(stepped(std::max(current, -1), 1, page)); return;
    case Qt::Key_PageUp: setCurrent(stepped(current < 0 ? size : current, -1, page)); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: activate(current); return;
    default: QAbstractScrollArea::keyPressEvent(event);
    }
}

void ChangeListView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    // A reader that comes to the list hears the row the keys are on.
    AccessibleRows::currentRowChanged(this);
}

void ChangeListView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Takes away the outline of the keys' row, which is drawn only with the focus.
    viewport()->update();
}

void ChangeListView::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    // The state shows in the rows: stash buttons fade, and the buttons of a hovered change go
    // away.
    viewport()->update();
}

int ChangeListView::heightOf(const Row& row)
{
    switch (row.kind) {
    case Row::Kind::section: return sectionHeight;
    case Row::Kind::noChanges: return emptyHeight;
    case Row::Kind::commit: return commitHeight;
    case Row::Kind::commitFile: return commitFileHeight;
    // These share the plain row height, which counted runs depend on; a kind with another height
    // must not be put in such a run.
    case Row::Kind::stash:
    case Row::Kind::change:
    case Row::Kind::text: break;
    }
    return changeHeight;
}

// Fits the scroll bar to the rows and the viewport, so it has to run after either changes. Rows
// 400 high in a viewport of 300 scroll by up to 400 + 120 - 300 = 220; short lists get 0. Qt pulls
// a value beyond the new range back into it.
void ChangeListView::relayout()
{
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, m_rows.height() + bottomSpace - viewport()->height()));
    viewport()->update();
}

// The row's place in the viewport, scrolling taken off, so a row out of view lies above 0 or below
// the viewport's height. Only its top and the next one are needed, so no row is made.
QRect ChangeListView::rowRect(int index) const
{
    const int top = m_rows.topOf(index);
    return QRect(0, top - verticalScrollBar()->value(), viewport()->width(), m_rows.topOf(index + 1) - top);
}

// Takes a viewport point and looks at its height alone. The blank room below the rows gives
// nothing.
std::optional<int> ChangeListView::rowAt(QPoint point) const
{
    const std::optional<qsizetype> index = m_rows.indexAt(point.y() + verticalScrollBar()->value());
    return index ? std::optional<int>(int(*index)) : std::nullopt;
}

// The cell that takes the click for the box, larger than the box drawn in it. It gives a place for
// rows without a box as well, so callers check the inclusion first.
QRect ChangeListView::boxRect(int index) const
{
    const QRect row = rowRect(index);
    const int left = m_rows.at(index).kind == Row::Kind::section ? 8 : 4;
    return QRect(row.left() + left, row.center().y() - 11, 22, 22);
}

QRect ChangeListView::buttonRect(int index, int slot) const
{
    const QRect row = rowRect(index);
    const Row shown = m_rows.at(index);
    const Row::Kind kind = shown.kind;
    // Changes leave 10 + 12 + 6 points on the right for the margin, the kind letter and a gap;
    // sections and stashes have no letter.
    const int right = kind == Row::Kind::section ? row.right() - 10 : kind == Row::Kind::stash ? row.right() - 12 : row.right() - 10 - 12 - 6;
    const int count = int(shown.buttons.size());
    // Slots run from left to right and end at that edge. In a change row 300 wide, right is 271,
    // so two buttons start at 229 and 251.
    return QRect(right - (count - slot) * 22 + 2, row.center().y() - 10, 20, 20);
}

// Sections and stashes show their buttons all the time, a change only under the pointer and while
// the list is not busy. Painting and buttonAt both ask here, so a hidden button takes no click.
bool ChangeListView::buttonsShown(int index) const
{
    const Row row = m_rows.at(index);
    return row.kind == Row::Kind::section || row.kind == Row::Kind::stash || (m_hovered == index && !m_busy);
}

std::optional<ChangeListView::Button> ChangeListView::buttonAt(int index, QPoint point) const
{
    const Row row = m_rows.at(index);
    // The box is tested first and does not depend on hovering, as it is drawn in each row that has
    // an inclusion.
    if (row.inclusion && boxRect(index).contains(point))
        return row.kind == Row::Kind::section ? Button::includeAll : Button::include;
    // Stash buttons stay drawn while the list is busy, so they have to be refused here.
    if (!buttonsShown(index) || (row.kind == Row::Kind::stash && m_busy))
        return std::nullopt;
    for (int slot = 0; slot < row.buttons.size(); ++slot)
        if (buttonRect(index, slot).contains(point))
            return row.buttons[slot];
    return std::nullopt;
}

void ChangeListView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QWidget* w = this;
    // Painting starts at the row on the upper edge and stops below the lower one, so only rows
    // near the view are made. With no row at the edge the list is empty or scrolled past its end.
    const std::optional<int> first = rowAt(QPoint(0, 0));
    if (!first)
        return;
    for (int i = *first; i < m_rows.size(); ++i) {
        const QRect rect = rowRect(i);
        if (rect.top() > viewport()->height())
            break;
        const Row row = m_rows.at(i);
        // The row before left its text pen set, and the hover fills below would get an outline
        // from it.
        painter.setPen(Qt::NoPen);
        if (row.kind == Row::Kind::noChanges) {
            painter.setPen(Theme::resolve(Theme::text2(), w));
            painter.setFont(Theme::font(12, QFont::Medium));
            painter.drawText(rect.adjusted(0, 24, 0, -40), Qt::AlignHCenter | Qt::AlignBottom, UIText::l(QStringLiteral("変更はありません")));
            painter.setPen(Theme::resolve(Theme::text3(), w));
            painter.setFont(Theme::font(11));
            painter.drawText(rect.adjusted(0, 58, 0, -20), Qt::AlignHCenter | Qt::AlignTop, UIText::l(QStringLiteral("最後のコミットと同じです")));
            continue;
        }
        if (row.kind == Row::Kind::stash) {
            SymbolIcon::icon(QStringLiteral("tray.and.arrow.down"), Theme::resolve(Theme::text3(), w), 10.5)
                .paint(&painter, QRect(rect.left() + 12, rect.center().y() - 6, 12, 12));
            // The title ends 4 points before the first button and is elided to that width.
            const int right = buttonRect(i, 0).left() - 4;
            painter.setFont(Theme::font(12));
            painter.setPen(Theme::resolve(Theme::text2(), w));
            const QRect text(rect.left() + 12 + 12 + 6, rect.top(), std::max(0, right - rect.left() - 30), rect.height());
            painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, painter.fontMetrics().elidedText(row.title, Qt::ElideRight, text.width()));
            // Faded while busy, in step with buttonAt, which takes no stash button then. It must
            // go back to 1 or the rows after this one would fade too.
            painter.setOpacity(m_busy ? 0.4 : 1.0);
            for (int slot = 0; slot < row.buttons.size(); ++slot)
                SymbolIcon::icon(symbolOf(row.buttons[slot]), Theme::resolve(Theme::text2(), w), 11)
                    .paint(&painter, buttonRect(i, slot).adjusted(3, 3, -3, -3));
            painter.setOpacity(1.0);
            continue;
        }
        if (row.kind == Row::Kind::commit) {
            if (m_hovered == i) {
                QColor fill = Theme::resolve(Theme::ink(), w);
                fill.setAlphaF(0.045);
                painter.setBrush(fill);
                painter.drawRoundedRect(QRectF(rect.adjusted(4, 0, -4, 0)), 5, 5);
            }
            // Leaves 30 of the 40 points: 16 for the title, a gap of 1 and 13 for the line under
            // it.
            const QRect inner = rect.adjusted(12, 5, -12, -5);
            painter.setFont(Theme::font(12));
            painter.setPen(Theme::resolve(Theme::text(), w));
            painter.drawText(QRect(inner.left(), inner.top(), inner.width(), 16), Qt::AlignVCenter | Qt::AlignLeft,
                             painter.fontMetrics().elidedText(row.title, Qt::ElideRight, inner.width()));
            painter.setFont(Theme::font(10, QFont::Normal, Theme::FontDesign::monospaced));
            painter.setPen(Theme::resolve(Theme::text3(), w));
            // Measured while the monospaced font is still set, since the trailing text is drawn in
            // it; the detail then ends 4 points before.
            const int hashWidth = painter.fontMetrics().horizontalAdvance(row.trailing);
            const QRect meta(inner.left(), inner.top() + 17, inner.width(), 13);
            painter.drawText(meta, Qt::AlignVCenter | Qt::AlignRight, row.trailing);
            painter.setFont(Theme::font(10.5));
            painter.drawText(meta.adjusted(0, 0, -hashWidth - 4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             painter.fontMetrics().elidedText(row.detail, Qt::ElideRight, std::max(0, meta.width() - hashWidth - 4)));
            continue;
        }
        if (row.kind == Row::Kind::commitFile) {
            painter.setFont(Theme::font(10, QFont::Bold, Theme::FontDesign::monospaced));
            painter.setPen(Theme::resolve(ScmTexts::kindColor(row.change.kind), w));
            painter.drawText(QRect(rect.left() + 26, rect.top(), 12, rect.height()), Qt::AlignCenter, ScmTexts::kindLetter(row.change.kind));
            painter.setFont(Theme::font(11));
            painter.setPen(Theme::resolve(Theme::text2(), w));
            // The text starts 26 + 12 + 6 = 44 points in, past the letter, and leaves 12 free on
            // the right.
            const QRect text(rect.left() + 26 + 12 + 6, rect.top(), std::max(0, rect.width() - 26 - 18 - 12), rect.height());
            painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                             painter.fontMetrics().elidedText(ScmTexts::plain(row.change.path), Qt::ElideMiddle, text.width()));
            continue;
        }
        if (row.kind == Row::Kind::section || row.kind == Row::Kind::text) {
            int left = row.kind == Row::Kind::text ? 14 : 12;
            if (row.inclusion) {
                paintBox(painter, boxRect(i), *row.inclusion, w);
                left = boxRect(i).right() + 8;
            }
            painter.setPen(Theme::resolve(Theme::text3(), w));
            painter.setFont(row.kind == Row::Kind::section ? Theme::sectionLabel() : Theme::font(11.5));
            // Keeps 10 points and 24 per button free on the right: two buttons take 58, a little
            // more than the 54 that buttonRect uses.
            const QRect text = rect.adjusted(left, 0, -10 - 24 * int(row.buttons.size()), 0);
            painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                             painter.fontMetrics().elidedText(row.title, Qt::ElideMiddle, text.width()));
            for (int slot = 0; slot < row.buttons.size(); ++slot)
                SymbolIcon::icon(symbolOf(row.buttons[slot]), Theme::resolve(Theme::text2(), w), 11)
                    .paint(&painter, buttonRect(i, slot).adjusted(3, 3, -3, -3));
            continue;
        }
        const bool hovered = m_hovered == i;
        if (row.selected || hovered) {
            QColor fill = Theme::resolve(Theme::ink(), w);
            // A selected row has the stronger fill, also while the pointer is on it.
            fill.setAlphaF(row.selected ? 0.09 : 0.045);
            painter.setBrush(fill);
            painter.drawRoundedRect(QRectF(rect.adjusted(4, 0, -4, 0)), 5, 5);
        }
        int x = rect.left() + (row.inclusion ? 8 : 14);
        if (row.inclusion) {
            paintBox(painter, boxRect(i), *row.inclusion, w);
            x = boxRect(i).right() + 6;
        }
        const QString fileName = row.change.fileName();
        if (const std::optional<FileIconImage> icon = FileIcon::image(fileName))
            icon->paint(painter, QRectF(x, rect.center().y() - 6.5, 13, 13));
        // The space is kept when there is no icon, so the file names line up.
        x += 13 + 6;
        const int letterLeft = rect.right() - 10 - 12;
        int right = letterLeft - 6;
        if (buttonsShown(i)) {
            for (int slot = 0; slot < row.buttons.size(); ++slot)
                SymbolIcon::icon(symbolOf(row.buttons[slot]), Theme::resolve(Theme::text2(), w), 11)
                    .paint(&painter, buttonRect(i, slot).adjusted(3, 3, -3, -3));
            // The name and the directory give way to the buttons while these are shown and get the
            // room back afterwards.
            if (!row.buttons.isEmpty())
                right = buttonRect(i, 0).left() - 4;
        }
        const bool deleted = row.change.kind == Change::Kind::deleted;
        QFont nameFont = Theme::font(12);
        nameFont.setStrikeOut(deleted);
        painter.setFont(nameFont);
        painter.setPen(Theme::resolve(deleted ? Theme::text3() : Theme::text(), w));
        // The name takes its room first and the directory gets the rest. Without a box x is 33
        // here; with right at 271 and a name 100 wide, x goes on to 139 and 132 points are left.
        const auto [shownName, nameWidth] = fittedName(nameFont, ScmTexts::plain(fileName), std::max(0, right - x));
        painter.drawText(QRect(x, rect.top(), nameWidth, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, shownName);
        x += nameWidth + 6;
        if (right - x > 8) {
            painter.setFont(Theme::font(10.5));
            painter.setPen(Theme::resolve(Theme::text3(), w));
            // Cut on the left, so the folders nearest the file stay readable. With 8 points or
            // less it is left out.
            painter.drawText(QRect(x, rect.top(), right - x, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                             painter.fontMetrics().elidedText(ScmTexts::plain(row.change.directory()), Qt::ElideLeft, right - x));
        }
        painter.setFont(Theme::font(10.5, QFont::Bold, Theme::FontDesign::monospaced));
        painter.setPen(Theme::resolve(ScmTexts::kindColor(row.change.kind), w));
        painter.drawText(QRect(letterLeft, rect.top(), 12, rect.height()), Qt::AlignCenter, ScmTexts::kindLetter(row.change.kind));
    }
    // The keys' row, outlined while the list has the focus.
    if (const int current = currentRow(); current >= 0 && hasFocus()) {
        painter.setPen(QPen(Theme::resolve(Theme::selection(), w), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rowRect(current).adjusted(4, 0, -4, 0)).adjusted(0.75, 0.75, -0.75, -0.75), 5, 5);
    }
}

// Gives the text to draw and the width to draw it in. A name 61.3 wide needs 62: in a room of 80
// it stays whole with width 62, in a room of 50 it is elided in the middle and gets 50.
QPair<QString, int> ChangeListView::fittedName(const QFont& font, const QString& name, int room)
{
    // The whole-pixel advance can fall short of the text's own width, which would cut it.
    const int whole = int(std::ceil(QFontMetricsF(font).horizontalAdvance(name)));
    if (whole <= room)
        return {name, whole};
    return {QFontMetrics(font).elidedText(name, Qt::ElideMiddle, room), room};
}

void ChangeListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The page step and the range depend on the viewport's height.
    relayout();
}

void ChangeListView::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<int> at = rowAt(event->position().toPoint());
    const std::optional<Row::Kind> kind = at ? std::optional(m_rows.at(*at).kind) : std::nullopt;
    // Only changes and commits react to the pointer. With no row there, kind is empty and equals
    // neither.
    const std::optional<int> hovered = kind == Row::Kind::change || kind == Row::Kind::commit ? at : std::nullopt;
    // Moves within one row cause no repaint.
    if (hovered != m_hovered) {
        m_hovered = hovered;
        viewport()->update();
    }
}

void ChangeListView::leaveEvent(QEvent* event)
{
    QAbstractScrollArea::leaveEvent(event);
    // No move event follows once the pointer is out, so the last row would keep its fill and
    // buttons.
    m_hovered.reset();
    viewport()->update();
}

void ChangeListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const std::optional<int> at = rowAt(point);
    if (!at || !onClick)
        return;
    // A copy, so it holds when the handler replaces the rows.
    const Row row = m_rows.at(*at);
    if (isStop(row)) {
        // Set directly and not through setCurrent: the clicked row is in view already and the list
        // must not scroll under the pointer.
        m_current = *at;
        m_currentName = row.name;
    }
    const std::optional<Button> button = buttonAt(*at, point);
    // Other kinds answer only on a button: a click on a stash's title does nothing, while one on
    // its trash symbol passes dropStash. A section that cannot collapse behaves the same way.
    if (row.kind == Row::Kind::change || row.kind == Row::Kind::commit || (row.kind == Row::Kind::section && row.collapsible) ||
        button)
        onClick(row, button);
}

void ChangeListView::contextMenuEvent(QContextMenuEvent* event)
{
    const std::optional<int> at = rowAt(event->pos());
    if (!at || !onMenu)
        return;
    const Row row = m_rows.at(*at);
    // The same kinds as for the menu key, but the menu opens at the pointer.
    if (row.kind == Row::Kind::change || row.kind == Row::Kind::commit)
        onMenu(row, event->globalPos());
}

QString ChangeListView::helpAt(const QPoint& point) const
{
    const std::optional<int> at = rowAt(point);
    if (!at)
        return {};
    const Row row = m_rows.at(*at);
    if (const std::optional<Button> button = buttonAt(*at, point)) {
        // buttonAt gives the include buttons only for a row with an inclusion, so it can be read
        // here without a check.
        if (*button == Button::include)
            return ScmTexts::includeHelp(*row.inclusion);
        // Names what the click is for: a partly included section still offers to include
        // everything.
        if (*button == Button::includeAll)
            return *row.inclusion == Inclusion::included ? UIText::l(QStringLiteral("すべて外す")) : UIText::l(QStringLiteral("すべて入れる"));
        return helpOf(*button);
    }
    // The last 24 points hold the kind letter, which explains itself; the rest of the row explains
    // the change.
    if (row.kind == Row::Kind::change)
        return point.x() > rowRect(*at).right() - 24 ? ScmTexts::kindHelp(row.change.kind) : ScmTexts::rowHelp(row.change);
    return {};
}

bool ChangeListView::viewportEvent(QEvent* event)
{
    // Help differs from place to place within one widget, so it is looked up for each request. A
    // place without help hides the tip still showing from another row.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const QString text = helpAt(help->pos()); !text.isEmpty())
            QToolTip::showText(help->globalPos(), text, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// Rows without a key of their own are told apart by the path of their change.
QString ChangeListView::buttonKey(const Row& row) const { return row.key.isEmpty() ? row.change.path : row.key; }

QString ChangeListView::Row::accessibleName() const
{
    switch (kind) {
    case Kind::section: return title;
    case Kind::noChanges: return UIText::l(QStringLiteral("変更はありません"));
    case Kind::text:
    case Kind::stash: return title;
    case Kind::commit: return title + QStringLiteral("、") + detail + QStringLiteral("、") + trailing;
    // A commit's file and a change are both read as path and kind, and a row with a box adds its
    // inclusion.
    case Kind::commitFile:
    case Kind::change: break;
    }
    QString name = ScmTexts::plain(change.path) + QStringLiteral("、") + ScmTexts::kindHelp(change.kind);
    if (inclusion)
        name += QStringLiteral("、") + ScmTexts::includeHelp(*inclusion);
    return name;
}

std::optional<QString> ChangeListView::accessibleNameAt(QPoint global) const
{
    const std::optional<int> at = rowAt(viewport()->mapFromGlobal(global));
    return at ? std::optional(m_rows.at(*at).accessibleName()) : std::nullopt;
}

// Finds a row, box or button by name and gives its screen rectangle with a text for its state. The
// names are those of the rows and of buttonName.
std::optional<QPair<QRect, QString>> ChangeListView::placeOnScreen(const QString& name) const
{
    if (!isVisible())
        return std::nullopt;
    // Only a row in view has a place on the screen: the rows out of view are never made.
    const std::optional<int> first = rowAt(QPoint(0, 0));
    // With no row at the upper edge the count stands in for the start, so the loop does not run.
    for (int i = first.value_or(int(m_rows.size())); i < m_rows.size() && rowRect(i).top() < viewport()->height(); ++i) {
        const Row row = m_rows.at(i);
        std::optional<QRect> local;
        if (row.name == name) {
            local = rowRect(i);
        } else if (row.inclusion && name == (row.kind == Row::Kind::section ? buttonName(Button::includeAll)
                                                                             : buttonName(Button::include) + row.change.path)) {
            local = boxRect(i);
        } else {
            for (int slot = 0; slot < row.buttons.size() && !local; ++slot) {
                const QString button = buttonName(row.buttons[slot]);
                // Section buttons go by their bare name, so the first section in view that has the
                // button answers; other rows add their key.
                if (name == (row.kind == Row::Kind::section ? button : button + buttonKey(row)))
                    local = buttonRect(i, slot);
            }
        }
        if (!local)
            continue;
        // The first match ends the search, even when it lies outside the view.
        if (!viewport()->rect().intersects(*local))
            return std::nullopt;
        // A row with a box reports its inclusion as the state, whichever of its parts was asked
        // for; other rows report their accessible name.
        return QPair<QRect, QString>(QRect(viewport()->mapToGlobal(local->topLeft()), local->size()),
                                     row.inclusion ? inclusionName(*row.inclusion) : row.accessibleName());
    }
    return std::nullopt;
}

} // namespace wexly
