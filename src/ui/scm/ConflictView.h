// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/diff/MergeConflict.h"
#include "ui/design/AccessibleRows.h"

#include <QtCore/QHash>
#include <QtCore/QVector>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace wexly {

class ConflictBlockList;
class ProjectModel;
class SourceControlModel;

// One conflicted file resolved block by block: our side, the incoming side or both per block,
// then the resolved text written and staged. A file without markers (resolved by hand,
// deleted on one side, not UTF-8) gets the whole-file resolutions instead.
class ConflictView final : public QWidget {
    Q_OBJECT
public:
    using Choice = MergeConflict::Choice;

    ConflictView(ProjectModel& model, QString path, QWidget* parent = nullptr);
    ~ConflictView() override;

    const QString& path() const { return m_path; }
    const std::optional<QString>& raw() const { return m_raw; }
    const std::optional<MergeConflict>& conflict() const { return m_conflict; }
    const QList<MergeConflict::Block>& blocks() const { return m_blocks; }
    const QHash<int, Choice>& choices() const { return m_choices; }
    bool loaded() const { return m_loaded; }
    bool exists() const { return m_exists; }
    ConflictBlockList* list() const { return m_list; }
    bool busy() const;

    // Reads the file (an unsaved tab's text first) and parses it when it changed.
    void load();
    void choose(int blockID, Choice choice);
    void chooseAll(Choice choice);
    // Writes the resolved text while the file still holds the text it was parsed from, then
    // stages the file.
    void apply();

    static QString counter(int blocks, int chosen);
    static QString noMarkersMessage(bool exists, bool hasText);
    // The whole-file buttons' object names, left to right.
    static QStringList wholeFileButtons(bool exists, bool hasText);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::optional<QString> currentText() const;
    void refresh();
    void refreshNoMarkers();
    void runWholeFile(const QString& name);

    ProjectModel& m_model;
    SourceControlModel& m_sc;
    const QString m_path;
    std::optional<QString> m_raw;
    std::optional<MergeConflict> m_conflict;
    QList<MergeConflict::Block> m_blocks;
    QHash<int, Choice> m_choices;
    bool m_loaded = false;
    bool m_exists = true;
    std::optional<int> m_version;

    QLabel* m_counter = nullptr;
    QPushButton* m_allOurs = nullptr;
    QPushButton* m_allTheirs = nullptr;
    QPushButton* m_apply = nullptr;
    QStackedWidget* m_content = nullptr;
    ConflictBlockList* m_list = nullptr;
    QWidget* m_noMarkers = nullptr;
    QLabel* m_symbol = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_buttons = nullptr;
    QLabel* m_error = nullptr;
};

// The painted list of conflict blocks: each with its line, both sides and their buttons; only
// the blocks and lines in view drawn.
class ConflictBlockList final : public QAbstractScrollArea, public AccessibleRows {
    Q_OBJECT
public:
    static constexpr double lineHeight = 17;

    explicit ConflictBlockList(ConflictView& view, QWidget* parent = nullptr);
    void relayout();

    // The screen rectangle of a block ("conflict.block.0") or of its controls
    // ("conflict.block.0.both", "conflict.block.0.ours", "conflict.block.0.theirs" for the
    // side's "これを使う" or its whole area when chosen), with what a reader hears.
    std::optional<QPair<QRect, QString>> placeOnScreen(const QString& name) const;
    QString accessibleBlockName(int index) const;
    int accessibleRowCount() const override { return int(m_tops.size()) - 1 > 0 ? int(m_tops.size()) - 1 : 0; }
    QString accessibleRowText(int index) const override { return accessibleBlockName(index); }
    QRect accessibleRowRect(int index) const override { return blockRect(index).toAlignedRect().translated(viewport()->pos()); }
    // The texts drawn for a side's lines.
    QStringList shownLines(int index, bool ours) const;
    // The help a point of the viewport shows when the pointer rests on it; empty for none.
    QString helpAt(const QPointF& at) const;

protected:
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Hit {
        QString name;
        QRectF rect;
        QString title;
        bool primary = false;
        bool button = false;
        std::function<void()> action;
        QString help;
    };
    QRectF blockRect(int index) const;
    std::optional<int> blockAt(double y) const;
    QList<Hit> hits(int index) const;
    void paintBlock(QPainter& painter, int index, const QRectF& rect);

    ConflictView& m_view;
    QVector<double> m_tops;
};

} // namespace wexly
