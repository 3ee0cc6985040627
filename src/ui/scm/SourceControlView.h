// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/git/SourceControlModel.h"

#include <QtCore/QHash>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace wexly {

class Spinner;
class Timer;
class Transition;

class BranchPicker;
class ChangeListView;
class ProjectModel;

// The navigator's source-control page: the header with the branch, sync and more menu; the
// start view outside a repository; the commit area, the banner and the change column over a
// status. It runs no git itself: every control calls one operation of the source-control
// model and the page follows the model's signals.
class SourceControlView final : public QWidget {
    Q_OBJECT
public:
    using Change = GitRepository::Change;

    explicit SourceControlView(ProjectModel& model, QWidget* parent = nullptr);
    ~SourceControlView() override;

    ChangeListView* list() const { return m_list; }
    QPlainTextEdit* messageEditor() const { return m_message; }
    const std::optional<QList<Change>>& pendingDiscard() const { return m_pendingDiscard; }
    // Asks before discarding; the answer runs the discard.
    void askDiscard(const QList<Change>& changes);
    // Runs a push-carrying action, after the push confirmation when the settings want one.
    void guardPush(std::function<void()> action);
    // Commits as the button would, on the model's state once the index has settled.
    void commitNow();
    BranchPicker* openBranchPicker();

    // The repository-relative path as a project-relative one; none outside the project.
    std::optional<QString> projectPath(const QString& repositoryPath) const;

    // Which view the page shows: "rootMissing" (the project's folder is gone),
    // "notARepository", "loading" or "ready".
    QString pageState() const;

    // The history's and stashes' sections: open or closed, one commit expanded to its files
    // (loaded once per commit).
    void toggleSection(const QString& name);
    void toggleCommit(const QString& hash);
    const std::optional<QString>& expandedCommit() const { return m_expandedCommit; }
    // The moment commit dates are told from; the clock by default.
    void setNow(std::function<double()> now) { m_now = std::move(now); }
    // The sync symbol's turn in degrees: it goes round once a second while a pull, push or
    // fetch runs (not with reduced motion), and stands at 0 otherwise.
    double syncTurn() const;
    // The banner line's share of its height and opacity (0 gone, 1 shown), and the size of the
    // confirmation's symbol while it bounces at a new done text (1 at rest).
    double bannerShown() const;
    double doneSymbolScale() const;

private:
    void refresh();
    void refreshHeader();
    void followNetworkWork();
    void paintSyncSymbol();
    void refreshCommitArea();
    void refreshBanner();
    void followBannerMotion();
    void refreshList();
    void open(const Change& change);
    // The path inside the repository of a project path, through links as git sees it.
    std::optional<QString> repositoryPath(const std::optional<QString>& projectPath) const;
    void rowMenu(const Change& change, const std::optional<Change>& discardable, QPoint global);
    void fillMoreMenu();
    void fillCommitMenu();
    void commitMenu(const QString& hash, QPoint global);

    ProjectModel& m_model;
    SourceControlModel& m_sc;
    QToolButton* m_branch = nullptr;
    QToolButton* m_sync = nullptr;
    std::unique_ptr<Timer> m_turning;
    qint64 m_turnStartMs = 0;
    double m_syncTurn = 0;
    QToolButton* m_more = nullptr;
    QMenu* m_moreMenu = nullptr;
    QStackedWidget* m_body = nullptr;
    QPushButton* m_init = nullptr;
    QLabel* m_missingTitle = nullptr;
    bool m_rootMissing = false;
    QPlainTextEdit* m_message = nullptr;
    QToolButton* m_suggest = nullptr;
    Spinner* m_suggestSpinner = nullptr;
    QPushButton* m_commit = nullptr;
    QToolButton* m_commitMore = nullptr;
    QMenu* m_commitMenu = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_banner = nullptr;
    QLabel* m_bannerText = nullptr;
    QLabel* m_bannerDetail = nullptr;
    QToolButton* m_bannerClose = nullptr;
    class BannerSymbol;
    BannerSymbol* m_bannerSymbol = nullptr;
    Spinner* m_bannerSpinner = nullptr;
    QGraphicsOpacityEffect* m_bannerFade = nullptr;
    std::unique_ptr<Transition> m_bannerIn;
    std::unique_ptr<Transition> m_bounce;
    std::optional<QString> m_bouncedFor;
    ChangeListView* m_list = nullptr;
    std::optional<QList<Change>> m_pendingDiscard;
    bool m_stagedOpen = true;
    bool m_changesOpen = true;
    bool m_writingMessage = false;
    bool m_stashesOpen = true;
    bool m_historyOpen = false;
    std::optional<QString> m_expandedCommit;
    QHash<QString, QList<Change>> m_commitFiles;
    std::function<double()> m_now;
};

} // namespace wexly
