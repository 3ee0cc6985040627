// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The small controls of the project window's chrome: the panel toggles near the top corners,
// and the band's surface toggle, present button, settings and help buttons and the capsules
// that hold them. They keep no window state: what they show is read again on refresh().

#include "models/project/WindowState.h"
#include "ui/project/ProjectWindowParts.h"

#include "ui/design/Transition.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class QMenu;

namespace wexly {

class ProjectModel;

// A flat button drawing one symbol centred in its square, with a hover fill.
class SymbolButton : public QAbstractButton {
public:
    SymbolButton(const QString& symbol, double size, double fontSize, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol);
    const QString& symbol() const { return m_symbol; }
    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override { return {int(m_size), int(m_size)}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    // Drawn over the symbol: marks and badges.
    virtual void paintOver(QPainter&) {}

    double m_fontSize;

private:
    QString m_symbol;
    double m_size;
    bool m_hovered = false;
    Transition m_hover{0, [this] { update(); }};
};

class PanelToggle : public SymbolButton {
public:
    enum class Mark { none, badge, stateDot, updateDot };
    PanelToggle(PanelSide side, ProjectModel& model, ProjectWindowParts& parts, QWidget* parent = nullptr);

    void refresh();
    PanelSide side() const { return m_side; }
    bool isOpen() const;
    bool isPeek() const;
    bool showsUpdate() const;
    QString help() const;
    Mark mark() const;
    // Whether the toggle stands on its own glass chip (its panel closed and not peeking).
    bool showsChip() const { return !isOpen() && !isPeek(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void paintOver(QPainter& painter) override;

private:
    PanelSide m_side;
    ProjectModel& m_model;
    ProjectWindowParts& m_parts;
};

class SurfaceToggle : public QWidget {
public:
    explicit SurfaceToggle(ProjectModel& model, ProjectWindowParts& parts, QWidget* parent = nullptr);
    void refresh();
    QAbstractButton* segment(Surface surface) const;
    // The board segment's badge; 0 shows none.
    int boardBadge() const { return m_badge; }
    // Where the selection capsule stands now: it slides between the segments.
    QRectF selectionFrame() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    class Segment;
    ProjectModel& m_model;
    ProjectWindowParts& m_parts;
    Segment* m_board;
    Segment* m_editor;
    int m_badge = 0;
    // 0 under the board segment, 1 under the editor segment.
    Transition m_selection{0, [this] { update(); }};
};

class PresentButton : public QAbstractButton {
public:
    PresentButton(ProjectModel& model, ProjectWindowParts& parts, QWidget* parent = nullptr);
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    void refresh();
    // The decks of the open board that hold slides.
    int deckCount() const { return m_deckCount; }
    // The menu for the current board, built afresh.
    QMenu* buildMenu(QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void clicked();
    ProjectModel& m_model;
    ProjectWindowParts& m_parts;
    bool m_compact = false;
    int m_deckCount = 0;
};

class SettingsButton : public SymbolButton {
public:
    SettingsButton(ProjectWindowParts& parts, QWidget* parent = nullptr);
};

class HelpButton : public SymbolButton {
public:
    HelpButton(ProjectWindowParts& parts, QWidget* parent = nullptr);
    // The pull-down menu, built afresh.
    QMenu* buildMenu(QWidget* parent);

private:
    ProjectWindowParts& m_parts;
};

// A row of controls on one glass capsule of radius 16, 2 points of horizontal padding.
class Capsule : public QWidget {
public:
    explicit Capsule(QWidget* parent = nullptr);
    void add(QWidget* control);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QList<QWidget*> m_controls;
};

class HelpCapsule : public Capsule {
public:
    explicit HelpCapsule(ProjectWindowParts& parts, QWidget* parent = nullptr);
};

class TerminalCapsule : public Capsule {
public:
    TerminalCapsule(ProjectModel& model, ProjectWindowParts& parts, QWidget* parent = nullptr);
};

// Paints a glass capsule filling `rect`.
void paintCapsule(QPainter& painter, const QRectF& rect, double radius, const QWidget* widget);

} // namespace wexly
