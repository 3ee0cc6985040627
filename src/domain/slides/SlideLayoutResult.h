// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the native slide layout produces: drawing boxes in painting order, the rectangles of
// named placeholders, how far the content overflows, and the warnings about the markup.
// Plain values, usable on any thread.

#include "domain/core/Geometry.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <variant>

namespace wexly {

// A colour of the deck's theme palette (a token, not a colour value).
enum class SlideColor { ink, ink2, ink3, accent, accentSoft, accentMid, rule, card, cardLine };

QString toString(SlideColor color);
std::optional<SlideColor> slideColorFromString(QStringView text);
size_t qHash(SlideColor color, size_t seed = 0) noexcept;

enum class SlideTextAlign { leading, center, trailing };

QString toString(SlideTextAlign align);
std::optional<SlideTextAlign> slideTextAlignFromString(QStringView text);
size_t qHash(SlideTextAlign align, size_t seed = 0) noexcept;

// A piece of text in one style, set in the system font.
struct SlideRun {
    QString text; // a line break is U+000A
    double size = 0;
    bool bold = false;
    bool italic = false;
    SlideColor color = SlideColor::ink;

    friend bool operator==(const SlideRun&, const SlideRun&) = default;
};

struct SlideTextBox {
    Rect rect; // its height is the measured height of the runs at its width
    QList<SlideRun> runs;
    double lineSpacing = 0;
    SlideTextAlign align = SlideTextAlign::leading;
    QList<int> path; // child indices from the slide's root element
    bool group = false; // inline siblings gathered inside a container

    friend bool operator==(const SlideTextBox&, const SlideTextBox&) = default;
};

namespace SlideBoxes {

struct Text {
    SlideTextBox box;
    friend bool operator==(const Text&, const Text&) = default;
};
struct Fill {
    Rect rect;
    SlideColor color = SlideColor::ink;
    double radius = 0;
    friend bool operator==(const Fill&, const Fill&) = default;
};
struct Stroke {
    Rect rect;
    SlideColor color = SlideColor::ink;
    double width = 0;
    double radius = 0;
    friend bool operator==(const Stroke&, const Stroke&) = default;
};
struct Line {
    Point from;
    Point to;
    SlideColor color = SlideColor::ink;
    double width = 0;
    friend bool operator==(const Line&, const Line&) = default;
};
struct Arrow {
    Point from;
    Point to; // the end it points at
    SlideColor color = SlideColor::ink;
    double width = 0;
    friend bool operator==(const Arrow&, const Arrow&) = default;
};
// A placeholder where board items of the slide go.
struct Slot {
    Rect rect;
    QString ref;
    friend bool operator==(const Slot&, const Slot&) = default;
};

} // namespace SlideBoxes

using SlideBox = std::variant<SlideBoxes::Text, SlideBoxes::Fill, SlideBoxes::Stroke, SlideBoxes::Line,
                              SlideBoxes::Arrow, SlideBoxes::Slot>;

struct SlideLayoutResult {
    QList<SlideBox> boxes;    // painting order
    QHash<QString, Rect> slotRects; // "slots": by placeholder ref
    double overflow = 0;      // never negative
    QStringList warnings;

    friend bool operator==(const SlideLayoutResult&, const SlideLayoutResult&) = default;
};

} // namespace wexly
