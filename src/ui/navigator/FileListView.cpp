// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/navigator/FileListView.h"

#include "models/board/BoardModel.h"
#include "models/board/BoardModelPlacement.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/FileReferences.h"
#include "models/project/ProjectBoards.h"
#include "models/project/WindowLayout.h"
#include "domain/board/BoardKind.h"
#include "domain/core/NativePath.h"
#include "services/localization/UIText.h"
#include "ui/design/Motion.h"
#include "ui/design/Theme.h"
#include "ui/navigator/FileRow.h"
#include "ui/navigator/NameEntryRow.h"
#include "ui/navigator/NavRow.h"
#include "ui/platform/ReduceMotion.h"
#include "ui/platform/SymbolIcon.h"
#include "services/platform/AppUpdater.h"
#include "services/platform/FileReveal.h"
#include "services/project/ProjectStore.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtGui/QDrag>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>

#include <sys/stat.h>

namespace wexly {

namespace {

// The rows start this far below the top of the content, and a point above it belongs to no row.
constexpr int topInset = 6;
// Empty room that contentHeight adds below the last row. However long the list, it can be scrolled
// to a place where a press clears the selection and a drop goes to the root folder.
constexpr int bottomInset = 160;
// A header's rectangle covers its whole pitch, top padding included. A row's rectangle leaves the
// spacing out of its pitch, so a point in that gap hits no row.
constexpr int headerPitch = int(SectionRow::height + SectionRow::topPadding);
constexpr int rowPitch = int(NavRow::height + NavRow::spacing);

// Judged by the window colour of the widget's palette: a lightness in the lower half of 0 to 255
// counts as dark.
bool isDark(const QWidget* widget) { return widget->palette().color(QPalette::Window).lightness() < 128; }

// What is at the path now, asked by its own bytes: QFileInfo would encode a name that holds
// stray bytes as UTF-8 and miss the file.
struct OnDisk {
    bool exists = false;
    bool link = false;
    bool folder = false;
};
// The link itself is asked first, then what it leads to. A link to a folder gives exists, link and
// folder; a link whose target is gone gives link alone; a path that lstat cannot reach gives three
// times false.
OnDisk onDisk(const QString& path)
{
    const QByteArray native = NativePath::encode(path);
    struct stat status{};
    OnDisk found;
    if (::lstat(native.constData(), &status) != 0)
        return found;
    found.link = S_ISLNK(status.st_mode);
    // The second call overwrites status with the target's, so the folder test below speaks of the
    // target and not of the link.
    if (found.link && ::stat(native.constData(), &status) != 0)
        return found;
    found.exists = true;
    found.folder = S_ISDIR(status.st_mode);
    return found;
}

} // namespace

// The progress starts at 1, the resting value at which rows are painted in their final places.
// Each step of a running slide repaints the viewport.
FileListView::FileListView(NavigatorContext context, QWidget* parent)
    : QAbstractScrollArea(parent), m_context(std::move(context)), m_revealProgress(1, [this] { viewport()->update(); })
{
    AccessibleRows::install();
    setObjectName(QStringLiteral("navigator.list"));
    setAccessibleName(UIText::l(QStringLiteral("ファイルとボード")));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(rowPitch);

    FileTreeModel& tree = m_context.tree;
    // Used for changes that add, remove or reorder rows. Several signals in one turn of the event
    // loop lead to one rebuild, and it does not run inside the model that sent them. Until it has
    // run, m_rows may be older than the models, so a board's index is checked against the list
    // wherever it is read.
    const auto later = [this] {
        if (m_rebuildQueued)
            return;
        m_rebuildQueued = true;
        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    };
    // For changes in how the listed rows look, with the rows themselves as they were.
    const auto repaint = [this] { viewport()->update(); };
    // For changes that may also move the current row, which accessibility clients have to hear
    // about.
    const auto moved = [this] {
        viewport()->update();
        AccessibleRows::currentRowChanged(this);
    };
    connect(&tree, &FileTreeModel::revisionChanged, this, later);
    connect(&tree, &FileTreeModel::expandedChanged, this, later);
    connect(&tree, &FileTreeModel::creatingChanged, this, later);
    connect(&tree, &FileTreeModel::renamingPathChanged, this, later);
    connect(&tree, &FileTreeModel::selectedPathChanged, this, [this, moved] {
        // A file selected anywhere (a press, a new file) is where the keys go on from.
        if (const std::optional<QString>& selected = m_context.tree.selectedPath())
            m_currentKey = *selected;
        moved();
    });
    connect(&tree, &FileTreeModel::dropTargetPathChanged, this, repaint);
    connect(&m_context.tabs, &EditorTabs::activeTabPathChanged, this, moved);
    connect(&m_context.tabs, &EditorTabs::dirtyTabsChanged, this, repaint);
    connect(&m_context.layout, &WindowLayout::boardEchoPathsChanged, this, repaint);
    connect(&m_context.layout, &WindowLayout::surfaceChanged, this, repaint);
    connect(&m_context.references, &FileReferences::presenceChanged, this, repaint);
    ProjectBoards& boards = m_context.boards;
    connect(&boards, &ProjectBoards::boardsChanged, this, later);
    connect(&boards, &ProjectBoards::unreadableBoardsChanged, this, later);
    // The open board's row counts its nodes as the canvas changes them.
    auto counted = std::make_shared<QMetaObject::Connection>();
    // The connection to the open board is held in a shared handle, so that a change of board lets
    // go of the former one before it follows the next. On the first run the handle is empty and
    // disconnecting it does nothing.
    const auto followBoard = [this, &boards, counted, repaint, moved] {
        disconnect(*counted);
        if (BoardModel* open = boards.boardModel())
            *counted = connect(open, &BoardModel::orderedIDsChanged, this, repaint);
        moved();
    };
    connect(&boards, &ProjectBoards::boardModelChanged, this, followBoard);
    // Run once by hand, since a board may have been open before the signal was connected.
    followBoard();
    rebuild();
}

// The tree holds callbacks that speak for this list, so they are taken back here. If a drag is
// still over the list, its folder is released as well, because setDragTarget marked it and no
// leave event will come to undo that.
FileListView::~FileListView()
{
    FileTreeModel& tree = m_context.tree;
    tree.rowAnchors.clear();
    tree.listAnchor = nullptr;
    tree.filesHeaderAnchor = nullptr;
    if (m_dragTarget)
        tree.setDropTarget(*m_dragTarget, false);
}

QString FileListView::relative(const QString& path) const { return m_context.tree.relative(path); }

// A folder stands for itself and a file for the folder that holds it: /p/src gives /p/src, and so
// does /p/src/a.cpp. New items and drops use this as their destination.
QString FileListView::folderOf(const FileNode& node) const
{
    return node.isDirectory ? node.url : QFileInfo(node.url).path();
}

// ---- rows

void FileListView::rebuild()
{
    // Cleared first, so a change signalled while the rows are being built queues another run.
    m_rebuildQueued = false;
    FileTreeModel& tree = m_context.tree;
    // Kept for startReveal, which finds what came or went by comparing the old rows with the new
    // ones.
    const QVector<Row> before = m_rows;
    m_rows.clear();
    m_index.clear();
    // The order of the sections is fixed: boards header at 0, boards, unreadable boards, files
    // header, then files. With three boards and one unreadable board m_filesHeader is 5, and with
    // the boards folded it is 1. rowTop, rowRectAt, indexOfKey and headerButtonAt count on this
    // order.
    m_rows.append({Row::Kind::boardsHeader, {}, 1});
    if (m_boardsExpanded) {
        const ProjectBoards& boards = m_context.boards;
        // A board row holds its place in the boards' list and no copy of the board, so a changed
        // name or node count shows without new rows.
        for (int i = 0; i < boards.list().size(); ++i)
            m_rows.append({Row::Kind::board, {}, 1, i});
        for (int i = 0; i < boards.unreadableBoards().size(); ++i)
            m_rows.append({Row::Kind::unreadableBoard, {}, 1, i});
    }
    m_filesHeader = int(m_rows.size());
    m_rows.append({Row::Kind::filesHeader, {}, 1});
    const std::optional<FileTreeModel::Creating>& creating = tree.creating();
    struct Level {
        QList<FileNode> nodes;
        qsizetype at;
        int depth;
    };
    // A work list, so deep nesting costs no stack; listings come from the tree's cache.
    QList<Level> stack;
    // The creation row goes in ahead of the folder's children and at their depth, which makes it
    // the first line inside its folder.
    const auto open = [&](const QString& folder, int depth) {
        if (creating && creating->parent == folder)
            m_rows.append({Row::Kind::creating, {}, depth});
        stack.append({tree.children(folder), 0, depth});
    };
    open(tree.root(), 1);
    // Depth first: an opened folder's level goes on top of the list, so its children follow it at
    // once, while the level below keeps its position to go on from. An open src holding a.c,
    // followed by z.txt, gives src at depth 1, a.c at depth 2 and z.txt at depth 1.
    while (!stack.isEmpty()) {
        Level& level = stack.last();
        if (level.at >= level.nodes.size()) {
            stack.removeLast();
            continue;
        }
        // Copies: opening a folder below grows the work list and the tree's cache.
        const FileNode node = level.nodes[level.at++];
        const int depth = level.depth;
        // Files and folders are found by path through this index. Headers, boards and the creation
        // row have no entry in it.
        m_index.insert(node.url, int(m_rows.size()));
        m_rows.append({Row::Kind::node, node, depth});
        if (node.isDirectory && tree.isExpanded(node.url))
            open(node.url, depth + 1);
    }
    // Each row under the last folder (or section header) one level up.
    m_parents.fill(-1, m_rows.size());
    {
        // Holds the row numbers of the folders that are open around the current row, with the
        // files header at the bottom.
        QVector<int> folders{m_filesHeader};
        for (int i = 0; i < m_rows.size(); ++i) {
            const Row& row = m_rows[i];
            if (row.kind == Row::Kind::board || row.kind == Row::Kind::unreadableBoard) {
                m_parents[i] = 0;
            } else if (row.kind == Row::Kind::node || row.kind == Row::Kind::creating) {
                // Cut back to the row's depth, the list ends with the row's own parent. With the
                // files header at 2, src at 3, a.c inside it at 4 and z.txt at 5: src gets parent
                // 2 and is appended, a.c gets 3, and for z.txt the list shrinks to one entry, so
                // it gets 2 again. The lower bound of 1 keeps the header in place, so last() has
                // something to return.
                folders.resize(std::max(1, std::min(int(folders.size()), row.depth)));
                m_parents[i] = folders.last();
                if (row.kind == Row::Kind::node && row.node.isDirectory)
                    folders.append(i);
            }
        }
    }
    // The tree already has its new state when this runs, so the folders shown open by the last
    // rebuild are remembered here. startReveal needs both sets to tell which folder flipped.
    const QSet<QString> openBefore = std::exchange(m_shownOpen, {});
    for (const Row& row : std::as_const(m_rows))
        if (row.kind == Row::Kind::node && row.node.isDirectory && tree.isExpanded(row.node.url))
            m_shownOpen.insert(row.node.url);
    // Runs once m_rows and m_shownOpen are both new. The exchange hands over the boards section's
    // former state in the same step that stores the present one.
    startReveal(before, openBefore, std::exchange(m_shownBoardsExpanded, m_boardsExpanded));

    // The name entry: the creation row or the row being renamed.
    QString wanted;
    int depth = 1;
    QString symbol;
    QString initial;
    QString placeholder;
    if (creating) {
        // The key names the entry by purpose and path. The last character differs for a file and a
        // folder, so a change of kind within the same folder replaces the entry along with its
        // symbol and placeholder.
        wanted = QStringLiteral("create:") + creating->parent + (creating->kind == FileTreeModel::Creation::folder ? u'/' : u'*');
        for (const Row& row : std::as_const(m_rows)) {
            if (row.kind == Row::Kind::creating)
                depth = row.depth;
        }
        const bool folder = creating->kind == FileTreeModel::Creation::folder;
        symbol = folder ? QStringLiteral("folder") : QStringLiteral("doc");
        placeholder = folder ? UIText::l(QStringLiteral("フォルダ名")) : UIText::l(QStringLiteral("ファイル名"));
    } else if (tree.renamingPath() && m_index.contains(*tree.renamingPath())) {
        const Row& row = m_rows[m_index.value(*tree.renamingPath())];
        wanted = QStringLiteral("rename:") + row.node.url;
        depth = row.depth;
        symbol = row.node.isDirectory ? QStringLiteral("folder") : QStringLiteral("doc");
        initial = row.node.name;
        placeholder = UIText::l(QStringLiteral("名前"));
    }
    // While the key stays the same the open entry stays too, so a listing that changes in the
    // meantime does not lose what is being typed.
    if (wanted != m_entryFor) {
        // Read before the entry is hidden, because hiding a widget takes the focus from it.
        const bool hadFocus = m_entry && m_entry->field()->hasFocus();
        if (m_entry) {
            m_entry->hide();
            m_entry->deleteLater();
            m_entry = nullptr;
        }
        m_entryFor = wanted;
        if (!wanted.isEmpty()) {
            auto* entry = new NameEntryRow(depth, symbol, initial, placeholder, viewport());
            m_entry = entry;
            if (creating) {
                // Copied for the closure, as the text is committed long after this function and
                // its reference to the creation state are gone.
                const FileTreeModel::Creation kind = creating->kind;
                entry->onCommit = [this, kind](const QString& text) {
                    const std::optional<QString> made = m_context.tree.commitCreate(text);
                    // Without a created path there is nothing to open. A new file goes straight
                    // into a tab, a new folder does not.
                    if (made && kind == FileTreeModel::Creation::file)
                        m_context.tabs.openFile(relative(*made));
                };
                // The error message goes with the entry, since it would otherwise outlast the
                // attempt it belongs to.
                entry->onCancel = [this] {
                    m_context.tree.setCreating(std::nullopt);
                    m_context.tree.setErrorMessage(std::nullopt);
                };
            } else {
                const QString path = *tree.renamingPath();
                entry->onCommit = [this, path](const QString& text) { m_context.tree.commitRename(path, text); };
                entry->onCancel = [this] {
                    m_context.tree.setRenamingPath(std::nullopt);
                    m_context.tree.setErrorMessage(std::nullopt);
                };
            }
            entry->show();
        } else if (hadFocus) {
            // With no entry to follow, the focus comes back to the list so that the arrow keys go
            // on working there.
            setFocus(Qt::OtherFocusReason);
        }
    }
    // Comes after the entry is settled, because it also places the entry over its row and sets the
    // scroll range that the code below needs.
    relayout();
    // A new creation row comes into view.
    if (creating && m_entry) {
        for (int i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].kind != Row::Kind::creating)
                continue;
            // The rectangle is relative to the viewport, so a row above it has a negative top. The
            // scroll puts the row's middle at the middle of the viewport, as far as the scroll
            // bar's range allows.
            const QRect r = rowRectAt(i);
            if (r.top() < 0 || r.bottom() > viewport()->height())
                verticalScrollBar()->setValue(verticalScrollBar()->value() + r.center().y() - viewport()->height() / 2);
            break;
        }
    }
    viewport()->update();
    // Told last, when rows, parents and geometry agree, since a client may ask for them at once.
    AccessibleRows::rowsChanged(this);
    AccessibleRows::currentRowChanged(this);
}

