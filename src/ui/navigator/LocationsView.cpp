// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/navigator/LocationsView.h"

#include "models/lsp/LanguageServers.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "services/localization/UIText.h"
#include "services/project/FileTree.h"
#include "ui/design/Button.h"
#include "ui/design/FileIcon.h"
#include "ui/design/HoverName.h"
#include "ui/design/IconButtonStyle.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <limits>

namespace wexly {

namespace {

// Shows places in files as painted rows and opens the one that is clicked. ProblemsView and
// ReferencesView turn diagnostics or reference results into a flat list of items, a file row
// followed by its places, and give it to LocationsList::setItems, while their LocationsHeader
// takes the title and count. The list stores only the top of each row, and painting, hit testing
// and scrolling work from those tops and heightOf, which must therefore agree with what paintEvent
// draws. A click comes back through onClick with an index into items(), and the view opens the
// file there and asks for editor focus.
constexpr int listBottomMargin = 160;

// Multiplies the theme colour's own alpha instead of replacing it, so a colour at alpha 0.5 with
// opacity 0.08 ends at 0.04.
QColor locationsTint(const ThemeColor& colour, const QWidget* widget, double opacity = 1.0)
{
    QColor c = Theme::resolve(colour, widget);
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}

// A server's position from 1, however large or negative it came.
qint64 fromOne(qint64 value) { return value >= std::numeric_limits<qint64>::max() ? value : std::max<qint64>(value, 0) + 1; }

// Ranks for sorting: 1 to 4 stand as they are, and a missing or out-of-range severity becomes 9,
// so it sorts after the known ones.
int severityRank(const std::optional<int>& severity)
{
    return severity && *severity >= 1 && *severity <= 4 ? *severity : 9;
}

QColor severityColour(const std::optional<int>& severity, const QWidget* widget)
{
    // Comparing an optional with a number is false when it is empty, so a missing severity falls
    // through to the last colour, as 3 and 4 do.
    if (severity == 1)
        return QColor::fromRgbF(0.95f, 0.42f, 0.40f);
    if (severity == 2)
        return Theme::resolve(Theme::waiting(), widget);
    return Theme::resolve(Theme::text2(), widget);
}

QLabel* headerLabel(double size, QFont::Weight weight, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // The texts come from symbols and results, so markup such as <b> must appear as typed and not
    // be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(size, weight));
    return label;
}

} // namespace

// ---- header

LocationsHeader::LocationsHeader(WindowLayout& layout, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("navigator.locations.header"));
    setFixedHeight(30);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 6, 0);
    row->setSpacing(6);
    m_title = headerLabel(12, QFont::DemiBold, this);
    m_title->setObjectName(QStringLiteral("navigator.locations.title"));
    m_detail = headerLabel(11, QFont::Normal, this);
    m_detail->setObjectName(QStringLiteral("navigator.locations.detail"));
    QPalette palette = m_detail->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(Theme::text3(), this));
    m_detail->setPalette(palette);
    row->addWidget(m_title);
    row->addWidget(m_detail);
    row->addStretch(1);
    m_close = IconButtonStyle::make(QStringLiteral("xmark"), 10, this);
    m_close->setObjectName(QStringLiteral("navigator.locations.close"));
    HoverName::install(m_close, UIText::l(QStringLiteral("木に戻る（esc）")));
    connect(m_close, &QAbstractButton::clicked, this, [&layout] {
        // The layout is captured by reference and must outlive this header. The mode is set only
        // when it differs, so no needless change is requested.
        if (layout.navigatorMode() != NavigatorMode::tree)
            layout.setNavigatorMode(NavigatorMode::tree);
    });
    row->addWidget(m_close);
}

// This overload hides QWidget::show() for callers that hold a LocationsHeader; they need
// setVisible(true) or a qualified call to show the widget itself.
void LocationsHeader::show(const QString& title, const QString& detail)
{
    // One line each, whatever a server or a symbol holds.
    m_title->setText(SearchResultsView::plainText(title));
    m_detail->setText(SearchResultsView::plainText(detail));
    // An empty detail hides its label, which is how the references page looks before it has
    // results.
    m_detail->setVisible(!detail.isEmpty());
}

// ---- list

