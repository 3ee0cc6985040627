// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/palette/FilePicker.h"

#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/FileReferences.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "services/localization/UIText.h"
#include "ui/design/FileIconView.h"
#include "ui/design/GlassPanel.h"
#include "ui/design/Theme.h"
#include "ui/palette/PaletteMatch.h"
#include "ui/platform/SymbolIcon.h"

#include <QtCore/QMimeData>
#include <QtCore/QSet>
#include <QtGui/QDrag>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace wexly {

namespace {

// Offers the project's files in a floating panel, from which they are put on the board. rebuild()
// reads files, tabs and query, rows() chooses and ranks the paths, and refreshRows() makes a
// widget for each; m_rows and m_rowViews keep the same order, so one index serves both. A click or
// Return ends in hold(), which passes the paths to the board's CanvasInteraction, while a
// Ctrl+click just toggles a path in m_picked. The panel's frame is kept in the layout's scroll
// exclusions until the picker is destroyed.
constexpr int rowHeight = 28;
constexpr int searchHeight = 38;
constexpr int footerHeight = 28;
// Upper bound for the list's height in pixels, not for its number of rows.
constexpr int listCap = 300;
// Added to the match score when the file's name, not its folder, begins with the query.
constexpr int nameBonus = 20;
// The same key enters and removes the frame, so a new report replaces the last one.
const QString exclusion = QStringLiteral("filePicker");

// Scales the colour's own alpha instead of replacing it: 0.5 faded by 0.09 gives 0.045.
QColor faded(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// Tabs and Unicode space separators count, among them the full-width space of Japanese input; line
// breaks do not.
bool isBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QLabel* label(const QString& text, const QFont& font, const ThemeColor& color, QWidget* parent)
{
    auto* made = new QLabel(text, parent);
    // Stops QLabel from reading a text that looks like markup as rich text.
    made->setTextFormat(Qt::PlainText);
    made->setFont(font);
    QPalette palette = made->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(color, parent));
    made->setPalette(palette);
    return made;
}

} // namespace

