// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The problems and references pages of the navigator: a header with a close button, then per
// file its row and the places in it, painted only where in view.
#include "models/project/ReferenceResults.h"
#include "services/lsp/LanguageServerProtocol.h"
#include "ui/navigator/SearchResultsView.h"

#include <QtCore/QHash>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace wexly {

class Button;
class EditorTabs;
class LanguageServers;
class ProjectModel;
class WindowLayout;
struct Project;

// Title, detail and the close button back to the file tree.
class LocationsHeader final : public QWidget {
    Q_OBJECT
public:
    LocationsHeader(WindowLayout& layout, QWidget* parent = nullptr);
    void show(const QString& title, const QString& detail);
    QLabel* title() const { return m_title; }
    QLabel* detail() const { return m_detail; }
    Button* closeButton() const { return m_close; }

private:
    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
    Button* m_close = nullptr;
};

// The painted rows of a locations page: a file's row (name, folder, count), then its places.
class LocationsList final : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Item {
        QString path;                                 // the file's, for every row
        int count = 0;                                // a file row's number of places
        std::optional<LSPDiagnostic> problem;         // a problem row
        std::optional<ProjectSearch::Match> reference; // a reference row
        bool isFile() const { return !problem && !reference; }
    };
    static constexpr int fileRowHeight = 24;
    static constexpr int referenceRowHeight = 22;
    static constexpr int problemLineHeight = 16;

    explicit LocationsList(QWidget* parent = nullptr);
    void setItems(QList<Item> items);
    const QList<Item>& items() const { return m_items; }
    // The marked reference row.
    void setSelected(const std::optional<ProjectSearch::Match>& match);
    std::optional<QRect> itemRect(int index) const;
    std::function<void(int index)> onClick;

    // A file row's name and folder ("" at the top, "/" and the folders for an absolute path).
    static QString fileName(const QString& path);
    static QString folder(const QString& path);
    // A problem's message as shown: at most two lines of plain text.
    static QStringList messageLines(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int heightOf(const Item& item) const;
    int indexAt(int y) const;
    void relayout();

    QList<Item> m_items;
    QList<int> m_tops;
    int m_height = 0;
    int m_hovered = -1;
    std::optional<ProjectSearch::Match> m_selected;
};

// The language servers' diagnostics of the open documents, grouped by file.
class ProblemsView final : public QWidget {
    Q_OBJECT
public:
    struct Problem {
        QString id; // "PATH:N", N its place in the sorted group
        QString path;
        LSPDiagnostic diagnostic;
    };
    struct Group {
        QString path;
        QList<Problem> problems;
    };
    // Groups by shown path in the file browser's order; in a group by severity, then line.
    static QList<Group> grouped(const QHash<QString, QList<LSPDiagnostic>>& diagnostics, const Project& project);
    static QString detail(qsizetype total);
    // "LINE:CHARACTER", both from 1.
    static QString position(const LSPDiagnostic& diagnostic);
    static QString symbol(std::optional<int> severity);

    ProblemsView(ProjectModel& model, QWidget* parent = nullptr);
    LocationsHeader* header() const { return m_header; }
    QLabel* emptyText() const { return m_empty; }
    LocationsList* list() const { return m_list; }
    // Lists these diagnostics; the page calls it with the servers' on each change.
    void showDiagnostics(const QHash<QString, QList<LSPDiagnostic>>& diagnostics);

private:
    ProjectModel& m_model;
    LocationsHeader* m_header = nullptr;
    QLabel* m_empty = nullptr;
    LocationsList* m_list = nullptr;
};

// The places of the last find-references command; the clicked row stays marked.
class ReferencesView final : public QWidget {
    Q_OBJECT
public:
    static QString title(const std::optional<ReferenceResults>& results);
    static QString detail(const std::optional<ReferenceResults>& results);

    ReferencesView(ProjectModel& model, QWidget* parent = nullptr);
    LocationsHeader* header() const { return m_header; }
    LocationsList* list() const { return m_list; }
    const std::optional<ProjectSearch::Match>& selected() const { return m_selected; }

private:
    void refresh();

    ProjectModel& m_model;
    LocationsHeader* m_header = nullptr;
    LocationsList* m_list = nullptr;
    std::optional<ProjectSearch::Match> m_selected;
};

} // namespace wexly
