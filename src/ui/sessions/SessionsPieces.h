// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small pieces the AI panel's views share: plain-text labels in a theme font and colour, and
// a box that paints a rounded fill, an outline and a leading rule behind its children.
#include "domain/content/ThemeColor.h"
#include "ui/design/Button.h"

#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QPainter;

namespace wexly {

namespace SessionsPieces {

// A plain-text label (never parsed as rich text); wrapping labels grow to their full height.
QLabel* label(const QString& text, double size, const ThemeColor& color, QWidget* parent,
              QFont::Weight weight = QFont::Normal, bool wraps = false);
void setLabelColor(QLabel* label, const ThemeColor& color);
// A label that keeps one line and elides its text (at the end, or in the middle).
QLabel* elidedLabel(const QString& text, double size, const ThemeColor& color, QWidget* parent,
                    Qt::TextElideMode mode = Qt::ElideRight, QFont::Weight weight = QFont::Normal);
// A symbol drawn as text of `size` would be, in a box `width` wide.
QWidget* symbol(const QString& name, double size, const ThemeColor& color, QWidget* parent, double width = 0,
                QFont::Weight weight = QFont::Normal);
// The rule along a record's leading edge: 1.5 points in the line colour.
void paintLeadingRule(QPainter& painter, const QWidget* widget);
// A button in the hover style with a text and, optionally, a symbol.
Button* hoverButton(const QString& text, const QString& symbol, double size, const ThemeColor& color, QWidget* parent);

} // namespace SessionsPieces

// A button in the hover style whose content is a layout of children; it takes the size of
// that layout.
class RowButton : public Button {
public:
    explicit RowButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

// A container that paints behind its children.
class PanelBox : public QWidget {
public:
    explicit PanelBox(QWidget* parent = nullptr);
    void setFill(std::optional<ThemeColor> fill) { m_fill = fill; update(); }
    void setOutline(std::optional<ThemeColor> outline) { m_outline = outline; update(); }
    void setRadius(double radius) { m_radius = radius; update(); }
    // A rule of 1.5 points in the line colour along the leading edge.
    void setLeadingRule(bool rule) { m_rule = rule; update(); }
    // The whole box as a capsule.
    void setCapsule(bool capsule) { m_capsule = capsule; update(); }
    const std::optional<ThemeColor>& fill() const { return m_fill; }
    const std::optional<ThemeColor>& outline() const { return m_outline; }
    bool leadingRule() const { return m_rule; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<ThemeColor> m_fill;
    std::optional<ThemeColor> m_outline;
    double m_radius = 0;
    bool m_rule = false;
    bool m_capsule = false;
};

} // namespace wexly
