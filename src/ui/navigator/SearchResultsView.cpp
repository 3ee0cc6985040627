// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/navigator/SearchResultsView.h"
#include "services/localization/UIText.h"

#include "domain/icons/FileSymbol.h"
#include "domain/core/TextControls.h"
#include "models/navigator/ProjectSearchModel.h"
#include "ui/design/FileIcon.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>

#include <algorithm>

namespace wexly {

namespace {

// Extra room to scroll below the last row; updateScroll adds it to the height of the rows.
constexpr int resultsBottomMargin = 160;

// Control characters and the marks that reorder text go: a file's bytes cannot move a row's
// letters or break it.
QString plainExcerpt(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Tabs and line breaks are control characters too, so they vanish instead of becoming
        // spaces: a, tab, b becomes ab. Surrogates have another category, so characters outside
        // the basic plane stay whole.
        const char16_t u = c.unicode();
        if (c.category() == QChar::Other_Control || isDirectionalFormatting(u))
            continue;
        out += c;
    }
    return out;
}

// The last `count` user-perceived characters of the text, with whether any were left out.
std::pair<QString, bool> lastCharacters(const QString& text, int count)
{
    // Walks back over grapheme boundaries, so a base letter and its combining marks, or a joined
    // emoji, are not cut apart. For abcde and a count of 3 the position goes 5, 4, 3, 2 and the
    // result is cde with true.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    int seen = 0;
    qsizetype at = text.size();
    while (seen < count) {
        const qsizetype previous = finder.toPreviousBoundary();
        // The start was reached before count characters were seen, so the text is returned whole.
        if (previous < 0)
            return {text, false};
        at = previous;
        ++seen;
    }
    // Exactly count characters end at position 0 with nothing left out, so the caller adds no
    // ellipsis.
    if (at == 0)
        return {text, false};
    return {text.mid(at), true};
}

QColor tinted(const ThemeColor& colour, const QWidget* widget, double opacity = 1.0)
{
    QColor c = Theme::resolve(colour, widget);
    // Multiplies the alpha instead of replacing it, so a theme colour that is already translucent
    // keeps its share: 0.5 with an opacity of 0.08 gives 0.04.
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}

QString folderOf(const QString& path)
{
    // For a/b/c.txt the folder is a/b; a path without a slash has an empty one, and the callers
    // then leave the folder out.
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

// Without a slash lastIndexOf gives -1, so mid starts at 0 and the whole path is the name.
QString nameOf(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

} // namespace

QString SearchResultsView::plainText(QStringView text) { return plainExcerpt(text); }

// Adds the replacement preview to the plain runs when replacing is on. An empty replacement
// previews only for a regex; with a plain query the match then looks as it does in a search.
QList<ExcerptRun> SearchResultsView::highlighted(const ProjectSearch::Match& match, const ProjectSearchModel& search)
{
    QList<ExcerptRun> runs = highlighted(match);
    const bool preview = search.showsReplace() && (!search.replacement().isEmpty() || search.options().regex);
    if (preview) {
        // Relies on the other overload returning before, match and after in that order: index 1 is
        // the match to strike out, and inserting at 2 puts the new text between it and what
        // follows.
        runs[1].style = ExcerptRun::Style::struck;
        runs.insert(2, {plainExcerpt(ProjectSearch::replacementText(match, search.query(), search.options(), search.replacement())),
                        ExcerptRun::Style::added});
    }
    return runs;
}

QList<ExcerptRun> SearchResultsView::highlighted(const ProjectSearch::Match& match)
{
    const QString& text = match.text;
    // The range is clamped to the text, so a match reaching past its excerpt gives shorter or
    // empty runs instead of an invalid slice. For a text of 10 and a range at 8 of length 5, from
    // is 8 and to is 10.
    const qsizetype from = std::clamp<qsizetype>(match.range.location, 0, text.size());
    const qsizetype to = std::clamp<qsizetype>(match.range.location + match.range.length, from, text.size());
    QString before = text.left(from);
    // Indentation is dropped before the context is counted, so a deeply indented line does not
    // spend its context on blanks.
    qsizetype lead = 0;
    while (lead < before.size() && (before[lead] == u' ' || before[lead] == u'\t'))
        ++lead;
    before = plainExcerpt(QStringView(before).mid(lead));
    // Only the text before the match is cut here, which keeps the match near the row's start. What
    // follows is left whole and shortened when painted.
    if (auto [last, cut] = lastCharacters(before, contextLength); cut)
        before = QStringLiteral("…") + last;
    const QString matched = plainExcerpt(QStringView(text).mid(from, to - from));
    const QString after = plainExcerpt(QStringView(text).mid(to));
    return {{before, ExcerptRun::Style::before}, {matched, ExcerptRun::Style::match}, {after, ExcerptRun::Style::after}};
}

// The model holds the results and the selection; this view holds a flat list of rows derived from
// them. New results rebuild that list, while a change of selection or replacement leaves the rows
// as they are and only repaints.
SearchResultsView::SearchResultsView(ProjectSearchModel& search, QWidget* parent) : QAbstractScrollArea(parent), m_search(search)
{
    AccessibleRows::install();
    setObjectName(QStringLiteral("navigator.search.results"));
    setAccessibleName(UIText::l(QStringLiteral("検索結果")));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is hidden but still holds the scroll offset, which painting, hit testing and row
    // rectangles all read.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is down, and rows would not light up
    // under the pointer.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    connect(&search, &ProjectSearchModel::resultsChanged, this, &SearchResultsView::rebuild);
    for (auto signal : {&ProjectSearchModel::selectedChanged, &ProjectSearchModel::showsReplaceChanged,
                        &ProjectSearchModel::replacementChanged})
        connect(&search, signal, viewport(), qOverload<>(&QWidget::update));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    // The model may already have results, for which no signal will come.
    rebuild();
}

void SearchResultsView::rebuild()
{
    // The current row follows its match (or file) into the new list.
    QString currentName;
    if (m_current >= 0 && m_current < m_rows.size())
        currentName = rowNames().value(m_current);
    m_rows.clear();
    // Rows are laid out one after another from 0 without gaps, in ascending order of top; rowAt
    // searches them on that condition.
    int top = 0;
    const QList<ProjectSearch::FileMatches>& files = m_search.results();
    for (int f = 0; f < files.size(); ++f) {
        const int fileRow = int(m_rows.size());
        // A match index of -1 marks a file's own row. Its matches follow it and carry its row
        // index, which becomes their parent for accessibility.
        m_rows.append(Row{f, -1, top, fileRowHeight});
        top += fileRowHeight;
        // A folded file keeps its own row but adds none for its matches. Folding is stored by
        // path, so it also holds when new results list the file again.
        if (m_collapsed.contains(files[f].path))
            continue;
        for (int m = 0; m < files[f].matches.size(); ++m) {
            m_rows.append(Row{f, m, top, matchRowHeight, fileRow});
            top += matchRowHeight;
        }
    }
    m_height = top;
    // The index belonged to the old list and could now mean another row, so nothing is hovered
    // until the next mouse move.
    m_hovered = -1;
    m_current = currentName.isEmpty() ? -1 : int(rowNames().indexOf(currentName));
    updateScroll();
    viewport()->update();
    // Accessibility is told last, when the rows, the current row and the scroll range already
    // describe the new list.
    AccessibleRows::rowsChanged(this);
    AccessibleRows::currentRowChanged(this);
}

// Uses the overload without the preview, so a reader hears the line as it is in the file. A longer
// line is cut to 200 characters plus an ellipsis.
QString SearchResultsView::accessibleRowText(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return {};
    const Row& row = m_rows[index];
    if (const ProjectSearch::Match* match = matchOf(row)) {
        QString line;
        for (const ExcerptRun& run : highlighted(*match))
            line += run.text;
        // A reader needs the words around the match, not a whole minified line.
        constexpr int longest = 200;
        return line.size() > longest ? line.left(longest) + u'…' : line;
    }
    const QList<ProjectSearch::FileMatches>& files = m_search.results();
    return row.file < files.size() ? plainExcerpt(nameOf(files[row.file].path)) : QString();
}

QString SearchResultsView::accessibleRowDescription(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return {};
    const Row& row = m_rows[index];
    if (const ProjectSearch::Match* match = matchOf(row))
        return UIText::l(QStringLiteral("%1 行目")).arg(match->line);
    const QList<ProjectSearch::FileMatches>& files = m_search.results();
    if (row.file >= files.size())
        return {};
    // A file in the root has no folder, and then the count stands alone without the separator.
    const QString folder = plainExcerpt(folderOf(files[row.file].path));
    const QString count = UIText::l(QStringLiteral("%lld 件"), {qint64(files[row.file].matches.size())});
    return folder.isEmpty() ? count : folder + QStringLiteral("、") + count;
}

QRect SearchResultsView::accessibleRowRect(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return {};
    const Row& row = m_rows[index];
    // Row positions are relative to the viewport; the shift by its corner turns them into this
    // widget's own coordinates.
    return QRect(0, row.top - verticalScrollBar()->value(), viewport()->width(), row.height)
        .translated(viewport()->geometry().topLeft());
}

AccessibleRows::Traits SearchResultsView::accessibleRowTraits(int index) const
{
    Traits traits;
    // The role and pressable are set before the range check, so an unknown index still gets a
    // consistent answer.
    traits.role = QAccessible::TreeItem;
    traits.pressable = true;
    if (index < 0 || index >= m_rows.size())
        return traits;
    const Row& row = m_rows[index];
    const QList<ProjectSearch::FileMatches>& files = m_search.results();
    if (const ProjectSearch::Match* match = matchOf(row)) {
        traits.parent = row.fileRow;
        traits.selectable = true;
        // With nothing selected the optional is empty and equals no match.
        traits.selected = m_search.selected() == *match;
    } else if (row.file < files.size()) {
        traits.expandable = true;
        traits.expanded = !m_collapsed.contains(files[row.file].path);
    }
    return traits;
}

void SearchResultsView::accessiblePressRow(int index)
{
    // The current row is set before activating: pressing a file row rebuilds the list, and rebuild
    // then finds that file's row again by name.
    m_current = index;
    activate(index);
}

void SearchResultsView::updateScroll()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(matchRowHeight);
    // With 500 of rows in a viewport 400 high the range ends at 500 + 160 - 400 = 260. When
    // everything fits, the lower bound of 0 leaves nothing to scroll.
    bar->setRange(0, std::max(0, m_height + resultsBottomMargin - viewport()->height()));
}

void SearchResultsView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The page step and the end of the range both depend on the viewport's height.
    updateScroll();
}

