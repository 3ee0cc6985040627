// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The drawing kit of the intro's illustrations: one frame's painter (already in scene space)
// and the scene time, with the primitives the scenes are made of and the timing functions
// they are timed with. Every primitive draws on its own saved painter state, so nothing it
// sets reaches the next one. A frame is a pure function of t.

#include "domain/content/ThemeColor.h"
#include "ui/design/Theme.h"

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <functional>
#include <optional>
#include <utility>

class QPainter;
class QPainterPath;

namespace wexly {

// The figures that appear as named pointers.
enum class Actor { you, claude, codex, wexly };

class Stage {
public:
    Stage(QPainter& painter, double t, bool dark) : m_painter(painter), m_t(t), m_dark(dark) {}

    QPainter& painter() const { return m_painter; }
    double t() const { return m_t; }
    bool dark() const { return m_dark; }
    QColor color(const ThemeColor& color) const;
    QColor color(const ThemeColor& color, double opacity) const;

    QString actorName(Actor actor) const;
    QColor actorFill(Actor actor) const;
    QColor actorInk(Actor actor) const;

    // The accent of the scenes' background glow.
    static QColor introTint();

    // Timing.
    static double clamp(double x);
    double p(double start, double duration) const;
    double pop(double start, double duration) const;
    using Key = std::pair<double, QPointF>;
    QPointF track(const QList<Key>& keys) const;

    // Primitives.
    void ground(double height, const QColor& tint);
    void glow(QPointF center, double radius, const QColor& color, double opacity);
    void appear(const QRectF& rect, double progress, const std::function<void(QPainter&)>& draw);
    void note(const QRectF& rect, const QString& colorName, double progress);
    void node(const QRectF& rect, double progress, bool accent);
    void table(const QRectF& rect, int rows, int cols, double progress);
    void cursor(QPointF tip, Actor actor, double opacity, bool small = false);
    void ripple(QPointF center, double start, const QColor& color);
    void sparkle(QPointF center, double size, const QColor& color);
    void window(const QRectF& rect);
    void slide(const QRectF& rect, double progress, bool content);
    QRectF chip(const QString& label, QPointF at, const QColor& fill, const QColor& ink, double progress, double size,
                std::optional<QColor> dot = std::nullopt, std::optional<QColor> stroke = std::nullopt);
    void link(QPointF from, QPointF to, double progress, const QColor& color, bool dashed, bool arrow);
    // `anchor` is a unit point of the text's bounds placed on `at`.
    void text(const QString& string, QPointF at, double size, QFont::Weight weight, const QColor& color, QPointF anchor,
              Theme::FontDesign design);
    static void bars(QPainter& painter, const QRectF& rect, const QList<double>& widths, const QColor& color,
                     double height, double gap);

    // The first `fraction` of a path's length.
    static QPainterPath trimmed(const QPainterPath& path, double fraction);
    // The two control points of a link's curve.
    static std::pair<QPointF, QPointF> linkControls(QPointF from, QPointF to);

    // The scenes.
    void cursorsScene(bool withWexly);
    void ensembleScene();
    void workspaceScene();
    void commentAndCatchUpScene();

private:
    QPainter& m_painter;
    double m_t;
    bool m_dark;
};

} // namespace wexly