// A folder that opened or closed by itself (a click, a spring-load, the boards header) slides
// the rows below it: the rows that came fade in as the gap opens, the rows that went fade out
// as it closes. Anything else (a listing changed, several folders at once) is shown at once.
void FileListView::startReveal(const QVector<Row>& before, const QSet<QString>& openBefore, bool boardsBefore)
{
    // A slide still under way ends here. Its row numbers belong to the old rows and would point at
    // others now.
    m_reveal.reset();
    m_revealProgress.jumpTo(1);
    const qsizetype oldSize = before.size();
    const qsizetype newSize = m_rows.size();
    // Rows equal at the start and at the end are counted, and what lies between has come or gone.
    // From header, src, z.txt to header, src, a.c, b.c, z.txt: head is 2, tail is 1, two rows came
    // and none went, and the row before the gap is src.
    qsizetype head = 0;
    while (head < oldSize && head < newSize && before[head] == m_rows[head])
        ++head;
    qsizetype tail = 0;
    // Bounded by what the head left over, so a row that equals its neighbours is not counted at
    // both ends.
    while (tail < oldSize - head && tail < newSize - head && before[oldSize - 1 - tail] == m_rows[newSize - 1 - tail])
        ++tail;
    const qsizetype came = newSize - head - tail;
    const qsizetype went = oldSize - head - tail;
    // A slide needs a row above the gap and a change in one direction. Rows that both came and
    // went, or no difference at all, leave the list at rest.
    if (head < 1 || (came > 0) == (went > 0) || !isVisible() || ReduceMotion::enabled())
        return;
    const Row& parent = m_rows[head - 1];
    const bool opened = came > 0;
    // The row above the gap must have changed its own state in the matching direction. A file
    // added at the top of a folder that was already open gives the same difference in rows, but no
    // flip, and so no slide.
    bool flipped = false;
    if (parent.kind == Row::Kind::boardsHeader)
        flipped = boardsBefore != m_boardsExpanded && m_boardsExpanded == opened;
    else if (parent.kind == Row::Kind::node && parent.node.isDirectory)
        flipped = openBefore.contains(parent.node.url) != opened && m_shownOpen.contains(parent.node.url) == opened;
    if (!flipped)
        return;
    Reveal reveal;
    // first is the row number where the gap begins. For an opening, count tells how many rows of
    // m_rows lie in it. For a closing count stays 0 and the rows are kept as copies in gone, as
    // m_rows no longer has them.
    reveal.parent = int(head - 1);
    reveal.first = int(head);
    if (opened)
        reveal.count = int(came);
    else
        reveal.gone = before.mid(head, went);
    // Row pitches are enough here, since the two headers are in the list before and after and so
    // are not among the rows that come or go.
    reveal.height = rowPitch * int(opened ? came : went);
    m_reveal = std::move(reveal);
    m_revealProgress.jumpTo(0);
    m_revealProgress.animateTo(1, Curve::easeOut(0.2));
}

// Where a row is drawn during a slide. With a gap of 72 and progress 0.25, 54 are left: after an
// opening the rows below the gap are drawn 54 higher than their place and glide down, after a
// closing 54 lower and glide up. Presses, tooltips and accessibility keep to rowRectAt, the
// resting place.
QRect FileListView::paintedRectAt(int index) const
{
    QRect r = rowRectAt(index);
    if (!isRevealing())
        return r;
    const Reveal& reveal = *m_reveal;
    const int left = int(std::lround((1 - m_revealProgress.value()) * reveal.height));
    if (reveal.count > 0 && index >= reveal.first + reveal.count)
        r.translate(0, -left);
    else if (reveal.count == 0 && index >= reveal.first)
        r.translate(0, left);
    return r;
}