// Null means a file's row or an index the current results do not have. The pointer leads into the
// model's own list, so it must not be kept across a change of results.
const ProjectSearch::Match* SearchResultsView::matchOf(const Row& row) const
{
    const QList<ProjectSearch::FileMatches>& files = m_search.results();
    if (row.match < 0 || row.file >= files.size() || row.match >= files[row.file].matches.size())
        return nullptr;
    return &files[row.file].matches[row.match];
}

// Names a row by what it shows instead of where it stands, so a row can be found again after
// others were folded away. The two prefixes keep a match's id from being taken for a file's path.
// After a rebuild each row has its name at its own index, which rowRect uses to look it up.
QStringList SearchResultsView::rowNames() const
{
    QStringList names;
    const QList<ProjectSearch::FileMatches>& files = m_search.results();
    for (const Row& row : m_rows) {
        if (const ProjectSearch::Match* match = matchOf(row))
            names.append(QStringLiteral("match ") + match->id());
        else if (row.file < files.size())
            names.append(QStringLiteral("file ") + files[row.file].path);
    }
    return names;
}

std::optional<QRect> SearchResultsView::rowRect(const QString& rowName) const
{
    const qsizetype at = rowNames().indexOf(rowName);
    if (at < 0)
        return std::nullopt;
    const Row& row = m_rows[at];
    // In viewport coordinates, unlike accessibleRowRect; the top is negative for a row scrolled
    // off above.
    return QRect(0, row.top - verticalScrollBar()->value(), viewport()->width(), row.height);
}

