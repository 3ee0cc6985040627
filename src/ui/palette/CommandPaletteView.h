// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command palette on screen: a dimming layer over the window content with a 620-wide
// panel at the top centre holding the query field and the list. Arrows move the highlight,
// Return or a click runs an entry and closes, Escape or a click on the dimmed area closes.
// The state lives as long as the view; the layout's paletteMode says which list shows.

#include "ui/palette/CommandPalette.h"

#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QLineEdit;

namespace wexly {

class GlassPanel;
class PaletteHost;
class PaletteList;
class WindowLayout;
class Timer;

class CommandPaletteView : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 620;
    static constexpr int panelTop = 72;
    static constexpr int listMaxHeight = 420;
    static constexpr int searchDelayMs = 150;

    // `parent` is the window content ("shell"); the view fills it.
    CommandPaletteView(WindowLayout& layout, PaletteHost& host, PaletteMode mode, QWidget* parent = nullptr);
    ~CommandPaletteView() override;

    PaletteMode mode() const { return m_mode; }
    void setMode(PaletteMode mode);
    const CommandPalette& palette() const { return m_palette; }
    // The shown list.
    const QList<CommandPalette::Item>& items() const { return m_items; }
    int highlighted() const { return m_highlighted; }
    bool scrollToHighlighted() const { return m_scrollToHighlighted; }
    QString placeholder() const;

    QLineEdit* field() const { return m_field; }
    PaletteList* list() const { return m_list; }
    GlassPanel* panel() const { return m_panel; }
    // The panel and the free space above it, in this view's coordinates.
    QRect panelFrame() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class PaletteList;
    void queryChanged(const QString& text);
    void refresh();
    void setHighlighted(int index);
    void run();
    void runRow(int index);
    void fetchSymbols();
    void updateSearch();
    void layoutPanel();
    void reportFrame();

    WindowLayout& m_layout;
    PaletteHost& m_host;
    PaletteMode m_mode;
    CommandPalette m_palette;
    QList<CommandPalette::Item> m_items;
    int m_highlighted = 0;
    bool m_scrollToHighlighted = false;
    std::optional<QString> m_searchKey;
    quint64 m_searchGeneration = 0;
    std::unique_ptr<Timer> m_searchTimer;
    QLineEdit* m_field;
    PaletteList* m_list;
    GlassPanel* m_panel;
    QWidget* m_content;
    std::optional<QRect> m_reported;
};

} // namespace wexly