LocationsList::LocationsList(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("navigator.locations.list"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is never drawn but still holds the scroll offset and range, which indexAt and
    // itemRect read.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, move events arrive only while a button is held, and the hover mark would
    // not follow the pointer.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // Rows are placed from the bar's value, so a new value needs a repaint. The empty qOverload
    // picks the update() without arguments.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

// With no slash lastIndexOf gives -1, so mid(0) returns the whole path; "src/a.cpp" gives "a.cpp".
QString LocationsList::fileName(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

// "src/ui/a.cpp" gives "src/ui", "a.cpp" gives an empty string, and "/a.cpp" gives "/", since
// cutting at slash 0 would lose the root.
QString LocationsList::folder(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// Both heightOf and paintEvent call this, so the room reserved matches the lines drawn. An empty
// message still gives one empty line, because from may equal the size, and "a\n" gives "a" and an
// empty second line.
QStringList LocationsList::messageLines(const QString& message)
{
    QStringList lines;
    qsizetype from = 0;
    // Only the first two lines are split off: a message of 10,000 lines costs two.
    while (lines.size() < 2 && from <= message.size()) {
        qsizetype end = message.indexOf(u'\n', from);
        if (end < 0)
            end = message.size();
        // A view avoids copying the line. A "\r" left by a "\r\n" ending is dropped, and at most
        // 2000 characters go on to plainText.
        QStringView line = QStringView(message).mid(from, end - from);
        if (line.endsWith(u'\r'))
            line.chop(1);
        lines.append(SearchResultsView::plainText(line.left(2000)));
        from = end + 1;
    }
    return lines;
}

// A problem row has 8 pixels of padding plus 16 for each message line: 24 for one line, 40 for
// two. paintEvent counts on 4 of the 8 being above the text.
int LocationsList::heightOf(const Item& item) const
{
    if (item.problem)
        return 8 + problemLineHeight * int(messageLines(item.problem->message).size());
    return item.reference ? referenceRowHeight : fileRowHeight;
}

void LocationsList::setItems(QList<Item> items)
{
    m_items = std::move(items);
    // The hovered index belonged to the old rows, so it is dropped until the next mouse move. The
    // selection is kept, as it is held by value and not by index.
    m_hovered = -1;
    relayout();
}

// The mark is found by comparing matches while painting, so it survives setItems as long as an
// equal match is in the new list.
void LocationsList::setSelected(const std::optional<ProjectSearch::Match>& match)
{
    m_selected = match;
    viewport()->update();
}

// Must run after each change of the items or of the viewport's height. It keeps m_tops the same
// length as m_items and in rising order, which the binary search in indexAt needs.
void LocationsList::relayout()
{
    m_tops.clear();
    m_tops.reserve(m_items.size());
    int top = 0;
    for (const Item& item : m_items) {
        // The top is stored before the height is added: a file row and two reference rows give
        // tops 0, 24 and 46 and a total of 68.
        m_tops.append(top);
        top += heightOf(item);
    }
    m_height = top;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(referenceRowHeight);
    // The margin lets the last row scroll up from the bottom edge: rows of 500 pixels in a
    // viewport of 400 give a range of 0 to 260. Content that fits even with the margin gives 0 to
    // 0.
    bar->setRange(0, std::max(0, m_height + listBottomMargin - viewport()->height()));
    viewport()->update();
}

void LocationsList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

// Takes a viewport y, adds the scroll offset and finds the last row whose top is not below it.
// With tops 0, 24 and 46, content y 30 stops at 46 and steps back to row 1, and y 24 also gives
// row 1.
int LocationsList::indexAt(int y) const
{
    const int content = y + verticalScrollBar()->value();
    const auto at = std::upper_bound(m_tops.cbegin(), m_tops.cend(), content);
    if (at == m_tops.cbegin())
        return -1;
    const int index = int(at - m_tops.cbegin()) - 1;
    // Rows touch one another, so this test fails only below the last row, where the margin begins
    // and no row is hit.
    return content < m_tops[index] + heightOf(m_items[index]) ? index : -1;
}

// In viewport coordinates, so a row scrolled out above has a negative top. An index outside the
// list gives nullopt.
std::optional<QRect> LocationsList::itemRect(int index) const
{
    if (index < 0 || index >= m_items.size())
        return std::nullopt;
    return QRect(0, m_tops[index] - verticalScrollBar()->value(), viewport()->width(), heightOf(m_items[index]));
}

void LocationsList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    const int index = indexAt(event->position().toPoint().y());
    // File rows are headings and do not react. onClick may be unset, and calling an empty
    // std::function would throw.
    if (index >= 0 && !m_items[index].isFile() && onClick)
        onClick(index);
}

void LocationsList::mouseMoveEvent(QMouseEvent* event)
{
    const int index = indexAt(event->position().toPoint().y());
    // Repaints only when the pointer enters another row, not on each pixel of movement.
    if (index != m_hovered) {
        m_hovered = index;
        viewport()->update();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void LocationsList::leaveEvent(QEvent* event)
{
    m_hovered = -1;
    viewport()->update();
    QAbstractScrollArea::leaveEvent(event);
}

void LocationsList::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QWidget* self = this;
    const int width = viewport()->width();
    const QFont nameFont = Theme::font(12, QFont::Medium);
    const QFont folderFont = Theme::font(11);
    const QFont mono = Theme::mono();
    const QFont textFont = Theme::font(11.5);
    const QFont boldFont = Theme::font(11.5, QFont::DemiBold);
    QTextOption oneLine(Qt::AlignVCenter | Qt::AlignLeft);
    oneLine.setTextDirection(Qt::LeftToRight);
    oneLine.setWrapMode(QTextOption::NoWrap);
    // Starts at the row under the top edge and stops at the first one below the bottom, so the
    // cost follows the visible rows. For an empty list indexAt gives -1, which becomes 0, and the
    // loop does not run.
    for (int index = std::max(0, indexAt(0)); index < m_items.size(); ++index) {
        // Dereferenced without a test because the loop keeps index inside the list.
        const QRect rect = *itemRect(index);
        if (rect.top() >= viewport()->height())
            break;
        const Item& item = m_items[index];
        const int y = rect.top();
        const bool marked = item.reference && m_selected && *m_selected == *item.reference;
        // A marked row keeps its stronger tint while hovered, since the opacity is chosen by
        // marked first.
        if (!item.isFile() && (marked || index == m_hovered)) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect).adjusted(2, 0, -2, 0), 4, 4);
            painter.fillPath(shape, locationsTint(Theme::ink(), self, marked ? 0.08 : 0.05));
        }
        if (item.isFile()) {
            int x = 10;
            const QString name = SearchResultsView::plainText(fileName(item.path));
            const QRectF iconBox(x, y + (rect.height() - 13) / 2.0, 13, 13);
            if (const std::optional<FileIconImage> image = FileIcon::image(name))
                image->paint(painter, iconBox);
            else
                SymbolIcon::icon(FileIcon::symbol(name), locationsTint(Theme::text2(), self), 13).paint(&painter, iconBox.toRect());
            x += 13 + 5;
            const QString count = QString::number(item.count);
            const int countWidth = QFontMetrics(mono).horizontalAdvance(count);
            // The right edge for name and folder, left of the count. With a width of 200 and a
            // count 7 wide it is 179, so a name starting at 28 has 151 pixels.
            const int end = width - 10 - countWidth - 4;
            const QFontMetrics nameMetrics(nameFont);
            // The name is cut to 500 characters before it is measured, and the width is held at 0
            // or more for a very narrow panel.
            const QString shownName = nameMetrics.elidedText(name.left(500), Qt::ElideRight, std::max(0, end - x));
            painter.setFont(nameFont);
            painter.setPen(locationsTint(Theme::text(), self));
            painter.drawText(QRectF(x, y, std::max(0, end - x), rect.height()), shownName, oneLine);
            x += nameMetrics.horizontalAdvance(shownName) + 5;
            // The folder takes what the name leaves and is skipped when nothing is left. It is
            // elided on the left, and cut from the left first, so the folders nearest the file
            // stay readable.
            if (x < end) {
                const QString where = QFontMetrics(folderFont).elidedText(
                    SearchResultsView::plainText(QStringView(folder(item.path)).right(2000)), Qt::ElideLeft, end - x);
                painter.setFont(folderFont);
                painter.setPen(locationsTint(Theme::text3(), self));
                painter.drawText(QRectF(x, y, end - x, rect.height()), where, oneLine);
            }
            painter.setFont(mono);
            painter.setPen(locationsTint(Theme::text3(), self));
            painter.drawText(QRect(width - 10 - countWidth, y, countWidth, rect.height()), Qt::AlignVCenter | Qt::AlignRight, count);
        } else if (item.problem) {
            const LSPDiagnostic& problem = *item.problem;
            const int left = 18;
            // Centred on the first message line, not on the whole row: the 12 pixel box starts at
            // y + 4 + 2.
            SymbolIcon::paint(painter, QRectF(left, y + 4 + (problemLineHeight - 12) / 2.0, 12, 12),
                              ProblemsView::symbol(problem.severity), severityColour(problem.severity, self), 10);
            const QString position = ProblemsView::position(problem);
            const int positionWidth = QFontMetrics(mono).horizontalAdvance(position);
            painter.setFont(mono);
            painter.setPen(locationsTint(Theme::text3(), self));
            painter.drawText(QRect(width - 10 - positionWidth, y + 4, positionWidth, problemLineHeight),
                             Qt::AlignVCenter | Qt::AlignRight, position);
            const int x = left + 14 + 6;
            // Every message line ends before the position, also the second one, which has no
            // position beside it.
            const int end = width - 10 - positionWidth - 4;
            painter.setFont(textFont);
            painter.setPen(locationsTint(Theme::text(), self));
            const QStringList lines = messageLines(problem.message);
            for (int l = 0; l < lines.size(); ++l) {
                const QString shown = QFontMetrics(textFont).elidedText(lines[l], Qt::ElideRight, std::max(0, end - x));
                painter.drawText(QRectF(x, y + 4 + l * problemLineHeight, std::max(0, end - x), problemLineHeight), shown, oneLine);
            }
        } else {
            // Neither a file nor a problem, so reference must be set here.
            const ProjectSearch::Match& match = *item.reference;
            painter.setFont(mono);
            painter.setPen(locationsTint(Theme::text3(), self));
            // Line numbers are right-aligned in a column from 18 to 52, which keeps the excerpts
            // lined up at 58.
            painter.drawText(QRect(18, y, 34, rect.height()), Qt::AlignVCenter | Qt::AlignRight, QString::number(match.line));
            int x = 18 + 34 + 6;
            const int end = width - 10;
            for (const ExcerptRun& run : SearchResultsView::highlighted(match)) {
                if (x >= end)
                    break;
                const QFont& font = run.style == ExcerptRun::Style::match ? boldFont : textFont;
                const QFontMetrics metrics(font);
                // Only what fits is laid out.
                const QString shown = metrics.elidedText(run.text.left(std::max(1, end - x)), Qt::ElideRight, end - x);
                painter.setFont(font);
                painter.setPen(locationsTint(run.style == ExcerptRun::Style::match ? Theme::text() : Theme::text2(), self));
                const int advance = metrics.horizontalAdvance(shown);
                painter.drawText(QRectF(x, y, advance + 1, rect.height()), shown, oneLine);
                // Moves by the text's width alone, so the spare pixel in the rectangle above adds
                // no gap between runs.
                x += advance;
            }
        }
    }
}

// ---- problems

QList<ProblemsView::Group> ProblemsView::grouped(const QHash<QString, QList<LSPDiagnostic>>& diagnostics, const Project& project)
{
    QList<Group> groups;
    // A hash has no fixed order, so the groups are sorted by path at the end to keep the page
    // steady between updates. Files with an empty list get no group.
    for (auto it = diagnostics.cbegin(); it != diagnostics.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        Group group;
        // A file outside the project has no relative path and keeps its full key.
        group.path = FileTree::relativeIfInside(it.key(), project).value_or(it.key());
        QList<LSPDiagnostic> sorted = it.value();
        std::stable_sort(sorted.begin(), sorted.end(), [](const LSPDiagnostic& a, const LSPDiagnostic& b) {
            return std::pair(severityRank(a.severity), a.range.start.line) < std::pair(severityRank(b.severity), b.range.start.line);
        });
        for (qsizetype i = 0; i < sorted.size(); ++i)
            group.problems.append(Problem{group.path + u':' + QString::number(i), group.path, sorted[i]});
        groups.append(std::move(group));
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& a, const Group& b) { return FileTree::naturalCompare(a.path, b.path) < 0; });
    return groups;
}

