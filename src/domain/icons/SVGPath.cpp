// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/icons/SVGPath.h"

#include <QtCore/QString>

#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>

namespace wexly {

namespace {

// Turns SVG path data into a QPainterPath in one pass from left to right. Scanner hands out
// command letters, numbers and arc flags on request and, separators aside, moves on only past what
// it accepts. SVGPath::parse() picks the case for each letter, reads its arguments and drives
// Builder, which holds the path and the points that later commands refer back to. Malformed data
// raises no error: parsing stops and the path built so far is returned. Scanner keeps a view, so
// the bytes must outlive it.
class Scanner {
public:
    explicit Scanner(QByteArrayView data) : m_data(data) {}

    bool atEnd()
    {
        skip();
        return m_pos >= m_data.size();
    }

    // Commas count as blanks, so "1,2", "1 2" and "1 , 2" read alike.
    void skip()
    {
        while (m_pos < m_data.size()) {
            const char c = m_data[m_pos];
            if (c != ' ' && c != ',' && c != '\n' && c != '\t' && c != '\r')
                return;
            ++m_pos;
        }
    }

    std::optional<char> command()
    {
        skip();
        if (m_pos >= m_data.size())
            return std::nullopt;
        const char c = m_data[m_pos];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // The letter e belongs to exponents and is never a command. When nothing is returned, the
        // position stays on the character, so the caller can read a number there instead.
        if (!letter || c == 'e' || c == 'E')
            return std::nullopt;
        ++m_pos;
        return c;
    }

    // Reads the longest number at this position and stops where the next one starts, since path
    // data may leave out separators: "1.5.5-2" gives 1.5, then .5, then -2.
    std::optional<double> number()
    {
        skip();
        const qsizetype start = m_pos;
        qsizetype p = m_pos;
        const qsizetype n = m_data.size();
        if (p < n && (m_data[p] == '+' || m_data[p] == '-'))
            ++p;
        bool point = false;
        int digits = 0;
        while (p < n) {
            const char c = m_data[p];
            if (c >= '0' && c <= '9') {
                ++digits;
            } else if (c == '.' && !point) {
                point = true;
            } else {
                break;
            }
            ++p;
        }
        // A sign or a point alone is no number.
        if (digits == 0)
            return std::nullopt;
        const qsizetype mantissaEnd = p;
        qsizetype exponentStart = p;
        // An e counts only with a digit after it, with or without a sign between; otherwise the
        // number ends before the e.
        if (p < n && (m_data[p] == 'e' || m_data[p] == 'E')) {
            qsizetype q = p + 1;
            if (q < n && (m_data[q] == '+' || m_data[q] == '-'))
                ++q;
            if (q < n && m_data[q] >= '0' && m_data[q] <= '9') {
                exponentStart = p + 1;
                while (q < n && m_data[q] >= '0' && m_data[q] <= '9')
                    ++q;
                p = q;
            }
        }
        const char* first = m_data.data() + start;
        const char* last = m_data.data() + p;
        if (*first == '+')
            ++first; // from_chars takes no plus sign
        double value = 0;
        const auto [end, error] = std::from_chars(first, last, value);
        // from_chars reports the same error for values too large and too small, so the text itself
        // must tell them apart: "1e-400" becomes zero, while "1e400" is refused and so ends the
        // parse.
        if (error == std::errc::result_out_of_range && end == last &&
            tooSmall(m_data.sliced(start, mantissaEnd - start), m_data.sliced(exponentStart, p - exponentStart))) {
            value = *first == '-' ? -0.0 : 0.0; // too small for a double: zero, not the end of the data
        } else if (error != std::errc() || end != last) {
            return std::nullopt; // m_pos still at the start
        }
        m_pos = p;
        return value;
    }

    // Takes exactly one digit, because flags may run into the next value: "01.5" is flag 0, flag 1
    // and then the number .5. number() would read all of it as 1.5.
    std::optional<bool> flag()
    {
        skip();
        if (m_pos < m_data.size() && (m_data[m_pos] == '0' || m_data[m_pos] == '1'))
            return m_data[m_pos++] == '1';
        return std::nullopt;
    }

private:
    // Whether a number out of the double range lies below it rather than above: the power of
    // ten at its leading digit, plus its exponent, is negative.
    static bool tooSmall(QByteArrayView mantissa, QByteArrayView exponent)
    {
        qsizetype integerEnd = 0;
        while (integerEnd < mantissa.size() && mantissa[integerEnd] != '.')
            ++integerEnd;
        // Counts the places from the first non-zero digit to the point: 3 for "500", 0 for "0.5"
        // and -1 for "0.05". A leading sign does not shift the count, as it moves both indexes.
        qint64 lead = 0;
        for (qsizetype i = 0; i < mantissa.size(); ++i) {
            if (mantissa[i] >= '1' && mantissa[i] <= '9') {
                lead = i < integerEnd ? integerEnd - i : integerEnd + 1 - i;
                break;
            }
        }
        const bool negative = exponent.startsWith('-');
        if (exponent.startsWith('-') || exponent.startsWith('+'))
            exponent = exponent.sliced(1);
        constexpr qint64 huge = qint64(1) << 40; // far past the length of any text
        qint64 power = 0;
        const auto [end, error] = std::from_chars(exponent.data(), exponent.data() + exponent.size(), power);
        if (error != std::errc() || power > huge)
            power = huge;
        // For "1e-400" the sum is 1 - 400, below zero and so too small; for "1e400" it is 401.
        return lead + (negative ? -power : power) < 0;
    }

    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

// The drawing state between commands. lastCubic and lastQuad mean something only directly after a
// command of their own kind, which parse() checks through the previous letter.
struct Builder {
    QPainterPath path;
    QPointF current{0, 0};
    QPointF start{0, 0};
    QPointF lastCubic{0, 0};
    QPointF lastQuad{0, 0};

