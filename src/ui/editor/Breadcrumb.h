// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The active tab's path as a row of segments; a click on a folder segment reveals that folder
// in the file tree and opens the left panel.
#include <QtWidgets/QWidget>

class QHBoxLayout;

namespace wexly {

class FileTreeModel;
class WindowLayout;

class Breadcrumb : public QWidget {
    Q_OBJECT
public:
    Breadcrumb(FileTreeModel& tree, WindowLayout& layout, const QString& root, QWidget* parent = nullptr);
    void setPath(const QString& path);
    const QString& path() const { return m_path; }
    QStringList shownSegments() const;
    // The segments as drawn at the present width: a name without room cut with "…".
    QStringList drawnSegments() const;
    // Reveals the folder of segment position i; the last segment does nothing.
    void reveal(int position);

private:
    FileTreeModel& m_tree;
    WindowLayout& m_layout;
    QString m_root;
    QString m_path;
    QHBoxLayout* m_row = nullptr;
};

} // namespace wexly