// The two headers (the boards' first, the files' after the board rows) take a header's pitch,
// every other row a row's.
int FileListView::rowTop(int i) const
{
    // Counts the headers above row i. With m_filesHeader at 3, row 3 has one header and two rows
    // above it, and row 4 has two headers and two rows. No loop is needed, so rowAt and painting
    // stay quick in long lists.
    const int headers = std::min(i, 1) + (i > m_filesHeader ? 1 : 0);
    return topInset + headerPitch * headers + rowPitch * (i - headers);
}

// Asking rowTop for the row after the last gives the end of the rows.
int FileListView::contentHeight() const { return rowTop(int(m_rows.size())) + bottomInset; }

// In viewport coordinates: the scroll position is already taken off, so a row scrolled out at the
// top has a negative top.
QRect FileListView::rowRectAt(int i) const
{
    const bool header = i == 0 || i == m_filesHeader;
    return QRect(0, rowTop(i) - verticalScrollBar()->value(), viewport()->width(), header ? headerPitch : int(NavRow::height));
}

std::optional<int> FileListView::rowAt(QPoint point) const
{
    const int y = point.y() + verticalScrollBar()->value();
    if (y < topInset || m_rows.isEmpty())
        return std::nullopt;
    // The last row that starts at or above the point.
    int low = 0;
    int high = int(m_rows.size()) - 1;
    while (low < high) {
        // Rounded up, because with high one above low a middle rounded down would equal low and
        // the loop would not end.
        const int middle = (low + high + 1) / 2;
        if (rowTop(middle) <= y)
            low = middle;
        else
            high = middle - 1;
    }
    const bool header = low == 0 || low == m_filesHeader;
    if (y >= rowTop(low) + (header ? headerPitch : int(NavRow::height)))
        return std::nullopt; // the point between two rows, or below the last
    return low;
}

// Empty for a path that is not listed, such as a file inside a closed folder.
std::optional<QRect> FileListView::rowRect(const QString& path) const
{
    const auto found = m_index.constFind(path);
    if (found == m_index.constEnd())
        return std::nullopt;
    return rowRectAt(*found);
}

// Looks up a part of the list by name and returns its rectangle on the screen, with the states it
// shows as words joined by spaces. A hidden list, an unknown name or a part scrolled out of view
// gives nothing. A row that is partly in view comes back whole, not cut to the viewport.
std::optional<QPair<QRect, QString>> FileListView::placeOnScreen(const QString& name) const
{
    if (!isVisible())
        return std::nullopt;
    std::optional<QRect> local;
    QStringList shows;
    if (name == u"navigator.files") {
        local = rowRectAt(m_filesHeader);
    } else if (name == u"navigator.current") {
        if (const int current = currentRow(); current >= 0 && hasFocus()) {
            local = rowRectAt(current);
            shows.append(accessibleRowText(current));
        }
    } else if (name == u"navigator.creating") {
        for (int i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].kind == Row::Kind::creating)
                local = rowRectAt(i);
        }
    } else if (name == u"navigator.newFile" || name == u"navigator.newFolder" || name == u"navigator.newBoard") {
        const bool boards = name == u"navigator.newBoard";
        const QList<HeaderButton> buttons = headerButtons(boards);
        for (int b = 0; b < buttons.size(); ++b) {
            if (buttons[b].name == name)
                local = headerButtonRect(boards ? 0 : m_filesHeader, b);
        }
    } else if (name.startsWith(u"navigator.board.")) {
        // 16 is the length of the prefix tested above, as 14 is for the rows further down.
        const QString boardName = name.mid(16);
        const QList<Board>& list = m_context.boards.list();
        const BoardModel* open = m_context.boards.boardModel();
        for (int i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].kind != Row::Kind::board || m_rows[i].board >= list.size() || list[m_rows[i].board].name != boardName)
                continue;
            local = rowRectAt(i);
            if (open && open->board().id == list[m_rows[i].board].id)
                shows.append(QStringLiteral("selected"));
        }
    } else if (name.startsWith(u"navigator.row.")) {
        const QString rel = name.mid(14);
        // Built in the same form as the keys of m_index, the tree's root followed by the relative
        // path.
        const QString path = m_context.tree.root() + u'/' + rel;
        local = rowRect(path);
        if (m_context.tree.selectedPath() == path)
            shows.append(QStringLiteral("selected"));
        if (m_context.tabs.activeTabPath() == rel)
            shows.append(QStringLiteral("tab"));
        if (m_context.tree.isExpanded(path))
            shows.append(QStringLiteral("open"));
        if (m_dragTarget == path)
            shows.append(QStringLiteral("dropTarget"));
    }
    if (!local || !viewport()->rect().intersects(*local))
        return std::nullopt;
    return QPair<QRect, QString>{QRect(viewport()->mapToGlobal(local->topLeft()), local->size()), shows.join(u' ')};
}

// Headers and the creation row are translated texts, while boards and files give their own names.
// A board whose index has outrun the list gives an empty text until the queued rebuild has run.
QString FileListView::accessibleRowText(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return {};
    const Row& row = m_rows[index];
    switch (row.kind) {
    case Row::Kind::boardsHeader: return UIText::l(QStringLiteral("ボード"));
    case Row::Kind::filesHeader: return UIText::l(QStringLiteral("ファイル"));
    case Row::Kind::creating: {
        const std::optional<FileTreeModel::Creating>& creating = m_context.tree.creating();
        const bool folder = creating && creating->kind == FileTreeModel::Creation::folder;
        return UIText::l(folder ? QStringLiteral("新しいフォルダ") : QStringLiteral("新しいファイル"));
    }
    case Row::Kind::board: {
        const QList<Board>& list = m_context.boards.list();
        return row.board < list.size() ? list[row.board].name : QString();
    }
    case Row::Kind::unreadableBoard: {
        const QList<UnreadableBoard>& list = m_context.boards.unreadableBoards();
        return row.board < list.size() ? list[row.board].name : QString();
    }
    case Row::Kind::node: return row.node.name;
    }
    return {};
}

// Row rectangles are relative to the viewport. The shift by the viewport's position makes this one
// relative to the list itself.
QRect FileListView::accessibleRowRect(int index) const
{
    return rowRectAt(index).translated(viewport()->geometry().topLeft());
}

AccessibleRows::Traits FileListView::accessibleRowTraits(int index) const
{
    Traits traits;
    if (index < 0 || index >= m_rows.size())
        return traits;
    const Row& row = m_rows[index];
    traits.role = QAccessible::TreeItem;
    traits.parent = index < m_parents.size() ? m_parents[index] : -1;
    traits.menu = row.kind != Row::Kind::creating && row.kind != Row::Kind::unreadableBoard;
    switch (row.kind) {
    case Row::Kind::boardsHeader:
        traits.expandable = true;
        traits.expanded = m_boardsExpanded;
        traits.pressable = true;
        break;
    // The files section does not fold, so its header reads as expanded and takes no press.
    case Row::Kind::filesHeader:
        traits.expandable = true;
        traits.expanded = true;
        break;
    case Row::Kind::creating: break;
    case Row::Kind::board: {
        const QList<Board>& list = m_context.boards.list();
        const BoardModel* open = m_context.boards.boardModel();
        traits.selectable = true;
        traits.selected = open && row.board < list.size() && list[row.board].id == open->board().id;
        traits.pressable = true;
        break;
    }
    case Row::Kind::unreadableBoard: traits.pressable = true; break;
    case Row::Kind::node: {
        const bool editor = m_context.layout.surface() == Surface::editor;
        traits.selectable = true;
        // A row counts as selected by the tree's selection or, on the editor surface, as the file
        // of the active tab. paintRow applies the same rule, and the two have to agree for readers
        // to hear what is drawn.
        traits.selected = m_context.tree.selectedPath() == row.node.url ||
                          (editor && m_context.tabs.activeTabPath() == relative(row.node.url));
        traits.expandable = row.node.isDirectory;
        traits.expanded = row.node.isDirectory && m_context.tree.isExpanded(row.node.url);
        traits.pressable = true;
        break;
    }
    }
    return traits;
}

// A key survives a rebuild, a row number does not. Boards go by their id, so a renamed board keeps
// its highlight. The keys of rows that are not files begin with #, by which indexOfKey tells them
// from paths. The creation row has an empty key and so cannot be the current row.
QString FileListView::rowKey(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return {};
    const Row& row = m_rows[index];
    switch (row.kind) {
    case Row::Kind::boardsHeader: return QStringLiteral("#boards");
    case Row::Kind::filesHeader: return QStringLiteral("#files");
    case Row::Kind::creating: return {};
    case Row::Kind::board: {
        const QList<Board>& list = m_context.boards.list();
        return row.board < list.size() ? QStringLiteral("#board:") + list[row.board].id.toString(QUuid::WithoutBraces) : QString();
    }
    case Row::Kind::unreadableBoard: {
        const QList<UnreadableBoard>& list = m_context.boards.unreadableBoards();
        return row.board < list.size() ? QStringLiteral("#unreadable:") + list[row.board].url : QString();
    }
    case Row::Kind::node: return row.node.url;
    }
    return {};
}

int FileListView::indexOfKey(const QString& key) const
{
    if (key.isEmpty())
        return -1;
    // Anything without the leading # is a path and is found directly through the index.
    if (!key.startsWith(u'#'))
        return m_index.value(key, -1);
    // Headers and boards stand above the files.
    for (int i = 0; i <= m_filesHeader && i < m_rows.size(); ++i)
        if (rowKey(i) == key)
            return i;
    return -1;
}

int FileListView::currentRow() const
{
    // The key set last comes first. If its row is gone, for instance in a folder that was closed,
    // the tree's selected file takes its place, and -1 means that neither is listed.
    if (const int keyed = indexOfKey(m_currentKey); keyed >= 0)
        return keyed;
    if (const std::optional<QString>& selected = m_context.tree.selectedPath())
        return m_index.value(*selected, -1);
    return -1;
}