// One row: the icon or the picked mark, the name, the folder shortened at its head, and the
// count of cards on this board. The whole band takes clicks; a drag carries the path.
class FilePicker::RowView final : public QWidget {
public:
    // Path and count are copied because m_rows may be replaced while an old row still waits for
    // its deletion.
    RowView(FilePicker& picker, int index, const Row& row, int references, QWidget* parent)
        : QWidget(parent), m_picker(picker), m_index(index), m_path(row.path), m_references(references)
    {
        // Found by the harness's where: step, as the tree's rows are.
        setObjectName(QStringLiteral("filePicker.row.") + row.path);
        setAccessibleName(row.path);
        setFixedHeight(rowHeight);
        setMouseTracking(true);
        if (references > 0)
            setToolTip(UIText::l(QStringLiteral("このボードに %lld 枚"), {qint64(references)}));
    }
    const QString& path() const { return m_path; }

protected:
    // Works inwards from both edges: x moves right past the icon and name, right moves left past
    // the card count, and the folder gets what remains. In a row 300 wide without a count, x
    // starts the name at 32 and right is 286; a name 100 wide leaves 146 for the folder.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF band = QRectF(rect());
        if (m_index == m_picker.m_highlighted) {
            QPainterPath shape;
            shape.addRoundedRect(band, 6, 6);
            painter.fillPath(shape, faded(Theme::resolve(Theme::ink(), this), 0.09));
        }
        double x = 8;
        const double middle = band.center().y();
        const QRectF slot(x, middle - 8, 16, 16);
        if (m_picker.m_picked.contains(m_path))
            SymbolIcon::paint(painter, slot, QStringLiteral("checkmark.circle.fill"), Theme::resolve(Theme::text(), this), 11);
        else
            FileIconView::paint(painter, slot, m_path, 14, Theme::resolve(Theme::text2(), this));
        x += 16 + 8;
        double right = band.width() - 8;
        if (m_references > 0) {
            const QFont mono = Theme::mono();
            const QString count = QString::number(m_references);
            const double countWidth = QFontMetricsF(mono).horizontalAdvance(count);
            painter.setFont(mono);
            painter.setPen(Theme::resolve(Theme::text3(), this));
            painter.drawText(QRectF(right - countWidth, 0, countWidth, band.height()), Qt::AlignVCenter, count);
            right -= countWidth + 3;
            SymbolIcon::paint(painter, QRectF(right - 11, middle - 6, 11, 12), QStringLiteral("rectangle.on.rectangle"),
                              Theme::resolve(Theme::text3(), this), 8.5);
            right -= 11;
        }
        right -= 6;
        // "src/ui/a.cpp" gives "a.cpp" and "src/ui". Without a slash the index is -1, so the whole
        // path is the name and the folder stays empty.
        const qsizetype slash = m_path.lastIndexOf(u'/');
        const QString name = m_path.mid(slash + 1);
        const QString folder = slash > 0 ? m_path.left(slash) : QString();
        const QFont nameFont = Theme::font(12.5);
        const QFontMetricsF nameMetrics(nameFont);
        // The lower bound of 0 keeps the width from going negative in a very narrow row.
        const double nameWidth = std::min(nameMetrics.horizontalAdvance(name), std::max(0.0, right - x));
        painter.setFont(nameFont);
        painter.setPen(Theme::resolve(Theme::text(), this));
        painter.drawText(QRectF(x, 0, nameWidth, band.height()), Qt::AlignVCenter,
                         nameMetrics.elidedText(name, Qt::ElideRight, nameWidth));
        x += nameWidth + 8;
        if (!folder.isEmpty() && right - x > 8) {
            const QFont folderFont = Theme::font(11);
            painter.setFont(folderFont);
            painter.setPen(Theme::resolve(Theme::text3(), this));
            // The end of a deep folder stays visible.
            painter.drawText(QRectF(x, 0, right - x, band.height()), Qt::AlignVCenter,
                             QFontMetricsF(folderFont).elidedText(folder, Qt::ElideLeft, right - x));
        }
    }
    // Hovering does not scroll, as the list would otherwise move under the pointer.
    void enterEvent(QEnterEvent*) override { m_picker.setHighlighted(m_index, false); }
    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressAt = event->position().toPoint();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        event->accept();
        // Small movements below the platform's drag distance still count as a click.
        if (!m_pressAt || !(event->buttons() & Qt::LeftButton) ||
            (event->position().toPoint() - *m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return;
        // Cleared before the drag starts, so a release that follows is not taken for a click.
        m_pressAt.reset();
        auto* data = new QMimeData;
        data->setText(m_path);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        // A release outside the row, or one after a drag, picks nothing.
        if (!m_pressAt || !rect().contains(event->position().toPoint()))
            return;
        // Cleared before tap(), which can go on to hold() and change the picker.
        m_pressAt.reset();
        m_picker.tap(m_path, event->modifiers().testFlag(Qt::ControlModifier));
    }

private:
    FilePicker& m_picker;
    int m_index;
    QString m_path;
    int m_references;
    // Set from the press until the release or the start of a drag; empty means there is no click
    // to finish.
    std::optional<QPoint> m_pressAt;
};

// These texts are keys as well as titles: Row::id() and sectionFromString() use them untranslated,
// and refreshRows() translates them for display. Changing one changes the row ids.
QString FilePicker::heading(Row::Section section)
{
    switch (section) {
    case Row::Section::open: return QStringLiteral("開いているファイル");
    case Row::Section::all: return QStringLiteral("すべてのファイル");
    case Row::Section::found: return QStringLiteral("見つかったファイル");
    }
    return {};
}

// Inverse of heading(), by trying the sections in turn. It expects the untranslated text and gives
// nullopt for anything else.
std::optional<FilePicker::Row::Section> FilePicker::sectionFromString(QStringView text)
{
    for (Row::Section section : {Row::Section::open, Row::Section::all, Row::Section::found})
        if (text == heading(section))
            return section;
    return std::nullopt;
}

// An open file can be listed in two sections, so the path alone would not tell its rows apart.
QString FilePicker::Row::id() const { return heading(section) + u':' + path; }

// Trims blanks at both ends and lowers the case, but keeps blanks inside: "  Main View " becomes
// "main view". A query of blanks alone becomes empty and so counts as no query in rows().
QString FilePicker::normalized(const QString& query)
{
    qsizetype from = 0, to = query.size();
    while (from < to && isBlank(query[from]))
        ++from;
    while (to > from && isBlank(query[to - 1]))
        --to;
    return query.mid(from, to - from).toLower();
}