QString ProblemsView::detail(qsizetype total)
{
    return total > 0 ? UIText::l(QStringLiteral("%lld 件"), {qint64(total)}) : UIText::l(QStringLiteral("なし"));
}

QString ProblemsView::position(const LSPDiagnostic& diagnostic)
{
    return QString::number(fromOne(diagnostic.range.start.line)) + u':' + QString::number(fromOne(diagnostic.range.start.character));
}

QString ProblemsView::symbol(std::optional<int> severity)
{
    if (severity == 1)
        return QStringLiteral("xmark.octagon.fill");
    if (severity == 2)
        return QStringLiteral("exclamationmark.triangle.fill");
    return QStringLiteral("info.circle.fill");
}

ProblemsView::ProblemsView(ProjectModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("navigator.problems"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new LocationsHeader(model.layout(), this);
    column->addWidget(m_header);
    m_empty = new QLabel(UIText::l(QStringLiteral("開いているファイルに、言語サーバーの警告やエラーはありません")), this);
    m_empty->setObjectName(QStringLiteral("navigator.problems.empty"));
    m_empty->setWordWrap(true);
    m_empty->setFont(Theme::font(11.5));
    m_empty->setContentsMargins(12, 8, 12, 0);
    QPalette palette = m_empty->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(Theme::text3(), this));
    m_empty->setPalette(palette);
    column->addWidget(m_empty);
    m_list = new LocationsList(this);
    column->addWidget(m_list, 1);
    m_list->onClick = [this](int index) {
        // A copy, so it stays valid if the list is filled anew while the file opens. value() gives
        // an empty item for an index out of range, which the next test rejects.
        const LocationsList::Item item = m_list->items().value(index);
        if (!item.problem)
            return;
        // fromOne works in 64 bits, so the result is clamped before it is narrowed: 5000000000
        // becomes 2147483647 instead of wrapping.
        const auto clamp = [](qint64 v) { return int(std::clamp<qint64>(fromOne(v), 1, std::numeric_limits<int>::max())); };
        m_model.tabs().openFile(item.path, clamp(item.problem->range.start.line), clamp(item.problem->range.start.character));
        m_model.layout().requestEditorFocus();
    };
    LanguageServers& servers = model.languageServers();
    connect(&servers, &LanguageServers::diagnosticsChanged, this, [this, &servers] { showDiagnostics(servers.diagnostics()); });
    // The signal reports later changes only, so diagnostics already present are shown here.
    showDiagnostics(servers.diagnostics());
}