// Opens the menu just under the row's left part, at the same spot as the menu key does.
void FileListView::accessibleShowRowMenu(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    const QRect at = rowRectAt(index);
    showMenuFor(index, viewport()->mapToGlobal(QPoint(at.left() + 24, at.bottom())));
}

QList<QWidget*> FileListView::accessibleRowWidgets() const
{
    QList<QWidget*> shown;
    // These are the real child widgets among the painted rows. Entries that are unset or hidden
    // are left out.
    for (QWidget* entry : std::initializer_list<QWidget*>{m_entry.data(), m_boardEntry.data(), m_explanation.data()}) {
        if (entry && entry->isVisible())
            shown.append(entry);
    }
    return shown;
}

void FileListView::relayout()
{
    // The range is set before anything is placed: a shorter list can pull the scroll position
    // back, and every row rectangle depends on that position.
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - viewport()->height()));
    placeEntry();
    registerAnchors();
}

// The row is looked up by the entry's key each time, since rows above it may have come or gone. If
// the row is not listed, the entry keeps its last place.
void FileListView::placeEntry()
{
    if (!m_entry)
        return;
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        const bool here = m_entryFor.startsWith(u"create:") ? row.kind == Row::Kind::creating
                                                             : row.kind == Row::Kind::node &&
                                                                   m_entryFor == QStringLiteral("rename:") + row.node.url;
        if (here) {
            m_entry->setGeometry(rowRectAt(i));
            return;
        }
    }
}

// Gives the tree callbacks that tell where the list, the files header and the rows in view lie
// within the window. They work out the rectangle when called, so a moved window or a new scroll
// position is taken into account, and they hold a QPointer because the tree may call them after
// the list is gone.
void FileListView::registerAnchors()
{
    FileTreeModel& tree = m_context.tree;
    const QPointer<FileListView> self(this);
    const auto inWindow = [self](const QRect& local) -> std::optional<Rect> {
        if (!self || !self->isVisible() || !self->window())
            return std::nullopt;
        const QPoint origin = self->viewport()->mapTo(self->window(), local.topLeft());
        return Rect{double(origin.x()), double(origin.y()), double(local.width()), double(local.height())};
    };
    tree.listAnchor = [self, inWindow]() -> std::optional<Rect> {
        return self ? inWindow(self->viewport()->rect()) : std::nullopt;
    };
    tree.filesHeaderAnchor = [self, inWindow]() -> std::optional<Rect> {
        if (!self)
            return std::nullopt;
        const QRect header = self->rowRectAt(self->m_filesHeader);
        // A header scrolled out of view has no anchor to offer, although the row still exists.
        if (!self->viewport()->rect().intersects(header))
            return std::nullopt;
        return inWindow(header);
    };
    // The anchors are replaced as a whole on each layout and scroll, so rows that have left the
    // list drop out.
    tree.rowAnchors.clear();
    const std::optional<int> first = rowAt(QPoint(0, 0));
    const int from = first ? *first : 0;
    for (int i = from; i < m_rows.size(); ++i) {
        if (rowRectAt(i).top() > viewport()->height())
            break;
        const Row& row = m_rows[i];
        if (row.kind != Row::Kind::node)
            continue;
        // The path is captured and not the row number, which may belong to another row after the
        // next rebuild.
        const QString path = row.node.url;
        tree.rowAnchors.insert(path, {[self, inWindow, path]() -> std::optional<Rect> {
                                          if (!self)
                                              return std::nullopt;
                                          const std::optional<QRect> r = self->rowRect(path);
                                          return r ? inWindow(*r) : std::nullopt;
                                      },
                                      folderOf(row.node)});
    }
}

void FileListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void FileListView::scrollContentsBy(int, int)
{
    // The name entry is a child widget and does not move with painted rows, so each scroll has to
    // place it again.
    placeEntry();
    registerAnchors();
    viewport()->update();
}

// ---- painting

void FileListView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const bool dark = isDark(this);
    FileTreeModel& tree = m_context.tree;
    // Painted before the rows so that it lies under them. It reaches from the height the tree
    // gives down to the bottom of the viewport.
    if (tree.isRootDropTarget()) {
        QColor fill = Theme::resolve(Theme::ink(), dark);
        fill.setAlphaF(0.08);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        const double top = std::max(0.0, tree.rootHighlightTop());
        p.drawRoundedRect(QRectF(6, top, viewport()->width() - 12, viewport()->height() - top), 6, 6);
    }
    const bool revealing = isRevealing();
    const std::optional<int> first = rowAt(QPoint(0, 0));
    int from = first ? *first : 0;
    if (revealing) {
        // Rows slid down into view may come from above the first row in place.
        from = std::min(from, m_reveal->first);
    } else if (!first) {
        // The point lies between rows or above them: start from the nearest row above.
        while (from + 1 < m_rows.size() && rowRectAt(from + 1).bottom() < 0)
            ++from;
    }
    const double shown = m_revealProgress.value();
    for (int i = from; i < m_rows.size(); ++i) {
        const QRect r = paintedRectAt(i);
        if (r.top() > viewport()->height())
            break;
        if (r.bottom() < 0)
            continue;
        if (revealing && m_reveal->count > 0 && i >= m_reveal->first && i < m_reveal->first + m_reveal->count) {
            // The rows that came, uncovered from the top as the gap opens.
            const int top = rowRectAt(m_reveal->first).top();
            p.save();
            // At progress 0.25 a gap of 72 shows its top 18. The rows stand at their final places
            // and the growing clip uncovers them.
            p.setClipRect(QRect(0, top, viewport()->width(), int(std::lround(shown * m_reveal->height))));
            p.setOpacity(shown);
            paintRow(p, m_rows[i], i, r);
            p.restore();
            continue;
        }
        paintRow(p, m_rows[i], i, r);
    }
    // The keys' row, outlined while the tree has the focus.
    if (const int current = currentRow(); current >= 0 && hasFocus()) {
        // Taken from the painted rectangle, so the outline travels with its row during a slide.
        // For a header the padding above the title is left outside.
        QRectF r = QRectF(paintedRectAt(current)).adjusted(NavRow::outerPadding, 0, -NavRow::outerPadding, 0);
        if (current == 0 || current == m_filesHeader)
            r.setTop(r.top() + SectionRow::topPadding);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Theme::resolve(Theme::selection(), dark), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(0.75, 0.75, -0.75, -0.75), 5, 5);
        p.restore();
    }
    if (revealing && m_reveal->count == 0) {
        // The rows that went, covered from below as the gap closes.
        const int top = rowRectAt(m_reveal->first).top();
        // Shrinks from the full height to nothing, in step with the rows below, which
        // paintedRectAt moves up by the same amount.
        const int gap = int(std::lround((1 - shown) * m_reveal->height));
        p.save();
        p.setClipRect(QRect(0, top, viewport()->width(), gap));
        p.setOpacity(1 - shown);
        // These rows exist only in the reveal. They are painted with index -1, which keeps them
        // from taking the hover of a listed row.
        for (int k = 0; k < m_reveal->gone.size(); ++k) {
            const QRect r(0, top + k * rowPitch, viewport()->width(), int(NavRow::height));
            if (r.top() > std::min(top + gap, viewport()->height()))
                break;
            if (r.bottom() >= 0)
                paintRow(p, m_reveal->gone[k], -1, r);
        }
        p.restore();
    }
}

