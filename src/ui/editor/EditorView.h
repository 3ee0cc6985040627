// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor area of a project window: the top row (tab strip, then the window controls the
// parts factory hands over), the breadcrumb row of the active tab with the editor notice and
// the language status chip, and the live panes with the overlay over them (a diff of the
// active file, or the empty state). A view of the project model: it keeps nothing of its own.
#include "ui/design/Transition.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;

namespace wexly {

class Breadcrumb;
class EditorPanesHost;
class EditorTabStrip;
class ProjectModel;
struct EditorTabContext;

// The notice of the breadcrumb row, on one line, cut at its end: it fades in when set and out
// when cleared (an ease-out of 0.2 s on the shared clock), the old text showing while it goes.
class EditorNoticeLabel : public QLabel {
    Q_OBJECT
public:
    explicit EditorNoticeLabel(QWidget* parent = nullptr);
    void showNotice(const std::optional<QString>& notice);
    double opacity() const;
    QSize minimumSizeHint() const override;
    // The text as drawn: on one line, cut at its end with "…" when the row is too narrow.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyOpacity();

    std::optional<QString> m_notice;
    QGraphicsOpacityEffect* m_effect = nullptr;
    Transition m_opacity;
};

class EditorView : public QWidget {
    Q_OBJECT
public:
    explicit EditorView(ProjectModel& model, QWidget* parent = nullptr);
    ~EditorView() override;

    // The help capsule, surface toggle and terminal capsule, after the strip.
    void setTopRowControls(const QList<QWidget*>& controls);
    // The language-server status chip of the active file, which the window's parts put in.
    void setStatusChip(QWidget* chip);

    enum class Overlay { none, empty, conflict, gitDiff, diff };
    // Which overlay covers the body. `shownChangeForTab`: an agent's change of this very file
    // is shown.
    static Overlay overlay(bool hasActiveTab, bool diffOnActive, bool isRepository, bool shownChangeForTab,
                           bool conflicted);
    struct Insets {
        int leading = 0;
        int trailing = 0;
        friend bool operator==(const Insets&, const Insets&) = default;
    };
    static Insets topRowInsets(bool leftOpen, bool rightOpen, bool fullScreen);
    // The view of an overlay for a path (the window's parts make the diff and conflict views);
    // an empty widget when it is not set.
    std::function<QWidget*(Overlay overlay, const QString& path, QWidget* parent)> makeOverlay;

    EditorPanesHost& panes() const { return *m_panes; }
    EditorTabStrip& strip() const { return *m_strip; }
    Breadcrumb& breadcrumb() const { return *m_breadcrumb; }
    QWidget* breadcrumbRow() const { return m_breadcrumbRow; }
    QWidget* emptyState() const { return m_empty; }
    QLabel* notice() const { return m_notice; }
    Overlay shownOverlay() const { return m_overlayKind; }
    Insets shownInsets() const;

    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void placeBody();
    void applyPanes();
    void keysToTheTopRow();
    void showNotice();

    ProjectModel& m_model;
    std::unique_ptr<EditorTabContext> m_context;
    QWidget* m_topRow = nullptr;
    EditorTabStrip* m_strip = nullptr;
    QWidget* m_breadcrumbRow = nullptr;
    Breadcrumb* m_breadcrumb = nullptr;
    EditorNoticeLabel* m_notice = nullptr;
    QWidget* m_statusSlot = nullptr;
    QWidget* m_body = nullptr;
    EditorPanesHost* m_panes = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_overlay = nullptr;
    Overlay m_overlayKind = Overlay::none;
    std::optional<QString> m_overlayPath;
    bool m_applyQueued = false;
};

} // namespace wexly
