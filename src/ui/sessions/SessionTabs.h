// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tab row at the top of the AI panel: the agent sessions as tabs in a strip that scrolls
// sideways (hugging its tabs while they fit, fading at an edge with more beyond it), the list
// of every session with the delete-all confirmation, and the new-session button. Empty space
// of the row moves the window.
#include "domain/session/Session.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QHBoxLayout;
class QIcon;
class QLabel;
class QMenu;
class QMessageBox;
class QScrollArea;
class QWidgetAction;

namespace wexly {

class Button;
class SessionsPanelView;
class SessionTab;
class Transition;

class SessionTabsRow final : public QWidget {
    Q_OBJECT
public:
    SessionTabsRow(SessionsPanelView& panel, QWidget* parent = nullptr);
    ~SessionTabsRow() override;

    // ---- rules
    // A name of at most 12 characters whole, else its first 11 and "…".
    static QString tabTitle(const QString& name);
    // The name and the state text, an empty one left out, joined by " · ".
    static QString tabHoverName(const Session& session);
    // The width the row offers the strip: its own less room for the buttons, at least 44.
    static double offeredWidth(double rowWidth, int sessions);
    // The strip hugs its measured tabs while they fit.
    static double stripWidth(double available, double contentWidth);
    struct Fades {
        bool left = false;
        bool right = false;
        friend bool operator==(const Fades&, const Fades&) = default;
    };
    static Fades fades(double contentWidth, double available, double scrollX, double viewWidth);

    // ---- view state
    const std::optional<QUuid>& hoveredTab() const { return m_hoveredTab; }
    void setHoveredTab(const std::optional<QUuid>& id);
    Fades currentFades() const { return m_fades; }
    double tabsContentWidth() const { return m_contentWidth; }

    // ---- pieces
    QList<SessionTab*> tabs() const { return m_tabViews; }
    Button* newButton() const { return m_newButton; }
    Button* listButton() const { return m_listButton; }
    QWidget* placeholder() const { return m_placeholder; }
    QScrollArea* strip() const { return m_scroll; }
    // The list menu as it would open now. Past `plainListMost` sessions they are not items of
    // their own but rows of a list of bounded height under a search field, so that the menu
    // stays within the screen.
    QMenu* makeListMenu(QWidget* parent);
    static constexpr qsizetype plainListMost = 12;
    static constexpr int listRowsShown = 12;
    // The delete-all confirmation while shown.
    QMessageBox* confirmDeleteAll() const;
    void askDeleteAll();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void sync();
    // The search field over the scrolling rows of a long list.
    QWidgetAction* makeListSearch(const QList<Session>& listed, const QIcon& check, QMenu* menu);
    void rebuild();
    void measure();
    void scrollToCurrent();
    void scrollFrame();

    SessionsPanelView& m_panel;
    QHBoxLayout* m_row = nullptr;
    QWidget* m_placeholder = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QHBoxLayout* m_contentRow = nullptr;
    QWidget* m_fadeLeft = nullptr;
    QWidget* m_fadeRight = nullptr;
    Button* m_listButton = nullptr;
    Button* m_newButton = nullptr;
    QList<SessionTab*> m_tabViews;
    QString m_signature = QStringLiteral("\x01"); // matches no row, so the first sync builds
    std::optional<QUuid> m_hoveredTab;
    double m_contentWidth = 0;
    double m_scrollX = 0;
    double m_viewWidth = 0;
    Fades m_fades;
    qsizetype m_lastCount = -1;
    std::optional<QUuid> m_lastCurrent;
    QPointer<QMessageBox> m_confirm;
    // Bringing the current tab into view: the share of the way from one offset to the other.
    std::unique_ptr<Transition> m_scrollMove;
    int m_scrollFrom = 0;
    int m_scrollTo = 0;
};

// One tab: the busy dot, the title and, while current or hovered, the close button.
class SessionTab final : public QWidget {
    Q_OBJECT
public:
    SessionTab(const Session& session, bool current, SessionsPanelView& panel, SessionTabsRow& row, QWidget* parent);
    const QUuid& sessionID() const { return m_id; }
    bool isCurrent() const { return m_current; }
    bool isBusy() const { return m_busy; }
    QString title() const;
    Button* closeButton() const { return m_close; }
    void setHovered(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void layoutClose();

    QUuid m_id;
    bool m_current;
    bool m_busy;
    bool m_hovered = false;
    SessionsPanelView& m_panel;
    SessionTabsRow& m_row;
    QLabel* m_title = nullptr;
    QHBoxLayout* m_layout = nullptr;
    Button* m_close = nullptr;
};

} // namespace wexly