// Replaces the whole list. Two files with 3 and 1 problems give six rows, while total counts the 4
// problems without the file rows.
void ProblemsView::showDiagnostics(const QHash<QString, QList<LSPDiagnostic>>& diagnostics)
{
    const QList<Group> groups = grouped(diagnostics, m_model.project());
    QList<LocationsList::Item> items;
    qsizetype total = 0;
    for (const Group& group : groups) {
        items.append({group.path, int(group.problems.size()), std::nullopt, std::nullopt});
        for (const Problem& problem : group.problems)
            items.append({group.path, 0, problem.diagnostic, std::nullopt});
        total += group.problems.size();
    }
    m_header->show(UIText::l(QStringLiteral("問題")), detail(total));
    m_empty->setVisible(total == 0);
    m_list->setItems(std::move(items));
}

// ---- references

QString ReferencesView::title(const std::optional<ReferenceResults>& results)
{
    return UIText::l(QStringLiteral("参照：%@"), {results ? results->symbol : QString()});
}

// No results at all give an empty detail, which hides the label; results without a match still
// show their zero counts.
QString ReferencesView::detail(const std::optional<ReferenceResults>& results)
{
    if (!results)
        return {};
    return UIText::l(QStringLiteral("%lld 件 / %lld ファイル"), {qint64(results->total()), qint64(results->files.size())});
}