// Without a query, lists the open files and then the first files of the project, where an open
// file may appear again. With one, lists the matches by rank. Rows of one section stay together,
// which the headings in refreshRows() depend on.
QList<FilePicker::Row> FilePicker::rows(const QStringList& files, const QStringList& openFiles, const QString& query)
{
    QList<Row> out;
    const QString q = normalized(query);
    if (q.isEmpty()) {
        // Open tabs that are not among the given files are left out; the set spares a search
        // through the whole list for each tab.
        const QSet<QString> listed(files.cbegin(), files.cend());
        for (const QString& path : openFiles)
            if (listed.contains(path))
                out.append(Row{Row::Section::open, path});
        for (qsizetype i = 0; i < std::min<qsizetype>(files.size(), firstFiles); ++i)
            out.append(Row{Row::Section::all, files[i]});
        return out;
    }
    const PaletteMatch::Query matcher(q);
    struct Match {
        int rank;
        qsizetype index;
    };
    QList<Match> matches;
    for (qsizetype i = 0; i < files.size(); ++i) {
        // The query is already lower case, so the path must be too. The original spelling is taken
        // from files through the index at the end.
        const QString lowered = files[i].toLower();
        const std::optional<int> score = matcher.scoreText(lowered);
        if (!score)
            continue;
        const QStringView name = QStringView(lowered).mid(lowered.lastIndexOf(u'/') + 1);
        // For "main", "src/main.cpp" gets the extra 20 and "src/domain.cpp" does not, so with
        // equal scores the first one leads.
        matches.append(Match{*score + (name.startsWith(q) ? nameBonus : 0), i});
    }
    // A stable sort keeps files of equal rank in the order they came in, so the list does not jump
    // about.
    std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) { return a.rank > b.rank; });
    for (qsizetype i = 0; i < std::min<qsizetype>(matches.size(), foundLimit); ++i)
        out.append(Row{Row::Section::found, files[matches[i].index]});
    return out;
}

// 29 is the row height plus the layout's spacing of 1. Five rows give 185, and nine would give 301
// and are capped at 300; beyond that the list scrolls.
int FilePicker::listHeight(qsizetype rows) { return int(std::min<qsizetype>(29 * rows + 40, listCap)); }

