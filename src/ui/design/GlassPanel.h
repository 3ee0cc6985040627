// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The shared panel background: a rounded shape that is either translucent glass (no shadow,
// no border) or a solid card with a small shadow and a hairline border, as the window's
// glass style says ("--off glass" forces the solid look). The panel holds one content widget;
// it keeps room around the shape for the solid look's shadow. Our regular look is a plain
// opaque fill of the panel colour (there is no blurred material to show what lies behind): it
// draws the same whether placed behind the content or applied to it, and does not react to
// the pointer; both choices are kept for the callers that make them.

#include "ui/design/Environment.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

namespace wexly {

class GlassPanel : public QWidget {
    Q_OBJECT
public:
    // Room around the shape for the shadow, the same in both looks so nothing moves.
    static constexpr int shadowRoom = 12;

    GlassPanel(QWidget* content, double radius, bool interactive = false, bool behind = false,
               QWidget* parent = nullptr);

    double radius() const { return m_radius; }
    bool isInteractive() const { return m_interactive; }
    bool isBehind() const { return m_behind; }
    QWidget* content() const { return m_content; }

    // The rounded shape in this widget's coordinates.
    QRectF shapeRect() const;
    // Whether the solid look is drawn now.
    bool drawsSolid() const;
    // The solid look shows for the solid style, and for any style when "glass" is switched off.
    static bool solidLook(GlassStyle style, const QSet<QString>& off);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    class Border;

    double m_radius;
    bool m_interactive;
    bool m_behind;
    QPointer<QWidget> m_content;
    Border* m_border = nullptr;
};

// Wraps `content` in a panel; the caller places the returned panel where the content was.
GlassPanel* glassPanel(QWidget* content, double radius, bool interactive = false, bool behind = false);

// The fill of the regular look.
QColor glassFill(bool dark);

} // namespace wexly
