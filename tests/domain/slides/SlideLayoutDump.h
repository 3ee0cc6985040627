// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A readable dump of a slide layout, one box per line, for golden files and failure output.

#include "domain/core/Overloaded.h"
#include "domain/geometry/RectPrint.h"
#include "domain/slides/SlideLayout.h"
#include "domain/slides/SlideLayoutResult.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>

#include <cmath>
#include <ostream>

namespace wexly::test {

inline QString number(double v)
{
    // Values that would round to zero become a plain 0, or a tiny negative one would print as
    // "-0".
    if (std::abs(v) < 0.0005)
        v = 0;
    QString text = QString::number(v, 'f', 3);
    // Chopping zeros is harmless because three decimals are always printed, so it stops at the
    // point at the latest: 100 goes from "100.000" to "100." and then "100", and 12.5 ends as
    // "12.5". With no decimals, 100 would shrink to "1".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

inline QString rectText(const Rect& r)
{
    return number(r.origin.x) + u' ' + number(r.origin.y) + u' ' + number(r.size.width) + u' ' +
           number(r.size.height);
}

inline QString pointText(Point p) { return u'(' + number(p.x) + u' ' + number(p.y) + u')'; }

inline QString runText(const SlideRun& run)
{
    QString text = run.text;
    // A line break is written as a backslash and an n, which keeps the run on one line of the
    // dump.
    text.replace(u'\n', QStringLiteral("\\n"));
    QString style = number(run.size) + u' ' + toString(run.color);
    if (run.bold)
        style += QStringLiteral(" bold");
    if (run.italic)
        style += QStringLiteral(" italic");
    return QStringLiteral("    run ") + style + QStringLiteral(" \"") + text + u'"';
}

inline QString dumpBox(const SlideBox& box)
{
    // There is no catch-all handler, so a new kind of box in SlideBox does not compile until it
    // gets its own lambda here.
    return std::visit(
        Overloaded{
            [](const SlideBoxes::Text& t) {
                QStringList path;
                for (int i : t.box.path)
                    path.append(QString::number(i));
                // A text box takes one line plus an indented line for each run. The path is
                // printed as numbers, such as [0,2], and "group" appears only when set.
                QStringList lines{QStringLiteral("text ") + rectText(t.box.rect) + QStringLiteral(" [") +
                                  path.join(u',') + u']' + (t.box.group ? QStringLiteral(" group") : QString()) +
                                  QStringLiteral(" spacing ") + number(t.box.lineSpacing) + u' ' +
                                  toString(t.box.align)};
                for (const SlideRun& run : t.box.runs)
                    lines.append(runText(run));
                return lines.join(u'\n');
            },
            [](const SlideBoxes::Fill& f) {
                // A radius of exactly 0 is left out, so square boxes have shorter lines; strokes
                // below do the same.
                return QStringLiteral("fill ") + rectText(f.rect) + u' ' + toString(f.color) +
                       (f.radius != 0 ? QStringLiteral(" radius ") + number(f.radius) : QString());
            },
            [](const SlideBoxes::Stroke& s) {
                return QStringLiteral("stroke ") + rectText(s.rect) + u' ' + toString(s.color) +
                       QStringLiteral(" width ") + number(s.width) +
                       (s.radius != 0 ? QStringLiteral(" radius ") + number(s.radius) : QString());
            },
            [](const SlideBoxes::Line& l) {
                return QStringLiteral("line ") + pointText(l.from) + QStringLiteral(" -> ") + pointText(l.to) + u' ' +
                       toString(l.color) + QStringLiteral(" width ") + number(l.width);
            },
            [](const SlideBoxes::Arrow& a) {
                return QStringLiteral("arrow ") + pointText(a.from) + QStringLiteral(" -> ") + pointText(a.to) +
                       u' ' + toString(a.color) + QStringLiteral(" width ") + number(a.width);
            },
            [](const SlideBoxes::Slot& s) {
                return QStringLiteral("slot ") + rectText(s.rect) + QStringLiteral(" \"") + s.ref + u'"';
            },
        },
        box);
}

// The order is fixed: overflow, warnings, slot rectangles, then boxes. Golden files hold this
// text, so a change of wording or order here changes all of them.
inline QString dump(const SlideLayoutResult& result)
{
    QStringList lines;
    lines.append(QStringLiteral("overflow ") + number(result.overflow));
    for (const QString& warning : result.warnings)
        lines.append(QStringLiteral("warning ") + warning);
    // Slots are sorted by name to give the same dump on every run, whatever order slotRects
    // iterates in.
    QMap<QString, Rect> sorted;
    for (auto it = result.slotRects.cbegin(); it != result.slotRects.cend(); ++it)
        sorted.insert(it.key(), it.value());
    for (auto it = sorted.cbegin(); it != sorted.cend(); ++it)
        lines.append(QStringLiteral("slots \"") + it.key() + QStringLiteral("\" ") + rectText(it.value()));
    // Boxes are not sorted, so a change in their order shows up as a difference.
    for (const SlideBox& box : result.boxes)
        lines.append(dumpBox(box));
    return lines.join(u'\n') + u'\n';
}

} // namespace wexly::test

namespace wexly {

// Readable failure messages.
inline void PrintTo(const SlideRun& run, std::ostream* out) { *out << test::runText(run).trimmed().toStdString(); }
// GoogleTest finds PrintTo through the namespace of the printed type, so these overloads must sit
// beside their types and not in wexly::test. The line break first puts the many-line dump on lines
// of its own.
inline void PrintTo(const SlideLayoutResult& r, std::ostream* out) { *out << '\n' << test::dump(r).toStdString(); }

namespace SlideLayout {
// Borrows runText by wrapping the style in a run with no text, so the output shows an empty pair
// of quotes before the spacing. Trimming removes the indent meant for runs under a text box.
inline void PrintTo(const Style& s, std::ostream* out)
{
    *out << test::runText({QString(), s.size, s.bold, s.italic, s.color}).trimmed().toStdString() << " spacing "
         << s.spacing << ' ' << toString(s.align).toStdString();
}
} // namespace SlideLayout

} // namespace wexly