void FileListView::paintRow(QPainter& p, const Row& row, int index, const QRect& r)
{
    const bool dark = isDark(this);
    FileTreeModel& tree = m_context.tree;
    const bool editor = m_context.layout.surface() == Surface::editor;
    const std::optional<QString>& active = m_context.tabs.activeTabPath();
    const BoardModel* board = m_context.boards.boardModel();
    // A null id while no board is open, so no board row matches it.
    const QUuid current = board ? board->board().id : QUuid();
    const bool hovered = index >= 0 && m_hovered == index;
    // The chevron of the folder that opens or closes turns with its rows.
    std::optional<double> turn;
    // The value runs from 0 for closed to 1 for open: at progress 0.25 an opening folder has 0.25
    // and a closing one 0.75.
    if (isRevealing() && index == m_reveal->parent)
        turn = m_reveal->count > 0 ? m_revealProgress.value() : 1 - m_revealProgress.value();
    switch (row.kind) {
    case Row::Kind::boardsHeader:
    case Row::Kind::filesHeader: {
        const bool boards = row.kind == Row::Kind::boardsHeader;
        SectionRow section{boards ? UIText::l(QStringLiteral("ボード")) : UIText::l(QStringLiteral("ファイル")), boards ? m_boardsExpanded : true,
                           boards, turn};
        section.paint(p, r, dark, hovered);
        const QList<HeaderButton> buttons = headerButtons(boards);
        // headerButtonRect knows the resting place only. While the boards section opens or closes,
        // the files header is painted away from it, and its buttons are shifted by the same
        // distance.
        const int slid = r.top() - rowRectAt(index).top();
        for (int b = 0; b < buttons.size(); ++b)
            SymbolIcon::paint(p, QRectF(headerButtonRect(index, b).translated(0, slid)).adjusted(4, 4, -4, -4),
                              buttons[b].symbol, Theme::resolve(Theme::text2(), dark), 11);
        break;
    }
    case Row::Kind::creating: break;
    case Row::Kind::board: {
        const QList<Board>& list = m_context.boards.list();
        // The row being renamed stays blank, as the entry lies over it. An index beyond the list
        // is skipped until the rebuild.
        if (row.board >= list.size() || (m_boardEntry && m_boardEntry->property("board").toUuid() == list[row.board].id))
            break;
        const Board& shown = list[row.board];
        NavRow nav;
        nav.symbol = shown.kind == BoardKind::structure ? QStringLiteral("map") : QStringLiteral("rectangle.on.rectangle");
        nav.title = shown.name;
        nav.isSelected = shown.id == current;
        // The open board's count follows the canvas.
        nav.subtitle = QString::number(shown.id == current && board ? board->orderedIDs().size() : shown.nodes.size());
        nav.paint(p, r, dark, hovered);
        break;
    }
    case Row::Kind::unreadableBoard: {
        const QList<UnreadableBoard>& list = m_context.boards.unreadableBoards();
        if (row.board >= list.size())
            break;
        NavRow nav;
        nav.symbol = QStringLiteral("exclamationmark.triangle");
        nav.title = list[row.board].name;
        p.save();
        p.setOpacity(0.75);
        nav.paint(p, r, dark, hovered);
        p.restore();
        break;
    }
    case Row::Kind::node: {
        // The rename entry lies over this row, and the old name would show around it.
        if (m_entry && m_entryFor == QStringLiteral("rename:") + row.node.url)
            break;
        const QString rel = relative(row.node.url);
        NavRow nav;
        nav.depth = row.depth;
        nav.symbol = QStringLiteral("folder");
        nav.title = row.node.name;
        if (!row.node.isDirectory)
            nav.fileName = row.node.name;
        nav.isSelected = tree.selectedPath() == row.node.url || (editor && active == rel);
        nav.expandable = row.node.isDirectory;
        nav.expanded = row.node.isDirectory && tree.isExpanded(row.node.url);
        nav.dropBlock = tree.dropBlock(row.node.url);
        // Git states are asked for files only, and gitState may be unset. Folders get their own
        // changed mark further down.
        const std::optional<GitFileState> git =
            !row.node.isDirectory && m_context.gitState ? m_context.gitState(rel) : std::nullopt;
        if (git)
            nav.titleColor = Theme::gitColor(git);
        nav.echoed = !row.node.isDirectory && m_context.layout.boardEchoPaths().contains(rel);
        FileRow::MarkInputs in;
        in.isFolder = row.node.isDirectory;
        in.unsaved = m_context.tabs.dirtyTabs().contains(rel);
        in.git = git;
        if (row.node.isDirectory) {
            in.changedFolder = m_context.changedFolder && m_context.changedFolder(rel);
        } else {
            // count belongs to the open board and others is the number of further boards that hold
            // the file: on the open board and two more, others is 2. Without an open board count
            // is 0 and each board in the map is one of the others.
            in.count = current.isNull() ? 0 : m_context.references.count(rel, current);
            const IdMap<int> on = m_context.references.boards(rel);
            for (auto it = on.cbegin(); it != on.cend(); ++it) {
                if (QUuid(it.key()) != current)
                    ++in.others;
            }
        }
        if (const std::optional<FileRow::Marks> marks = FileRow::marks(in)) {
            nav.trailing = [marks](QPainter& painter, const QRectF& box, bool d) {
                return FileRow::paintMarks(painter, *marks, box, d);
            };
        }
        nav.paint(p, r, dark, hovered);
        break;
    }
    }
}

bool FileListView::viewportEvent(QEvent* event)
{
    // Help events are answered here by row and position, since the rows are painted and have no
    // widgets of their own to carry a tooltip.
    if (event->type() != QEvent::ToolTip)
        return QAbstractScrollArea::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const std::optional<int> index = rowAt(help->pos());
    QString text;
    // Asked before the row, because a button lies inside its header's rectangle.
    if (const std::optional<QPair<int, int>> button = headerButtonAt(help->pos())) {
        text = headerButtons(m_rows[button->first].kind == Row::Kind::boardsHeader)[button->second].help;
    } else if (index && m_rows[*index].kind == Row::Kind::unreadableBoard) {
        const QList<UnreadableBoard>& list = m_context.boards.unreadableBoards();
        if (m_rows[*index].board < list.size())
            text = unreadableHelp(list[m_rows[*index].board].newer);
    } else if (index && m_rows[*index].kind == Row::Kind::node) {
        const Row& row = m_rows[*index];
        const QString rel = relative(row.node.url);
        // The same inputs as in paintRow. If the two drift apart, the help texts no longer match
        // the marks on the row.
        FileRow::MarkInputs in;
        in.isFolder = row.node.isDirectory;
        in.unsaved = m_context.tabs.dirtyTabs().contains(rel);
        const BoardModel* board = m_context.boards.boardModel();
        const QUuid current = board ? board->board().id : QUuid();
        if (row.node.isDirectory) {
            in.changedFolder = m_context.changedFolder && m_context.changedFolder(rel);
        } else {
            in.git = m_context.gitState ? m_context.gitState(rel) : std::nullopt;
            in.count = current.isNull() ? 0 : m_context.references.count(rel, current);
            const IdMap<int> on = m_context.references.boards(rel);
            for (auto it = on.cbegin(); it != on.cend(); ++it) {
                if (QUuid(it.key()) != current)
                    ++in.others;
            }
        }
        if (const std::optional<FileRow::Marks> marks = FileRow::marks(in)) {
            // The marks are painted a second time into a scratch image of one pixel, just to have
            // paintMarks report the box and text of each. The box passed in is in viewport
            // coordinates, so the pointer can be compared with the reported ones directly.
            QImage scratch(1, 1, QImage::Format_ARGB32);
            QPainter p(&scratch);
            QList<QPair<QRectF, QString>> helps;
            const QRect r = rowRectAt(*index);
            FileRow::paintMarks(p, *marks, QRectF(0, r.top(), r.right() - NavRow::outerPadding - 8, r.height()),
                                false, &helps);
            for (const auto& at : helps) {
                if (at.first.contains(help->pos()))
                    text = at.second;
            }
        }
    }
    // An empty text also takes down a tip left over from the row before.
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, viewport());
    return true;
}

// ---- presses

void FileListView::press(int index, int clicks)
{
    FileTreeModel& tree = m_context.tree;
    const Row& row = m_rows[index];
    // A file's key is set when the tree reports its new selection. The other rows have no path to
    // select, so their key is set here.
    if (row.kind != Row::Kind::creating && row.kind != Row::Kind::node) {
        m_currentKey = rowKey(index);
        viewport()->update();
        AccessibleRows::currentRowChanged(this);
    }
    switch (row.kind) {
    case Row::Kind::boardsHeader:
        // Rebuilt at once and not through the queue. m_rows is replaced by this call, so the row
        // reference above must not be used after it.
        m_boardsExpanded = !m_boardsExpanded;
        rebuild();
        return;
    case Row::Kind::board:
        if (const QList<Board>& list = m_context.boards.list(); row.board < list.size()) {
            // The second click of a double click renames the board the first one opened.
            if (clicks < 2)
                m_context.boards.switchBoard(list[row.board].id);
            else
                renameBoardAt(index);
        }
        return;
    case Row::Kind::unreadableBoard: explainUnreadable(index); return;
    case Row::Kind::filesHeader:
    case Row::Kind::creating: return;
    case Row::Kind::node: break;
    }
    // A copy, so the kind can be corrected from the disk without changing the listed row.
    FileNode node = row.node;
    // The listing may be older than the disk: a row whose item went, or turned from a file into
    // a folder or back, is listed again and acts on what is there now.
    const OnDisk now = onDisk(node.url);
    // Nothing is left at the path. The parent folder is listed again and the press ends there. A
    // link whose target is gone still counts as present and goes on below.
    if (!now.exists && !now.link) {
        tree.invalidate({QFileInfo(node.url).path()});
        return;
    }
    // Beyond the new listing, the press itself goes on with the kind found on the disk: a file
    // that became a folder is toggled, not opened.
    if (now.exists && now.folder != node.isDirectory) {
        tree.invalidate({QFileInfo(node.url).path()});
        node.isDirectory = now.folder;
    }
    tree.setSelectedPath(node.url);
    tree.rowWasPressed(QApplication::focusWidget());
    if (node.isDirectory) {
        tree.toggle(node.url);
        return;
    }
    const QString rel = relative(node.url);
    // On the board surface a single click shows the file on the board and the second click opens
    // it in a tab. On the editor surface one click opens it.
    if (m_context.layout.surface() != Surface::editor && clicks < 2)
        m_context.boards.revealFileOnBoard(rel);
    else
        m_context.tabs.openFile(rel);
}

void FileListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const std::optional<int> index = rowAt(event->position().toPoint());
    event->accept();
    if (const std::optional<QPair<int, int>> button = headerButtonAt(event->position().toPoint())) {
        // After an open name entry has ended on this press, or it would end the new one.
        const QString name = headerButtons(m_rows[button->first].kind == Row::Kind::boardsHeader)[button->second].name;
        QMetaObject::invokeMethod(
            this, [self = QPointer<FileListView>(this), name] {
                if (self)
                    self->pressHeaderButton(name);
            },
            Qt::QueuedConnection);
        return;
    }
    if (!index || m_rows[*index].kind == Row::Kind::creating) {
        // A press on no row, the gap between two rows included, or on the creation row drops both
        // the key and the selection. The key goes first, so that the signal of the cleared
        // selection already finds no current row.
        if (!index || rowRectAt(m_filesHeader).bottom() < event->position().y()) {
            m_currentKey.clear();
            m_context.tree.setSelectedPath(std::nullopt);
            m_context.tree.rowWasPressed(QApplication::focusWidget());
        }
        return;
    }
    // The row acts on release, because the press may still become a drag. The path is kept beside
    // the row number to find a file again after a rebuild, and it stays empty for headers and
    // boards.
    m_pressed = index;
    m_pressedPath = m_rows[*index].node.url;
    m_pressAt = event->position().toPoint();
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    event->accept();
    // The second tap of a double click acts at once; its release has nothing left to do.
    m_pressed.reset();
    if (headerButtonAt(event->position().toPoint()))
        return;
    if (const std::optional<int> index = rowAt(event->position().toPoint()))
        press(*index, 2);
}

