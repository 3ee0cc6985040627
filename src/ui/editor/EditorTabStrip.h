// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's tab strip: one tab per open file in tab order on a strip that scrolls
// sideways, the active tab kept in view. A click activates a tab and asks for the editor's
// focus; tabs are reordered by dragging one onto another, and files dropped on a tab or on
// the strip's empty end open there. Everything goes through the models.
#include "domain/core/Geometry.h"
#include "models/git/GitFileState.h"
#include "models/project/WindowState.h"
#include "ui/editor/EditorTitles.h"

#include "ui/design/Transition.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <optional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;

namespace wexly {

class EditorTabs;
class FileIconView;
class FileReferences;
class ProjectBoards;
class WindowLayout;

// What a tab needs of the models around it.
struct EditorTabContext {
    EditorTabs& tabs;
    WindowLayout& layout;
    FileReferences& references;
    ProjectBoards& boards;
    // The git state of a tab path; none outside a repository.
    std::function<std::optional<GitFileState>(const QString& path)> gitState;
};

class EditorTabView : public QWidget {
    Q_OBJECT
public:
    EditorTabView(const EditorTab& tab, const EditorTabContext& context, QWidget* parent = nullptr);

    const QString& path() const { return m_tab.path; }
    void show(const EditorTab& tab, const TabTitle& title);
    void refresh();
    bool isHovered() const { return m_hovered; }
    bool isDropTargeted() const { return m_dropTargeted; }
    // What the accessory box shows.
    enum class Accessory { nothing, closeButton, dirtyDot };
    static Accessory accessory(bool hovered, bool dirty, bool active);
    Accessory shownAccessory() const;
    bool cardChipShown() const;
    QString shownName() const;
    std::optional<QString> shownHint() const;
    // How far the hover background has come in (0 to 1; an ease-out of 0.12 s).
    double hoverAmount() const { return m_hover.value(); }
    // What a drag of the tab shows: the name on a card-coloured capsule.
    static QPixmap dragImage(const QString& name, const QWidget& context);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool active() const;
    int cardCount() const;
    void followHover();
    void applyChipOpacity();

    EditorTab m_tab;
    TabTitle m_title;
    const EditorTabContext& m_context;
    FileIconView* m_icon = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_hint = nullptr;
    QToolButton* m_chip = nullptr;
    QToolButton* m_close = nullptr;
    QWidget* m_accessory = nullptr;
    bool m_hovered = false;
    bool m_dropTargeted = false;
    std::optional<QPoint> m_pressAt;
    Transition m_hover;
    Transition m_chipOpacity;
};

// The least scroll that brings [start, end) into a view `width` wide scrolled to `value`.
int revealedScroll(int value, int width, int start, int end);

class EditorTabStrip : public QWidget {
    Q_OBJECT
public:
    EditorTabStrip(EditorTabContext context, QWidget* parent = nullptr);
    ~EditorTabStrip() override;

    // Where the strip reports the frames of its tabs (window coordinates, by tab path, and
    // "#tabStrip"); the application installs it when the frames are recorded.
    using FrameReporter = std::function<void(const QString& key, const Rect& frame)>;
    static void setFrameReporter(FrameReporter reporter);

    EditorTabView* tab(const QString& path) const;
    // Gives the keys to the tab of that path.
    void focusTab(const QString& path);
    QList<EditorTabView*> tabViews() const;
    void reportFrames();
    // The strip's scroll, and where it is heading while it moves.
    int scrollValue() const;
    int scrollTarget() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void refresh();
    // Brings the active tab into view: at once, or by an ease-out of 0.2 s.
    void revealActive(bool animated);

    EditorTabContext m_context;
    Transition m_scrollMotion;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_row = nullptr;
    QHBoxLayout* m_rowLayout = nullptr;
    QWidget* m_filler = nullptr;
    std::map<QString, EditorTabView*> m_views;
};

} // namespace wexly