int SearchResultsView::rowAt(int y) const
{
    const int content = y + verticalScrollBar()->value();
    // Finds the first row that starts below the point; the one before it is the candidate. With
    // tops at 0, 30 and 50, a point at 35 stops at 50 and yields the row at 30.
    const auto at = std::upper_bound(m_rows.cbegin(), m_rows.cend(), content, [](int v, const Row& row) { return v < row.top; });
    // Also covers an empty list, where there is no row to step back to.
    if (at == m_rows.cbegin())
        return -1;
    const Row& row = *(at - 1);
    // As the rows have no gaps, this fails only below the last one, in the room left at the
    // bottom.
    return content < row.top + row.height ? int(at - 1 - m_rows.cbegin()) : -1;
}

QRect SearchResultsView::replaceButtonRect(const Row& row) const
{
    const int y = row.top - verticalScrollBar()->value();
    // Left of the count on a file row; at the trailing edge of a match row.
    const int right = viewport()->width() - (row.match < 0 ? 40 : 6);
    return QRect(right - 20, y + (row.height - 20) / 2, 20, 20);
}

void SearchResultsView::toggleCollapsed(const QString& path)
{
    // remove() tells whether the path was there: if so the file is now unfolded, otherwise it gets
    // folded.
    if (!m_collapsed.remove(path))
        m_collapsed.insert(path);
    rebuild();
}

