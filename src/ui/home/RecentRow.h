// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One line of the list of recent projects: the folder's name, where it lives and how long ago
// it was opened; a folder that is gone shows dimmed as not found. A click opens the project;
// the context menu removes the entry or shows the folder in the file manager.

#include "domain/content/ThemeColor.h"
#include "domain/project/Project.h"
#include "ui/design/PopUpMenu.h"

#include <QtCore/QRectF>
#include <QtWidgets/QAbstractButton>

#include <functional>

namespace wexly {

class RecentRow final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int rowHeight = 34;

    // `reveal` shows a folder in the file manager (FileReveal by default).
    RecentRow(const RecentProject& recent, bool exists, std::function<void()> open, std::function<void()> remove,
              QWidget* parent = nullptr, std::function<void(const QString&)> reveal = {});

    // How long ago `date` was, in the interface language, seen from the shared clock's now.
    static QString ago(const Date& date);
    // The folder holding `path`, with the home folder written "~".
    static QString abbreviate(const QString& path, const QString& home);
    static QString abbreviate(const QString& path);
    // The last component of a path ("/a/b/" gives "b").
    static QString folderName(const QString& path);

    const RecentProject& recent() const { return m_recent; }
    // The folder's name, as the row shows it.
    const QString& name() const { return m_name; }
    bool exists() const { return m_exists; }
    bool isHovered() const { return m_hovered; }

    // What the row shows.
    QString symbol() const;
    QString locationText() const;
    QString dateText() const;
    const ThemeColor& iconColor() const;
    const ThemeColor& nameColor() const;
    // Where the three texts go in a row of `width`: the date whole at the trailing edge, the
    // name whole as far as it fits, the location in what is left (shortened in the middle).
    struct Columns {
        QRectF name;
        QRectF location;
        QRectF date;
        QString shownName;
        QString shownLocation;
        QString shownDate;
    };
    Columns columns(double width) const;
    // The context menu, in order.
    QList<PopUpItem> menuItems() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    RecentProject m_recent;
    QString m_name;
    bool m_exists;
    std::function<void()> m_remove;
    std::function<void(const QString&)> m_reveal;
    bool m_hovered = false;
};

} // namespace wexly
