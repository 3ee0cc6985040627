// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/project/FileTree.h"
#include "ui/design/AccessibleRows.h"
#include "ui/design/Transition.h"
#include "ui/navigator/NameEntryRow.h"
#include "ui/navigator/NavigatorContext.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QVector>
#include <QtWidgets/QAbstractScrollArea>

#include <optional>

class QMenu;

namespace wexly {

class NameEntryRow;

// The file tree page's list: the boards and files sections and the rows of every open folder,
// one painted list that draws only the rows in view. Drops go to the folder under the pointer
// (the root below the rows), with the tree's highlight and spring-loading. Screen readers see
// a tree: the two section headers, the boards under the first, files under their folders.
class FileListView final : public QAbstractScrollArea, public AccessibleRows {
    Q_OBJECT
public:
    explicit FileListView(NavigatorContext context, QWidget* parent = nullptr);
    ~FileListView() override;

    struct Row {
        enum class Kind { boardsHeader, filesHeader, creating, node, board, unreadableBoard };
        Kind kind = Kind::node;
        FileNode node;
        int depth = 1;
        int board = -1; // the board's place in its list
        friend bool operator==(const Row&, const Row&) = default;
    };
    const QVector<Row>& rows() const { return m_rows; }
    // The row of a path, in viewport coordinates; nothing when it is not listed.
    std::optional<QRect> rowRect(const QString& path) const;
    // The screen rectangle of "navigator.row.<relative path>", "navigator.files" and
    // "navigator.creating", "navigator.board.<name>" (a board row; "selected" while open), for scripts, with what a row shows: "selected", "tab" (the active
    // editor tab's file), "open" (an open folder), blank-separated; and
    // "navigator.current", the keys' row while the tree has the focus, showing its name.
    std::optional<QPair<QRect, QString>> placeOnScreen(const QString& name) const;
    // The row under a viewport point.
    std::optional<int> rowAt(QPoint point) const;
    // The folder a drop at a viewport point goes to; none above the files section.
    std::optional<QString> dropFolderAt(QPoint point) const;
    NameEntryRow* nameEntry() const { return m_entry; }
    // The menu of a row, built when it opens.
    QMenu* menuFor(const FileNode& node, QWidget* parent);
    void emptyAreaMenu(QMenu& menu);
    // The file section header's menu (the folder menu of the root) and the boards header's.
    void folderMenu(QMenu& menu, const QString& folder);
    void boardsHeaderMenu(QMenu& menu);

    // The buttons at the end of a section header, last drawn rightmost.
    struct HeaderButton {
        QString symbol;
        QString help;
        QString name; // "navigator.newFile", "navigator.newFolder", "navigator.newBoard"
    };
    static QList<HeaderButton> headerButtons(bool boardsHeader);
    // Does what a click on the header button of that name does.
    void pressHeaderButton(const QString& name);

    bool boardsExpanded() const { return m_boardsExpanded; }
    // The row the keys act on: the one the arrows or a press moved to, else the selected
    // file's; -1 for none. On a file row it is the selected one.
    int currentRow() const;
    // Where a row of rows() is drawn now: its place, or on its way there while a folder (or the
    // boards section) opens or closes over 0.2 s. Presses and scripts use the rows' places.
    QRect paintedRectAt(int index) const;
    // Whether rows slide after a folder opened or closed.
    bool isRevealing() const { return m_reveal.has_value() && m_revealProgress.isRunning(); }
    int filesHeaderRow() const { return m_filesHeader; }
    // A row's rectangle in the viewport, by its place in rows().
    QRect rowRectAt(int index) const;
    // A board row's menu; "削除" is off while the project has one board.
    QMenu* boardMenu(int row, QWidget* parent);
    // The text of an unreadable board's explanation and its buttons.
    static QString unreadableHelp(bool newer);
    static QString unreadableText(bool newer);
    static QString updateButtonTitle();
    QWidget* boardNameEntry() const { return m_boardEntry; }
    QWidget* unreadableExplanation() const { return m_explanation; }

    int accessibleRowCount() const override { return int(m_rows.size()); }
    QString accessibleRowText(int index) const override;
    QRect accessibleRowRect(int index) const override;
    Traits accessibleRowTraits(int index) const override;
    bool accessibleRowsNested() const override { return true; }
    QAccessible::Role accessibleListRole() const override { return QAccessible::Tree; }
    int accessibleCurrentRow() const override { return currentRow(); }
    void accessiblePressRow(int index) override { press(index, 1); }
    void accessibleShowRowMenu(int index) override;
    QList<QWidget*> accessibleRowWidgets() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int rowTop(int i) const;
    // The rows that came or went when one folder opened or closed, slid in or out.
    void startReveal(const QVector<Row>& before, const QSet<QString>& openBefore, bool boardsBefore);
    void paintRow(QPainter& p, const Row& row, int index, const QRect& r);
    void renameBoardAt(int row);
    void explainUnreadable(int row);
    // (row, button) of the header button under a viewport point, and a button's place.
    std::optional<QPair<int, int>> headerButtonAt(QPoint point) const;
    QRect headerButtonRect(int row, int button) const;
    void rebuild();
    void relayout();
    void placeEntry();
    void registerAnchors();
    int contentHeight() const;
    void press(int index, int clicks);
    // Moves the keys' row there (and the selection with it: a file's row, or none).
    void setCurrentRow(int index);
    // The next row the arrows stop on from `index` going `step` rows (the creation row holds a
    // field of its own and is passed over).
    int stepFrom(int index, int step) const;
    // A row's identity across rebuilds.
    QString rowKey(int index) const;
    int indexOfKey(const QString& key) const;
    void showMenuFor(int index, QPoint global);
    void setHovered(std::optional<int> index);
    void setDragTarget(const std::optional<QString>& folder);
    void startDrag(int index);
    QString relative(const QString& path) const;
    QString folderOf(const FileNode& node) const;

    NavigatorContext m_context;
    QVector<Row> m_rows;
    // The row each row is listed under (its folder's, or its section header's).
    QVector<int> m_parents;
    QHash<QString, int> m_index;
    QString m_currentKey;
    std::optional<int> m_hovered;
    bool m_boardsExpanded = true;
    QPointer<NameEntryRow> m_entry;
    QString m_entryFor;
    std::optional<QString> m_dragTarget;
    // A press waiting for its release (or for a drag to start).
    std::optional<int> m_pressed;
    QString m_pressedPath;
    QPoint m_pressAt;
    bool m_rebuildQueued = false;
    int m_filesHeader = 1;
    QPointer<NameEntryRow> m_boardEntry;
    // The folders shown open by the last rebuild, and whether the boards were.
    QSet<QString> m_shownOpen;
    bool m_shownBoardsExpanded = true;
    struct Reveal {
        int parent = 0;     // the folder's or the boards header's row
        int first = 0;      // the first row that came, or where the rows that went stood
        int count = 0;      // rows that came (none when they went)
        QVector<Row> gone;  // the rows that went, drawn fading in the closing gap
        int height = 0;     // the full height of the rows that came or went
    };
    std::optional<Reveal> m_reveal;
    Transition m_revealProgress;
    QPointer<QWidget> m_explanation;
};

} // namespace wexly