// Opens a match or folds a file, for the mouse, the keyboard and accessibility alike. An index
// outside the list, such as -1 with no current row, does nothing.
void SearchResultsView::activate(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    // The row is copied because folding rebuilds m_rows, which would leave a reference dangling.
    const Row row = m_rows[index];
    if (const ProjectSearch::Match* match = matchOf(row)) {
        // A copy again: the pointer leads into the results, and the model or the callback could
        // change them before the match is used the second time.
        const ProjectSearch::Match picked = *match;
        m_search.setSelected(picked);
        if (onOpen)
            onOpen(picked);
        return;
    }
    if (row.file < m_search.results().size())
        toggleCollapsed(m_search.results()[row.file].path);
}

void SearchResultsView::setCurrent(int row)
{
    if (m_rows.isEmpty())
        return;
    // Clamping stops the arrow keys at both ends, so the callers may pass an index one step
    // outside.
    m_current = std::clamp(row, 0, int(m_rows.size()) - 1);
    const Row& r = m_rows[m_current];
    QScrollBar* bar = verticalScrollBar();
    // Scrolls only as far as needed: a row above the view is brought to its top edge, one below to
    // its bottom edge, and a row already in full view moves nothing.
    if (r.top < bar->value())
        bar->setValue(r.top);
    else if (r.top + r.height > bar->value() + viewport()->height())
        bar->setValue(r.top + r.height - viewport()->height());
    viewport()->update();
    AccessibleRows::currentRowChanged(this);
}

void SearchResultsView::enterFromField()
{
    if (m_rows.isEmpty())
        return;
    setFocus(Qt::TabFocusReason);
    // Starts on the first match instead of the file above it. If every file is folded there is no
    // match row, and the first file is taken.
    const auto first = std::find_if(m_rows.cbegin(), m_rows.cend(), [](const Row& row) { return row.match >= 0; });
    setCurrent(first == m_rows.cend() ? 0 : int(first - m_rows.cbegin()));
}

bool SearchResultsView::event(QEvent* event)
{
    // The list's own keys come before the menus' shortcuts while it has the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Home:
            case Qt::Key_End: event->accept(); return true;
            default: break;
            }
        }
    }
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // The position is relative to this widget while rowAt and the button's rectangle use the
        // viewport's coordinates.
        const QPoint at = viewport()->mapFrom(this, help->pos());
        const int index = rowAt(at.y());
        // The button is painted only on the hovered row while replacing is on, so the tip keeps to
        // the same conditions.
        if (index >= 0 && m_search.showsReplace() && index == m_hovered && replaceButtonRect(m_rows[index]).contains(at)) {
            const Row& row = m_rows[index];
            const QString tip = row.match < 0 ? UIText::l(QStringLiteral("このファイルの %1 か所を置換")).arg(m_search.results()[row.file].matches.size())
                                              : UIText::l(QStringLiteral("この一か所を置換"));
            QToolTip::showText(help->globalPos(), tip, this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void SearchResultsView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // With no current row m_current is -1, so the first Down lands on row 0; Up goes there as
    // well.
    case Qt::Key_Down: setCurrent(m_current + 1); return;
    case Qt::Key_Up: setCurrent(m_current <= 0 ? 0 : m_current - 1); return;
    case Qt::Key_Home: setCurrent(0); return;
    case Qt::Key_End: setCurrent(int(m_rows.size()) - 1); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: activate(m_current); return;
    default: QAbstractScrollArea::keyPressEvent(event);
    }
}

