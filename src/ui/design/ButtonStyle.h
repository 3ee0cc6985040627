// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The shared looks of a button around its label: what is painted behind and over it for
// the pointer's hover and the press, and how those changes are timed.

#include "domain/content/ThemeColor.h"
#include "ui/design/Motion.h"

#include <QtCore/QMarginsF>
#include <QtCore/QRectF>

#include <memory>
#include <optional>

class QPainter;
class QWidget;

namespace wexly {

// How far a button is hovered and pressed, each from 0 to 1 while it animates.
struct ButtonLook {
    double hover = 0;
    double press = 0;
};

class ButtonStyle {
public:
    virtual ~ButtonStyle();
    virtual void paintBehind(QPainter& painter, const QRectF& shape, const QWidget* button, const ButtonLook& look) const;
    virtual void paintOver(QPainter& painter, const QRectF& shape, const QWidget* button, const ButtonLook& look) const;
    virtual Curve hoverCurve() const { return Curve::immediate(); }
    virtual Curve pressCurve() const { return Curve::immediate(); }
    // Room the look needs outside the button's shape (for a shadow).
    virtual QMarginsF outset() const { return {}; }
    // The label's colour in a look; none keeps the button's own.
    virtual std::optional<ThemeColor> labelColor(const ButtonLook&) const { return std::nullopt; }
};

// No look of its own: the label alone.
class PlainButtonStyle : public ButtonStyle {};

// A rounded highlight of the ink colour under the label: faint while hovered, stronger while
// pressed, nothing otherwise.
class HoverButtonStyle : public ButtonStyle {
public:
    static constexpr double radius = 7;
    void paintBehind(QPainter& painter, const QRectF& shape, const QWidget* button, const ButtonLook& look) const override;
    Curve hoverCurve() const override { return Curve::easeOut(0.12); }
    // One style shared by every button that has it; it holds no state.
    static std::shared_ptr<const ButtonStyle> shared();
};

// A raised rounded button: a filled shape with a hairline border and, while hovered and not
// pressed, a small shadow.
class RaisedButtonStyle : public ButtonStyle {
public:
    explicit RaisedButtonStyle(double radius = 7) : m_radius(radius) {}
    double radius() const { return m_radius; }
    void paintBehind(QPainter& painter, const QRectF& shape, const QWidget* button, const ButtonLook& look) const override;
    void paintOver(QPainter& painter, const QRectF& shape, const QWidget* button, const ButtonLook& look) const override;
    Curve hoverCurve() const override { return Curve::easeOut(0.1); }
    Curve pressCurve() const override { return Curve::easeOut(0.06); }
    QMarginsF outset() const override { return {5, 4, 5, 6}; }

private:
    double m_radius;
};

} // namespace wexly
