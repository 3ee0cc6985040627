// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The drawn pieces of a comment pin: the bubble outline with its near-square tail corner,
// the author's round avatar and the finished 28 × 28 pin with its count badge and status dot.

#include "domain/content/ThemeColor.h"
#include "domain/core/Author.h"
#include "ui/comments/CommentPlacement.h"

#include <QtCore/QRectF>
#include <QtGui/QPainterPath>

#include <optional>

class QPainter;
class QWidget;

namespace wexly {

namespace CommentBubble {
// Round corners of half the shorter side, a 2-point corner at the bottom left.
QPainterPath outline(const QRectF& rect);
} // namespace CommentBubble

namespace CommentAvatar {
// The circle's colour: an agent's identity colour, else the person's grey.
ThemeColor fill(const std::optional<Author>& author);
void paint(QPainter& painter, const QRectF& box, const std::optional<Author>& author, const QWidget* theme);
} // namespace CommentAvatar

struct CommentPinShape {
    std::optional<Author> author;
    bool dimmed = false;
    bool emphasized = false;
    int count = 0;
    CommentPlacement::PinState state = CommentPlacement::PinState::none;
    std::optional<ThemeColor> freshColor; // aiFill when none
    double breathe = 1; // 0...1: the awaiting dot's pulse
    friend bool operator==(const CommentPinShape&, const CommentPinShape&) = default;

    // The badge's rectangle relative to the pin box at the origin; empty without a count.
    QRectF badgeRect() const;
    // Paints the pin with its box's top-left corner at `origin`.
    // Still, unscaled pins are stamped from their look drawn once.
    void paint(QPainter& painter, QPointF origin, const QWidget* theme) const;
    // Draws the pin afresh, never from a stamp.
    void paintFresh(QPainter& painter, QPointF origin, const QWidget* theme) const;
};

} // namespace wexly