ReferencesView::ReferencesView(ProjectModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("navigator.references"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new LocationsHeader(model.layout(), this);
    column->addWidget(m_header);
    m_list = new LocationsList(this);
    column->addWidget(m_list, 1);
    m_list->onClick = [this](int index) {
        const LocationsList::Item item = m_list->items().value(index);
        if (!item.reference)
            return;
        const ProjectSearch::Match match = *item.reference;
        // Stored before the file is opened, so selected() already holds the clicked match for
        // whatever reacts to the opening.
        m_selected = match;
        m_list->setSelected(match);
        m_model.tabs().openFile(match.path, int(match.line), int(match.column), int(match.range.length));
        m_model.layout().requestEditorFocus();
    };
    connect(&model, &ProjectModel::referenceResultsChanged, this, &ReferencesView::refresh);
    refresh();
}

// Rebuilds the rows from the model's current results; without results the list is emptied. The
// mark is left alone and reappears if an equal match returns.
void ReferencesView::refresh()
{
    const std::optional<ReferenceResults>& results = m_model.referenceResults();
    m_header->show(title(results), detail(results));
    QList<LocationsList::Item> items;
    if (results) {
        for (const ProjectSearch::FileMatches& file : results->files) {
            items.append({file.path, int(file.matches.size()), std::nullopt, std::nullopt});
            for (const ProjectSearch::Match& match : file.matches)
                items.append({file.path, 0, std::nullopt, match});
        }
    }
    m_list->setItems(std::move(items));
}

} // namespace wexly
