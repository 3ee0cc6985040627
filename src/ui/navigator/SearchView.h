// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/search/ProjectSearch.h"

#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;

namespace wexly {

class EditorTabs;
class ProjectBoards;
class ProjectSearchModel;
struct Board;
class SearchResultsView;
class Spinner;
class WindowLayout;

// The search page of the navigator: the query field with the replace toggle, the replace row,
// the three options with the status, and the results. It shows the search model's state and
// keeps none of its own but the folded files, so a page made anew starts with every file open.
class SearchView final : public QWidget {
    Q_OBJECT
public:
    SearchView(ProjectSearchModel& search, EditorTabs& tabs, WindowLayout& layout, QWidget* parent = nullptr,
               ProjectBoards* boards = nullptr);

    // One item of the shown board that holds the query: a node by its title (frames) or text,
    // or a comment thread by its first message that holds it.
    struct BoardHit {
        QUuid id;
        QString symbol;
        QString text;
        bool isComment = false;
        friend bool operator==(const BoardHit&, const BoardHit&) = default;
    };
    static constexpr int boardHitLimit = 30;
    // A plain substring test of the query without its blanks around; none with the regular
    // expression option; whole words are not asked for. Nodes first, at most 30.
    static QList<BoardHit> boardHits(const Board& board, const QString& query, const ProjectSearch::Options& options);
    const QList<BoardHit>& shownBoardHits() const { return m_boardHits; }
    QWidget* boardSection() const { return m_boardSection; }

    // Replaces the given matches in the editors; the window installs it.
    std::function<void(const QList<ProjectSearch::Match>&)> replaceMatches;

    // The status line's text; none while a run is pending (a progress indicator shows then).
    static std::optional<QString> statusText(const ProjectSearchModel& search, bool boardHitsEmpty);

    QLineEdit* field() const { return m_field; }
    QLineEdit* replaceField() const { return m_replaceField; }
    QWidget* replaceRow() const { return m_replaceRow; }
    QToolButton* replaceAllButton() const { return m_replaceAll; }
    QToolButton* optionButton(int index) const { return m_optionButtons[index]; }
    QLabel* status() const { return m_status; }
    // The band of a replace under way: how far it is, and its stop button.
    QWidget* replaceProgressRow() const { return m_replaceProgress; }
    QLabel* replaceProgressText() const { return m_replaceProgressText; }
    QToolButton* replaceStopButton() const { return m_replaceStop; }
    SearchResultsView* results() const { return m_results; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void replaceAll();
    void refreshBoardHits();
    void followBoard();

    ProjectSearchModel& m_search;
    EditorTabs& m_tabs;
    WindowLayout& m_layout;
    QToolButton* m_replaceToggle = nullptr;
    QLineEdit* m_field = nullptr;
    QToolButton* m_clear = nullptr;
    QWidget* m_replaceRow = nullptr;
    QLineEdit* m_replaceField = nullptr;
    QToolButton* m_replaceAll = nullptr;
    QToolButton* m_optionButtons[3] = {};
    QLabel* m_status = nullptr;
    Spinner* m_busy = nullptr;
    QWidget* m_replaceProgress = nullptr;
    QProgressBar* m_replaceBar = nullptr;
    QLabel* m_replaceProgressText = nullptr;
    QToolButton* m_replaceStop = nullptr;
    SearchResultsView* m_results = nullptr;
    ProjectBoards* m_boards = nullptr;
    QList<BoardHit> m_boardHits;
    QWidget* m_boardSection = nullptr;
    QLabel* m_boardTitle = nullptr;
    QLabel* m_boardCount = nullptr;
    QWidget* m_boardRows = nullptr;
    QMetaObject::Connection m_boardChanged;
};

} // namespace wexly