void SearchResultsView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    const int index = rowAt(at.y());
    // A press below the last row leaves the current row and the selection alone.
    if (index < 0)
        return;
    m_current = index;
    const Row row = m_rows[index];
    // The button is tested before the row, or a press on it would also open the match or fold the
    // file. Without an onReplace callback its area behaves like the rest of the row.
    if (m_search.showsReplace() && replaceButtonRect(row).contains(at) && onReplace) {
        // A match row hands over a list of one, a file row all of that file's matches, folded or
        // not.
        if (const ProjectSearch::Match* match = matchOf(row))
            onReplace({*match});
        else if (row.file < m_search.results().size())
            onReplace(m_search.results()[row.file].matches);
        return;
    }
    activate(index);
}

void SearchResultsView::mouseMoveEvent(QMouseEvent* event)
{
    const int index = rowAt(event->position().toPoint().y());
    // Repaints only when the pointer enters another row, not on each move within one.
    if (index != m_hovered) {
        m_hovered = index;
        viewport()->update();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void SearchResultsView::leaveEvent(QEvent* event)
{
    m_hovered = -1;
    viewport()->update();
    QAbstractScrollArea::leaveEvent(event);
}

void SearchResultsView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QWidget* self = this;
    const int scroll = verticalScrollBar()->value();
    const int width = viewport()->width();
    const QList<ProjectSearch::FileMatches>& files = m_search.results();
    const std::optional<ProjectSearch::Match>& selected = m_search.selected();
    const bool replacing = m_search.showsReplace();
    const QFont nameFont = Theme::font(12, QFont::Medium);
    const QFont folderFont = Theme::font(11);
    const QFont mono = Theme::mono();
    const QFont excerptFont = Theme::font(11.5);
    const QFont excerptBold = Theme::font(11.5, QFont::DemiBold);
    // Painting starts at the first visible row and stops below the viewport, so a long list costs
    // only what is seen. If the view is scrolled past the last row rowAt gives -1 and it starts
    // from 0, with those rows clipped above the edge.
    int index = std::max(0, rowAt(0));
    for (; index < m_rows.size(); ++index) {
        const Row& row = m_rows[index];
        const int y = row.top - scroll;
        if (y >= viewport()->height())
            break;
        const QRect rect(0, y, width, row.height);
        const ProjectSearch::Match* match = matchOf(row);
        const bool isSelected = match && selected && *selected == *match;
        // One background serves three states, and the selected match takes precedence: 0.08 if
        // selected, 0.1 for the current row with the focus, 0.05 for hovering alone.
        if (isSelected || index == m_hovered || (index == m_current && hasFocus())) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect).adjusted(2, 0, -2, 0), 4, 4);
            painter.fillPath(shape, tinted(Theme::ink(), self, isSelected ? 0.08 : (index == m_current && hasFocus()) ? 0.1 : 0.05));
        }
        const bool showButton = replacing && index == m_hovered;
        if (!match) {
            if (row.file >= files.size())
                continue;
            const ProjectSearch::FileMatches& file = files[row.file];
            const bool expanded = !m_collapsed.contains(file.path);
            int x = 10;
            painter.save();
            // The origin moves to the chevron's centre so that it turns in place; restore() undoes
            // this before the rest is drawn in normal coordinates.
            painter.translate(x + 5, y + row.height / 2.0);
            if (expanded)
                painter.rotate(90);
            SymbolIcon::icon(QStringLiteral("chevron.right"), tinted(Theme::text3(), self), 8).paint(&painter, QRect(-5, -5, 10, 10));
            painter.restore();
            // The chevron starts at 10, so the icon begins at 25 and the name at 25 + 13 + 5 = 43.
            x += 10 + 5;
            const QRectF iconBox(x, y + (row.height - 13) / 2.0, 13, 13);
            if (const std::optional<FileIconImage> image = FileIcon::image(nameOf(file.path)))
                image->paint(painter, iconBox);
            else
                SymbolIcon::icon(FileIcon::symbol(nameOf(file.path)), tinted(Theme::text2(), self), 13)
                    .paint(&painter, iconBox.toRect());
            x += 13 + 5;
            const QString count = QString::number(file.matches.size());
            const int countWidth = QFontMetrics(mono).horizontalAdvance(count);
            // The name and folder must end here to leave the count free: at a width of 300 with a
            // count 14 wide and no button, that is 300 - 10 - 14 - 4 = 272.
            const int end = width - 10 - countWidth - (showButton ? 26 : 0) - 4;
            painter.setFont(nameFont);
            const QFontMetrics nameMetrics(nameFont);
            // In a very narrow view end can lie left of x, hence the lower bound of 0.
            const QString name = nameMetrics.elidedText(plainExcerpt(nameOf(file.path)), Qt::ElideRight, std::max(0, end - x));
            painter.setPen(tinted(Theme::text(), self));
            painter.drawText(QRect(x, y, end - x, row.height), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, name);
            x += nameMetrics.horizontalAdvance(name) + 5;
            // The name is served first and the folder gets what is left, or is not drawn at all.
            // It is shortened on its left, so the part nearest the file stays readable.
            if (x < end) {
                painter.setFont(folderFont);
                const QString folder = QFontMetrics(folderFont).elidedText(plainExcerpt(folderOf(file.path)), Qt::ElideLeft, end - x);
                painter.setPen(tinted(Theme::text3(), self));
                painter.drawText(QRect(x, y, end - x, row.height), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, folder);
            }
            painter.setFont(mono);
            painter.setPen(tinted(Theme::text3(), self));
            painter.drawText(QRect(width - 10 - countWidth, y, countWidth, row.height), Qt::AlignVCenter | Qt::AlignRight, count);
        } else {
            painter.setFont(mono);
            painter.setPen(tinted(Theme::text3(), self));
            // Line numbers are right-aligned in a column from 18 to 52, so the excerpts of all
            // match rows start together at 58.
            painter.drawText(QRect(18, y, 34, row.height), Qt::AlignVCenter | Qt::AlignRight, QString::number(match->line));
            int x = 18 + 34 + 6;
            // With the button shown, text in a row 300 wide ends at 268, clear of the button that
            // begins at 274.
            const int end = width - 6 - (showButton ? 26 : 0);
            const QList<ExcerptRun> runs = highlighted(*match, m_search);
            for (const ExcerptRun& run : runs) {
                if (x >= end)
                    break;
                const bool bold = run.style == ExcerptRun::Style::match || run.style == ExcerptRun::Style::added;
                QFont font = bold ? excerptBold : excerptFont;
                // Set on a copy of the font for each run, so striking out the old text does not
                // carry over to the runs after it.
                font.setStrikeOut(run.style == ExcerptRun::Style::struck);
                const QFontMetrics metrics(font);
                const ThemeColor& colour = run.style == ExcerptRun::Style::match ? Theme::text()
                                           : run.style == ExcerptRun::Style::struck ? Theme::gitDeletedColor()
                                           : run.style == ExcerptRun::Style::added  ? Theme::gitAddedColor()
                                                                                    : Theme::text2();
                // Only what fits is laid out: a line of 100,000 letters costs one row's width.
                QString shown = run.text.left(std::max(1, end - x));
                shown = metrics.elidedText(shown, Qt::ElideRight, end - x);
                painter.setFont(font);
                painter.setPen(tinted(colour, self));
                QTextOption option(Qt::AlignVCenter | Qt::AlignLeft);
                // A fixed direction keeps the runs in order from left to right, even when one
                // begins with right-to-left letters.
                option.setTextDirection(Qt::LeftToRight);
                option.setWrapMode(QTextOption::NoWrap);
                const int advance = metrics.horizontalAdvance(shown);
                painter.drawText(QRectF(x, y, advance + 1, row.height), shown, option);
                // The next run starts where this one's text ends, so the separate pieces read as
                // one line.
                x += advance;
            }
        }
        if (showButton)
            SymbolIcon::icon(QStringLiteral("arrow.2.squarepath"), tinted(Theme::text2(), self), 10)
                .paint(&painter, replaceButtonRect(row).adjusted(4, 4, -4, -4));
    }
}

} // namespace wexly