// Builds search field, list and footer from top to bottom. The first rebuild() comes at the very
// end because it uses the scroll area, the list layout and both footer labels.
FilePicker::FilePicker(ProjectModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("filePicker"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* search = new QWidget(content);
    search->setFixedHeight(searchHeight);
    auto* searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(12, 0, 12, 0);
    searchRow->setSpacing(8);
    auto* glass = new QLabel(search);
    glass->setPixmap(SymbolIcon::icon(QStringLiteral("magnifyingglass"), Theme::resolve(Theme::text2(), this), 12).pixmap(14, 14));
    searchRow->addWidget(glass);
    m_field = new QLineEdit(search);
    m_field->setObjectName(QStringLiteral("filePicker.search"));
    m_field->setFrame(false);
    m_field->setFont(Theme::font(13));
    m_field->setPlaceholderText(UIText::l(QStringLiteral("置くファイルを探す")));
    m_field->setStyleSheet(QStringLiteral("background: transparent"));
    m_field->installEventFilter(this);
    searchRow->addWidget(m_field, 1);
    column->addWidget(search);
    connect(m_field, &QLineEdit::textChanged, this, [this] {
        // A new query starts at its first row, since the old index would point to some unrelated
        // file.
        m_highlighted = 0;
        rebuild();
    });

    const auto rule = [content] {
        auto* line = new QWidget(content);
        line->setFixedHeight(1);
        line->setAutoFillBackground(true);
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, Theme::resolve(Theme::line(), content));
        line->setPalette(palette);
        return line;
    };
    column->addWidget(rule());

    m_scroll = new QScrollArea(content);
    m_scroll->setObjectName(QStringLiteral("filePicker.list"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Makes the list's content follow the width of the scroll area, so the rows fill it.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Together with the same setting on the content, this lets the panel's glass show through
    // behind the rows.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_listContent = new QWidget;
    m_listContent->setAutoFillBackground(false);
    m_listLayout = new QVBoxLayout(m_listContent);
    m_listLayout->setContentsMargins(4, 4, 4, 4);
    m_listLayout->setSpacing(1);
    m_scroll->setWidget(m_listContent);
    column->addWidget(m_scroll);
    column->addWidget(rule());

    auto* footer = new QWidget(content);
    footer->setFixedHeight(footerHeight);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(12, 0, 12, 0);
    footerRow->setSpacing(6);
    m_footerText = label(QString(), Theme::font(10.5), Theme::text3(), footer);
    m_footerText->setObjectName(QStringLiteral("filePicker.footer"));
    m_footerKey = label(UIText::l(QStringLiteral("Return で持つ")), Theme::mono(), Theme::text3(), footer);
    footerRow->addWidget(m_footerText);
    footerRow->addStretch(1);
    footerRow->addWidget(m_footerKey);
    column->addWidget(footer);

    auto* panel = new GlassPanel(content, 12, false, false, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);

    // The list follows the project: files, tabs and the board's cards.
    connect(&model.fileTree(), &FileTreeModel::revisionChanged, this, &FilePicker::rebuild);
    connect(&model.tabs(), &EditorTabs::tabsChanged, this, &FilePicker::rebuild);
    rebuild();
}

// Without this, the area would stay excluded from scrolling after the picker is gone. The model
// has to outlive the picker for it.
FilePicker::~FilePicker() { m_model.layout().scrollExclusions.remove(exclusion); }

// Computed from the number of rows, so m_rows must be current. Two rows give 38 + 1 + 98 + 1 + 28
// = 166, plus the shadow's room on both sides.
QSize FilePicker::sizeHint() const
{
    const int panel = searchHeight + 1 + listHeight(m_rows.isEmpty() ? 0 : m_rows.size()) + 1 + footerHeight;
    return QSize(panelWidth + 2 * GlassPanel::shadowRoom, panel + 2 * GlassPanel::shadowRoom);
}

// Looked up on each use because the current board can change. Null without a board, which callers
// have to check.
CanvasInteraction* FilePicker::interaction() const
{
    BoardModel* board = m_model.boards().boardModel();
    return board ? board->interaction() : nullptr;
}

// Order matters: the rows decide the widgets, the list's height and, through sizeHint(), the new
// geometry.
void FilePicker::rebuild()
{
    QStringList open;
    for (const EditorTab& tab : m_model.tabs().list())
        open.append(m_model.fileTree().relative(tab.url));
    m_rows = rows(m_model.fileTree().allFiles(fileLimit), open, m_field->text());
    refreshRows();
    refreshFooter();
    m_scroll->setFixedHeight(listHeight(m_rows.size()));
    // The palette grows and shrinks upwards from where it stands.
    if (isVisible()) {
        // Keeps the bottom right corner in place. QRect::right() and bottom() name the last pixel,
        // hence the + 1. A picker at y 200 and 200 high that shrinks to 150 moves to y 250 and
        // still ends at 399.
        const QRect old = geometry();
        const QSize size = sizeHint();
        setGeometry(QRect(QPoint(old.right() + 1 - size.width(), old.bottom() + 1 - size.height()), size));
    }
}

void FilePicker::refreshRows()
{
    // Deleted later rather than at once, since a row may still be handling the mouse event that
    // led here.
    for (RowView* view : std::as_const(m_rowViews))
        view->deleteLater();
    m_rowViews.clear();
    // Also clears headings, the empty-list label and the stretch, which has no widget. takeAt()
    // hands the item over, so it is deleted here.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    const BoardModel* board = m_model.boards().boardModel();
    const QUuid boardID = board ? board->board().id : QUuid();
    if (m_rows.isEmpty()) {
        QLabel* none = label(UIText::l(QStringLiteral("見つかりません")), Theme::font(12), Theme::text3(), m_listContent);
        none->setObjectName(QStringLiteral("filePicker.none"));
        none->setContentsMargins(12, 12, 12, 12);
        m_listLayout->addWidget(none);
    }
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        // A heading goes in front of the first row of each section, so an empty section gets none.
        if (i == 0 || m_rows[i - 1].section != row.section) {
            QLabel* title = label(UIText::l(heading(row.section)), Theme::sectionLabel(), Theme::text3(), m_listContent);
            title->setObjectName(QStringLiteral("filePicker.section"));
            QFont font = title->font();
            font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
            title->setFont(font);
            title->setContentsMargins(10, i == 0 ? 6 : 10, 10, 3);
            m_listLayout->addWidget(title);
        }
        // The index given to the view is its place in m_rows; appending in the same loop keeps
        // m_rowViews in step.
        auto* view = new RowView(*this, int(i), row, m_model.references().count(row.path, boardID), m_listContent);
        m_rowViews.append(view);
        m_listLayout->addWidget(view);
    }
    // Pushes few rows to the top instead of spreading them over the height.
    m_listLayout->addStretch(1);
}

// The hint for Return is shown while something is picked; before that, the text explains how to
// pick.
void FilePicker::refreshFooter()
{
    if (m_picked.isEmpty()) {
        m_footerText->setText(UIText::l(QStringLiteral("クリックで持つ · Ctrl+クリックで複数 · ドラッグでも置ける")));
        m_footerText->setFont(Theme::font(10.5));
        m_footerKey->hide();
    } else {
        m_footerText->setText(UIText::l(QStringLiteral("%lld 件を選択中"), {qint64(m_picked.size())}));
        m_footerText->setFont(Theme::font(10.5, QFont::Medium));
        m_footerKey->show();
    }
}

// scroll is true for the arrow keys and false for hovering. The bounds check matters with an empty
// list, where index 0 has no view.
void FilePicker::setHighlighted(int index, bool scroll)
{
    if (m_highlighted == index)
        return;
    m_highlighted = index;
    if (scroll && index >= 0 && index < m_rowViews.size())
        m_scroll->ensureWidgetVisible(m_rowViews[index], 0, 0);
    // The old and the new row both have to be painted again, and the rows read the index
    // themselves.
    for (RowView* view : std::as_const(m_rowViews))
        view->update();
}

// Takes the picked paths in the order they were picked, then the given one unless it is among
// them: a and b picked with c given makes a, b, c. Does nothing without paths or without a board.
void FilePicker::hold(const std::optional<QString>& path)
{
    QStringList paths = m_picked;
    if (path && !paths.contains(*path))
        paths.append(*path);
    CanvasInteraction* i = interaction();
    if (paths.isEmpty() || !i)
        return;
    // With a target to attach to, the files go to that; otherwise they are placed on the board as
    // new items.
    if (!i->attachingTo())
        i->beginPlacing(paths);
    else
        i->attachPicked(paths);
}

// A plain click holds its file at once, along with those already picked. With Ctrl it toggles:
// removeOne() reports false if the path was not picked, and then it is added.
void FilePicker::tap(const QString& path, bool control)
{
    if (!control)
        return hold(path);
    if (!m_picked.removeOne(path))
        m_picked.append(path);
    // The palette's keys stay with its search field, so Return holds what was picked.
    m_field->setFocus(Qt::OtherFocusReason);
    refreshFooter();
    // No early exit, as the same path can have a row under the open files and another under all
    // files.
    for (RowView* view : std::as_const(m_rowViews))
        if (view->path() == path)
            view->update();
}

bool FilePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Without a valid highlight, Return still holds what was picked before.
            hold(m_highlighted >= 0 && m_highlighted < m_rows.size() ? std::optional(m_rows[m_highlighted].path)
                                                                    : std::nullopt);
            return true;
        case Qt::Key_Down:
            // Stops at the last row: with 3 rows, 2 stays 2, and an empty list stays at 0.
            setHighlighted(std::min(m_highlighted + 1, std::max(int(m_rows.size()) - 1, 0)), true);
            return true;
        case Qt::Key_Up:
            setHighlighted(std::max(m_highlighted - 1, 0), true);
            return true;
        case Qt::Key_Escape:
            if (CanvasInteraction* i = interaction())
                i->closeFilePicker();
            // Escape is consumed even without a board, so it does not reach the field.
            return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Presses and drags on the panel never reach the board underneath.
void FilePicker::mousePressEvent(QMouseEvent* event) { event->accept(); }
void FilePicker::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void FilePicker::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void FilePicker::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // The exclusion holds a position, not a widget, so it must be renewed on every move as well as
    // on a resize.
    reportFrame();
}

void FilePicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    reportFrame();
}

void FilePicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_field->setFocus(Qt::OtherFocusReason);
    reportFrame();
}

// Wheel input over the palette scrolls its list, never the board.
void FilePicker::reportFrame()
{
    // In window coordinates, unlike geometry(), which is relative to the parent. The area covers
    // the whole widget, including the shadow's room.
    const QPoint origin = mapTo(window(), QPoint(0, 0));
    m_model.layout().scrollExclusions.insert(exclusion, Rect(origin.x(), origin.y(), width(), height()));
}

} // namespace wexly