void FileListView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Once the pointer has gone far enough the press is spent, so the release after it does
    // nothing. File and folder rows start a drag, and on the other rows the press simply ends.
    if ((event->buttons() & Qt::LeftButton) && m_pressed &&
        (at - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        const int index = *m_pressed;
        m_pressed.reset();
        if (m_rows[index].kind == Row::Kind::node)
            startDrag(index);
        return;
    }
    setHovered(rowAt(at));
}

void FileListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    // The rows may have moved since the press (a name entry ended and the list changed): the
    // pressed row is found again by its path.
    const int pressedAt = *m_pressed;
    m_pressed.reset();
    // A file or folder acts wherever its row is now, and not at all if it has left the list. The
    // pointer is not compared, since the row may have moved from under it.
    if (!m_pressedPath.isEmpty()) {
        if (const auto found = m_index.constFind(m_pressedPath); found != m_index.constEnd())
            press(*found, 1);
        return;
    }
    // Rows without a path act when the pointer is released over the same row number.
    if (pressedAt < m_rows.size() && rowAt(event->position().toPoint()) == pressedAt)
        press(pressedAt, 1);
}

void FileListView::leaveEvent(QEvent* event)
{
    setHovered(std::nullopt);
    QAbstractScrollArea::leaveEvent(event);
}

void FileListView::setHovered(std::optional<int> index)
{
    if (index == m_hovered)
        return;
    WindowLayout& layout = m_context.layout;
    // Folders, headers and boards have no echo. The bounds test covers a hovered number left over
    // from a longer list.
    const auto fileAt = [this](std::optional<int> i) -> std::optional<QString> {
        if (!i || *i >= m_rows.size() || m_rows[*i].kind != Row::Kind::node || m_rows[*i].node.isDirectory)
            return std::nullopt;
        return relative(m_rows[*i].node.url);
    };
    if (const std::optional<QString> left = fileAt(m_hovered)) {
        // Cleared only while the echo still names the file being left, so an echo set from
        // elsewhere stays.
        if (layout.echo() && layout.echo()->path == left)
            layout.setEcho(std::nullopt);
    }
    m_hovered = index;
    if (const std::optional<QString> entered = fileAt(index))
        layout.setEcho(WindowLayout::Echo{entered, {}});
    viewport()->update();
}

