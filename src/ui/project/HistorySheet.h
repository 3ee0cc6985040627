// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The stored versions of the shown board, newest first by day, with how far each of the
// newest 40 is from the board now; the current state can be named, and a chosen version is
// brought back into the board (after a confirmation) or opened as a new board.

#include "domain/project/BoardDiff.h"
#include "domain/project/BoardVersion.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QMessageBox;
class QPushButton;
class QStackedWidget;

namespace wexly {

class ProjectModel;

class HistorySheet final : public QWidget {
    Q_OBJECT
public:
    // Versions beyond the newest this many are listed without their difference.
    static constexpr int comparedVersions = 40;

    explicit HistorySheet(ProjectModel& model, QWidget* parent = nullptr);
    ~HistorySheet() override;

    static QString kindLabel(BoardVersion::Kind kind);
    // "+3 −1 ~2": only the counts above 0.
    static QString diffText(const BoardDiff& diff);

    // Reads the versions again; the differences arrive as each stored board is compared.
    void reload();
    void saveName();

    struct Group {
        QDate day;
        QList<BoardVersion> items;
    };
    QList<Group> groups() const;
    std::optional<BoardVersion> current() const;
    const QList<BoardVersion>& versions() const { return m_versions; }
    const QHash<QUuid, BoardDiff>& diffs() const { return m_diffs; }
    // The notice of a version whose board could not be read; empty while there is none.
    QString notice() const;

signals:
    // A reload's comparisons are all in.
    void reloaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuildList();
    void refreshButtons();
    void refreshExplanation();
    void compared(quint64 generation, const QUuid& version, const BoardDiff& diff);
    void openAsBoard();
    void askRestore();
    void restore();
    void close();
    // Whether the selected version's board reads; the notice shows when it does not.
    bool readable(const BoardVersion& version);

    ProjectModel& m_model;
    QList<BoardVersion> m_versions;
    QHash<QUuid, BoardDiff> m_diffs;
    std::optional<QUuid> m_selected;
    std::shared_ptr<quint64> m_generation;

    QLabel* m_explanation = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_save = nullptr;
    QStackedWidget* m_listArea = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_notice = nullptr;
    QPushButton* m_openAsBoard = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_close = nullptr;
    QMessageBox* m_confirm = nullptr;
};

} // namespace wexly