    // Finds the ellipse's centre and angles from its two end points, then draws it as cubic curves
    // of at most a quarter turn each. It starts at current but does not move it; the caller does
    // that afterwards.
    void arc(double rx, double ry, double rotation, bool largeArc, bool sweep, QPointF end)
    {
        const QPointF p0 = current;
        // A zero radius would divide by zero below, and equal end points fix no ellipse.
        if (rx == 0 || ry == 0 || std::isnan(rx) || std::isnan(ry) || p0 == end) {
            path.lineTo(end);
            return;
        }
        rx = std::abs(rx);
        ry = std::abs(ry);
        const double phi = rotation * std::numbers::pi / 180;
        const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
        const double dx = (p0.x() - end.x()) / 2, dy = (p0.y() - end.y()) / 2;
        const double x1 = cosPhi * dx + sinPhi * dy;
        const double y1 = cosPhi * dy - sinPhi * dx;
        const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
        // Radii too small to span the end points grow until they just do. From (0, 0) to (4, 0)
        // with both radii 1, lambda is 4 and the radii become 2.
        if (lambda > 1) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        const double rx2 = rx * rx, ry2 = ry * ry;
        const double denominator = rx2 * y1 * y1 + ry2 * x1 * x1;
        double factor = 0;
        // Rounding can push the difference slightly below zero, above all after the scaling above;
        // the maximum keeps the square root real.
        if (denominator != 0)
            factor = std::sqrt(std::max(0.0, rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1) / denominator);
        // Two ellipses pass through both points, with centres on opposite sides of the chord; the
        // sign picks the one that fits the flags.
        if (largeArc == sweep)
            factor = -factor;
        const double cx1 = factor * rx * y1 / ry;
        const double cy1 = -factor * ry * x1 / rx;
        const double cx = cosPhi * cx1 - sinPhi * cy1 + (p0.x() + end.x()) / 2;
        const double cy = sinPhi * cx1 + cosPhi * cy1 + (p0.y() + end.y()) / 2;
        const double theta1 = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
        double delta = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx) - theta1;
        // The difference of two angles can have either sign, but sweep demands a positive turn and
        // its absence a negative one: -90 degrees with sweep becomes 270.
        if (sweep && delta < 0)
            delta += 2 * std::numbers::pi;
        else if (!sweep && delta > 0)
            delta -= 2 * std::numbers::pi;
        // A non-finite angle would make the piece count meaningless.
        if (!std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy)) {
            path.lineTo(end);
            return;
        }
        // Half a turn gives two pieces, 200 degrees three. At least one is needed, as step divides
        // by the count.
        const int pieces = std::max(1, int(std::ceil(std::abs(delta) / (std::numbers::pi / 2))));
        const double step = delta / pieces;
        // The length of the control arms on a unit circle, about 0.552 for a quarter turn.
        const double k = 4.0 / 3.0 * std::tan(step / 4);
        // Takes a point of the unit circle to the ellipse: scale by the radii, rotate, then move
        // to the centre. The order matters, as the radii lie along the unrotated axes.
        auto map = [&](double ex, double ey) {
            const double px = ex * rx, py = ey * ry;
            return QPointF(cosPhi * px - sinPhi * py + cx, sinPhi * px + cosPhi * py + cy);
        };
        double theta = theta1;
        for (int i = 0; i < pieces; ++i) {
            const double next = theta + step;
            const QPointF c1 = map(std::cos(theta) - k * std::sin(theta), std::sin(theta) + k * std::cos(theta));
            const QPointF c2 = map(std::cos(next) + k * std::sin(next), std::sin(next) - k * std::cos(next));
            // The last piece ends on the given point itself, so rounding leaves no gap before the
            // next segment.
            const QPointF to = i == pieces - 1 ? end : map(std::cos(next), std::sin(next));
            path.cubicTo(c1, c2, to);
            theta = next;
        }
    }
};

} // namespace

