// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/diff/GitPatch.h"
#include "services/git/GitRepository.h"
#include "ui/design/Transition.h"
#include "ui/design/AccessibleRows.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QVector>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QMessageBox;
class QStackedWidget;
class QToolButton;

namespace wexly {

class DiffHunkList;
class ProjectModel;
class SourceControlModel;
class Spinner;

// One file's staged and unstaged changes as hunks, in one column or side by side, with the
// hunks staged, unstaged or discarded one by one. All git work is the source-control model's:
// the view reads both patches, holds them and calls the model's operations.
class GitDiffView final : public QWidget {
    Q_OBJECT
public:
    using Hunk = GitPatch::Hunk;
    // A hunk action: "入れる"/"外す"-like toggles and the discard.
    struct HunkAction {
        enum class Kind { toggle, discard };
        Kind kind = Kind::toggle;
        QString title; // lookup key
        bool primary = false;
        QString help;
        friend bool operator==(const HunkAction&, const HunkAction&) = default;
    };

    GitDiffView(ProjectModel& model, QString path, QWidget* parent = nullptr);
    ~GitDiffView() override;

    const QString& path() const { return m_path; }
    const std::optional<GitPatch>& staged() const { return m_staged; }
    const std::optional<GitPatch>& unstaged() const { return m_unstaged; }
    bool untracked() const { return m_untracked; }
    bool loaded() const { return m_loaded; }
    const std::optional<std::pair<Hunk, GitPatch>>& pendingDiscard() const { return m_pendingDiscard; }
    DiffHunkList* list() const { return m_list; }
    // "loading", "clean" or "diff".
    QString contentState() const;
    bool split() const;

    // Leaves the diff and puts the editor on a line of the file. The window's parts set it to
    // the editor's go-to; without it the file's tab opens at the line.
    std::function<void(int line)> goToLine;

    // Reads both patches through git; the view also reloads by itself when the repository's
    // state or the status changes.
    void load();
    // What a load stores: both patches and whether the file is untracked.
    void setPatches(std::optional<GitPatch> staged, std::optional<GitPatch> unstaged, bool untracked);
    // The hunk's discard action: asks first, "捨てる" discards.
    void askDiscard(const Hunk& hunk, const GitPatch& patch);
    void stageFile();
    // Takes the hunk into the index, or out of it for a staged hunk.
    void toggle(const Hunk& hunk, const GitPatch& patch, bool isStaged);
    void jump(std::optional<int> line);
    bool checkboxes() const;
    bool busy() const;

    std::optional<QString> repoPath() const;
    std::optional<QString> projectPath(const QString& repositoryPath) const;

    static bool canSplit(double width) { return width >= 620; }
    static QString sectionTitle(bool isStaged, bool checkboxes);
    static QList<HunkAction> hunkActions(bool isStaged, bool checkboxes, bool untracked);
    // "+A" and "−R" of the top bar; none when nothing was counted.
    static std::optional<std::pair<QString, QString>> totals(const std::optional<GitPatch>& staged,
                                                             const std::optional<GitPatch>& unstaged);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void reloadIfKeyChanged();
    void refreshTopBar();
    void refreshContent();
    void refreshBand();

    ProjectModel& m_model;
    SourceControlModel& m_sc;
    const QString m_path;
    std::optional<GitPatch> m_staged;
    std::optional<GitPatch> m_unstaged;
    bool m_untracked = false;
    bool m_loaded = false;
    bool m_moveHunks = false;
    std::optional<std::pair<Hunk, GitPatch>> m_pendingDiscard;
    // What the last load was keyed on: the git state's version and the status.
    std::optional<std::pair<int, std::optional<GitRepository::Status>>> m_key;
    int m_generation = 0;