void FileListView::startDrag(int index)
{
    const FileNode node = m_rows[index].node;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    // The drag carries the path relative to the root as plain text, with no file address.
    data->setText(relative(node.url));
    drag->setMimeData(data);
    // Runs its own event loop until the drop, so rebuilds may happen before it returns. Both
    // actions are offered: over this list dragMoveEvent chooses to move.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

// ---- keys

int FileListView::stepFrom(int index, int step) const
{
    const int last = int(m_rows.size()) - 1;
    if (last < 0)
        return -1;
    // A step may start outside the list: -1 with step 1 gives the first row, and the row count
    // with step -1 gives the last. A page step that goes too far ends at the first or last row.
    int to = std::clamp(index + step, 0, last);
    const int way = step < 0 ? -1 : 1;
    // Past the creation row, or back when it is the last stop that way.
    while (to >= 0 && to <= last && m_rows[to].kind == Row::Kind::creating)
        to += way;
    // The creation row was the last stop that way. With ten rows and the creation row at 9, a step
    // down from 8 runs out at 10, starts again at 9 and turns back to 8.
    if (to < 0 || to > last) {
        to = std::clamp(index + step, 0, last);
        while (to >= 0 && to <= last && m_rows[to].kind == Row::Kind::creating)
            to -= way;
    }
    return to >= 0 && to <= last ? to : -1;
}

void FileListView::setCurrentRow(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    // Set before the selection changes: for a header or a board the selection is cleared below,
    // and currentRow must already find the new key when the signal arrives.
    m_currentKey = rowKey(index);
    const Row& row = m_rows[index];
    const std::optional<QString> selected = row.kind == Row::Kind::node ? std::optional<QString>(row.node.url) : std::nullopt;
    const QRect r = rowRectAt(index);
    QScrollBar* bar = verticalScrollBar();
    // Scrolls by just as much as is missing. For the first row the inset above it comes into view
    // as well.
    if (r.top() < 0)
        bar->setValue(bar->value() + r.top() - (index == 0 ? topInset : 0));
    else if (r.bottom() > viewport()->height())
        bar->setValue(bar->value() + r.bottom() - viewport()->height() + 1);
    viewport()->update();
    if (m_context.tree.selectedPath() != selected)
        m_context.tree.setSelectedPath(selected); // which tells readers
    else
        AccessibleRows::currentRowChanged(this);
}

bool FileListView::event(QEvent* event)
{
    // The tree's own keys come before the menus' shortcuts while it has the focus.
    if (event->type() == QEvent::ShortcutOverride && hasFocus()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Arrow and Enter keys on the keypad carry this modifier and are to count like the others.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool menuChord = key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier;
        static const QList<int> own{Qt::Key_Up,     Qt::Key_Down,     Qt::Key_Left,   Qt::Key_Right, Qt::Key_Home,
                                    Qt::Key_End,    Qt::Key_PageUp,   Qt::Key_PageDown, Qt::Key_Return, Qt::Key_Enter,
                                    Qt::Key_Menu};
        // Accepting the override makes Qt deliver the key as an ordinary press, which reaches
        // keyPressEvent in place of a shortcut. Chords with other modifiers are left to the menus.
        if (menuChord || (mods == Qt::NoModifier && own.contains(key->key()))) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void FileListView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int current = currentRow();
    // Keys a name entry left alone are not the tree's.
    if (!hasFocus()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
        // Without a current row the menu opens at the top of the list, and row -1 makes it the
        // menu of the empty area.
        const QRect at = current >= 0 ? rowRectAt(current) : QRect(0, 0, viewport()->width(), 0);
        showMenuFor(current, viewport()->mapToGlobal(QPoint(at.left() + 24, at.bottom())));
        return;
    }
    if (mods != Qt::NoModifier || m_rows.isEmpty()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    FileTreeModel& tree = m_context.tree;
    // One row less than the viewport holds, so a row stays in sight as a bearing: a viewport of
    // ten pitches steps nine rows. In a very low viewport the step is still 1.
    const int page = std::max(1, viewport()->height() / rowPitch - 1);
    // A row whose first child is listed right under it.
    const auto firstChild = [this](int index) {
        // If the creation row comes first in the folder, stepFrom passes over it to the next row.
        return index + 1 < m_rows.size() && m_parents.value(index + 1) == index ? stepFrom(index, 1) : -1;
    };
    // Points into m_rows, which press may replace, so each case returns right after its call.
    const Row* row = current >= 0 ? &m_rows[current] : nullptr;
    switch (event->key()) {
    case Qt::Key_Down: setCurrentRow(current < 0 ? stepFrom(-1, 1) : stepFrom(current, 1)); return;
    case Qt::Key_Up: setCurrentRow(current < 0 ? stepFrom(int(m_rows.size()), -1) : stepFrom(current, -1)); return;
    case Qt::Key_Home: setCurrentRow(stepFrom(-1, 1)); return;
    case Qt::Key_End: setCurrentRow(stepFrom(int(m_rows.size()), -1)); return;
    case Qt::Key_PageDown: setCurrentRow(stepFrom(std::max(current, 0), page)); return;
    case Qt::Key_PageUp: setCurrentRow(stepFrom(std::max(current, 0), -page)); return;
    case Qt::Key_Left:
        // An open folder or section closes first, and the next press goes up to the parent. The
        // two headers have no parent, so there the key ends.
        if (!row)
            return;
        if (row->kind == Row::Kind::node && row->node.isDirectory && tree.isExpanded(row->node.url))
            tree.toggle(row->node.url);
        else if (row->kind == Row::Kind::boardsHeader && m_boardsExpanded)
            press(current, 1);
        else if (const int parent = m_parents.value(current, -1); parent >= 0)
            setCurrentRow(parent);
        return;
    case Qt::Key_Right:
        // A closed folder or section opens first, and the next press goes to its first child. In
        // an open folder without children nothing happens.
        if (!row)
            return;
        if (row->kind == Row::Kind::node && row->node.isDirectory && !tree.isExpanded(row->node.url))
            tree.expand(row->node.url);
        else if (row->kind == Row::Kind::boardsHeader && !m_boardsExpanded)
            press(current, 1);
        else if (const int child = firstChild(current); child >= 0)
            setCurrentRow(child);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // What a click does; a file opens in the editor, as a click there does.
        if (row)
            press(current, row->kind == Row::Kind::node && !row->node.isDirectory ? 2 : 1);
        return;
    default: QAbstractScrollArea::keyPressEvent(event);
    }
}

void FileListView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The outline of the current row is drawn only with the focus, so gaining or losing it needs a
    // repaint.
    viewport()->update();
    AccessibleRows::currentRowChanged(this);
}

void FileListView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// ---- menus

QMenu* FileListView::menuFor(const FileNode& node, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("navigator.rowMenu"));
    const QString rel = relative(node.url);
    const std::optional<GitFileState> git = !node.isDirectory && m_context.gitState ? m_context.gitState(rel) : std::nullopt;
    FileTreeModel& tree = m_context.tree;
    // Path and folder are captured as values, because the row may be gone by the time an item is
    // chosen.
    const QString path = node.url;
    const QString folder = folderOf(node);
    const QPointer<FileListView> self(this);
    // The items are matched by their Japanese source texts and translated only when added. A text
    // changed in FileRow::menuItems has to change here too: one that matches no branch gets an
    // action that does nothing. An empty text stands for a separator.
    for (const QString& text : FileRow::menuItems(node.isDirectory, git)) {
        if (text.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        std::function<void()> act;
        if (text == u"新しいファイル" || text == u"同じフォルダに新しいファイル")
            act = [&tree, folder] { tree.beginCreating(FileTreeModel::Creation::file, folder); };
        else if (text == u"新しいフォルダ" || text == u"同じフォルダに新しいフォルダ")
            act = [&tree, folder] { tree.beginCreating(FileTreeModel::Creation::folder, folder); };
        else if (text == u"エディタで開く")
            act = [this, rel] { m_context.tabs.openFile(rel); };
        else if (text == u"変更を見る（HEAD との差分）")
            act = [this, rel] {
                if (m_context.showDiff)
                    m_context.showDiff(rel);
            };
        else if (text == u"ボードに置く")
            act = [this, rel] {
                // The board is brought to the front first, then the card goes to the middle of
                // what it shows. The open board is looked up when the item is chosen, not when the
                // menu is built.
                m_context.layout.setSurface(Surface::board);
                if (BoardModel* board = m_context.boards.boardModel())
                    addFileCard(*board, rel, board->visibleCenter());
            };
        else if (text == u"名前を変更")
            act = [&tree, path] { tree.beginRenaming(path); };
        else if (text == u"複製")
            act = [&tree, path] { tree.duplicate(path); };
        else if (text == u"ファイルマネージャで表示")
            act = [&tree, path] { tree.revealInFinder(path); };
        else if (text == u"パスをコピー")
            act = [&tree, path] { tree.copyPath(path, false); };
        else if (text == u"相対パスをコピー")
            act = [&tree, path] { tree.copyPath(path, true); };
        else if (text == u"ゴミ箱に入れる")
            act = [&tree, path] { tree.confirmTrash(path); };
        QAction* action = menu->addAction(UIText::l(text));
        connect(action, &QAction::triggered, this, [self, act] {
            if (self && act)
                act();
        });
    }
    return menu;
}

void FileListView::emptyAreaMenu(QMenu& menu)
{
    FileTreeModel& tree = m_context.tree;
    // Everything in this menu acts on the project's root, as there is no row to take a folder
    // from.
    const QString root = tree.root();
    connect(menu.addAction(UIText::l(QStringLiteral("新しいファイル"))), &QAction::triggered, this,
            [&tree, root] { tree.beginCreating(FileTreeModel::Creation::file, root); });
    connect(menu.addAction(UIText::l(QStringLiteral("新しいフォルダ"))), &QAction::triggered, this,
            [&tree, root] { tree.beginCreating(FileTreeModel::Creation::folder, root); });
    // Takes the same way as the header's button, so both make the same kind of board.
    connect(menu.addAction(UIText::l(QStringLiteral("新しいボード"))), &QAction::triggered, this,
            [this] { pressHeaderButton(QStringLiteral("navigator.newBoard")); });
    menu.addSeparator();
    connect(menu.addAction(UIText::l(QStringLiteral("ファイルマネージャで表示"))), &QAction::triggered, this,
            [&tree, root] { tree.revealInFinder(root); });
}

void FileListView::folderMenu(QMenu& menu, const QString& folder)
{
    FileTreeModel& tree = m_context.tree;
    connect(menu.addAction(UIText::l(QStringLiteral("新しいファイル"))), &QAction::triggered, this,
            [&tree, folder] { tree.beginCreating(FileTreeModel::Creation::file, folder); });
    connect(menu.addAction(UIText::l(QStringLiteral("新しいフォルダ"))), &QAction::triggered, this,
            [&tree, folder] { tree.beginCreating(FileTreeModel::Creation::folder, folder); });
    menu.addSeparator();
    connect(menu.addAction(UIText::l(QStringLiteral("ファイルマネージャで表示"))), &QAction::triggered, this,
            [&tree, folder] { tree.revealInFinder(folder); });
    // The flag asks for the full path. With true, as in the row menu, copyPath is asked for the
    // relative one.
    connect(menu.addAction(UIText::l(QStringLiteral("パスをコピー"))), &QAction::triggered, this,
            [&tree, folder] { tree.copyPath(folder, false); });
}

void FileListView::boardsHeaderMenu(QMenu& menu)
{
    connect(menu.addAction(UIText::l(QStringLiteral("新しいボード"))), &QAction::triggered, this,
            [this] { pressHeaderButton(QStringLiteral("navigator.newBoard")); });
}

// From left to right. The position in this list is the button number that headerButtonRect and
// headerButtonAt use, and the name is what pressHeaderButton acts on.
QList<FileListView::HeaderButton> FileListView::headerButtons(bool boardsHeader)
{
    if (boardsHeader)
        return {{QStringLiteral("plus"), UIText::l(QStringLiteral("新しいボード")), QStringLiteral("navigator.newBoard")}};
    return {{QStringLiteral("doc.badge.plus"), UIText::l(QStringLiteral("新しいファイル")), QStringLiteral("navigator.newFile")},
            {QStringLiteral("folder.badge.plus"), UIText::l(QStringLiteral("新しいフォルダ")), QStringLiteral("navigator.newFolder")}};
}

void FileListView::pressHeaderButton(const QString& name)
{
    FileTreeModel& tree = m_context.tree;
    if (name == u"navigator.newFile")
        tree.beginCreating(FileTreeModel::Creation::file, tree.root());
    else if (name == u"navigator.newFolder")
        tree.beginCreating(FileTreeModel::Creation::folder, tree.root());
    else if (name == u"navigator.newBoard")
        m_context.boards.createBoard(BoardKind::free);
}

QRect FileListView::headerButtonRect(int row, int button) const
{
    constexpr int side = 20;
    constexpr int gap = 2;
    const QRect r = rowRectAt(row);
    const int count = int(headerButtons(m_rows.value(row).kind == Row::Kind::boardsHeader).size());
    // Counted from the right edge. With that edge at 299 and two buttons, the second covers 272 to
    // 291 and the first 250 to 269, two pixels apart.
    const int right = r.right() - 8 - (count - 1 - button) * (side + gap);
    const int top = r.top() + int(SectionRow::topPadding) + (int(SectionRow::height) - side) / 2;
    return QRect(right - side + 1, top, side, side);
}

std::optional<QPair<int, int>> FileListView::headerButtonAt(QPoint point) const
{
    // The two headers are the only rows with buttons, so no other row has to be tried.
    for (const int row : {0, m_filesHeader}) {
        if (row >= m_rows.size())
            continue;
        const bool boards = m_rows[row].kind == Row::Kind::boardsHeader;
        for (int b = 0; b < headerButtons(boards).size(); ++b) {
            if (headerButtonRect(row, b).contains(point))
                return QPair<int, int>{row, b};
        }
    }
    return std::nullopt;
}

void FileListView::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu key opens the menu of the keys' row, not of the row under the list's middle.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const int current = currentRow();
        const QRect at = current >= 0 ? rowRectAt(current) : QRect(0, 0, viewport()->width(), 0);
        showMenuFor(current, viewport()->mapToGlobal(QPoint(at.left() + 24, at.bottom())));
        return;
    }
    showMenuFor(rowAt(event->pos()).value_or(-1), event->globalPos());
}

void FileListView::showMenuFor(int row, QPoint global)
{
    // Any number outside the rows, such as -1 for a point on no row, leads to the menu of the
    // empty area. The creation row ends up there as well.
    const std::optional<int> index = row >= 0 && row < m_rows.size() ? std::optional<int>(row) : std::nullopt;
    QMenu* menu = nullptr;
    if (index && m_rows[*index].kind == Row::Kind::node) {
        // A row under its rename entry has no menu, as the menu could start another action on the
        // name being edited.
        if (m_entryFor == QStringLiteral("rename:") + m_rows[*index].node.url)
            return;
        menu = menuFor(m_rows[*index].node, this);
    } else if (index && m_rows[*index].kind == Row::Kind::unreadableBoard) {
        return;
    } else if (index && m_rows[*index].kind == Row::Kind::board) {
        if (m_boardEntry)
            return;
        menu = boardMenu(*index, this);
    } else if (index && m_rows[*index].kind == Row::Kind::boardsHeader) {
        menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("navigator.boardsMenu"));
        boardsHeaderMenu(*menu);
    } else if (index && m_rows[*index].kind == Row::Kind::filesHeader) {
        menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("navigator.filesMenu"));
        folderMenu(*menu, m_context.tree.root());
    } else {
        menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("navigator.emptyMenu"));
        emptyAreaMenu(*menu);
    }
    if (!menu)
        return;
    // popup returns at once and the menu lives on, so it has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(global);
}

// ---- board rows

