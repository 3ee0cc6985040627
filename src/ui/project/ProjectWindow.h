// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtWidgets/QMainWindow>

namespace wexly {

// The window of one project folder, titled with the folder's name.
class ProjectWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ProjectWindow(const QString& rootPath, QWidget* parent = nullptr);

    const QString& rootPath() const { return m_rootPath; }

    // The folder's name: the last component of its path, a trailing slash ignored.
    static QString projectName(const QString& rootPath);

private:
    QString m_rootPath;
};

} // namespace wexly
