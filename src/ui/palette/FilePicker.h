// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The file tool's palette above the tool bar: the project's files (the open ones first) or
// those matching the search, to hold for placing on the board, several at once with
// Ctrl-click, or to attach to the item it was opened for. Main thread only.

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <limits>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace wexly {

class CanvasInteraction;
class ProjectModel;

class FilePicker final : public QWidget {
    Q_OBJECT
public:
    // Every file is searched; the rows shown are bounded.
    static constexpr qsizetype fileLimit = std::numeric_limits<qsizetype>::max();
    static constexpr int firstFiles = 200;
    static constexpr int foundLimit = 80;
    static constexpr int panelWidth = 340;

    struct Row {
        enum class Section { open, all, found };
        Section section = Section::all;
        QString path; // project-relative
        // The section's heading, a colon and the path.
        QString id() const;
        friend bool operator==(const Row&, const Row&) = default;
    };
    static QString heading(Row::Section section);
    static std::optional<Row::Section> sectionFromString(QStringView text);

    // Without a search: the open files that are listed, then the first 200; with one, the
    // best 80 matches, a file whose own name begins with the search first among equals.
    static QList<Row> rows(const QStringList& files, const QStringList& openFiles, const QString& query);
    // The search without surrounding spaces of any width and tabs, lower-cased.
    static QString normalized(const QString& query);
    // The list's height for a number of rows.
    static int listHeight(qsizetype rows);

    explicit FilePicker(ProjectModel& model, QWidget* parent = nullptr);
    ~FilePicker() override;

    QSize sizeHint() const override;

    const QList<Row>& shownRows() const { return m_rows; }
    int highlighted() const { return m_highlighted; }
    const QStringList& picked() const { return m_picked; }
    // Hands the picked files, and `path` last unless picked already, to the canvas.
    void hold(const std::optional<QString>& path);
    // A click on a row; with Ctrl the path is picked or unpicked instead.
    void tap(const QString& path, bool control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class RowView;
    friend class RowView;
    CanvasInteraction* interaction() const;
    void rebuild();
    void setHighlighted(int index, bool scroll);
    void refreshFooter();
    void refreshRows();
    void reportFrame();

    ProjectModel& m_model;
    QList<Row> m_rows;
    int m_highlighted = 0;
    QStringList m_picked;

    QLineEdit* m_field = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_listContent = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QList<RowView*> m_rowViews;
    QLabel* m_footerText = nullptr;
    QLabel* m_footerKey = nullptr;
};

} // namespace wexly
