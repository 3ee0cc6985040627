// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What changed in one file, in place of its editor: against its HEAD version (the unsaved
// text when there is one, else the disk's), or an agent's change before against after. A
// header with the title, the added and removed counts and the way back, then the rows with
// three lines of context, painted as a list of fixed-height rows. The rows are computed off
// the main thread; a result for an older state than the newest is dropped. A click on a row
// with a new line number goes back to the editor at that line. Main thread only.
#include "domain/diff/LineDiff.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace wexly {

class ProjectModel;
class Timer;

// The painted rows of a diff.
class DiffRowsView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit DiffRowsView(QWidget* parent = nullptr);
    static constexpr double rowHeight = 20.25;
    static constexpr double gapHeight = 14;
    static constexpr double inset = 6;

    void setRows(QList<LineDiff::Row> rows);
    const QList<LineDiff::Row>& rows() const { return m_rows; }
    // The row at a point of the viewport, or none.
    std::optional<qsizetype> rowAt(QPoint point) const;
    // The top of a row in content coordinates.
    double rowTop(qsizetype index) const { return m_tops.value(index); }
    // A row's text as shown: each tab as four spaces.
    static QString shownText(const LineDiff::Row& row);

    std::function<void(const LineDiff::Row& row)> onClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateScrollBars();

    QList<LineDiff::Row> m_rows;
    QList<double> m_tops; // one more than rows: the end
    int m_contentWidth = 0;
};

class DiffView final : public QWidget {
    Q_OBJECT
public:
    DiffView(ProjectModel& model, QString path, QWidget* parent = nullptr);
    ~DiffView() override;

    const QString& path() const { return m_path; }
    bool loaded() const { return m_loaded; }
    bool tooLarge() const { return m_tooLarge; }
    const std::optional<QList<LineDiff::Row>>& rows() const { return m_rowsValue; }
    // The shown texts, for tests and the accessibility tree.
    QString title() const;
    QString counts() const;
    QString message() const;
    DiffRowsView& list() const { return *m_list; }

    // Loads again when the file, HEAD, the unsaved text or the shown change differ from the
    // last load's.
    void reloadIfChanged();
    // How often the unsaved text is compared while the view is shown.
    static constexpr int pollMs = 500;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString reloadKey() const;
    void load();
    void present(std::optional<QList<LineDiff::Row>> rows, bool tooLarge);
    void leave();

    QPointer<ProjectModel> m_model;
    QString m_path;
    QString m_key;
    quint64 m_generation = 0;
    bool m_loaded = false;
    bool m_tooLarge = false;
    bool m_changeMode = false;
    std::optional<QList<LineDiff::Row>> m_rowsValue;
    QLabel* m_title = nullptr;
    QLabel* m_added = nullptr;
    QLabel* m_removed = nullptr;
    QPushButton* m_back = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_loading = nullptr;
    DiffRowsView* m_list = nullptr;
    std::unique_ptr<Timer> m_poll;
};

} // namespace wexly