QPainterPath SVGPath::parse(QByteArrayView utf8)
{
    Scanner scan(utf8);
    Builder b;
    std::optional<char> last;
    // The letter that ran before this one, for the reflected control points of S and T.
    char previous = 0;

    for (;;) {
        std::optional<char> command = scan.command();
        // Without a letter, the remaining numbers repeat the last command, as in "L1 1 2 2". If
        // there is none to repeat, parsing ends.
        if (!command) {
            if (scan.atEnd() || !last)
                break;
            command = last;
        }
        const char c = *command;
        const bool relative = c >= 'a' && c <= 'z';
        const char upper = relative ? char(c - 'a' + 'A') : c;
        // Fixed once per command, so all points of a relative curve are offsets from where it
        // began, not from each other.
        const QPointF origin = relative ? b.current : QPointF(0, 0);
        auto pair = [&]() -> std::optional<QPointF> {
            const auto x = scan.number();
            if (!x)
                return std::nullopt;
            const auto y = scan.number();
            if (!y)
                return std::nullopt;
            return QPointF(*x, *y) + origin;
        };

        switch (upper) {
        case 'M': {
            const auto p = pair();
            if (!p)
                return b.path;
            b.path.moveTo(*p);
            b.current = b.start = *p;
            // Further pairs after a move are lines: "M0 0 5 5" draws like "M0 0 L5 5".
            last = relative ? 'l' : 'L';
            previous = c;
            continue;
        }
        case 'L': {
            const auto p = pair();
            if (!p)
                return b.path;
            b.path.lineTo(*p);
            b.current = *p;
            break;
        }
        case 'H': {
            const auto x = scan.number();
            if (!x)
                return b.path;
            b.current = QPointF(*x + origin.x(), b.current.y());
            b.path.lineTo(b.current);
            break;
        }
        case 'V': {
            const auto y = scan.number();
            if (!y)
                return b.path;
            b.current = QPointF(b.current.x(), *y + origin.y());
            b.path.lineTo(b.current);
            break;
        }
        case 'C': {
            const auto c1 = pair();
            // Each read depends on the one before, so a curve with missing arguments adds nothing
            // to the path.
            const auto c2 = c1 ? pair() : std::nullopt;
            const auto p = c2 ? pair() : std::nullopt;
            if (!p)
                return b.path;
            b.path.cubicTo(*c1, *c2, *p);
            b.lastCubic = *c2;
            b.current = *p;
            break;
        }
        case 'S': {
            const auto c2 = pair();
            const auto p = c2 ? pair() : std::nullopt;
            if (!p)
                return b.path;
            const bool follows = previous == 'C' || previous == 'c' || previous == 'S' || previous == 's';
            // Mirrors the last control point about the current point: (8, 4) seen from (10, 0)
            // gives (12, -4). After any other command the current point itself serves.
            const QPointF c1 = follows ? 2 * b.current - b.lastCubic : b.current;
            b.path.cubicTo(c1, *c2, *p);
            b.lastCubic = *c2;
            b.current = *p;
            break;
        }
        case 'Q': {
            const auto c1 = pair();
            const auto p = c1 ? pair() : std::nullopt;
            if (!p)
                return b.path;
            b.path.quadTo(*c1, *p);
            b.lastQuad = *c1;
            b.current = *p;
            break;
        }
        case 'T': {
            const auto p = pair();
            if (!p)
                return b.path;
            const bool follows = previous == 'Q' || previous == 'q' || previous == 'T' || previous == 't';
            const QPointF c1 = follows ? 2 * b.current - b.lastQuad : b.current;
            b.path.quadTo(c1, *p);
            // The reflected point is stored, so a chain of T commands keeps reflecting its own
            // result.
            b.lastQuad = c1;
            b.current = *p;
            break;
        }
        case 'A': {
            const auto rx = scan.number();
            const auto ry = rx ? scan.number() : std::nullopt;
            const auto rotation = ry ? scan.number() : std::nullopt;
            const auto largeArc = rotation ? scan.flag() : std::nullopt;
            const auto sweep = largeArc ? scan.flag() : std::nullopt;
            const auto p = sweep ? pair() : std::nullopt;
            if (!p)
                return b.path;
            b.arc(*rx, *ry, *rotation, *largeArc, *sweep, *p);
            b.current = *p;
            break;
        }
        case 'Z':
            b.path.closeSubpath();
            // A relative command after the close counts from the start of the subpath.
            b.current = b.start;
            // A close takes no arguments, so numbers right after it end the parse instead of
            // repeating it.
            last.reset();
            previous = c;
            continue;
        default:
            return b.path;
        }
        last = c;
        previous = c;
    }
    return b.path;
}

QPainterPath SVGPath::parse(const QString& data)
{
    // The named array keeps the bytes alive while the scanner reads them through its view.
    const QByteArray utf8 = data.toUtf8();
    return parse(QByteArrayView(utf8));
}

} // namespace wexly