    QLabel* m_folder = nullptr;
    QLabel* m_added = nullptr;
    QLabel* m_removed = nullptr;
    QWidget* m_layoutPicker = nullptr;
    QToolButton* m_splitButton = nullptr;
    QToolButton* m_unifiedButton = nullptr;
    QLabel* m_band = nullptr;
    QStackedWidget* m_content = nullptr;
    Spinner* m_progress = nullptr;
    QWidget* m_clean = nullptr;
    DiffHunkList* m_list = nullptr;
    QPointer<QMessageBox> m_discardBox;
};

// The painted column of the diff view: pinned section headers, hunk headers with their
// buttons, and the diff rows, only the rows in view drawn.
class DiffHunkList final : public QAbstractScrollArea, public AccessibleRows {
    Q_OBJECT
public:
    static constexpr double lineHeight = 20.25;
    static constexpr double headerHeight = 30;

    struct Section {
        GitPatch patch;
        bool isStaged = false;
        QList<QList<GitPatch::Row>> rows;       // per hunk
        QList<QList<GitPatch::SplitRow>> split; // per hunk
        int added = 0; // counted once: the pinned header draws them on every frame
        int removed = 0;
    };
    struct Row {
        enum class Kind { section, binary, hunk, line };
        Kind kind = Kind::line;
        int section = 0;
        int hunk = 0;
        int line = 0;
    };
    // A painted control: its object-like name, its rectangle in the viewport and what it does.
    struct Control {
        QString name;
        QRectF rect;
        QString title;
        bool primary = false;
        std::function<void()> action;
    };

    explicit DiffHunkList(GitDiffView& view, QWidget* parent = nullptr);

    // With `animate`, hunks that moved (to the other section, or up or down) travel from their
    // old places and new ones fade in, on a spring of 0.3 s.
    void setSections(QList<Section> sections, bool split, bool animate = false);
    bool isMovingHunks() const;
    // A row's place in the viewport (presses go by it), and where it is drawn now: its place,
    // or on its way there while its hunk moves.
    QRectF rowRect(int index) const;
    QRectF paintedRect(int index) const;
    void setSplit(bool split);
    const QList<Section>& sections() const { return m_sections; }
    const QVector<Row>& rows() const { return m_rows; }
    bool isSplit() const { return m_split; }

    // The screen rectangle of a painted control ("diff.hunk.unstaged.1.toggle",
    // "diff.hunk.unstaged.0.discard", "diff.stageFile", "diff.section.staged", "diff.line.unstaged.0.3")
    // with its title or text.
    std::optional<QPair<QRect, QString>> placeOnScreen(const QString& name) const;
    // What a reader hears for a row.
    QString accessibleRowName(int index) const;
    int accessibleRowCount() const override { return int(m_rows.size()); }
    QString accessibleRowText(int index) const override { return accessibleRowName(index); }
    QRect accessibleRowRect(int index) const override { return rowRect(index).toAlignedRect().translated(viewport()->pos()); }
    // The code as drawn on a line row (tabs widened, long lines cut).
    QString shownCode(int index, bool right = false) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void relayout();
    double heightOf(const Row& row) const;
    std::optional<int> rowAt(double y) const;
    // The row whose section header is pinned at the top, and where that header stands.
    std::optional<std::pair<int, QRectF>> pinnedHeader() const;
    QList<Control> controls(int index, const QRectF& rect) const;
    QList<Control> visibleControls() const;
    void paintRow(QPainter& painter, int index, const QRectF& rect);
    void paintLine(QPainter& painter, const Row& row, const QRectF& rect);
    void paintHalf(QPainter& painter, const std::optional<GitPatch::Row>& row, bool old, const QRectF& rect);
    static QString namePrefix(bool isStaged);
    double half() const;

    GitDiffView& m_view;
    QList<Section> m_sections;
    QVector<Row> m_rows;
    QVector<double> m_tops;
    bool m_split = false;
    // Per (section, hunk): how far above its place (negative: below) a moving hunk starts.
    QHash<QPair<int, int>, double> m_moves;
    QSet<QPair<int, int>> m_appeared;
    Transition m_move;
};

} // namespace wexly