QMenu* FileListView::boardMenu(int row, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("navigator.boardMenu"));
    ProjectBoards& boards = m_context.boards;
    const QList<Board>& list = boards.list();
    // An outdated row gives a menu without items.
    if (row < 0 || row >= m_rows.size() || m_rows[row].kind != Row::Kind::board || m_rows[row].board >= list.size())
        return menu;
    // The id is captured and not the row, as the list may change while the menu is open.
    const QUuid id = list[m_rows[row].board].id;
    const QPointer<FileListView> self(this);
    connect(menu->addAction(UIText::l(QStringLiteral("開く"))), &QAction::triggered, this, [&boards, id] { boards.switchBoard(id); });
    connect(menu->addAction(UIText::l(QStringLiteral("新しいボード"))), &QAction::triggered, this,
            [&boards] { boards.createBoard(BoardKind::free); });
    connect(menu->addAction(UIText::l(QStringLiteral("名前を変更"))), &QAction::triggered, this, [self, id] {
        if (!self)
            return;
        // The row is looked up by id at the moment of the choice. A board deleted in the meantime
        // matches none, and no entry opens.
        for (int i = 0; i < self->m_rows.size(); ++i) {
            const Row& r = self->m_rows[i];
            if (r.kind == Row::Kind::board && r.board < self->m_context.boards.list().size() &&
                self->m_context.boards.list()[r.board].id == id)
                self->renameBoardAt(i);
        }
    });
    connect(menu->addAction(UIText::l(QStringLiteral("複製"))), &QAction::triggered, this, [&boards, id] { boards.duplicateBoard(id); });
    menu->addSeparator();
    QAction* remove = menu->addAction(UIText::l(QStringLiteral("削除")));
    // Judged when the menu is built: with a single board left the item is greyed out, so a board
    // remains.
    remove->setEnabled(list.size() >= 2);
    connect(remove, &QAction::triggered, this, [&boards, id] { boards.deleteBoard(id); });
    return menu;
}

void FileListView::renameBoardAt(int row)
{
    const QList<Board>& list = m_context.boards.list();
    if (row < 0 || row >= m_rows.size() || m_rows[row].kind != Row::Kind::board || m_rows[row].board >= list.size())
        return;
    const Board& board = list[m_rows[row].board];
    // One board is renamed at a time, so an entry still open gives way to the new one without
    // saving.
    if (m_boardEntry)
        m_boardEntry->deleteLater();
    auto* entry = new NameEntryRow(1, board.kind == BoardKind::structure ? QStringLiteral("map") : QStringLiteral("rectangle.on.rectangle"),
                                   board.name, UIText::l(QStringLiteral("ボード名")), viewport());
    // paintRow reads this id to leave the row under the entry blank.
    entry->setProperty("board", board.id);
    m_boardEntry = entry;
    // Copied, because board refers into the list, which may have changed by the time the name is
    // committed.
    const QUuid id = board.id;
    // The entry is still running its own callback when this is called, so it is hidden now and
    // deleted later.
    const auto end = [this, entry] {
        entry->hide();
        entry->deleteLater();
        viewport()->update();
    };
    entry->onCommit = [this, id, end](const QString& text) {
        // The entry ends before the board is renamed, so the changes that the renaming sets off
        // find it hidden.
        end();
        m_context.boards.renameBoard(id, text);
    };
    entry->onCancel = end;
    entry->setGeometry(rowRectAt(row));
    entry->show();
    viewport()->update();
}

QString FileListView::unreadableHelp(bool newer)
{
    return newer ? UIText::l(QStringLiteral("新しいバージョンの Wexly で保存されたボード")) : UIText::l(QStringLiteral("読めなかったボード"));
}

QString FileListView::unreadableText(bool newer)
{
    return newer ? UIText::l(QStringLiteral("このボードは新しいバージョンの Wexly で保存されています。アップデートすると開けます。"))
                 : UIText::l(QStringLiteral("このボードのファイルを読めませんでした。Git の衝突の印が残っているなど、ファイルの形が崩れている可能性があります。"));
}

QString FileListView::updateButtonTitle()
{
    // Read once while the popover is built. An update that becomes ready later shows in the title
    // of the next popover.
    const std::optional<AppUpdater::Pending>& pending = AppUpdater::shared().pending();
    return pending && pending->isReady() ? UIText::l(QStringLiteral("再起動して更新")) : UIText::l(QStringLiteral("アップデートを確認"));
}

void FileListView::explainUnreadable(int row)
{
    const QList<UnreadableBoard>& list = m_context.boards.unreadableBoards();
    if (row < 0 || row >= m_rows.size() || m_rows[row].board >= list.size())
        return;
    // A copy, since the list may be read again while the popover is open.
    const UnreadableBoard board = list[m_rows[row].board];
    if (m_explanation)
        m_explanation->deleteLater();
    // A popup window closes at a press outside it and, with the attribute below, is then deleted.
    // m_explanation is kept to replace one that is still open.
    auto* popover = new QFrame(this, Qt::Popup);
    popover->setObjectName(QStringLiteral("navigator.unreadableExplanation"));
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFixedWidth(280);
    auto* column = new QVBoxLayout(popover);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto* text = new QLabel(unreadableText(board.newer), popover);
    text->setObjectName(QStringLiteral("navigator.unreadableText"));
    text->setWordWrap(true);
    text->setFont(Theme::font(12));
    column->addWidget(text);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* reveal = new QPushButton(UIText::l(QStringLiteral("ファイルマネージャで表示")), popover);
    reveal->setObjectName(QStringLiteral("navigator.unreadableReveal"));
    connect(reveal, &QPushButton::clicked, popover, [popover, url = board.url] {
        FileReveal::reveal(url);
        popover->close();
    });
    buttons->addWidget(reveal);
    // Only a board saved by a newer version can be helped by an update, so the button is left out
    // for a file that could not be read.
    if (board.newer) {
        auto* update = new QPushButton(updateButtonTitle(), popover);
        update->setObjectName(QStringLiteral("navigator.unreadableUpdate"));
        update->setDefault(true);
        connect(update, &QPushButton::clicked, popover, [popover] {
            popover->close();
            AppUpdater::shared().primaryAction();
        });
        buttons->addWidget(update);
    }
    column->addLayout(buttons);
    // At the popover's size, not the desktop's larger default for buttons.
    int wanted = 0;
    const QList<QPushButton*> pushButtons = popover->findChildren<QPushButton*>();
    for (QPushButton* button : pushButtons) {
        button->setFont(Theme::font(13));
        // The spacing is counted for each button, one more than lies between them, so the sum errs
        // on the side of stacking. It is compared with the popover's 280 less the two margins of
        // 14, which is 252.
        wanted += button->sizeHint().width() + buttons->spacing();
    }
    // Two buttons that do not fit side by side stand one above the other, each label whole.
    if (pushButtons.size() > 1 && wanted > popover->width() - 28) {
        auto* stacked = new QVBoxLayout();
        for (QPushButton* button : pushButtons) {
            buttons->removeWidget(button);
            stacked->addWidget(button, 0, Qt::AlignRight);
        }
        buttons->addLayout(stacked);
    }
    // A popup takes its plain size hint, which leaves a wrapped text the height of fewer lines.
    text->setMinimumHeight(text->heightForWidth(popover->width() - 28));
    // Comes after the fonts, the stacking and the text's minimum height, which all go into the
    // size.
    popover->adjustSize();
    m_explanation = popover;
    // The popover opens at the row's top right corner, so it starts beside the list and leaves the
    // row readable.
    const QRect at = rowRectAt(row);
    popover->move(viewport()->mapToGlobal(QPoint(at.right(), at.top())));
    popover->show();
}

// ---- drops

std::optional<QString> FileListView::dropFolderAt(QPoint point) const
{
    // A folder row takes the drop itself and a file row passes it to its folder. The files header,
    // the gaps, the creation row and the space below the rows stand for the root, while the boards
    // section takes nothing.
    const std::optional<int> index = rowAt(point);
    if (index && m_rows[*index].kind == Row::Kind::node)
        return folderOf(m_rows[*index].node);
    // Above the file section's header: among the boards.
    if (point.y() < rowRectAt(m_filesHeader).top())
        return std::nullopt;
    return m_context.tree.root();
}

// Each folder marked with true is released by one call with false, here or in the destructor. The
// early return for the same folder keeps the pairs even, although move events arrive many times
// over one row.
void FileListView::setDragTarget(const std::optional<QString>& folder)
{
    if (folder == m_dragTarget)
        return;
    FileTreeModel& tree = m_context.tree;
    const std::optional<QString> old = m_dragTarget;
    m_dragTarget = folder;
    // The new folder is marked before the old one is released, so the tree is not without a target
    // while the drag crosses from one folder to the next.
    if (folder)
        tree.setDropTarget(*folder, true);
    if (old)
        tree.setDropTarget(*old, false);
}

void FileListView::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    // Addresses, text and images are let in. The drags of this list carry text, so they pass as
    // well.
    if (!data->hasUrls() && !data->hasText() && !data->hasImage()) {
        event->ignore();
        return;
    }
    dragMoveEvent(event);
}

void FileListView::dragMoveEvent(QDragMoveEvent* event)
{
    const std::optional<QString> folder = dropFolderAt(event->position().toPoint());
    setDragTarget(folder);
    if (!folder) {
        event->ignore();
        return;
    }
    // What comes from this list is moved, what comes from anywhere else is copied.
    event->setDropAction(event->source() == this ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void FileListView::dragLeaveEvent(QDragLeaveEvent*) { setDragTarget(std::nullopt); }

void FileListView::dropEvent(QDropEvent* event)
{
    const std::optional<QString> folder = dropFolderAt(event->position().toPoint());
    // The drop ends the drag without a leave event, so the highlight is taken off here, whether or
    // not the drop has a folder.
    setDragTarget(std::nullopt);
    if (!folder) {
        event->ignore();
        return;
    }
    // The tree's answer goes back to the source of the drag, so a drop that it refused is not
    // reported as done.
    const bool accepted = m_context.tree.receiveDropped(FileTreeModel::droppedItems(*event->mimeData()), *folder);
    event->setDropAction(event->source() == this ? Qt::MoveAction : Qt::CopyAction);
    event->setAccepted(accepted);
}

} // namespace wexly
