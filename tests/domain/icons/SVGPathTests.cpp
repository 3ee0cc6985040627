// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/icons/SVGPath.h"

#include <gtest/gtest.h>

#include <cmath>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace svg_path_tests {

using namespace wexly;

namespace {

struct Step {
    char kind; // M, L or C (a cubic's three points are three steps: C, c, c)
    double x, y;
};

// The path as one letter and point per element, for readable comparisons.
std::vector<Step> steps(const QPainterPath& path)
{
    std::vector<Step> result;
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto e = path.elementAt(i);
        const char kind = e.type == QPainterPath::MoveToElement       ? 'M'
                          : e.type == QPainterPath::LineToElement     ? 'L'
                          : e.type == QPainterPath::CurveToElement    ? 'C'
                                                                      : 'c';
        result.push_back({kind, e.x, e.y});
    }
    return result;
}

void expectSteps(const char* data, std::vector<Step> expected)
{
    SCOPED_TRACE(data);
    const auto actual = steps(SVGPath::parse(QByteArrayView(data)));
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].kind, expected[i].kind) << "element " << i;
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << "element " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << "element " << i;
    }
}

int curveCount(const QPainterPath& path)
{
    int n = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        n += path.elementAt(i).type == QPainterPath::CurveToElement;
    return n;
}

} // namespace

TEST(SVGPathTests, LinesMovesAndClosing)
{
    const std::vector<Step> square = {{'M', 10, 10}, {'L', 14, 10}, {'L', 14, 14}, {'L', 10, 14}, {'L', 10, 10}};
    expectSteps("M10 10h4v4h-4z", square);
    expectSteps("M10 10h4v4h-4z 5 5", square); // no command after the close
    expectSteps("M0 0 10 0 10 10", {{'M', 0, 0}, {'L', 10, 0}, {'L', 10, 10}});
    expectSteps("m1 1 2 2", {{'M', 1, 1}, {'L', 3, 3}});
    expectSteps("M0 0L10 10X5 5", {{'M', 0, 0}, {'L', 10, 10}});
    expectSteps("M0 0L10", {{'M', 0, 0}});
    expectSteps("M2 2z l1 0", {{'M', 2, 2}, {'L', 3, 2}}); // relative to the subpath start after z
}

TEST(SVGPathTests, Numbers)
{
    expectSteps("M1.5.5", {{'M', 1.5, 0.5}});
    expectSteps("M-1-2", {{'M', -1, -2}});
    expectSteps("M1e2 0", {{'M', 100, 0}});
    expectSteps("M+3,\t\r\n4", {{'M', 3, 4}});
    expectSteps("10 10", {});
    expectSteps("", {});
    expectSteps("M1e999 0", {}); // beyond the double range: no number, the parse ends
    // Below the double range a number is zero, not the end of the data.
    expectSteps("M1e-400 5", {{'M', 0, 5}});
    expectSteps("M-0.0001e-999,2", {{'M', 0, 2}});
    expectSteps("M3 3l123e-330 1", {{'M', 3, 3}, {'L', 3, 4}});
    expectSteps("M2 2l1e-99999999999999999999 1", {{'M', 2, 2}, {'L', 2, 3}});
    // Many digits with a small exponent are still too large.
    const QByteArray wide = "M1" + QByteArray(400, '0') + "e-5 0";
    expectSteps(wide.constData(), {});
    expectSteps("M1e99999999999999999999 0", {});
}

TEST(SVGPathTests, CurvesReflectTheirControlPoints)
{
    expectSteps("M0 0C0 10 10 10 10 0S20 -10 20 0",
        {{'M', 0, 0}, {'C', 0, 10}, {'c', 10, 10}, {'c', 10, 0}, {'C', 10, -10}, {'c', 20, -10}, {'c', 20, 0}});
    // S after a line takes the current point as its first control point.
    expectSteps("M0 0L5 0S20 -10 20 0", {{'M', 0, 0}, {'L', 5, 0}, {'C', 5, 0}, {'c', 20, -10}, {'c', 20, 0}});
    // Quadratics are stored as cubics: check where the curve passes instead.
    const QPainterPath t = SVGPath::parse(QByteArrayView("M0 0Q5 10 10 0T20 0"));
    EXPECT_NEAR(t.pointAtPercent(0.25).y(), 5, 1e-6);  // top of the first hump
    EXPECT_NEAR(t.pointAtPercent(0.75).y(), -5, 1e-6); // the reflected control point mirrors it
}

TEST(SVGPathTests, Arcs)
{
    const QPainterPath flags = SVGPath::parse(QByteArrayView("M0 0a5 5 0 1 0 10 0"));
    const QPainterPath compact = SVGPath::parse(QByteArrayView("M0 0a5 5 0 10 10 0"));
    EXPECT_EQ(flags, compact);
    EXPECT_EQ(curveCount(flags), 2); // a half circle
    const auto end = flags.currentPosition();
    EXPECT_DOUBLE_EQ(end.x(), 10);
    EXPECT_DOUBLE_EQ(end.y(), 0);
    // Sweep clear, from left to right: the half circle runs below the chord (y grows downwards).
    EXPECT_NEAR(flags.pointAtPercent(0.5).y(), 5, 1e-3);

    EXPECT_EQ(curveCount(SVGPath::parse(QByteArrayView("M10 0A10 10 0 0 1 0 10"))), 1);
    expectSteps("M0 0A0 5 0 0 1 10 0", {{'M', 0, 0}, {'L', 10, 0}});
    // An arc to the current point is a zero-length line, which the vector path does not keep.
    expectSteps("M3 4A5 5 0 0 1 3 4L5 4", {{'M', 3, 4}, {'L', 5, 4}});
    // A radius too small for the chord is scaled up to reach the end point.
    const QPainterPath scaled = SVGPath::parse(QByteArrayView("M0 0A1 1 0 0 1 10 0"));
    EXPECT_NEAR(scaled.currentPosition().x(), 10, 1e-9);
    EXPECT_NEAR(std::abs(scaled.pointAtPercent(0.5).y()), 5, 1e-3);
    // A missing flag ends the parse before the arc.
    expectSteps("M0 0A5 5 0 2 0 10 0", {{'M', 0, 0}});
}

} // namespace svg_path_tests
