// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/git/SourceControlModel.h"
#include "ui/design/AccessibleRows.h"

#include <QtCore/QVector>
#include <QtWidgets/QAbstractScrollArea>

#include <functional>
#include <optional>
#include <utility>

namespace wexly {

// The source-control page's scrolling column: section rows and change rows, painted, only
// the rows in view drawn. The hover buttons belong to the row under the pointer; every click
// goes back to the page as an action on a row.
class ChangeListView final : public QAbstractScrollArea, public AccessibleRows {
    Q_OBJECT
public:
    using Change = GitRepository::Change;
    using Inclusion = SourceControlModel::Item::Inclusion;

    enum class Button { includeAll, discardAll, stageAll, unstageAll, include, discard, stage, unstage, popStash, dropStash };
    struct Row {
        enum class Kind { section, change, noChanges, text, stash, commit, commitFile };
        Kind kind = Kind::change;
        QString title;                       // a section's title, a text row's text
        QList<Button> buttons;               // a section's accessories; a change row's hover buttons
        std::optional<Inclusion> inclusion;  // the box of a checkbox row, the overall box of its header
        Change change;
        bool stagedSide = false;
        bool selected = false;
        QString name;                        // the row's object name for scripts and readers
        QString key;                         // a stash's index or a commit's hash (change rows: the path)
        QString detail;                      // a commit's author and date
        QString trailing;                    // a commit's short hash
        bool open = true;                    // a collapsible section's state, an expanded commit
        bool collapsible = false;
        // What a reader hears for the row.
        QString accessibleName() const;
    };

    // The column's rows. A run of change rows is a count and a maker: its rows are made only
    // when drawn or asked for, so a status of 100 000 changes costs no more than one of ten.
    class Rows {
    public:
        void append(Row row);
        void append(qsizetype count, std::function<Row(qsizetype)> make);
        qsizetype size() const { return m_size; }
        int height() const { return m_height; }
        Row at(qsizetype index) const;
        // How many rows were built: each one appended, and each row of a run made when drawn
        // or asked for.
        qsizetype builtRows() const { return m_built; }

    private:
        friend class ChangeListView;
        struct Piece {
            qsizetype start = 0;
            int top = 0;
            QVector<Row> rows;   // rows made at once, with their tops below the piece's top
            QVector<int> tops;
            qsizetype count = 0; // a run's rows, all change rows
            std::function<Row(qsizetype)> make;
            qsizetype size() const { return make ? count : rows.size(); }
        };
        const Piece& pieceOf(qsizetype index) const;
        int topOf(qsizetype index) const;
        std::optional<qsizetype> indexAt(int y) const;
        QVector<Piece> m_pieces;
        qsizetype m_size = 0;
        int m_height = 0;
        mutable qsizetype m_built = 0;
        // The row of a run made last: drawing one row asks for it several times.
        mutable std::optional<std::pair<qsizetype, Row>> m_last;
    };

    explicit ChangeListView(QWidget* parent = nullptr);

    void setRows(Rows rows);
    const Rows& rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    Row row(int index) const { return m_rows.at(index); }
    void setBusy(bool busy);

    // A click on a row (no button: the row itself), and a secondary click.
    std::function<void(const Row&, std::optional<Button>)> onClick;
    std::function<void(const Row&, QPoint global)> onMenu;

    // The screen rectangle of a row's name ("scm.item.PATH", "scm.change.staged.PATH"), of a
    // box ("scm.include.PATH", "scm.includeAll") or of a button ("scm.discard.PATH",
    // "scm.stage.PATH", "scm.stageAll", …), with the row's inclusion as its text.
    std::optional<QPair<QRect, QString>> placeOnScreen(const QString& name) const;
    static QString buttonName(Button button);
    // A file name as a row draws it in `room` pixels: whole while it fits, else cut in the
    // middle; with the width it takes.
    static QPair<QString, int> fittedName(const QFont& font, const QString& name, int room);
    // The accessible name of the row at a place on the screen (the rows are painted).
    std::optional<QString> accessibleNameAt(QPoint global) const;
    // The help a point of the viewport shows when the pointer rests on it; empty for none.
    QString helpAt(const QPoint& point) const;
    int accessibleRowCount() const override { return rowCount(); }
    QString accessibleRowText(int index) const override
    {
        return index >= 0 && index < rowCount() ? row(index).accessibleName() : QString();
    }
    QRect accessibleRowRect(int index) const override { return rowRect(index).translated(viewport()->pos()); }
    int accessibleCurrentRow() const override { return currentRow(); }
    // The row the arrows moved to; -1 before they did.
    int currentRow() const { return m_current < rowCount() ? m_current : -1; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    static int heightOf(const Row& row);
    QRect rowRect(int index) const;
    std::optional<int> rowAt(QPoint point) const;
    QRect boxRect(int index) const;
    QRect buttonRect(int index, int slot) const;
    std::optional<Button> buttonAt(int index, QPoint point) const;
    bool buttonsShown(int index) const;
    void relayout();
    QString buttonKey(const Row& row) const;
    // Whether the arrows stop on a row: not on texts and the empty page's words.
    static bool isStop(const Row& row);
    void setCurrent(int index);
    // What a click does on a row, without a button.
    void activate(int index);

    Rows m_rows;
    std::optional<int> m_hovered;
    // The keys' row, with its name to find it again after the rows were read anew.
    int m_current = -1;
    QString m_currentName;
    bool m_busy = false;
};

} // namespace wexly
