// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The icon button of the shape controls: it shows the icon in force (or an "add a picture"
// symbol) and opens a searchable grid of the bundled icons. It holds no board logic: its owner
// passes the current name and a `pick` that receives the chosen name, or none to remove it.

#include "ui/design/Button.h"
#include "ui/design/Popover.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace wexly {

using IconPick = std::function<void(const std::optional<QString>&)>;
using IconSearch = std::function<QStringList(const QString& query)>;

// The panel of one opening: search field, grid, empty line and the remove button.
class IconPickerPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int limit = 160;
    static constexpr int columns = 8;
    static constexpr int cell = 30;
    static constexpr int spacing = 4;
    static constexpr int gridHeight = 236;
    static constexpr int width = 290;
    // No icon query is longer; a pasted page is no query.
    static constexpr int longestQuery = 200;

    IconPickerPanel(const std::optional<QString>& current, const QString& query, IconSearch search,
                    std::function<void(const QString&)> queryChanged, std::function<void(const std::optional<QString>&)> choose,
                    QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QListView* grid() const { return m_grid; }
    QLabel* emptyLine() const { return m_empty; }
    // None without an icon in force.
    QPushButton* removeButton() const { return m_remove; }
    // The names in the grid, in order.
    QStringList shown() const;
    // Whether a cell is drawn as the icon in force.
    bool isMarked(const QString& name) const;
    // A click on the cell of `name`.
    void choose(const QString& name);

private:
    void refresh();

    std::optional<QString> m_current;
    IconSearch m_search;
    std::function<void(const QString&)> m_queryChanged;
    std::function<void(const std::optional<QString>&)> m_choose;
    QLineEdit* m_field = nullptr;
    QListView* m_grid = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_remove = nullptr;
};

class IconPickerButton final : public Button {
    Q_OBJECT
public:
    // `search` is the catalogue's search at the panel's limit unless a test gives its own.
    IconPickerButton(const std::optional<QString>& current, IconPick pick, Popover::Edge edge = Popover::Edge::bottom,
                     IconSearch search = {}, QWidget* parent = nullptr);
    ~IconPickerButton() override;

    const std::optional<QString>& current() const { return m_current; }
    void setCurrent(const std::optional<QString>& current);
    const QString& query() const { return m_query; }
    bool isOpen() const { return m_popover; }
    void setOpen(bool open);
    IconPickerPanel* panel() const;

    QSize sizeHint() const override { return {26, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void chosen(const std::optional<QString>& name);
    bool showsIcon() const;
    void syncLabel();

    std::optional<QString> m_current;
    IconPick m_pick;
    Popover::Edge m_edge;
    IconSearch m_search;
    QString m_query;
    QPointer<Popover> m_popover;
    PopoverReopenGuard m_reopen;
};

} // namespace wexly
