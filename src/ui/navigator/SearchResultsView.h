// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/search/ProjectSearch.h"
#include "ui/design/AccessibleRows.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtWidgets/QAbstractScrollArea>

#include <functional>
#include <optional>

namespace wexly {

class ProjectSearchModel;

// One styled piece of a match row's excerpt.
struct ExcerptRun {
    enum class Style { before, match, struck, added, after };
    QString text;
    Style style = Style::before;
    friend bool operator==(const ExcerptRun&, const ExcerptRun&) = default;
};

// The result list of the search page: per file its row and, unless the file is collapsed, its
// match rows. Rows are painted, and only those in view. Up and Down move the current row,
// Return opens a match or folds a file.
class SearchResultsView final : public QAbstractScrollArea, public AccessibleRows {
    Q_OBJECT
public:
    explicit SearchResultsView(ProjectSearchModel& search, QWidget* parent = nullptr);

    static constexpr int fileRowHeight = 24;
    static constexpr int matchRowHeight = 22;
    // Letters before the match that an excerpt keeps.
    static constexpr int contextLength = 24;

    // The line cut at the match: leading blanks and tabs dropped, a long start shortened to "…"
    // and its last letters, control and direction characters removed; with the preview the
    // matched part struck through and the replacement after it.
    static QList<ExcerptRun> highlighted(const ProjectSearch::Match& match, const ProjectSearchModel& search);
    // The same without a preview: before, the match, after.
    static QList<ExcerptRun> highlighted(const ProjectSearch::Match& match);
    // Text of a file or a server as a row shows it: no control or direction characters.
    static QString plainText(QStringView text);

    // Called with the match a row opens.
    std::function<void(const ProjectSearch::Match&)> onOpen;
    // Called with the matches a row's replace button replaces.
    std::function<void(const QList<ProjectSearch::Match>&)> onReplace;

    const QSet<QString>& collapsed() const { return m_collapsed; }
    void toggleCollapsed(const QString& path);
    // The rows as "file PATH" and "match ID", top to bottom.
    QStringList rowNames() const;
    std::optional<QRect> rowRect(const QString& rowName) const;
    int currentRow() const { return m_current; }
    // Makes the first match row current and takes the focus.
    void enterFromField();

    // Readers see a tree: each file with its matches under it.
    int accessibleRowCount() const override { return int(m_rows.size()); }
    QString accessibleRowText(int index) const override;
    QString accessibleRowDescription(int index) const override;
    QRect accessibleRowRect(int index) const override;
    Traits accessibleRowTraits(int index) const override;
    bool accessibleRowsNested() const override { return true; }
    QAccessible::Role accessibleListRole() const override { return QAccessible::Tree; }
    int accessibleCurrentRow() const override { return m_current; }
    void accessiblePressRow(int index) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Row {
        int file = 0;
        int match = -1; // -1 for the file row
        int top = 0;
        int height = 0;
        int fileRow = -1; // a match row's file row
    };
    void rebuild();
    void updateScroll();
    int rowAt(int y) const;
    void activate(int row);
    void setCurrent(int row);
    QRect replaceButtonRect(const Row& row) const;
    const ProjectSearch::Match* matchOf(const Row& row) const;

    ProjectSearchModel& m_search;
    QList<Row> m_rows;
    int m_height = 0;
    QSet<QString> m_collapsed;
    int m_hovered = -1;
    int m_current = -1;
};

} // namespace wexly
